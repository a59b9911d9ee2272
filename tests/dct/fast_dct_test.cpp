// Fast NxN DCT: permutations, secant table, one- and two-dimensional
// transforms, level shift, clipping and refusals. (The comparison with scipy
// is fast_dct_oracle.py.)
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fast_dct.h"

namespace {

// Holds 0, 1, 2, ... so that after a permutation each value names the position it came from.
std::vector<double> iota(int n)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[i] = i;
    return v;
}

// Deterministic samples 0..255 without a generator of the code under test.
int sample_at(int r, int c) { return (r * 37 + c * 91 + r * c * 13) % 256; }

} // namespace

// scramble takes the even-indexed elements from the front and the odd-indexed ones from the back,
// so element 7 lands at position 4 and element 1 at position 7. unscramble must undo this exactly
// on the same buffer.
TEST(FastDctPermutations, ScrambleOrdersEvenAscendingThenOddDescending)
{
    std::vector<double> v = iota(8);
    scramble(v.data(), 8);
    EXPECT_EQ(v, (std::vector<double>{0, 2, 4, 6, 7, 5, 3, 1}));
    unscramble(v.data(), 8);
    EXPECT_EQ(v, iota(8));
}

TEST(FastDctPermutations, BitReversalAndShortLengths)
{
    std::vector<double> v = iota(8);
    bitrev_permute(v.data(), 8);
    // Position 1 is 001 in three bits and 100 reversed, so it holds 4; position 3, 011, holds 6.
    // Positions 0, 2, 5 and 7 read the same both ways and keep their values.
    EXPECT_EQ(v, (std::vector<double>{0, 4, 2, 6, 1, 5, 3, 7}));
    // Lengths 1 and 2 have nothing to reorder, so three calls in a row must leave 0, 1 as it was.
    std::vector<double> two = iota(2);
    bitrev_permute(two.data(), 2);
    bitrev_permute(two.data(), 1);
    scramble(two.data(), 2);
    EXPECT_EQ(two, iota(2));
}

TEST(FastDctTable, SecantFactorsOfEachLevel)
{
    // The same 10-digit constant goes into the table and into the expected values; M_PI here would
    // differ by about 1e-11 and break the 1e-15 tolerance.
    const double pi = 3.1415926536;
    std::vector<double> t(16);
    fill_secant_table(t.data(), 16, 4, pi);
    EXPECT_EQ(t[0], 0.0);
    // Level i holds entries b..2b-1, b = 2^(i-1): 1/(2 cos((4j+1) 2^(4-i) pi / 32)).
    for (int level = 1; level <= 4; ++level) {
        // The levels start at 1, 2, 4 and 8 and together fill entries 1 to 15, which leaves entry
        // 0 without a factor. Level 1 has the single entry 1 / (2 cos(8 pi / 32)), about 0.7071.
        const int b = 1 << (level - 1);
        for (int j = 0; j < b; ++j)
            EXPECT_NEAR(t[b + j], 1 / (2 * std::cos((4 * j + 1) * (1 << (4 - level)) * pi / 32)), 1e-15)
                << "level " << level << " j " << j;
    }
}

// fdct_1d takes no length, so init_dct_NxN must run before it and again at each change of length.
// With one value only the gain of coefficient 0 is left; {3, 1} gives 0.7071067814 * 4 and (3 - 1)
// / (2 cos(pi / 4)), about 1.414.
TEST(FastDct1d, LengthsOneAndTwo)
{
    init_dct_NxN(1, 1);
    double one[1] = {10};
    fdct_1d(one);
    EXPECT_EQ(one[0], 10 * 0.7071067814);

    init_dct_NxN(2, 2);
    double two[2] = {3, 1};
    fdct_1d(two);
    EXPECT_DOUBLE_EQ(two[0], 0.7071067814 * 4);
    EXPECT_NEAR(two[1], 2 / (2 * std::cos(3.1415926536 / 4)), 1e-12);
}

// Coefficient k is the plain cosine sum, with the gain 0.7071067814 on k = 0 only. Neither
// direction divides by the length, so the pair multiplies by n / 2, here 8, and a caller of the
// one-dimensional functions has to scale that out.
TEST(FastDct1d, ClosedFormAndInverseGivesHalfNTimesInput)
{
    const int n = 16;
    init_dct_NxN(n, n);
    std::vector<double> x(n), v(n);
    double magnitude = 0;
    for (int i = 0; i < n; ++i) {
        x[i] = v[i] = std::sin(i * 1.3) * 50 + i;
        magnitude += std::fabs(x[i]);
    }
    // The 10-digit pi of the table leaves errors near 1e-9 of the sum.
    const double tolerance = 1e-9 * magnitude;
    fdct_1d(v.data());
    for (int k = 0; k < n; ++k) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += x[i] * std::cos((2 * i + 1) * k * M_PI / (2 * n));
        EXPECT_NEAR(v[k], (k == 0 ? 0.7071067814 : 1.0) * sum, tolerance) << "k " << k;
    }
    idct_1d(v.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(v[i], n / 2.0 * x[i], tolerance);
}

TEST(FastDct2d, ConstantPlaneHasOnlyDc)
{
    const int n = 8;
    init_dct_NxN(n, n);
    std::vector<int> rows_data(n * n, 200);
    std::vector<const int*> rows;
    for (int r = 0; r < n; ++r)
        rows.push_back(&rows_data[r * n]);
    dmatrix out = alloc_dmatrix(n, n);
    fdct_NxN(rows.data(), out);
    // The level shift takes 200 to 72. Two passes over a constant give 72 * (0.7071 * 8)^2 = 2304,
    // and a plane scale of 2 / n brings that to 576, which is n times the shifted sample.
    EXPECT_NEAR(out[0][0], n * (200 - 128), n * 72 * 1e-9);
    for (int k = 1; k < n * n; ++k)
        EXPECT_NEAR(out.data()[k], 0.0, 1e-9);
}

// Subtracting 128 in unsigned arithmetic would wrap 0 to 4294967168, so the sample has to become
// signed or floating before the shift.
TEST(FastDct2d, UnsignedSamplesBelowTheShiftStayNegative)
{
    init_dct_NxN(1, 1);
    const unsigned int sample = 0;
    const unsigned int* rows[1] = {&sample};
    dmatrix out = alloc_dmatrix(1, 1);
    fdct_NxN(rows, out);
    EXPECT_NEAR(out[0][0], -128.0, 1e-6);
}

TEST(FastDct2d, InverseRestoresSamplesAndClips)
{
    const int n = 64;
    init_dct_NxN(n, n);
    std::vector<int> in(n * n), back(n * n);
    std::vector<const int*> in_rows;
    std::vector<int*> back_rows;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c)
            in[r * n + c] = sample_at(r, c);
        in_rows.push_back(&in[r * n]);
        back_rows.push_back(&back[r * n]);
    }
    dmatrix coef = alloc_dmatrix(n, n);
    fdct_NxN(in_rows.data(), coef);
    idct_NxN(coef, back_rows.data());
    // Exact equality needs an inverse that rounds to the nearest integer: truncation would turn a
    // sample that comes back as 140.9999999 into 140.
    EXPECT_EQ(back, in);

    // A DC far above or below the range, and NaN, give 255, 0 and 0.
    const double dc[] = {1e6, -1e6, NAN};
    const int want[] = {255, 0, 0};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < n * n; ++k)
            coef.data()[k] = 0;
        // With only the DC set, each sample is dc / 64 + 128, so 1e6 gives 15753 and -1e6 gives
        // -15497 before clipping. The plane is flat, which is why checking its first and last
        // samples is enough.
        coef[0][0] = dc[i];
        idct_NxN(coef, back_rows.data());
        EXPECT_EQ(back[0], want[i]);
        EXPECT_EQ(back[n * n - 1], want[i]);
    }
}

// The in-place pair neither shifts, rounds nor clips, so half-integers from -100.5 up come back as
// they were. Unlike the one-dimensional pair it has unit gain.
TEST(FastDct2d, InPlacePairRoundTrips)
{
    const int n = 32;
    init_dct_NxN(n, n);
    dmatrix p = alloc_dmatrix(n, n);
    for (int k = 0; k < n * n; ++k)
        p.data()[k] = sample_at(k / n, k % n) - 100.5;
    fdct_NxN_inplace(p);
    idct_NxN_inplace(p);
    for (int k = 0; k < n * n; ++k)
        EXPECT_NEAR(p.data()[k], sample_at(k / n, k % n) - 100.5, 1e-7); // c(0) gain on the mean
}

using FastDctDeathTest = testing::Test;

// Each call exits in a child process, so the set-up of the test process is not disturbed. Zero
// matters as a case because 0 & (0 - 1) is 0, just as for a power of two.
TEST_F(FastDctDeathTest, LengthsThatAreNotPowersOfTwo)
{
    EXPECT_EXIT(init_dct_NxN(6, 6), testing::ExitedWithCode(1), "^dct_NxN: 6 not a power of 2\n$");
    EXPECT_EXIT(init_dct_NxN(0, 0), testing::ExitedWithCode(1), "^dct_NxN: 0 not a power of 2\n$");
    EXPECT_EXIT(init_dct_NxN(-4, -4), testing::ExitedWithCode(1), "^dct_NxN: -4 not a power of 2\n$");
}

TEST_F(FastDctDeathTest, NonSquareSetUpOrPlaneIsRefused)
{
    // The 8 x 4 set-up itself passes, both sides being powers of two; the refusal comes only when
    // the transform sees the plane.
    EXPECT_EXIT(
        {
            init_dct_NxN(8, 4);
            dmatrix p = alloc_dmatrix(8, 4);
            fdct_NxN_inplace(p);
        },
        testing::ExitedWithCode(1), "^fdct_NxN: plane 8 x 4 is not square\n$");
    // A square plane is not enough: passes of length 8 would run past the end of a 4 x 4 plane, so
    // its size must match the latest set-up.
    EXPECT_EXIT(
        {
            init_dct_NxN(8, 8);
            dmatrix p = alloc_dmatrix(4, 4);
            idct_NxN_inplace(p);
        },
        testing::ExitedWithCode(1), "^idct_NxN: plane 4 x 4 does not fit the 8 x 8 set-up\n$");
}

// The column passes transform many interleaved sequences side by side; each
// must come out bit for bit as the one-sequence passes give it.
TEST(FastDctInterleaved, SameBitsAsOneSequenceAtATime)
{
    const int n = 64, m = 6, stride = 70, count = 45; // a partial second tile
    // Columns of a row-major n x 70 array: element k of lane l at k * 70 + l.
    std::vector<double> table(n);
    fill_secant_table(table.data(), n, m, 3.1415926536);
    std::vector<double> v(static_cast<std::size_t>(n) * stride);
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = std::sin(k * 0.37) * 100;
    const double scale = 0.125;
    for (const bool forward : {true, false}) {
        std::vector<double> got = v;
        (forward ? fdct_interleaved : idct_interleaved)(got.data(), stride, 1, count, n, m, table.data(), scale);
        for (int l = 0; l < stride; ++l) {
            std::vector<double> seq(n);
            for (int k = 0; k < n; ++k)
                seq[k] = v[k * stride + l];
            // Lanes 45 to 69 lie beyond count and skip this block, so they are compared with the
            // untouched input. That catches a tile that writes past the last requested lane.
            if (l < count) {
                if (forward) {
                    scramble(seq.data(), n);
                    fwd_butterflies(seq.data(), n, m, table.data());
                    bitrev_permute(seq.data(), n);
                    fwd_sums(seq.data(), n, m);
                    seq[0] *= 0.7071067814;
                } else {
                    // The inverse runs the forward steps backwards, so the gain on element 0 comes
                    // first here and last above. The scale follows all passes in both directions.
                    seq[0] *= 0.7071067814;
                    inv_sums(seq.data(), n, m);
                    bitrev_permute(seq.data(), n);
                    inv_butterflies(seq.data(), n, m, table.data());
                    unscramble(seq.data(), n);
                }
                for (double& x : seq)
                    x *= scale;
            }
            for (int k = 0; k < n; ++k)
                ASSERT_EQ(got[k * stride + l], seq[k]) << "lane " << l << " element " << k;
        }
    }
}
