// Direct-form DCT: sizes of the set-up, DC-only blocks, round trips on odd
// shapes, refusals, and independence from the fast transform's set-up. (The
// comparison with scipy is direct_dct_oracle.py.)
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "direct_dct.h"
#include "fast_dct.h"

namespace {

// An M x N block of samples with row pointers.
struct block {
    int rows, cols;
    std::vector<int> samples;
    // Points into samples. Moving a block keeps the vector's buffer and so these pointers; a
    // copy's pointers would still refer to the source.
    std::vector<int*> row_ptrs;

    block(int m, int n, int fill = 0)
        : rows(m), cols(n), samples(static_cast<std::size_t>(m * n), fill)
    {
        for (int r = 0; r < m; ++r)
            row_ptrs.push_back(&samples[static_cast<std::size_t>(r * n)]);
    }
    // Serves for output too: the tests pass back.in() to idct_direct, which writes through the
    // pointers into samples.
    int* const* in() { return row_ptrs.data(); }
};

// Deterministic samples 0..255 without a generator of the code under test.
int sample_at(int r, int c) { return (r * 37 + c * 91 + r * c * 13) % 256; }

// Takes rows first, while init_dct_matrices and alloc_dmatrix take the width first: pattern(3, 5)
// goes with init_dct_matrices(5, 3).
block pattern(int m, int n)
{
    block b(m, n);
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c)
            b.row_ptrs[r][c] = sample_at(r, c);
    return b;
}

// The orthonormal DCT-II by its definition (true pi).
double reference(const block& b, int v, int u)
{
    const int m = b.rows, n = b.cols;
    double sum = 0;
    for (int y = 0; y < m; ++y)
        for (int x = 0; x < n; ++x)
            sum += (b.row_ptrs[y][x] - 128.0) * std::cos((2 * x + 1) * u * M_PI / (2 * n)) *
                   std::cos((2 * y + 1) * v * M_PI / (2 * m));
    // Frequency 0 is scaled by sqrt(1/n) and the others by sqrt(2/n), likewise with m for the
    // rows. A 1 x 1 block thus gives just its sample minus 128.
    return sum * std::sqrt((u ? 2.0 : 1.0) / n) * std::sqrt((v ? 2.0 : 1.0) / m);
}

// The caller must have set up the matrices for this block's shape, since fdct_direct refuses any
// other. ASSERT_EQ leaves this helper alone on failure; the calling test goes on.
void expect_matches_definition(const block& b)
{
    const int m = b.rows, n = b.cols;
    dmatrix out = alloc_dmatrix(n, m);
    ASSERT_EQ(fdct_direct(b.row_ptrs.data(), out), 0);
    for (int v = 0; v < m; ++v)
        for (int u = 0; u < n; ++u)
            EXPECT_NEAR(out[v][u], reference(b, v, u), 1e-7) << m << " x " << n << " at " << v << "," << u;
}

}  // namespace

TEST(DirectDct, ConstantBlockHasOnlyDc)
{
    const int shapes[][2] = {{3, 5}, {5, 3}, {1, 7}, {4, 4}, {1, 1}};
    for (const auto& s : shapes) {
        const int m = s[0], n = s[1];
        ASSERT_EQ(init_dct_matrices(n, m), 0);
        block b(m, n, 200);
        dmatrix out = alloc_dmatrix(n, m);
        ASSERT_EQ(fdct_direct(b.in(), out), 0);
        // Each sample is 200 - 128 = 72, and n * m of them scaled by 1 / sqrt(n * m) leave sqrt(n
        // * m) * 72, about 278.85 for 3 x 5.
        EXPECT_NEAR(out[0][0], std::sqrt(double(n * m)) * 72, 1e-9);
        for (int v = 0; v < m; ++v)
            for (int u = 0; u < n; ++u) {
                if (u || v) {
                    EXPECT_NEAR(out[v][u], 0.0, 1e-8) << m << " x " << n << " at " << v << "," << u;
                }
            }
    }
}

TEST(DirectDct, InverseAfterForwardReturnsTheSamples)
{
    const int shapes[][2] = {{3, 5}, {5, 3}, {1, 7}, {7, 1}, {8, 8}, {6, 10}};
    for (const auto& s : shapes) {
        const int m = s[0], n = s[1];
        ASSERT_EQ(init_dct_matrices(n, m), 0);
        block b = pattern(m, n);
        // Checks the forward result against the definition first, as a round trip alone would also
        // pass with a forward and an inverse that are wrong in matching ways.
        expect_matches_definition(b);
        dmatrix coef = alloc_dmatrix(n, m);
        ASSERT_EQ(fdct_direct(b.in(), coef), 0);
        // -1 cannot be a sample, so a position the inverse failed to write would show.
        block back(m, n, -1);
        ASSERT_EQ(idct_direct(coef, back.in()), 0);
        EXPECT_EQ(back.samples, b.samples) << m << " x " << n;
    }
}

TEST(DirectDct, InverseClipsAndTakesNaNAsZero)
{
    ASSERT_EQ(init_dct_matrices(3, 2), 0);
    dmatrix coef = alloc_dmatrix(3, 2);
    // The last value gives 126.4 + 128 = 254.4 in each of the six samples and must round to 254,
    // not clip. The other coefficients are not set here, so the test relies on alloc_dmatrix
    // returning zeros.
    const double dc[] = {1e300, -1e300, NAN, std::sqrt(6.0) * 126.4};
    const int want[] = {255, 0, 0, 254};
    for (int i = 0; i < 4; ++i) {
        coef[0][0] = dc[i];
        block out(2, 3, -7);
        ASSERT_EQ(idct_direct(coef, out.in()), 0);
        EXPECT_EQ(out.samples, std::vector<int>(6, want[i])) << "dc " << dc[i];
    }
}

TEST(DirectDct, SecondSetUpWithTheSameWidthTakesTheNewHeight)
{
    // The width stays 4 while the height goes 3, 6, 2. A set-up that took an equal width as
    // nothing to do would keep the old height, and the next transform would fail.
    ASSERT_EQ(init_dct_matrices(4, 3), 0);
    expect_matches_definition(pattern(3, 4));
    ASSERT_EQ(init_dct_matrices(4, 6), 0);
    expect_matches_definition(pattern(6, 4));
    ASSERT_EQ(init_dct_matrices(4, 2), 0);
    expect_matches_definition(pattern(2, 4));
}

// The fast transform's set-up has its own sizes: a direct set-up after it
// builds matrices of its own sizes, not of the fast transform's.
TEST(DirectDct, FastSetUpInBetweenChangesNothing)
{
    ASSERT_EQ(init_dct_matrices(4, 3), 0);
    // Comes between the direct set-up and its use, with larger sizes here and smaller ones below,
    // so state shared by the two transforms would spoil the result either way.
    init_dct_NxN(16, 16);
    expect_matches_definition(pattern(3, 4));
    ASSERT_EQ(init_dct_matrices(8, 5), 0);
    init_dct_NxN(2, 2);
    expect_matches_definition(pattern(5, 8));
}

TEST(DirectDct, SizesBelowOneAreRefusedAndChangeNothing)
{
    ASSERT_EQ(init_dct_matrices(5, 3), 0);
    const int bad[][2] = {{0, 3}, {5, 0}, {-1, 3}, {5, -1}, {0, 0}};
    for (const auto& s : bad)
        EXPECT_EQ(init_dct_matrices(s[0], s[1]), -1) << s[0] << " x " << s[1];
    // The 5 x 3 set-up made before the refusals must still be in force and give correct
    // coefficients.
    expect_matches_definition(pattern(3, 5));
}

TEST(DirectDct, BlocksOfAnotherShapeAreRefusedUntouched)
{
    ASSERT_EQ(init_dct_matrices(5, 3), 0);
    block b = pattern(3, 5);
    // 3 x 5 has the same 15 elements as 5 x 3, so comparing the element count would not be enough;
    // the other two differ in width alone and in height alone.
    const int shapes[][2] = {{3, 5}, {4, 3}, {5, 2}};  // cols, rows; 5 x 3 fits
    for (const auto& s : shapes) {
        dmatrix out = alloc_dmatrix(s[0], s[1]);
        out[0][0] = 42;
        EXPECT_EQ(fdct_direct(b.in(), out), -1);
        EXPECT_EQ(out[0][0], 42);
        // Plain row pointers carry no size, so the refusal has to come from the shape of the
        // coefficient matrix. The 9s show that nothing was written.
        block back(s[1], s[0], 9);
        EXPECT_EQ(idct_direct(out, back.in()), -1);
        EXPECT_EQ(back.samples, std::vector<int>(static_cast<std::size_t>(s[0] * s[1]), 9));
    }
    // A matrix that was never allocated must be refused as well, not written through.
    dmatrix none;
    EXPECT_EQ(fdct_direct(b.in(), none), -1);
}
