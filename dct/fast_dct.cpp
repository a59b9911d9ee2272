#include "fast_dct.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <utility>

namespace {

// This module's set-up, kept apart from the direct-form transform's.
struct fast_dct_state {
    int n = 0;                   // transform length, a power of two
    int m = 0;                   // log2 n
    int second = 0;              // the second size given to init_dct_NxN
    std::vector<double> table;   // secant factors, n entries
};

fast_dct_state state;

constexpr double dct_pi = 3.1415926536;
constexpr double dc_factor = 0.7071067814;

[[noreturn]] void stop_out_of_memory()
{
    std::fprintf(stderr, "dct_NxN: unable to allocate memory\n");
    std::exit(1);
}

// Every 2-D entry needs a square set-up and a plane of exactly its size.
void require_square_plane(const char* entry, int cols, int rows)
{
    if (state.n != state.second) {
        std::fprintf(stderr, "%s: plane %d x %d is not square\n", entry, state.n, state.second);
        std::exit(1);
    }
    if (cols != state.n || rows != state.n) {
        std::fprintf(stderr, "%s: plane %d x %d does not fit the %d x %d set-up\n", entry, cols,
                     rows, state.n, state.n);
        std::exit(1);
    }
}

double plane_scale() { return 2.0 / std::sqrt(static_cast<double>(state.n) * state.second); }

// The passes of the 2-D transforms: every row through the one-dimensional
// transform, then every column, the columns side by side, times the 2-D
// scale.
void column_pass(double* p, bool forward)
{
    (forward ? fdct_interleaved : idct_interleaved)(p, static_cast<std::size_t>(state.n), 1,
                                                     state.n, state.second, state.m,
                                                     state.table.data(), plane_scale());
}

void transform_plane(dmatrix& p, bool forward)
{
    for (int i = 0; i < state.second; ++i)
        (forward ? fdct_1d : idct_1d)(p[i]);
    column_pass(p.data(), forward);
}

template <typename Sample>
void forward_shifted(const Sample* const* in, dmatrix& out)
{
    require_square_plane("fdct_NxN", out.cols(), out.rows());
    for (int i = 0; i < state.n; ++i)
        for (int j = 0; j < state.n; ++j)
            out[i][j] = static_cast<double>(static_cast<long long>(in[i][j]) - 128);
    fdct_NxN_inplace(out);
}

// trunc(w + 128.5) clipped to 0..255 in double, so that NaN and huge values
// never reach the integer conversion (NaN gives 0).
int shifted_sample(double w)
{
    const double s = w + 128.5;
    if (s > 255)
        return 255;
    if (!(s >= 0))
        return 0;
    return static_cast<int>(s);
}

} // namespace

int power_of_two_log(int n)
{
    int m = 0;
    for (long long p = 1; p <= n; p *= 2, ++m)
        if (p == n)
            return m;
    return -1;
}

void fill_secant_table(double* table, int n, int m, double pi)
{
    const int half = n / 2;
    table[0] = 0;
    for (int i = 0; i < half; ++i)
        table[half + i] = 4 * i + 1;
    for (int i = 1; i <= m - 1; ++i) {
        const int b = 1 << (i - 1);
        const double f = static_cast<double>(1 << (m - i));
        for (int j = 1; j <= b; ++j)
            table[b + j - 1] = f * table[half + j - 1];
    }
    for (int k = 1; k < n; ++k)
        table[k] = 1 / (2 * std::cos(table[k] * pi / (2.0 * n)));
}

namespace {

using swap_list = std::vector<std::pair<int, int>>;

// The swaps of the bit-reversal loop, 1-based: j = 1; for i = 1..n: if i < j,
// swap i and j; k = n/2; while j > k: j -= k, k = (k + 1)/2 (never 0); j += k.
// Recorded once per length; nothing for n <= 2.
const swap_list& bitrev_swaps(int n)
{
    static std::map<int, swap_list> cache;
    const auto found = cache.find(n);
    if (found != cache.end())
        return found->second;
    swap_list swaps;
    try {
        int j = 1;
        for (int i = 1; n > 2 && i <= n; ++i) {
            if (i < j)
                swaps.emplace_back(i - 1, j - 1);
            int k = n / 2;
            while (j > k) {
                j -= k;
                k = (k + 1) / 2;
            }
            j += k;
        }
        return cache.emplace(n, std::move(swaps)).first->second;
    } catch (const std::bad_alloc&) {
        stop_out_of_memory();
    }
}

// A lane view: width() sequences side by side, element k of lane l at
// at(k)[l]. The elements are stored one after another with their lanes
// inside, so elements k .. k + r - 1 of every lane are the r * width()
// contiguous doubles from at(k). One sequence is the view of width 1; a tile
// of interleaved sequences has its width W fixed at compile time (so the lane
// loops have a known length), W = 0 being a partial tile of width w.
//
// Every pass below is written once over a view. It does to each lane exactly
// what it does to a single sequence, in the same order, so one sequence and
// any number of lanes give the same bits; only the memory walk differs.
template <int W>
struct lanes {
    double* v;
    int w;
    int width() const { return W ? W : w; }
    double* at(int k) const { return v + static_cast<std::size_t>(k) * width(); }
};

lanes<1> one_sequence(double* v) { return {v, 1}; }

// Exchanges elements a and b in every lane.
template <typename Lanes>
void swap_elements(const Lanes& x, int a, int b)
{
    double* const p = x.at(a);
    double* const q = x.at(b);
    for (int l = 0; l < x.width(); ++l)
        std::swap(p[l], q[l]);
}

template <typename Lanes>
void bitrev_pass(const Lanes& x, int n, int offset)
{
    for (const auto& [a, b] : bitrev_swaps(n))
        swap_elements(x, a + offset, b + offset);
}

// Full reversal, reversal of each half, then the odd half turned round:
// x0, x2, x4, ..., then ..., x5, x3, x1.
template <typename Lanes>
void scramble_pass(const Lanes& x, int n)
{
    bitrev_pass(x, n, 0);
    bitrev_pass(x, n / 2, 0);
    bitrev_pass(x, n / 2, n / 2);
    for (int k = 0; k < n / 4; ++k)
        swap_elements(x, n - 1 - k, n / 2 + k);
}

template <typename Lanes>
void unscramble_pass(const Lanes& x, int n)
{
    for (int k = 0; k < n / 4; ++k)
        swap_elements(x, n - 1 - k, n / 2 + k);
    bitrev_pass(x, n / 2, 0);
    bitrev_pass(x, n / 2, n / 2);
    bitrev_pass(x, n, 0);
}

// Butterflies of level L (b = 2^(L-1)) pair element lo with lo + b for
// lo = 2b g + i - 1, i = 1..b, over the groups g, with the factor
// table[b + i - 1]:
//     forward   t = hi; hi = (lo - t) c; lo = lo + t   (levels m down to 1)
//     inverse   t = c hi; hi = lo - t; lo = lo + t     (levels 1 up to m)
// The pairs of one level are disjoint, so the groups are walked outermost for
// contiguous access; the results are those of any order.
template <typename Lanes>
void fwd_butterfly_pass(const Lanes& x, int n, int m, const double* table)
{
    const int w = x.width();
    for (int level = m; level >= 1; --level) {
        const int b = 1 << (level - 1);
        for (int lo0 = 0; lo0 < n; lo0 += 2 * b)
            for (int i = 0; i < b; ++i) {
                double* __restrict const lo = x.at(lo0 + i);
                double* __restrict const hi = lo + b * w;
                const double c = table[b + i];
                for (int l = 0; l < w; ++l) {
                    const double t = hi[l];
                    hi[l] = (lo[l] - t) * c;
                    lo[l] = lo[l] + t;
                }
            }
    }
}

template <typename Lanes>
void inv_butterfly_pass(const Lanes& x, int n, int m, const double* table)
{
    const int w = x.width();
    for (int level = 1; level <= m; ++level) {
        const int a = 1 << (level - 1);
        for (int lo0 = 0; lo0 < n; lo0 += 2 * a)
            for (int j = 0; j < a; ++j) {
                double* __restrict const lo = x.at(lo0 + j);
                double* __restrict const hi = lo + a * w;
                const double c = table[a + j];
                for (int l = 0; l < w; ++l) {
                    const double t = c * hi[l];
                    hi[l] = lo[l] - t;
                    lo[l] = lo[l] + t;
                }
            }
    }
}

// Partial sums of level L (b = 2^(L-1)): along each chain idx = b + i - 1,
// idx + 2b, ... (i = 1..b), element idx += element idx + 2b, ascending, so
// each step adds an element this pass has not changed yet. The chains are
// disjoint and the steps are taken in the same order, step by step across all
// chains: step s adds the b elements from b + 2bs + 2b to the b elements from
// b + 2bs, a contiguous run in every view.
template <typename Lanes>
void fwd_sum_pass(const Lanes& x, int m)
{
    const int w = x.width();
    for (int level = m - 1; level >= 1; --level) {
        const int b = 1 << (level - 1);
        const int steps = (1 << (m - level)) - 1;
        for (int s = 0; s < steps; ++s) {
            double* __restrict const dst = x.at(b + 2 * b * s);
            const double* __restrict const src = dst + 2 * b * w;
            for (int i = 0; i < b * w; ++i)
                dst[i] += src[i];
        }
    }
}

// The inverse: chains idx = n - j, idx - 2a, ... (j = 1..a), descending; step
// s adds the a elements from n - a - 2as - 2a to the a elements from
// n - a - 2as.
template <typename Lanes>
void inv_sum_pass(const Lanes& x, int n, int m)
{
    const int w = x.width();
    for (int level = 1; level <= m - 1; ++level) {
        const int a = 1 << (level - 1);
        const int steps = (1 << (m - level)) - 1;
        for (int s = 0; s < steps; ++s) {
            double* __restrict const dst = x.at(n - a - 2 * a * s);
            const double* __restrict const src = dst - 2 * a * w;
            for (int j = 0; j < a * w; ++j)
                dst[j] += src[j];
        }
    }
}

// Multiplies elements from .. to - 1 of every lane by factor.
template <typename Lanes>
void scale_pass(const Lanes& x, int from, int to, double factor)
{
    if (factor == 1.0) // x * 1 is x
        return;
    double* const e = x.at(from);
    for (int l = 0; l < (to - from) * x.width(); ++l)
        e[l] = e[l] * factor;
}

// The one-dimensional transforms of length n = 2^m over a secant table, on a
// single sequence or on every lane of a tile.
template <typename Lanes>
void forward_sequence(const Lanes& x, int n, int m, const double* table)
{
    scramble_pass(x, n);
    fwd_butterfly_pass(x, n, m, table);
    bitrev_pass(x, n, 0);
    fwd_sum_pass(x, m);
    scale_pass(x, 0, 1, dc_factor);
}

template <typename Lanes>
void inverse_sequence(const Lanes& x, int n, int m, const double* table)
{
    scale_pass(x, 0, 1, dc_factor);
    inv_sum_pass(x, n, m);
    bitrev_pass(x, n, 0);
    inv_butterfly_pass(x, n, m, table);
    unscramble_pass(x, n);
}

// Lanes per tile. A tile is copied into a contiguous work area first: with
// power-of-two strides the elements of one column would all compete for the
// same cache sets.
constexpr int tile_lanes = 32;

template <typename Tile>
void for_each_tile(double* v, std::size_t step, std::size_t spacing, int count, int n, Tile tile)
{
    static std::vector<double> work;
    const std::size_t need = static_cast<std::size_t>(n) * tile_lanes;
    if (work.size() < need) {
        try {
            work.assign(need, 0.0);
        } catch (const std::bad_alloc&) {
            stop_out_of_memory();
        }
    }
    for (int l0 = 0; l0 < count; l0 += tile_lanes) {
        const int w = std::min(tile_lanes, count - l0);
        const lanes<0> x{work.data(), w};
        double* const first = v + static_cast<std::size_t>(l0) * spacing;
        for (int k = 0; k < n; ++k) {
            const double* __restrict const src = first + static_cast<std::size_t>(k) * step;
            double* __restrict const dst = x.at(k);
            for (int l = 0; l < w; ++l)
                dst[l] = src[static_cast<std::size_t>(l) * spacing];
        }
        if (w == tile_lanes)
            tile(lanes<tile_lanes>{work.data(), w});
        else
            tile(x);
        for (int k = 0; k < n; ++k) {
            double* __restrict const dst = first + static_cast<std::size_t>(k) * step;
            const double* __restrict const src = x.at(k);
            for (int l = 0; l < w; ++l)
                dst[static_cast<std::size_t>(l) * spacing] = src[l];
        }
    }
}

} // namespace

void bitrev_permute(double* v, int n) { bitrev_pass(one_sequence(v), n, 0); }

void scramble(double* v, int n) { scramble_pass(one_sequence(v), n); }

void unscramble(double* v, int n) { unscramble_pass(one_sequence(v), n); }

void fwd_butterflies(double* v, int n, int m, const double* table)
{
    fwd_butterfly_pass(one_sequence(v), n, m, table);
}

void inv_butterflies(double* v, int n, int m, const double* table)
{
    inv_butterfly_pass(one_sequence(v), n, m, table);
}

void fwd_sums(double* v, [[maybe_unused]] int n, int m) { fwd_sum_pass(one_sequence(v), m); }

void inv_sums(double* v, int n, int m) { inv_sum_pass(one_sequence(v), n, m); }

void fdct_sequence(double* v, int n, int m, const double* table)
{
    forward_sequence(one_sequence(v), n, m, table);
}

void idct_sequence(double* v, int n, int m, const double* table)
{
    inverse_sequence(one_sequence(v), n, m, table);
}

void fdct_interleaved(double* v, std::size_t step, std::size_t spacing, int count, int n, int m,
                      const double* table, double scale)
{
    for_each_tile(v, step, spacing, count, n, [&](const auto& x) {
        forward_sequence(x, n, m, table);
        scale_pass(x, 0, n, scale);
    });
}

void idct_interleaved(double* v, std::size_t step, std::size_t spacing, int count, int n, int m,
                      const double* table, double scale)
{
    for_each_tile(v, step, spacing, count, n, [&](const auto& x) {
        inverse_sequence(x, n, m, table);
        scale_pass(x, 0, n, scale);
    });
}

void init_dct_NxN(int N, int M)
{
    state.n = N;
    state.second = M;
    dct_NxN();
}

void dct_NxN()
{
    const int m = power_of_two_log(state.n);
    if (m < 0) {
        std::fprintf(stderr, "dct_NxN: %d not a power of 2\n", state.n);
        std::exit(1);
    }
    state.m = m;
    try {
        state.table.assign(static_cast<std::size_t>(state.n), 0.0);
    } catch (const std::bad_alloc&) {
        stop_out_of_memory();
    }
    fill_secant_table(state.table.data(), state.n, m, dct_pi);
}

void fdct_1d(double* v) { fdct_sequence(v, state.n, state.m, state.table.data()); }

void idct_1d(double* v) { idct_sequence(v, state.n, state.m, state.table.data()); }

void fdct_NxN(const int* const* in, dmatrix& out) { forward_shifted(in, out); }

void fdct_NxN(const unsigned int* const* in, dmatrix& out) { forward_shifted(in, out); }

void fdct_NxN_inplace(dmatrix& p)
{
    require_square_plane("fdct_NxN", p.cols(), p.rows());
    transform_plane(p, true);
}

void fdct_NxN_columns(double* plane)
{
    require_square_plane("fdct_NxN", state.n, state.second);
    column_pass(plane, true);
}

void idct_NxN_inplace(dmatrix& p)
{
    require_square_plane("idct_NxN", p.cols(), p.rows());
    transform_plane(p, false);
}

void idct_NxN(const dmatrix& in, int* const* out)
{
    require_square_plane("idct_NxN", in.cols(), in.rows());
    dmatrix work = alloc_dmatrix(state.n, state.n);
    if (!work)
        stop_out_of_memory();
    for (int i = 0; i < state.n; ++i)
        for (int j = 0; j < state.n; ++j)
            work[i][j] = in[i][j];
    idct_NxN_inplace(work);
    for (int i = 0; i < state.n; ++i)
        for (int j = 0; j < state.n; ++j)
            out[i][j] = shifted_sample(work[i][j]);
}
