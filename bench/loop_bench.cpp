// Benchmark (not a test) of the sample loops built per vector variant, each
// through the library call that runs it, beside a plain scalar loop doing
// the same work on the same data. One line per loop: nanoseconds per
// element of the variant's loop and of the scalar loop (the fastest of
// `runs` timings of each, taken in turn) and their ratio; the first line
// names the variant in use. Both results are compared, so that the
// figures are of equal work. bench/loop_bench.sh builds one copy per
// variant and prints the table.
//   loop_bench [runs]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "block_dct.h"
#include "dg_method.h"
#include "fct_deviates.h"
#include "fct_matrix.h"
#include "image.h"
#include "kernels.h"
#include "ki_method.h"
#include "tree.h"
#include "vector_clones.h"
#include "wavelet_frame.h"

namespace {

// Both sides are multiples of 8, so each_block tiles the plane with no partial blocks, and both
// are even, so the analysis halves rows and columns exactly. Any other size has to keep this.
constexpr int width = 4096;
constexpr int height = 1024;
constexpr std::size_t samples = static_cast<std::size_t>(width) * height;

// A fixed seed makes each call repeat the same sequence, so both loops of a comparison work on
// identical data and a rerun of the program does too. Values lie in [low, high).
std::vector<double> random_samples(std::size_t count, double low, double high, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(low, high);
    std::vector<double> v(count);
    for (double& x : v)
        x = value(gen);
    return v;
}

// The fastest of `runs` timings, in nanoseconds per element.
double fastest(const std::function<void()>& work, std::size_t elements, int runs)
{
    // The starting value is larger than any real timing, so the first run replaces it; with runs
    // at 0 it would come back divided by the element count.
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    return best / static_cast<double>(elements);
}

// Number of comparisons whose results differed; compare adds to it and main turns it into the exit
// status.
int failures = 0;

// Times the variant's loop and the scalar loop, each `runs` times in turn,
// checks that they agree, prints the line.
void compare(const char* name, std::size_t elements, int runs, const std::function<void()>& loop,
             const std::function<void()>& scalar, const std::function<bool()>& agree)
{
    double best_loop = 1e300, best_scalar = 1e300;
    for (int r = 0; r < runs; ++r) {
        // One timing of each loop per round, rather than all of one and then all of the other, so
        // that a slow change in machine speed falls on both alike.
        best_loop = std::min(best_loop, fastest(loop, elements, 1));
        best_scalar = std::min(best_scalar, fastest(scalar, elements, 1));
    }
    // The check runs once, after the timings, on whatever the last run of each loop left in the
    // captured buffers. It therefore needs at least one run, which main ensures.
    const bool same = agree();
    failures += !same;
    // A ratio below 1 means the variant's loop is the faster one: 0.5 ns against 2.0 ns prints
    // 0.25.
    std::printf("%-24s %8.3f %8.3f %6.2f%s\n", name, best_loop, best_scalar, best_loop / best_scalar,
                same ? "" : "  RESULTS DIFFER");
}

// Wraps the samples in a tree node, the form subband_max_abs takes. The assign gives the band's
// data the length of s, so s must hold w * h samples.
node_ptr band_node(int w, int h, const std::vector<double>& s)
{
    node_ptr node = new_node();
    node->band = new_double_image(w, h);
    node->band->data.assign(s.begin(), s.end());
    return node;
}

// Times the two scans of a band, the largest magnitude and the list of positions above a
// threshold, on one shared node.
void ki_loops(int runs)
{
    std::vector<double> s = random_samples(samples, -100.0, 100.0, 1);
    // One NaN at row 3, column 57 (3 * 4096 + 57). Each comparison with it is false, so the scalar
    // loops pass over it, and the library's loops have to do the same to agree.
    s[12345] = std::nan("");
    const node_ptr node = band_node(width, height, s);
    const ki_scan_range r = ki_band_scan(width, height);
    double got = 0, want = 0;
    compare("ki row_max_abs", samples, runs, [&] { got = subband_max_abs(node.get(), 0); },
            [&] {
                double max = 0.0;
                // The bounds of the scan range are inclusive, hence <= in both loops.
                for (int y = r.y_first; y <= r.y_last; ++y)
                    for (int x = r.x_first; x <= r.x_last; ++x) {
                        const double a = std::fabs(s[static_cast<std::size_t>(y) * width + x]);
                        // Written this way round, a NaN in a fails the test and max stays. With
                        // max > a ? max : a the NaN would be taken and the maximum so far lost.
                        max = a > max ? a : max;
                    }
                want = max;
            },
            [&] { return got == want; });

    // about one sample in 20 significant, as in a KI band's finest levels
    const double t = 95.0;
    // The two lists are compared element by element, so the library call must return the positions
    // in the order for_each_scan_position visits them, not merely the same set.
    std::vector<std::size_t> found, expected;
    compare("ki row_significant", samples, runs, [&] { found = significant_positions(*node->band, t); },
            [&] {
                expected.clear();
                for_each_scan_position(*node->band, [&](int, int, std::size_t i) {
                    if (std::fabs(s[i]) > t)
                        expected.push_back(i);
                });
            },
            [&] { return found == expected; });
}

// Times the cast of weights into a band: samples of magnitude above 20 change by 0.1 times their
// magnitude times a weight.
void dg_loop(int runs)
{
    const std::vector<double> s = random_samples(samples, -100.0, 100.0, 2);
    const std::vector<double> w = random_samples(1000, -1.0, 1.0, 3);
    double_image_ptr a = new_double_image(width, height);
    std::vector<double> b;
    compare("dg cast_run", samples, runs,
            [&] {
                // The cast works in place, so the samples are restored before each run; otherwise
                // a second run would cast onto its own output. The scalar side makes the same
                // copy, so both timings include one.
                a->data.assign(s.begin(), s.end());
                dg_cast_subband(*a, w, 0.1, 20.0);
            },
            [&] {
                b = s;
                for (std::size_t i = 0, k = 0; i < b.size(); ++i) {
                    // A sample of -50 with weight 0.5 becomes -50 + 0.1 * 50 * 0.5 = -47.5. The
                    // test is strict, so a magnitude of exactly 20 is left alone.
                    const double m = std::fabs(b[i]);
                    if (m > 20.0)
                        b[i] += 0.1 * m * w[k];
                    // The weight index moves on for every sample, changed or not, so sample i uses
                    // w[i % 1000] and sample 1000 starts again at w[0]. Advancing it just for
                    // changed samples would pair different weights.
                    if (++k == w.size())
                        k = 0;
                }
            },
            [&] { return std::equal(b.begin(), b.end(), a->data.begin(), a->data.end()); });
}

// Times the narrowing of gray rows to bytes, including the creation of the image that holds them.
void byte_row_loop(int runs)
{
    std::vector<gray> g(samples);
    std::mt19937 gen(4);
    // Values stay below 256, so the cast to unsigned char loses nothing.
    for (gray& v : g)
        v = gen() % 256;
    byte_image image;
    std::vector<std::unique_ptr<unsigned char[]>> rows;
    compare("frame narrow_row", samples, runs,
            [&] {
                // Each run starts from a fresh image, so rows do not pile up from one run to the
                // next. The scalar side clears its rows for the same reason, and both pay for
                // releasing the previous run's storage.
                image = byte_image(width, 255);
                for (int y = 0; y < height; ++y)
                    image.add_row(g.data() + static_cast<std::size_t>(y) * width);
            },
            [&] {
                rows.clear();
                for (int y = 0; y < height; ++y) {
                    // The bytes start uninitialised; the loop below writes all of them before the
                    // row is stored.
                    std::unique_ptr<unsigned char[]> row(new unsigned char[width]);
                    const gray* in = g.data() + static_cast<std::size_t>(y) * width;
                    for (int x = 0; x < width; ++x)
                        row[x] = static_cast<unsigned char>(in[x]);
                    rows.push_back(std::move(row));
                }
            },
            [&] {
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        if (image.data()[y][x] != rows[y][x])
                            return false;
                return true;
            });
}

// Wraps a plain list of taps as a filter whose indices begin at 0: four taps give start 0, end 3
// and length 4.
wavelet_filter filter_of(const std::vector<double>& taps)
{
    wavelet_filter f;
    f.taps = taps;
    f.start = 0;
    f.end = static_cast<int>(taps.size()) - 1;
    f.length = static_cast<int>(taps.size());
    return f;
}

// Interior outputs of the periodic analysis, y[i] = sum h[t] x[2i - t].
void analysis_reference(const double* x, int n, double* y, int m, const wavelet_filter& f)
{
    const int taps = f.length;
    for (int i = 0; i < m; ++i) {
        // Skips outputs whose window would wrap round the row. With 4 taps, i = 1 would need
        // x[-1], so the first output written is i = 2, from x[4] down to x[1]. Skipped elements
        // keep the NaN the caller put there.
        if (2 * i - (taps - 1) < 0 || 2 * i >= n)
            continue;
        double sum = 0.0;
        // The order of the terms matters: floating-point addition is not associative, and
        // same_interior compares exactly, so summing in another order could report a difference in
        // the last bit.
        for (int t = 0; t < taps; ++t)
            sum += f.taps[t] * x[2 * i - t];
        y[i] = sum;
    }
}

// Interior outputs of the periodic synthesis, y[i] = sum h[2j - i] x[j],
// the terms added to y[i] (add) or to 0.0.
void synthesis_reference(const double* x, int n, double* y, int m, const wavelet_filter& f,
                         bool add = false)
{
    const int taps = f.length;
    for (int i = 0; i < m; ++i) {
        // These are the j for which 2j - i is a valid tap index. With 4 taps, i = 4 uses j = 2 and
        // 3 (taps 0 and 2), while i = 5 uses j = 3 and 4 (taps 1 and 3).
        const int first = (i + 1) / 2, last = (i + taps - 1) / 2;
        // Just the far end can wrap, as first is never negative. For 2048 inputs and 4 taps this
        // skips outputs 4093 to 4095.
        if (last >= n)
            continue;
        // Continuing from y[i] adds the second filter's terms one by one to the first filter's
        // sum. Forming two separate sums and adding them could round differently.
        double sum = add ? y[i] : 0.0;
        for (int j = first; j <= last; ++j)
            sum += f.taps[2 * j - i] * x[j];
        y[i] = sum;
    }
}

// Equal where the reference wrote (it leaves the ends alone).
bool same_interior(const std::vector<double>& got, const std::vector<double>& want)
{
    // NaN in want marks an element the reference did not write. The test needs isnan, since a NaN
    // compares unequal to everything, itself included. want must be at least as long as got.
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!std::isnan(want[i]) && got[i] != want[i])
            return false;
    return true;
}

// Runs five comparisons for one filter bank: row analysis and synthesis, each with one filter and
// with a pair, then column analysis. Both filters must have the same length, because the pair
// references rely on skipping the same outputs.
void kernel_loops(int runs, const char* bank, const std::vector<double>& low,
                  const std::vector<double>& high)
{
    const wavelet_filter f = filter_of(low), g = filter_of(high);
    const std::vector<double> x = random_samples(samples, 0.0, 255.0, 5);
    const std::vector<double> v = random_samples(samples, -30.0, 30.0, 6);
    const int half = width / 2;
    const std::size_t out_count = static_cast<std::size_t>(half) * height;
    constexpr int periodic_analysis = 2, periodic_synthesis = 3;
    std::vector<double> y(out_count), z(out_count);
    // Filled with NaN so that the ends the references skip stay marked through every run and are
    // left out of the comparison.
    std::vector<double> ry(out_count, std::nan("")), rz(out_count, std::nan(""));
    const std::string name = std::string(" ") + bank;

    compare(("analysis_run" + name).c_str(), out_count, runs,
            [&] {
                for (int r = 0; r < height; ++r)
                    filter_row_store(&y[r * std::size_t(half)], half, &x[r * std::size_t(width)], width,
                                     f, periodic_analysis);
            },
            [&] {
                for (int r = 0; r < height; ++r)
                    analysis_reference(&x[r * std::size_t(width)], width, &ry[r * std::size_t(half)], half, f);
            },
            [&] { return same_interior(y, ry); });

    // Two outputs are made per position, so the element count is doubled to keep the figure a time
    // per output.
    compare(("analysis_pair_run" + name).c_str(), 2 * out_count, runs,
            [&] {
                for (int r = 0; r < height; ++r)
                    filter_row_pair_store(&y[r * std::size_t(half)], &z[r * std::size_t(half)], half,
                                          &x[r * std::size_t(width)], width, f, g, periodic_analysis);
            },
            [&] {
                for (int r = 0; r < height; ++r) {
                    analysis_reference(&x[r * std::size_t(width)], width, &ry[r * std::size_t(half)], half, f);
                    analysis_reference(&x[r * std::size_t(width)], width, &rz[r * std::size_t(half)], half, g);
                }
            },
            [&] { return same_interior(y, ry) && same_interior(z, rz); });

    std::vector<double> out(samples), rout(samples, std::nan(""));
    // The first 2048 samples of each row of x serve as the input band and give 4096 outputs; the
    // row stride in x is still the full width.
    compare(("synthesis_run" + name).c_str(), samples, runs,
            [&] {
                for (int r = 0; r < height; ++r)
                    filter_row_store(&out[r * std::size_t(width)], width, &x[r * std::size_t(width)], half,
                                     f, periodic_synthesis);
            },
            [&] {
                for (int r = 0; r < height; ++r)
                    synthesis_reference(&x[r * std::size_t(width)], half, &rout[r * std::size_t(width)], width, f);
            },
            [&] { return same_interior(out, rout); });

    compare(("synthesis_pair_run" + name).c_str(), samples, runs,
            [&] {
                for (int r = 0; r < height; ++r)
                    filter_row_pair(&out[r * std::size_t(width)], width, &x[r * std::size_t(width)],
                                    &v[r * std::size_t(width)], half, f, g, periodic_synthesis);
            },
            [&] {
                for (int r = 0; r < height; ++r) {
                    double* o = &rout[r * std::size_t(width)];
                    synthesis_reference(&x[r * std::size_t(width)], half, o, width, f);
                    // The first call stores the low-pass sums and this one adds the high-pass
                    // terms to them, so the order of the two calls matters: reversed, the second
                    // would overwrite the first.
                    synthesis_reference(&v[r * std::size_t(width)], half, o, width, g, true);
                }
            },
            [&] { return same_interior(out, rout); });

    // Columns: output row i of the analysis down columns of `height` rows.
    const int taps = f.length;
    const int out_rows = height / 2;
    std::vector<double> col(static_cast<std::size_t>(out_rows) * width);
    std::vector<double> rcol(col.size(), std::nan(""));
    // Hands the column filter a pointer to input row k on request. It refers to x, which outlives
    // the calls.
    const row_access row = [&](long long k) { return &x[static_cast<std::size_t>(k) * width]; };
    compare(("column_terms" + name).c_str(), col.size(), runs,
            [&] {
                // Starting at taps / 2 keeps every input row inside the plane: with 4 taps, i = 2
                // reads rows 1 to 4, whereas i = 1 would reach row -1. The rows above stay NaN in
                // rcol and are not compared.
                for (int i = taps / 2; i < out_rows; ++i)
                    filter_column_row_store(&col[i * std::size_t(width)], width, i, height, row, f,
                                            periodic_analysis);
            },
            [&] {
                for (int i = taps / 2; i < out_rows; ++i) {
                    double* o = &rcol[i * std::size_t(width)];
                    for (int c = 0; c < width; ++c) {
                        double sum = 0.0;
                        for (int t = 0; t < taps; ++t)
                            sum += f.taps[t] * x[(2 * i - t) * std::size_t(width) + c];
                        o[c] = sum;
                    }
                }
            },
            [&] { return same_interior(col, rcol); });
}

// The Hartley product C = A B, one element a multiply-add, beside the plain
// triple loop that adds the same products in the same order.
void product_loop(int runs)
{
    // At 512 the product takes 512 * 512 * 512 = 134217728 multiply-adds, the element count passed
    // below, so the figure is a time per multiply-add.
    constexpr int n = 512;
    const std::vector<double> a = random_samples(static_cast<std::size_t>(n) * n, -1.0, 1.0, 7);
    const std::vector<double> b = random_samples(a.size(), -255.0, 255.0, 8);
    double_matrix A = alloc_double_matrix(n, n), B = alloc_double_matrix(n, n);
    double_matrix C = alloc_double_matrix(n, n), D = alloc_double_matrix(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            A[r][c] = a[static_cast<std::size_t>(r) * n + c];
            B[r][c] = b[static_cast<std::size_t>(r) * n + c];
        }
    compare("fct matrix_multiply", static_cast<std::size_t>(n) * n * n, runs,
            [&] { matrix_multiply(A, B, C, n); },
            [&] {
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        double sum = 0.0;
                        for (int k = 0; k < n; ++k)
                            sum = sum + A[i][k] * B[k][j];
                        D[i][j] = sum;
                    }
            },
            [&] { return C == D; });
}

// Gaussian deviates of 64 keys side by side, beside one key at a time.
void deviate_loop(int runs)
{
    constexpr int keys = 64;
    constexpr std::size_t n = 16384;
    // Laid out key by key: key k fills n floats from k * n, so the third key, with state 3, starts
    // at 32768.
    std::vector<float> got(keys * n), want(keys * n);
    compare("fct gauss_deviates", keys * n, runs,
            [&] {
                // The states are rebuilt inside the timed work so that each run starts from 1 to
                // 64 again, whatever the call leaves in them; the reference restarts its states
                // likewise.
                std::vector<std::int32_t> states(keys);
                for (int k = 0; k < keys; ++k)
                    states[k] = k + 1;
                gauss_deviates_of_keys(states.data(), keys, n, got.data());
            },
            [&] {
                for (int k = 0; k < keys; ++k) {
                    std::int32_t state = k + 1;
                    for (std::size_t i = 0; i < n; ++i)
                        want[k * n + i] = gauss_deviate(state);
                }
            },
            [&] { return got == want; });
}

// The basis of the block DCT, written out as the plain loops use it.
void dct8_basis(double c[8][8])
{
    // The expressions match those of init_dct8_matrices term for term. The coefficients are
    // compared exactly, so even an algebraically equal rewrite could make the results differ.
    const double pi = 4.0 * std::atan(1.0);
    for (int u = 0; u < 8; ++u)
        for (int j = 0; j < 8; ++j)
            c[u][j] = u == 0 ? 1.0 / std::sqrt(8.0) : std::sqrt(0.25) * std::cos((2 * j + 1) * u * pi / 16.0);
}

// o = M A M^T as plain loops: T[r][v] = sum_s A[r][s] M[v][s], then
// o[u][v] = sum_s M[u][s] T[s][v].
void plain_products(const double a[8][8], const double m[8][8], double o[8][8])
{
    // The first product is finished in t before o is written, and each sum starts at 0 and takes s
    // in ascending order, which the exact comparison depends on.
    double t[8][8];
    for (int r = 0; r < 8; ++r)
        for (int v = 0; v < 8; ++v) {
            double sum = 0.0;
            for (int s = 0; s < 8; ++s)
                sum = sum + a[r][s] * m[v][s];
            t[r][v] = sum;
        }
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v) {
            double sum = 0.0;
            for (int s = 0; s < 8; ++s)
                sum = sum + m[u][s] * t[s][v];
            o[u][v] = sum;
        }
}

// block(x, y, at) for every 8 x 8 block of the plane, at = 64 per block
// before it.
template <class Block>
void each_block(Block&& block)
{
    // Coefficients are stored block after block, not in image order. The block at x = 8, y = 8
    // follows 512 blocks of the first row and one of its own, so at = 513 * 64 = 32832.
    std::size_t at = 0;
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8, at += 64)
            block(x, y, at);
}

// Forward 8 x 8 block DCTs over a plane, one element a sample, beside the
// two products written as plain loops; then the inverse of those
// coefficients back into samples, beside the same plain loops with the
// rounding and clipping.
void block_dct_loops(int runs)
{
    std::vector<int> plane(samples);
    std::mt19937 gen(9);
    for (int& v : plane)
        v = static_cast<int>(gen() % 256);
    // The rows point into plane, so it must not be resized while they are in use.
    std::vector<const int*> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = plane.data() + static_cast<std::size_t>(y) * width;
    // Must come before the first transform: until then the library's basis is all zeros, and so
    // would be every coefficient.
    init_dct8_matrices();
    double c[8][8], ct[8][8];
    dct8_basis(c);
    for (int u = 0; u < 8; ++u)
        for (int j = 0; j < 8; ++j)
            ct[j][u] = c[u][j];
    std::vector<double> got(samples), want(samples);
    // One 8 x 8 scratch block serves all blocks of both library loops, so its contents have to be
    // copied out before the next block.
    dmatrix out = alloc_dblock8();
    compare("block_dct forward", samples, runs,
            [&] {
                each_block([&](int x, int y, std::size_t at) {
                    get_dct_block8(rows.data(), x, y, out);
                    for (int u = 0; u < 8; ++u)
                        for (int v = 0; v < 8; ++v)
                            got[at + 8 * u + v] = out[u][v];
                });
            },
            [&] {
                each_block([&](int x, int y, std::size_t at) {
                    double a[8][8], o[8][8];
                    // Subtracting 128 moves samples from 0..255 to -128..127, as the library does
                    // before its products; the inverse adds it back.
                    for (int r = 0; r < 8; ++r)
                        for (int s = 0; s < 8; ++s)
                            a[r][s] = static_cast<double>(rows[y + r][x + s]) - 128.0;
                    plain_products(a, c, o);
                    for (int u = 0; u < 8; ++u)
                        for (int v = 0; v < 8; ++v)
                            want[at + 8 * u + v] = o[u][v];
                });
            },
            [&] { return got == want; });

    // The check also asks for the original plane. The basis is orthonormal, so the inverse misses
    // each integer by a rounding error far below 0.5, and rounding restores it.
    std::vector<int> back(samples), back_plain(samples);
    std::vector<int*> back_rows(height);
    for (int y = 0; y < height; ++y)
        back_rows[y] = back.data() + static_cast<std::size_t>(y) * width;
    compare("block_dct inverse", samples, runs,
            [&] {
                each_block([&](int x, int y, std::size_t at) {
                    // Both inverse loops read want, the scalar coefficients, so they get the same
                    // input even if the forward results differ. The forward comparison has to run
                    // first to fill it.
                    for (int u = 0; u < 8; ++u)
                        for (int v = 0; v < 8; ++v)
                            out[u][v] = want[at + 8 * u + v];
                    put_dct_block8(out, back_rows.data(), x, y);
                });
            },
            [&] {
                each_block([&](int x, int y, std::size_t at) {
                    double a[8][8], o[8][8];
                    for (int r = 0; r < 8; ++r)
                        for (int s = 0; s < 8; ++s)
                            a[r][s] = want[at + 8 * r + s];
                    // The transposed basis undoes the forward products, since the rows of C are
                    // orthonormal.
                    plain_products(a, ct, o);
                    for (int u = 0; u < 8; ++u)
                        for (int v = 0; v < 8; ++v) {
                            // The library's own rounding is used so that ties fall alike: 127.5
                            // gives 128, and -0.5 gives -1, which is then clipped to 0.
                            const int r = round_half_away(o[u][v] + 128.0);
                            back_plain[static_cast<std::size_t>(y + u) * width + x + v] =
                                r > 255 ? 255 : r < 0 ? 0 : r;
                        }
                });
            },
            [&] { return back == back_plain && back == plane; });
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, so each loop runs at least once
    // before its results are checked.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("variant %s\n", vector_variant_name());
    std::printf("%-24s %8s %8s %6s\n", "loop", "ns/elem", "scalar", "ratio");
    ki_loops(runs);
    dg_loop(runs);
    byte_row_loop(runs);
    const std::vector<double> d2 = {0.4829629131445341, 0.8365163037378079, 0.2241438680420134,
                                    -0.1294095225512604};
    // The low-pass taps reversed, with the signs at odd indices flipped.
    const std::vector<double> d2h = {-0.1294095225512604, -0.2241438680420134, 0.8365163037378079,
                                     -0.4829629131445341};
    kernel_loops(runs, "4 taps", d2, d2h);
    const std::vector<double> d4 = {0.2303778133088964, 0.7148465705529154, 0.6308807679298587,
                                    -0.0279837694168599, -0.1870348117190931, 0.0308413818355607,
                                    0.0328830116668852, -0.0105974017850690};
    std::vector<double> d4h(d4.rbegin(), d4.rend());
    // Here the even indices are flipped instead, which changes just the overall sign of the
    // high-pass filter. The comparisons are unaffected, as both loops use the same taps.
    for (std::size_t i = 0; i < d4h.size(); i += 2)
        d4h[i] = -d4h[i];
    kernel_loops(runs, "8 taps", d4, d4h);
    product_loop(runs);
    deviate_loop(runs);
    block_dct_loops(runs);
    // A difference in any comparison makes the exit status 1, though the remaining loops are still
    // timed and printed.
    return failures == 0 ? 0 : 1;
}
