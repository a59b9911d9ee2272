// Index and boundary rules of the six kernels, and the dispatchers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "wavelet_test_util.h"

namespace {

using kernel_fn = int (*)(const double_image&, std::ptrdiff_t, int, std::ptrdiff_t, double_image&,
                          std::ptrdiff_t, int, std::ptrdiff_t, const wavelet_filter&);
// The order matters: even entries are analysis and odd ones synthesis, and the loops below size
// their outputs from kernel % 2. The same numbers go to filter_rows and filter_columns as their
// kernel argument.
const kernel_fn kernels[6] = {analysis_zero,      synthesis_zero,     analysis_periodic,
                              synthesis_periodic, analysis_symmetric, synthesis_symmetric};

// Taps 1, 2^8, 2^16, ... and samples 1, 2, 4, ...: every product is a distinct
// power of two, so each sum tells exactly which terms it holds.
std::vector<double> tap_powers(int n)
{
    std::vector<double> t;
    for (int k = 0; k < n; ++k)
        t.push_back(std::ldexp(1.0, 8 * k));
    return t;
}

// Keep n at 8 or less when pairing this with tap_powers: with a ninth sample, t[0] * s[8] and t[1]
// * s[0] would both be 2^8 and a sum could no longer name its terms. The sums stay far below 2^53,
// so they are exact and the order of addition does not matter.
double_image_ptr line_powers(int n)
{
    double_image_ptr x = new_double_image(n, 1);
    for (int k = 0; k < n; ++k)
        x->data[k] = std::ldexp(1.0, k);
    return x;
}

// Filters the single-row image x from offset 0 with step 1 into m fresh samples. The new image
// starts at zero, so the result holds just the kernel's own sum. The return value is checked with
// EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<double> run(int kernel, const wavelet_filter& f, const double_image& x, int m)
{
    double_image_ptr y = new_double_image(m, 1);
    EXPECT_EQ(kernels[kernel](x, 0, x.width, 1, *y, 0, m, 1, f), 1);
    return std::vector<double>(y->data.begin(), y->data.end());
}

TEST(Kernels, AnalysisZeroDropsTermsOutsideTheLine)
{
    const wavelet_filter f = filter_of(-2, tap_powers(4));  // t[0] = h[-2] .. t[3] = h[1]
    const std::vector<double>& t = f.taps;
    const double_image_ptr x = line_powers(8);
    const sample_vector& s = x->data;
    const std::vector<double> y = run(0, f, *x, 4);
    // Output i reads x[2i - j] for tap h[j]. Here j = -2 .. 1 reads x[2], x[1], x[0] and x[-1],
    // and the last is dropped.
    EXPECT_EQ(y[0], t[0] * s[2] + t[1] * s[1] + t[2] * s[0]);
    // For i = 3 the indices are 8, 7, 6, 5, so this time the first tap, h[-2], loses its term at
    // the right end.
    EXPECT_EQ(y[3], t[1] * s[7] + t[2] * s[6] + t[3] * s[5]);
}

TEST(Kernels, AnalysisPeriodicWrapsIntoTheLine)
{
    // Start 2 on a line of 4: for i = 1 and 3, 2i - Start is a multiple of 4
    // and the first term reads x[0], never x[4].
    const wavelet_filter f = filter_of(2, tap_powers(2));
    const double_image_ptr x = line_powers(4);
    const std::vector<double>& t = f.taps;
    const sample_vector& s = x->data;
    const std::vector<double> y = run(2, f, *x, 4);
    EXPECT_EQ(y[0], t[0] * s[2] + t[1] * s[1]);
    EXPECT_EQ(y[1], t[0] * s[0] + t[1] * s[3]);
    EXPECT_EQ(y[2], t[0] * s[2] + t[1] * s[1]);
    EXPECT_EQ(y[3], t[0] * s[0] + t[1] * s[3]);
}

TEST(Kernels, SynthesisPeriodicHandlesNegativeStartOnShortLine)
{
    // Output i takes the terms h[2j - i] x[j mod n] with 2j - i inside the filter. Two taps leave
    // exactly one j per output, and the low start makes j negative. In C++ -3 % 2 is -1, so a
    // plain remainder would index before the line.
    const wavelet_filter f = filter_of(-8, tap_powers(2));  // h[-8], h[-7]
    const double_image_ptr x = line_powers(2);
    const std::vector<double>& t = f.taps;
    const sample_vector& s = x->data;
    const std::vector<double> y = run(3, f, *x, 4);
    EXPECT_EQ(y[0], t[0] * s[0]);  // j = -4: h[-8] x[-4 mod 2]
    EXPECT_EQ(y[1], t[1] * s[1]);  // j = -3: h[-7] x[-3 mod 2]
    EXPECT_EQ(y[2], t[0] * s[1]);  // j = -3: h[-8] x[1]
    EXPECT_EQ(y[3], t[1] * s[0]);  // j = -2: h[-7] x[0]
}

TEST(Kernels, SynthesisZeroKeepsIndicesInsideTheLine)
{
    // With three taps, even outputs meet only h[0] while odd outputs meet h[-1] and h[1], so both
    // shapes of sum are covered.
    const wavelet_filter f = filter_of(-1, tap_powers(3));  // h[-1], h[0], h[1]
    const double_image_ptr x = line_powers(3);
    const std::vector<double>& t = f.taps;
    const sample_vector& s = x->data;
    const std::vector<double> y = run(1, f, *x, 6);
    EXPECT_EQ(y[0], t[1] * s[0]);                 // j = 0
    EXPECT_EQ(y[1], t[0] * s[0] + t[2] * s[1]);  // j = 0, 1
    EXPECT_EQ(y[5], t[0] * s[2]);  // j = 3 would be outside: only j = 2, h[-1]
}

TEST(Kernels, AnalysisSymmetricReflectsOnceAndDrops)
{
    // Line of 4: x[-1] reads x[1], x[4] reads x[2], x[-4] and x[-5] are dropped.
    const wavelet_filter f = filter_of(0, tap_powers(6));  // h[0] .. h[5]
    const double_image_ptr x = line_powers(4);
    const std::vector<double>& t = f.taps;
    const sample_vector& s = x->data;
    const std::vector<double> y = run(4, f, *x, 3);
    // A single reflection turns -1, -2, -3 into 1, 2, 3. Index -4 becomes 4, which is still
    // outside, so h[4] and h[5] add nothing here.
    EXPECT_EQ(y[0], t[0] * s[0] + t[1] * s[1] + t[2] * s[2] + t[3] * s[3]);
    EXPECT_EQ(y[2], t[0] * s[2] + t[1] * s[3] + t[2] * s[2] + t[3] * s[1] + t[4] * s[0] +
                        t[5] * s[1]);
}

TEST(Kernels, SynthesisSymmetricFollowsThePositionFlag)
{
    struct side_case {
        int position;
        int left;   // index read for x[-1]
        int right;  // index read for x[4]
    };
    // The flag swaps which end repeats its edge sample. With position 1, x[-1] reads x[0] and x[4]
    // reads x[2]; with position 0, x[-1] reads x[1] and x[4] reads x[3].
    for (const side_case c : {side_case{1, 0, 2}, side_case{0, 1, 3}}) {
        SCOPED_TRACE(c.position);
        const double_image_ptr x = line_powers(4);
        // h[-2], h[-1]: output 0 takes only j = -1 with h[-2].
        const std::vector<double> left = run(5, filter_of(-2, {1.0, 256.0}, c.position), *x, 1);
        EXPECT_EQ(left[0], x->data[c.left]);
        // h[1], h[2]: output 6 takes only j = 4 with h[2].
        const std::vector<double> right = run(5, filter_of(1, {1.0, 256.0}, c.position), *x, 7);
        EXPECT_EQ(right[6], 256.0 * x->data[c.right]);
    }
}

TEST(Kernels, AddIntoTheOutput)
{
    // Taps and samples are powers of two, so the sums are exact and the doubled output can be
    // compared without a tolerance. A kernel that overwrote its output would leave twice equal to
    // once.
    const wavelet_filter f = filter_of(-1, {0.5, 0.25, 2.0});
    const double_image_ptr x = line_powers(8);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        double_image_ptr once = new_double_image(8, 1);
        double_image_ptr twice = new_double_image(8, 1);
        kernels[k](*x, 0, 8, 1, *once, 0, 8, 1, f);
        kernels[k](*x, 0, 8, 1, *twice, 0, 8, 1, f);
        kernels[k](*x, 0, 8, 1, *twice, 0, 8, 1, f);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(twice->data[i], 2 * once->data[i]);
    }
}

TEST(Kernels, EmptyFilterAndUnknownKernelLeaveTheOutput)
{
    const double_image_ptr x = image_of(4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    wavelet_filter empty = filter_of(0, {});
    // An end below start makes the tap range empty.
    empty.end = -1;
    // Numbers -1 and 6 lie just outside the kernel table. They get a filter with real taps, so an
    // unchanged output can only come from the kernel number; 0 to 5 get the empty filter instead.
    for (int k : {-1, 0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(k);
        // Filled with 7 rather than 0, so that clearing the output would also be noticed.
        double_image_ptr out = image_of(4, 4, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
        filter_rows(*out, *x, k >= 0 && k <= 5 ? empty : filter_of(-1, {1.0, 1.0}), k);
        filter_columns(*out, *x, k >= 0 && k <= 5 ? empty : filter_of(-1, {1.0, 1.0}), k);
        for (const double v : out->data)
            EXPECT_EQ(v, 7.0);
    }
}

// Each kernel's sum written straight from its formula, one term at a time.
double reference_term_sum(int kernel, const wavelet_filter& f, const sample_vector& x,
                          long long i, double start_value)
{
    // Signed, because the index arithmetic below goes negative and an unsigned size would turn it
    // into huge values.
    const long long n = static_cast<long long>(x.size());
    const long long s = f.start;
    const long long e = f.end;
    // Taps are stored from f.start onwards, so h[j] sits at position j - start.
    auto h = [&](long long j) { return f.taps[static_cast<std::size_t>(j - s)]; };
    // The second remainder brings negative indices into range: for n = 2, -3 gives -1, then 1.
    auto mod = [&](long long k) { return ((k % n) + n) % n; };
    // The sum begins with the value already in the output and adds terms in rising j.
    // Floating-point addition depends on order, so another order could differ in the last bits.
    double y = start_value;
    if (kernel == 0 || kernel == 2 || kernel == 4) {
        for (long long j = s; j <= e; ++j) {
            long long k = 2 * i - j;
            if (kernel == 0 && (k < 0 || k >= n))
                continue;
            if (kernel == 2)
                k = mod(k);
            // Both ends mirror about the edge sample without repeating it. On a line of one
            // sample, k = 1 becomes -1 and is dropped by the check that follows.
            if (kernel == 4) {
                if (k < 0)
                    k = -k;
                else if (k >= n)
                    k = 2 * n - 2 - k;
                if (k < 0 || k >= n)
                    continue;
            }
            y += h(j) * x[static_cast<std::size_t>(k)];
        }
        return y;
    }
    // The range is deliberately wider than needed. Contributing j lie between (s + i) / 2 and (e +
    // i) / 2, which for the sizes and starts used below falls well within these bounds; a much
    // longer filter or larger start would need them widened.
    for (long long j = -4 * n - 64; j <= 4 * n + 64; ++j) {
        const long long t = 2 * j - i;
        if (t < s || t > e)
            continue;
        long long k = j;
        if (kernel == 1 && (k < 0 || k >= n))
            continue;
        if (kernel == 3)
            k = mod(k);
        if (kernel == 5) {
            const bool p = f.position == 1;
            if (j < 0)
                k = p ? -j - 1 : -j;
            else if (j >= n)
                k = p ? 2 * n - 2 - j : 2 * n - 1 - j;
            // Catches indices that are still outside after their one reflection.
            if (k < 0 || k >= n)
                continue;
        }
        y += h(t) * x[static_cast<std::size_t>(k)];
    }
    return y;
}

TEST(Kernels, MatchTheirFormulasBitForBit)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    for (int kernel = 0; kernel < 6; ++kernel)
        for (int n : {1, 2, 3, 8, 9, 17})
            for (int length : {1, 2, 4, 7, 9})
                for (int start : {-9, -5, -4, -1, 0, 2}) {
                    std::vector<double> taps;
                    for (int k = 0; k < length; ++k)
                        taps.push_back(value(gen));
                    // The position flag follows the parity of n + length, so both symmetric
                    // synthesis rules are met.
                    const wavelet_filter f = filter_of(start, taps, (n + length) % 2);
                    double_image_ptr x = new_double_image(n, 1);
                    for (double& v : x->data)
                        v = value(gen);
                    // Analysis halves the line, rounding up (9 gives 5); synthesis doubles it (9
                    // gives 18).
                    const int m = kernel % 2 == 0 ? (n + 1) / 2 : 2 * n;
                    double_image_ptr y = new_double_image(m, 1);
                    for (double& v : y->data)
                        v = value(gen);
                    // The kernel adds into y, so its random starting values must be copied first
                    // to seed the reference sum.
                    const sample_vector before = y->data;
                    kernels[kernel](*x, 0, n, 1, *y, 0, m, 1, f);
                    for (int i = 0; i < m; ++i)
                        ASSERT_EQ(y->data[i], reference_term_sum(kernel, f, x->data, i, before[i]))
                            << "kernel " << kernel << " n " << n << " length " << length
                            << " start " << start << " i " << i;
                }
}

TEST(Kernels, OffsetAndStepReachTheirSamples)
{
    // Column 1 of a 3-wide image into column 2 of a 4-wide one.
    const double_image_ptr in = image_of(3, 4, {0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0});
    // Only indices 2 and 6 belong to column 2 of this 4-wide image; the expected zeros elsewhere
    // show that no neighbouring sample is touched.
    double_image_ptr out = new_double_image(4, 2);
    analysis_periodic(*in, 1, 4, 3, *out, 2, 2, 4, filter_of(-1, {1.0, 10.0}));
    // y[0] = h[-1] x[1] + h[0] x[0]; y[1] = h[-1] x[3] + h[0] x[2]
    EXPECT_EQ(out->data, (sample_vector{0, 0, 1 * 2 + 10 * 1, 0, 0, 0, 1 * 4 + 10 * 3, 0}));
}

// The dispatchers' fast paths (interior loops, gathered column terms) give
// the same bits as the plain kernel run line by line.
TEST(Kernels, DispatchersMatchTheKernelRunLineByLine)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> value(-255.0, 255.0);
    // Filters of 11 and 20 taps are longer than both sides of the 7 x 10 image, while 40 x 33
    // leaves room for an interior.
    for (int length : {1, 2, 3, 4, 6, 9, 11, 20})
        for (const auto& [w, h] : {std::pair{7, 10}, std::pair{40, 33}}) {
            std::vector<double> taps;
            for (int k = 0; k < length; ++k)
                taps.push_back(value(gen) / 255);
            // The division truncates towards zero, so 9 taps start at -4 and end at 4, while 4
            // taps start at -2 and end at 1.
            const wavelet_filter f = filter_of(-length / 2, taps, length % 2);
            double_image_ptr in = new_double_image(w, h);
            for (double& v : in->data)
                v = value(gen);
            for (int kernel = 0; kernel < 6; ++kernel) {
                SCOPED_TRACE(testing::Message() << "kernel " << kernel << " length " << length
                                                << " size " << w << " x " << h);
                const int m = kernel % 2 == 0 ? (h + 1) / 2 : 2 * h;
                double_image_ptr by_dispatch = new_double_image(w, m);
                double_image_ptr by_column = new_double_image(w, m);
                filter_columns(*by_dispatch, *in, f, kernel);
                // Column c starts at offset c and steps by w in both images, since filtering
                // columns changes only the height.
                for (int c = 0; c < w; ++c)
                    kernels[kernel](*in, c, h, w, *by_column, c, m, w, f);
                // Compared without a tolerance, so a fast path that rounds its sums differently
                // fails.
                EXPECT_EQ(by_dispatch->data, by_column->data);
                const int mr = kernel % 2 == 0 ? (w + 1) / 2 : 2 * w;
                double_image_ptr rows_dispatch = new_double_image(mr, h);
                double_image_ptr rows_line = new_double_image(mr, h);
                filter_rows(*rows_dispatch, *in, f, kernel);
                // Row r starts at r * w in the input but at r * mr in the output, because
                // filtering rows changes the width.
                for (int r = 0; r < h; ++r)
                    kernels[kernel](*in, r * w, w, 1, *rows_line, r * mr, mr, 1, f);
                EXPECT_EQ(rows_dispatch->data, rows_line->data);
            }
        }
}

TEST(Kernels, ZeroPairIsAnExactTranspose)
{
    // <A x, y> = <x, A^T y> for the zero-extension analysis A.
    std::mt19937 gen(3);
    // Small whole numbers for samples and taps keep the products and sums exact, so the two inner
    // products can be compared for equality.
    std::uniform_int_distribution<int> value(-8, 8);
    const wavelet_filter f = filter_of(-2, {1, -2, 3, 1, 2});
    for (int n : {5, 8, 11}) {
        double_image_ptr x = new_double_image(n, 1);
        double_image_ptr y = new_double_image((n + 1) / 2, 1);
        for (double& v : x->data)
            v = value(gen);
        for (double& v : y->data)
            v = value(gen);
        double_image_ptr ax = new_double_image((n + 1) / 2, 1);
        double_image_ptr aty = new_double_image(n, 1);
        // Analysis weighs x[k] by h[2i - k] in output i, and synthesis weighs y[i] by the same tap
        // in output k. Dropping terms outside the line keeps the two matrices transposed, also for
        // odd n, where 5 samples give 3 outputs.
        analysis_zero(*x, 0, n, 1, *ax, 0, ax->width, 1, f);
        synthesis_zero(*y, 0, y->width, 1, *aty, 0, n, 1, f);
        double left = 0, right = 0;
        for (int i = 0; i < ax->width; ++i)
            left += ax->data[i] * y->data[i];
        for (int i = 0; i < n; ++i)
            right += x->data[i] * aty->data[i];
        EXPECT_EQ(left, right) << n;
    }
}

} // namespace
