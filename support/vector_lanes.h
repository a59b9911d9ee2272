// Vectors of doubles for the loops built once per instruction-set variant
// (vector_clones.h): double_lanes<L> holds L doubles side by side, one
// register of the variant for L = 8 (AVX-512), 4 (AVX2) or 2 (plain x86-64,
// SSE2). Arithmetic on them works lane by lane, each lane rounding as the
// same scalar operation would. bit_lanes<L> is the same register seen as L
// 64-bit integers: the type of a lane-wise comparison, and of sign masks.
//
// Loads and stores take any alignment and pass the vector by reference,
// which keeps wide vectors out of the calling convention of the plain code.
#pragma once

namespace vector_lanes_detail {
template <int L>
struct lane_vector {
    typedef double type __attribute__((vector_size(L * sizeof(double))));
    typedef long long bits __attribute__((vector_size(L * sizeof(double))));
};
} // namespace vector_lanes_detail

template <int L>
using double_lanes = typename vector_lanes_detail::lane_vector<L>::type;

template <int L>
using bit_lanes = typename vector_lanes_detail::lane_vector<L>::bits;

template <int L>
[[gnu::always_inline]] inline void load_lanes(double_lanes<L>& v, const double* p)
{
    __builtin_memcpy(&v, p, sizeof v);
}

template <int L>
[[gnu::always_inline]] inline void store_lanes(double* p, const double_lanes<L>& v)
{
    __builtin_memcpy(p, &v, sizeof v);
}
