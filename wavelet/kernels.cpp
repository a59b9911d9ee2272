#include "kernels.h"
#include "vector_clones.h"

#include <algorithm>
#include <type_traits>

// Each kernel adds to output sample y[i] (i = 0 .. m - 1) a sum of products,
// term by term in increasing order of the summation index j; x[k] is input
// sample k of a line of n samples and h[j] = taps[j - start]:
//
//   0 analysis_zero        h[j] x[2i - j]   j = max(start, 2i - n + 1) .. min(end, 2i)
//   1 synthesis_zero       h[2j - i] x[j]   j = max(0, ceil((i + start) / 2))
//                                                .. min(n - 1, floor((i + end) / 2))
//   2 analysis_periodic    h[j] x[(2i - j) mod n]         j = start .. end
//   3 synthesis_periodic   h[2j - i] x[j mod n]           j = ceil((i + start) / 2)
//                                                             .. floor((i + end) / 2)
//   4 analysis_symmetric   h[j] x[r(2i - j)]              j = start .. end
//   5 synthesis_symmetric  h[2j - i] x[s(j)]              as synthesis_periodic
//
// The zero kernels keep only the terms whose input index lies inside the line
// (the sum's bounds do it); the periodic ones wrap every index into the line;
// the symmetric ones reflect the indices beyond an end.
// mod is the mathematical remainder in 0 .. n - 1; ceil and floor of the
// halves are exact for negative values. r reflects about the end samples
// (x[-k] = x[k], x[n - 1 + k] = x[n - 1 - k]) once and drops what is still
// outside. s depends on the filter's position flag p: p = 1 repeats the first
// sample on the left (x[-1] = x[0]) and mirrors about the last on the right
// (x[n] = x[n - 2]); p = 0 mirrors about the first (x[-1] = x[1]) and repeats
// the last (x[n] = x[n - 1]); indices still outside are dropped.
//
// for_each_term<K> enumerates the terms (tap, input index) of one output
// sample in that order, one named branch per kernel; the line kernels
// accumulate them along a line, the column dispatcher adds the terms of an
// output row across all its columns at once, walking memory row by row. The
// row dispatcher gives interior samples, whose window lies inside the line, a
// plain loop over the taps without boundary tests. Output rows that read
// the same input rows (column jobs) walk the columns together in blocks,
// and the two filters of an orthogonal bank share one walk over a line (the
// analysis pair over one input, the synthesis pair into one output, the
// second filter's terms following the first's). All paths give every
// output sample the same sums in the same order, so their results agree bit
// for bit.

namespace {

using index = long long;

// The interior and column loops carry nearly all of the transform's time.
// They are compiled for the build's vector variants (vector_clones.h:
// AVX-512, AVX2 and plain x86-64, the widest that the processor runs chosen
// when the program starts, or one of them alone): wider vector lanes
// only compute more independent outputs side by side, each summing its
// terms in the same order (no fused multiply-add: contraction is off for
// the whole build), so every variant gives the same bits.
// The loops themselves are inlined into each variant, so that each is
// compiled for that variant's instruction set.
#define WAVELET_INLINE [[gnu::always_inline]] inline

index ceil_half(index a)
{
    return a >= 0 ? (a + 1) / 2 : -((-a) / 2);
}

index floor_half(index a)
{
    return a >= 0 ? a / 2 : -((-a + 1) / 2);
}

index wrap(index k, index n)
{
    const index r = k % n;
    return r < 0 ? r + n : r;
}

// Index of the last tap that the filter actually holds.
index last_tap(const wavelet_filter& f)
{
    const index held = static_cast<index>(f.taps.size());
    return std::min<index>(f.end, f.start + held - 1);
}

// The analysis kernels (even numbers) halve a line, output i centred on
// input 2i; the synthesis kernels (odd) double it, every other tap meeting an
// input.
constexpr bool is_analysis(kernel_mode k) { return static_cast<int>(k) % 2 == 0; }

template <kernel_mode K, typename Term>
inline void for_each_term(const wavelet_filter& f, index i, index n, Term&& term)
{
    const double* h = f.taps.data();
    const index s = f.start;
    const index e = last_tap(f);
    if constexpr (K == kernel_mode::analysis_zero) {
        // Taps whose input index 2i - j falls beyond either end are left out.
        const index j1 = std::min(e, 2 * i);
        for (index j = std::max(s, 2 * i - n + 1); j <= j1; ++j)
            term(h[j - s], 2 * i - j);
    } else if constexpr (K == kernel_mode::synthesis_zero) {
        // Input indices j outside 0 .. n - 1 are left out.
        const index j1 = std::min(n - 1, floor_half(i + e));
        for (index j = std::max<index>(0, ceil_half(i + s)); j <= j1; ++j)
            term(h[2 * j - i - s], j);
    } else if constexpr (K == kernel_mode::analysis_periodic) {
        // Interior: the whole window lies inside the line.
        if (2 * i - e >= 0 && 2 * i - s <= n - 1) {
            for (index j = s; j <= e; ++j)
                term(h[j - s], 2 * i - j);
            return;
        }
        // Boundary overhang: the index steps down from 2i - start, wrapping
        // from 0 to n - 1.
        index k = wrap(2 * i - s, n);
        for (index j = s; j <= e; ++j) {
            term(h[j - s], k);
            k = k == 0 ? n - 1 : k - 1;
        }
    } else if constexpr (K == kernel_mode::synthesis_periodic) {
        const index j0 = ceil_half(i + s);
        const index j1 = floor_half(i + e);
        // Interior: every input index lies inside the line.
        if (j0 >= 0 && j1 <= n - 1) {
            for (index j = j0; j <= j1; ++j)
                term(h[2 * j - i - s], j);
            return;
        }
        // Boundary overhang: the index steps up from j0 mod n, wrapping from
        // n - 1 to 0.
        index k = wrap(j0, n);
        for (index j = j0; j <= j1; ++j) {
            term(h[2 * j - i - s], k);
            k = k == n - 1 ? 0 : k + 1;
        }
    } else if constexpr (K == kernel_mode::analysis_symmetric) {
        for (index j = s; j <= e; ++j) {
            index k = 2 * i - j;
            // Left overhang mirrors about sample 0, right overhang about
            // sample n - 1; what one reflection leaves outside is dropped.
            if (k < 0) {
                k = -k;
                if (k >= n)
                    continue;
            } else if (k >= n) {
                k = 2 * n - 2 - k;
                if (k < 0)
                    continue;
            }
            term(h[j - s], k);
        }
    } else {
        static_assert(K == kernel_mode::synthesis_symmetric);
        // Left overhang: p = 1 repeats sample 0, p = 0 mirrors about it; right
        // overhang: p = 1 mirrors about sample n - 1, p = 0 repeats it; what
        // is still outside is dropped.
        const bool p = f.position == 1;
        const index j1 = floor_half(i + e);
        for (index j = ceil_half(i + s); j <= j1; ++j) {
            index k = j;
            if (j < 0) {
                k = p ? -j - 1 : -j;
                if (k >= n)
                    continue;
            } else if (j >= n) {
                k = p ? 2 * n - 2 - j : 2 * n - 1 - j;
                if (k < 0)
                    continue;
            }
            term(h[2 * j - i - s], k);
        }
    }
}

template <kernel_mode K>
int filter_line(const double_image& in, std::ptrdiff_t in_offset, int n, std::ptrdiff_t in_step,
                double_image& out, std::ptrdiff_t out_offset, int m, std::ptrdiff_t out_step,
                const wavelet_filter& filter)
{
    if (n <= 0 || m <= 0)
        return 1;
    const double* x = in.data.data() + in_offset;
    double* y = out.data.data() + out_offset;
    for (index i = 0; i < m; ++i) {
        double sum = y[i * out_step];
        for_each_term<K>(filter, i, n, [&](double h, index k) { sum += h * x[k * in_step]; });
        y[i * out_step] = sum;
    }
    return 1;
}

// Interior range of a line for the fast row path: outputs whose window lies
// wholly inside the input, so that no term is dropped, wrapped or reflected.
struct interior {
    index first = 0;  // analysis: outputs i; synthesis: u of outputs 2u + parity
    index last = -1;
};

interior analysis_interior(const wavelet_filter& f, index n, index m)
{
    return {std::max<index>(0, ceil_half(last_tap(f))),
            std::min<index>(m - 1, floor_half(n - 1 + f.start))};
}

interior synthesis_interior(const wavelet_filter& f, index n, index m, index parity)
{
    const index qa = ceil_half(parity + f.start);
    const index qb = floor_half(parity + last_tap(f));
    return {std::max<index>(0, -qa), std::min<index>(floor_half(m - 1 - parity), n - 1 - qb)};
}

// Interior loops of the row path. Analysis: y[i] += taps[t] x[2i - s - t];
// synthesis of one parity: y[2u + p] += taps[2t] x[u + q + t] (taps and y
// already shifted to the first term and the parity). A tap count known at
// compile time lets the compiler unroll the sum and vectorise across
// outputs; each output still adds its terms one by one in increasing order.
// Store: the sum starts at 0.0 instead of the output's value, so the output
// need not be zeroed first (0.0 + the first product: the same bits as
// adding to a zeroed output, signed zeros included).
template <int T, bool Store>
WAVELET_INLINE void analysis_run(const double* h, const double* x, double* y, index first,
                                 index last, index s, index taps)
{
    const index count = T > 0 ? T : taps;
    for (index i = first; i <= last; ++i) {
        const double* xi = x + (2 * i - s);
        double sum = Store ? 0.0 : y[i];
        for (index t = 0; t < count; ++t)
            sum += h[t] * xi[-t];
        y[i] = sum;
    }
}

template <int T, bool Store>
WAVELET_INLINE void synthesis_run(const double* h, const double* x, index q, double* y,
                                  index first, index last, index terms)
{
    const index count = T > 0 ? T : terms;
    for (index u = first; u <= last; ++u) {
        const double* xu = x + (u + q);
        double sum = Store ? 0.0 : y[2 * u];
        for (index t = 0; t < count; ++t)
            sum += h[2 * t] * xu[t];
        y[2 * u] = sum;
    }
}

template <bool Store>
WAVELET_INLINE void analysis_interior_body(const double* h, const double* x, double* y,
                                           index first, index last, index s, index taps)
{
    switch (taps) {
    case 2: return analysis_run<2, Store>(h, x, y, first, last, s, taps);
    case 3: return analysis_run<3, Store>(h, x, y, first, last, s, taps);
    case 4: return analysis_run<4, Store>(h, x, y, first, last, s, taps);
    case 5: return analysis_run<5, Store>(h, x, y, first, last, s, taps);
    case 6: return analysis_run<6, Store>(h, x, y, first, last, s, taps);
    case 7: return analysis_run<7, Store>(h, x, y, first, last, s, taps);
    case 8: return analysis_run<8, Store>(h, x, y, first, last, s, taps);
    case 9: return analysis_run<9, Store>(h, x, y, first, last, s, taps);
    default: return analysis_run<0, Store>(h, x, y, first, last, s, taps);
    }
}

template <bool Store>
VECTOR_CLONES void synthesis_interior_run(const double* h, const double* x, index q, double* y,
                                          index first, index last, index terms)
{
    switch (terms) {
    case 1: return synthesis_run<1, Store>(h, x, q, y, first, last, terms);
    case 2: return synthesis_run<2, Store>(h, x, q, y, first, last, terms);
    case 3: return synthesis_run<3, Store>(h, x, q, y, first, last, terms);
    case 4: return synthesis_run<4, Store>(h, x, q, y, first, last, terms);
    case 5: return synthesis_run<5, Store>(h, x, q, y, first, last, terms);
    default: return synthesis_run<0, Store>(h, x, q, y, first, last, terms);
    }
}

// The analysis reads every second input sample: on 8 lanes each tap needs
// two cross-lane permutes of 512 bits, which cost more than the wider
// lanes gain, so the AVX-512 variant of both analysis runs keeps 4 lanes
// (AVX-512 instructions on 256-bit vectors); AVX2 and plain code take the
// widths the compiler chooses for them.
template <bool Store>
VECTOR_TARGET_AVX512_256 void analysis_interior_avx512(const double* h, const double* x, double* y,
                                                       index first, index last, index s, index taps)
{
    analysis_interior_body<Store>(h, x, y, first, last, s, taps);
}
template <bool Store>
VECTOR_TARGET_AVX2 void analysis_interior_avx2(const double* h, const double* x, double* y,
                                               index first, index last, index s, index taps)
{
    analysis_interior_body<Store>(h, x, y, first, last, s, taps);
}
template <bool Store>
void analysis_interior_plain(const double* h, const double* x, double* y, index first,
                             index last, index s, index taps)
{
    analysis_interior_body<Store>(h, x, y, first, last, s, taps);
}

template <bool Store>
void analysis_interior_run(const double* h, const double* x, double* y, index first, index last,
                           index s, index taps)
{
    static const auto run = vector_pick(analysis_interior_avx512<Store>, analysis_interior_avx2<Store>,
                                        analysis_interior_plain<Store>);
    run(h, x, y, first, last, s, taps);
}

// Two analysis filters of the same start and tap count over one line (the
// low and high pass of an orthogonal bank): y[i] and z[i] from 0.0, each
// adding its own terms in order, reading each input sample once for both.
template <int T>
WAVELET_INLINE void analysis_pair_run(const double* h, const double* g, const double* x, double* y,
                                      double* z, index first, index last, index s)
{
    for (index i = first; i <= last; ++i) {
        const double* xi = x + (2 * i - s);
        double sum_h = 0.0;
        double sum_g = 0.0;
        for (index t = 0; t < T; ++t) {
            sum_h += h[t] * xi[-t];
            sum_g += g[t] * xi[-t];
        }
        y[i] = sum_h;
        z[i] = sum_g;
    }
}

// False when no pair loop is compiled for the tap count.
WAVELET_INLINE bool analysis_pair_interior_body(const double* h, const double* g,
                                                const double* x, double* y, double* z,
                                                index first, index last, index s, index taps)
{
    switch (taps) {
    case 2: analysis_pair_run<2>(h, g, x, y, z, first, last, s); return true;
    case 4: analysis_pair_run<4>(h, g, x, y, z, first, last, s); return true;
    case 6: analysis_pair_run<6>(h, g, x, y, z, first, last, s); return true;
    case 8: analysis_pair_run<8>(h, g, x, y, z, first, last, s); return true;
    default: return false;
    }
}

VECTOR_TARGET_AVX512_256 bool analysis_pair_interior_avx512(const double* h, const double* g,
                                                            const double* x, double* y, double* z,
                                                            index first, index last, index s,
                                                            index taps)
{
    return analysis_pair_interior_body(h, g, x, y, z, first, last, s, taps);
}
VECTOR_TARGET_AVX2 bool analysis_pair_interior_avx2(const double* h, const double* g,
                                                    const double* x, double* y, double* z,
                                                    index first, index last, index s, index taps)
{
    return analysis_pair_interior_body(h, g, x, y, z, first, last, s, taps);
}
bool analysis_pair_interior_plain(const double* h, const double* g, const double* x, double* y,
                                  double* z, index first, index last, index s, index taps)
{
    return analysis_pair_interior_body(h, g, x, y, z, first, last, s, taps);
}

bool analysis_pair_interior_run(const double* h, const double* g, const double* x, double* y,
                                double* z, index first, index last, index s, index taps)
{
    static const auto run = vector_pick(analysis_pair_interior_avx512, analysis_pair_interior_avx2,
                                        analysis_pair_interior_plain);
    return run(h, g, x, y, z, first, last, s, taps);
}

// Synthesis of one parity from two lines with filters of the same start and
// term count (the low and high pass of an orthogonal bank): y[2u] from 0.0
// adds the terms over x in order, then those over w, the sum that a store
// of x's and an addition of w's give.
template <int T>
WAVELET_INLINE void synthesis_pair_run(const double* h, const double* x, const double* g,
                                       const double* w, index q, double* y, index first,
                                       index last)
{
    for (index u = first; u <= last; ++u) {
        const double* xu = x + (u + q);
        const double* wu = w + (u + q);
        double sum = 0.0;
        for (index t = 0; t < T; ++t)
            sum += h[2 * t] * xu[t];
        for (index t = 0; t < T; ++t)
            sum += g[2 * t] * wu[t];
        y[2 * u] = sum;
    }
}

// False when no pair loop is compiled for the term count.
VECTOR_CLONES bool synthesis_pair_interior_run(const double* h, const double* x,
                                               const double* g, const double* w, index q,
                                               double* y, index first, index last,
                                               index terms)
{
    switch (terms) {
    case 1: synthesis_pair_run<1>(h, x, g, w, q, y, first, last); return true;
    case 2: synthesis_pair_run<2>(h, x, g, w, q, y, first, last); return true;
    case 3: synthesis_pair_run<3>(h, x, g, w, q, y, first, last); return true;
    case 4: synthesis_pair_run<4>(h, x, g, w, q, y, first, last); return true;
    default: return false;
    }
}

// Visits the positions 0 .. count - 1 outside the interior.
template <typename Visit>
void for_each_end(const interior& in, index count, Visit&& visit)
{
    if (in.first > in.last) {
        for (index k = 0; k < count; ++k)
            visit(k);
        return;
    }
    for (index k = 0; k < in.first; ++k)
        visit(k);
    for (index k = in.last + 1; k < count; ++k)
        visit(k);
}

// One line with unit steps: interior outputs sum their taps directly, the
// few outputs near the ends take the general enumeration. Every output is
// visited once; Store writes each output instead of adding to it.
template <kernel_mode K, bool Store = false>
void row_kernel(const double* x, index n, double* y, index m, const wavelet_filter& f)
{
    const double* h = f.taps.data();
    const index s = f.start;
    const index e = last_tap(f);
    if (e < s) {  // no taps: nothing to add
        if constexpr (Store)
            std::fill(y, y + m, 0.0);
        return;
    }
    auto one_sample = [&](index i) {
        double sum = Store ? 0.0 : y[i];
        for_each_term<K>(f, i, n, [&](double tap, index k) { sum += tap * x[k]; });
        y[i] = sum;
    };
    if constexpr (is_analysis(K)) {
        const interior in = analysis_interior(f, n, m);
        analysis_interior_run<Store>(h, x, y, in.first, in.last, s, e - s + 1);
        for_each_end(in, m, one_sample);
    } else {
        for (index parity = 0; parity < 2; ++parity) {
            const interior in = synthesis_interior(f, n, m, parity);
            const index qa = ceil_half(parity + s);
            const index qb = floor_half(parity + e);
            // tap of the first term; each further term is two taps on
            synthesis_interior_run<Store>(h + (2 * qa - parity - s), x, qa, y + parity,
                                          in.first, in.last, qb - qa + 1);
            for_each_end(in, (m - parity + 1) / 2, [&](index u) { one_sample(2 * u + parity); });
        }
    }
}

// Store row kernels of two analysis filters over the same line: one walk
// for both when they share start and tap count (their interiors then agree)
// and a pair loop exists, else one after the other.
template <kernel_mode K>
void row_kernel_pair(const double* x, index n, double* y, double* z, index m,
                     const wavelet_filter& f, const wavelet_filter& g)
{
    static_assert(is_analysis(K));
    const index s = f.start;
    const index e = last_tap(f);
    const bool paired = e >= s && g.start == s && last_tap(g) == e;
    const interior in = analysis_interior(f, n, m);
    if (!paired || !analysis_pair_interior_run(f.taps.data(), g.taps.data(), x, y, z, in.first,
                                               in.last, s, e - s + 1)) {
        row_kernel<K, true>(x, n, y, m, f);
        row_kernel<K, true>(x, n, z, m, g);
        return;
    }
    for_each_end(in, m, [&](index i) {
        double sum = 0.0;
        for_each_term<K>(f, i, n, [&](double tap, index k) { sum += tap * x[k]; });
        y[i] = sum;
    });
    for_each_end(in, m, [&](index i) {
        double sum = 0.0;
        for_each_term<K>(g, i, n, [&](double tap, index k) { sum += tap * x[k]; });
        z[i] = sum;
    });
}

// Store row kernel of f over x, then row kernel of g over w added, for
// synthesis filters of the same start and tap count over lines of the same
// length: one walk for both when pair loops exist for the term counts of
// both parities, else one after the other.
template <kernel_mode K>
void synthesis_row_pair(double* y, index m, const double* x, const double* w, index n,
                        const wavelet_filter& f, const wavelet_filter& g)
{
    static_assert(!is_analysis(K));
    const index s = f.start;
    const index e = last_tap(f);
    const bool paired = e >= s && g.start == s && last_tap(g) == e &&
                        floor_half(e) - ceil_half(s) + 1 <= 4 &&
                        floor_half(1 + e) - ceil_half(1 + s) + 1 <= 4;
    if (!paired) {
        row_kernel<K, true>(x, n, y, m, f);
        row_kernel<K, false>(w, n, y, m, g);
        return;
    }
    const auto one_sample = [&](index i) {
        double sum = 0.0;
        for_each_term<K>(f, i, n, [&](double tap, index k) { sum += tap * x[k]; });
        for_each_term<K>(g, i, n, [&](double tap, index k) { sum += tap * w[k]; });
        y[i] = sum;
    };
    for (index parity = 0; parity < 2; ++parity) {
        const interior in = synthesis_interior(f, n, m, parity);
        const index qa = ceil_half(parity + s);
        const index qb = floor_half(parity + e);
        const index tap = 2 * qa - parity - s;  // of the first term
        if (qb < qa)  // no terms: the outputs of this parity are 0
            for (index u = std::max<index>(in.first, 0); u <= in.last; ++u)
                y[2 * u + parity] = 0.0;
        else
            synthesis_pair_interior_run(f.taps.data() + tap, x, g.taps.data() + tap, w, qa,
                                        y + parity, in.first, in.last, qb - qa + 1);
        for_each_end(in, (m - parity + 1) / 2, [&](index u) { one_sample(2 * u + parity); });
    }
}

template <kernel_mode K>
void filter_all_rows(double_image& out, const double_image& in, const wavelet_filter& filter)
{
    const int rows = std::min(in.height, out.height);
    if (in.width <= 0 || out.width <= 0)
        return;
    for (int r = 0; r < rows; ++r)
        row_kernel<K>(in.data.data() + static_cast<index>(r) * in.width, in.width,
                      out.data.data() + static_cast<index>(r) * out.width, out.width, filter);
}

// Adds the terms of one output row across all columns: y[c] += taps[t] *
// rows[t][c] for t = 0 .. count - 1 in order, summed in a register per column
// (Store: from 0.0, writing y[c]).
template <int T, bool Store>
WAVELET_INLINE void column_run(const double* const* rows, const double* taps, index count,
                               double* y, int cols)
{
    const index n = T > 0 ? T : count;
    for (int c = 0; c < cols; ++c) {
        double sum = Store ? 0.0 : y[c];
        for (index t = 0; t < n; ++t)
            sum += taps[t] * rows[t][c];
        y[c] = sum;
    }
}

template <bool Store>
VECTOR_CLONES void column_terms(const double* const* rows, const double* taps, index count,
                                double* y, int cols)
{
    switch (count) {
    case 0:
        if constexpr (Store)
            std::fill(y, y + cols, 0.0);
        return;
    case 1: return column_run<1, Store>(rows, taps, count, y, cols);
    case 2: return column_run<2, Store>(rows, taps, count, y, cols);
    case 3: return column_run<3, Store>(rows, taps, count, y, cols);
    case 4: return column_run<4, Store>(rows, taps, count, y, cols);
    case 5: return column_run<5, Store>(rows, taps, count, y, cols);
    case 6: return column_run<6, Store>(rows, taps, count, y, cols);
    case 7: return column_run<7, Store>(rows, taps, count, y, cols);
    case 8: return column_run<8, Store>(rows, taps, count, y, cols);
    case 9: return column_run<9, Store>(rows, taps, count, y, cols);
    default: return column_run<0, Store>(rows, taps, count, y, cols);
    }
}

// All columns at once: output row i receives the terms (h, k) of its sum,
// each term h times input row k, so the columns are walked along memory.
// Filters of up to max_gathered terms per output gather the terms first and
// add them in one pass; longer ones add term by term. row(k) gives input
// row k; the gathered rows are all read after the last of them is asked for.
constexpr index max_gathered = 16;

template <kernel_mode K, bool Store = false, typename Row>
void column_kernel(double* y, int cols, index i, index n, Row&& row, const wavelet_filter& filter)
{
    const double* rows[max_gathered];
    double taps[max_gathered];
    index count = 0;
    for_each_term<K>(filter, i, n, [&](double h, index k) {
        if (count < max_gathered) {
            taps[count] = h;
            rows[count] = row(k);
        }
        ++count;
    });
    if (count <= max_gathered) {
        column_terms<Store>(rows, taps, count, y, cols);
        return;
    }
    if constexpr (Store)
        std::fill(y, y + cols, 0.0);
    for_each_term<K>(filter, i, n, [&](double h, index k) {
        const double* x = row(k);
        for (int c = 0; c < cols; ++c)
            y[c] += h * x[c];
    });
}

// Columns of one block of filter_column_rows: 4 KB of each input row, so
// that the rows of the jobs stay in the first-level cache.
constexpr int column_block = 512;
// Most jobs that filter_column_rows gathers at once.
constexpr std::size_t most_jobs = 8;

template <kernel_mode K>
void column_jobs(std::span<const column_job> jobs, index i, int kernel)
{
    struct gathered {
        const double* rows[max_gathered];
        double taps[max_gathered];
        index count = 0;
    };
    gathered terms[most_jobs];
    bool together = jobs.size() <= most_jobs;
    int widest = 0;
    for (std::size_t j = 0; together && j < jobs.size(); ++j) {
        const column_job& job = jobs[j];
        if (job.n <= 0 || job.cols <= 0) {
            together = false;
            break;
        }
        gathered& g = terms[j];
        for_each_term<K>(*job.filter, i, job.n, [&](double h, index k) {
            if (g.count < max_gathered) {
                g.taps[g.count] = h;
                g.rows[g.count] = (*job.row)(k);
            }
            ++g.count;
        });
        together = g.count <= max_gathered;
        widest = std::max(widest, job.cols);
    }
    if (!together) {
        for (const column_job& job : jobs)
            (job.store ? filter_column_row_store : filter_column_row)(
                job.out, job.cols, static_cast<int>(i), job.n, *job.row, *job.filter, kernel);
        return;
    }
    const double* rows[max_gathered];
    for (int c0 = 0; c0 < widest; c0 += column_block) {
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            const column_job& job = jobs[j];
            if (c0 >= job.cols)
                continue;
            const gathered& g = terms[j];
            for (index t = 0; t < g.count; ++t)
                rows[t] = g.rows[t] + c0;
            const int cols = std::min(column_block, job.cols - c0);
            if (job.store)
                column_terms<true>(rows, g.taps, g.count, job.out + c0, cols);
            else
                column_terms<false>(rows, g.taps, g.count, job.out + c0, cols);
        }
    }
}

template <kernel_mode K>
void filter_all_columns(double_image& out, const double_image& in, const wavelet_filter& filter)
{
    const int cols = std::min(in.width, out.width);
    const index n = in.height;
    if (n <= 0 || cols <= 0)
        return;
    const auto row = [&](index k) { return in.data.data() + k * in.width; };
    for (index i = 0; i < out.height; ++i)
        column_kernel<K>(out.data.data() + i * out.width, cols, i, n, row, filter);
}

// Calls run(std::integral_constant<kernel_mode, K>{}) for the kernel numbered
// `kernel`; a number outside 0 .. 5 runs nothing.
template <typename Run>
void with_kernel(int kernel, Run&& run)
{
    using mode = kernel_mode;
    switch (static_cast<mode>(kernel)) {
    case mode::analysis_zero: return run(std::integral_constant<mode, mode::analysis_zero>{});
    case mode::synthesis_zero: return run(std::integral_constant<mode, mode::synthesis_zero>{});
    case mode::analysis_periodic:
        return run(std::integral_constant<mode, mode::analysis_periodic>{});
    case mode::synthesis_periodic:
        return run(std::integral_constant<mode, mode::synthesis_periodic>{});
    case mode::analysis_symmetric:
        return run(std::integral_constant<mode, mode::analysis_symmetric>{});
    case mode::synthesis_symmetric:
        return run(std::integral_constant<mode, mode::synthesis_symmetric>{});
    }
}

} // namespace

int analysis_zero(const double_image& in, std::ptrdiff_t in_offset, int n, std::ptrdiff_t in_step,
                  double_image& out, std::ptrdiff_t out_offset, int m, std::ptrdiff_t out_step,
                  const wavelet_filter& filter)
{
    return filter_line<kernel_mode::analysis_zero>(in, in_offset, n, in_step, out, out_offset,
                                                   m, out_step, filter);
}

int synthesis_zero(const double_image& in, std::ptrdiff_t in_offset, int n, std::ptrdiff_t in_step,
                   double_image& out, std::ptrdiff_t out_offset, int m, std::ptrdiff_t out_step,
                   const wavelet_filter& filter)
{
    return filter_line<kernel_mode::synthesis_zero>(in, in_offset, n, in_step, out, out_offset,
                                                    m, out_step, filter);
}

int analysis_periodic(const double_image& in, std::ptrdiff_t in_offset, int n,
                      std::ptrdiff_t in_step, double_image& out, std::ptrdiff_t out_offset, int m,
                      std::ptrdiff_t out_step, const wavelet_filter& filter)
{
    return filter_line<kernel_mode::analysis_periodic>(in, in_offset, n, in_step, out, out_offset,
                                                       m, out_step, filter);
}

int synthesis_periodic(const double_image& in, std::ptrdiff_t in_offset, int n,
                       std::ptrdiff_t in_step, double_image& out, std::ptrdiff_t out_offset, int m,
                       std::ptrdiff_t out_step, const wavelet_filter& filter)
{
    return filter_line<kernel_mode::synthesis_periodic>(in, in_offset, n, in_step, out, out_offset,
                                                        m, out_step, filter);
}

int analysis_symmetric(const double_image& in, std::ptrdiff_t in_offset, int n,
                       std::ptrdiff_t in_step, double_image& out, std::ptrdiff_t out_offset, int m,
                       std::ptrdiff_t out_step, const wavelet_filter& filter)
{
    return filter_line<kernel_mode::analysis_symmetric>(in, in_offset, n, in_step, out, out_offset,
                                                        m, out_step, filter);
}

int synthesis_symmetric(const double_image& in, std::ptrdiff_t in_offset, int n,
                        std::ptrdiff_t in_step, double_image& out, std::ptrdiff_t out_offset, int m,
                        std::ptrdiff_t out_step, const wavelet_filter& filter)
{
    return filter_line<kernel_mode::synthesis_symmetric>(in, in_offset, n, in_step, out, out_offset,
                                                         m, out_step, filter);
}

void filter_rows(double_image& out, const double_image& in, const wavelet_filter& filter,
                 int kernel)
{
    with_kernel(kernel, [&](auto k) { filter_all_rows<k.value>(out, in, filter); });
}

void filter_row(double* out, int out_width, const double* in, int in_width,
                const wavelet_filter& filter, int kernel)
{
    if (in_width > 0 && out_width > 0)
        with_kernel(kernel,
                    [&](auto k) { row_kernel<k.value>(in, in_width, out, out_width, filter); });
}

void filter_row_store(double* out, int out_width, const double* in, int in_width,
                      const wavelet_filter& filter, int kernel)
{
    if (out_width <= 0)
        return;
    if (in_width <= 0 || kernel < 0 || kernel >= kernel_count) {
        std::fill(out, out + out_width, 0.0);
        return;
    }
    with_kernel(kernel, [&](auto k) {
        row_kernel<k.value, true>(in, in_width, out, out_width, filter);
    });
}

void filter_columns(double_image& out, const double_image& in, const wavelet_filter& filter,
                    int kernel)
{
    with_kernel(kernel, [&](auto k) { filter_all_columns<k.value>(out, in, filter); });
}

void filter_column_row(double* out, int cols, int i, int n, const row_access& row,
                       const wavelet_filter& filter, int kernel)
{
    if (n > 0 && cols > 0)
        with_kernel(kernel,
                    [&](auto k) { column_kernel<k.value>(out, cols, i, n, row, filter); });
}

void filter_column_row_store(double* out, int cols, int i, int n, const row_access& row,
                             const wavelet_filter& filter, int kernel)
{
    if (cols <= 0)
        return;
    if (n <= 0 || kernel < 0 || kernel >= kernel_count) {
        std::fill(out, out + cols, 0.0);
        return;
    }
    with_kernel(kernel, [&](auto k) {
        column_kernel<k.value, true>(out, cols, i, n, row, filter);
    });
}

void filter_column_rows(std::span<const column_job> jobs, int i, int kernel)
{
    if (kernel < 0 || kernel >= kernel_count) {
        for (const column_job& job : jobs)
            if (job.store)
                filter_column_row_store(job.out, job.cols, i, job.n, *job.row, *job.filter, kernel);
        return;
    }
    with_kernel(kernel, [&](auto k) { column_jobs<k.value>(jobs, i, kernel); });
}

void filter_row_pair_store(double* out, double* other, int out_width, const double* in,
                           int in_width, const wavelet_filter& filter,
                           const wavelet_filter& other_filter, int kernel)
{
    if (out_width <= 0)
        return;
    if (in_width <= 0 || kernel < 0 || kernel >= kernel_count || kernel % 2 != 0) {
        filter_row_store(out, out_width, in, in_width, filter, kernel);
        filter_row_store(other, out_width, in, in_width, other_filter, kernel);
        return;
    }
    using mode = kernel_mode;
    switch (static_cast<mode>(kernel)) {
    case mode::analysis_zero:
        return row_kernel_pair<mode::analysis_zero>(in, in_width, out, other, out_width, filter,
                                                    other_filter);
    case mode::analysis_periodic:
        return row_kernel_pair<mode::analysis_periodic>(in, in_width, out, other, out_width,
                                                        filter, other_filter);
    default:
        return row_kernel_pair<mode::analysis_symmetric>(in, in_width, out, other, out_width,
                                                         filter, other_filter);
    }
}

void filter_row_pair(double* out, int out_width, const double* in, const double* other,
                     int in_width, const wavelet_filter& filter,
                     const wavelet_filter& other_filter, int kernel)
{
    if (out_width <= 0)
        return;
    if (in_width <= 0 || kernel < 0 || kernel >= kernel_count || kernel % 2 == 0) {
        filter_row_store(out, out_width, in, in_width, filter, kernel);
        filter_row(out, out_width, other, in_width, other_filter, kernel);
        return;
    }
    using mode = kernel_mode;
    switch (static_cast<mode>(kernel)) {
    case mode::synthesis_zero:
        return synthesis_row_pair<mode::synthesis_zero>(out, out_width, in, other, in_width,
                                                        filter, other_filter);
    case mode::synthesis_periodic:
        return synthesis_row_pair<mode::synthesis_periodic>(out, out_width, in, other, in_width,
                                                            filter, other_filter);
    default:
        return synthesis_row_pair<mode::synthesis_symmetric>(out, out_width, in, other,
                                                             in_width, filter, other_filter);
    }
}
