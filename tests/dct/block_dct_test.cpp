// Double matrices, the 8x8 block transform, quantisation tables and
// rounding, mid-band classes.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "block_dct.h"

namespace {

// The JPEG luminance table (ITU-T T.81, Table K.1), written out here by hand.
constexpr int K[8][8] = {
    {16, 11, 10, 16, 24, 40, 51, 61},     {12, 12, 14, 19, 26, 58, 60, 55},
    {14, 13, 16, 24, 40, 57, 69, 56},     {14, 17, 22, 29, 51, 87, 80, 62},
    {18, 22, 37, 56, 68, 109, 103, 77},   {24, 35, 55, 64, 81, 104, 113, 92},
    {49, 64, 78, 87, 103, 121, 120, 101}, {72, 92, 95, 98, 112, 100, 103, 99},
};

// Samples plus the row pointers that the transforms take. The pointers refer to this object's own
// s, so a copied block8 would still point into the one it was copied from.
struct block8 {
    std::array<std::array<int, 8>, 8> s{};
    std::array<int*, 8> rows{};
    block8()
    {
        for (int r = 0; r < 8; ++r)
            rows[r] = s[r].data();
    }
};

class BlockDct : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so the transform matrices are ready whichever test is
    // run alone. Each test also gets a new blk.
    void SetUp() override { init_dct8_matrices(); }
    dmatrix blk = alloc_dblock8();
};

TEST_F(BlockDct, ConstantBlocks)
{
    for (const int value : {128, 200}) {
        block8 b;
        for (auto& row : b.s)
            row.fill(value);
        fdct8(b.rows.data(), blk);
        // The transform takes 128 off each sample and is orthonormal, so a constant block has 64 *
        // (value - 128) / 8 as its first coefficient: 0 for 128 and 576 for 200. The other 63 must
        // vanish.
        EXPECT_NEAR(blk[0][0], 8.0 * (value - 128), 1e-12) << value;
        for (int k = 1; k < 64; ++k)
            EXPECT_NEAR(blk[k / 8][k % 8], 0.0, 1e-12) << value << " at " << k;
    }
}

TEST_F(BlockDct, UnsignedSamplesBelowTheShift)
{
    // Samples of 0 held unsigned must shift to -128, not wrap.
    std::array<std::array<unsigned int, 8>, 8> s{};
    std::array<const unsigned int*, 8> rows{};
    for (int r = 0; r < 8; ++r)
        rows[r] = s[r].data();
    fdct8(rows.data(), blk);
    // 8 * (0 - 128) = -1024; a shift done in unsigned arithmetic would give a huge positive value
    // instead.
    EXPECT_NEAR(blk[0][0], -1024.0, 1e-9);
}

TEST_F(BlockDct, RoundTripOfRandomBlocks)
{
    // The fixed seed makes a failing block number repeatable.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> sample(0, 255);
    for (int n = 0; n < 500; ++n) {
        block8 in, back;
        for (auto& row : in.s)
            for (int& v : row)
                v = sample(gen);
        fdct8(in.rows.data(), blk);
        idct8(blk, back.rows.data());
        // Equality is exact: the inverse has to round away the floating-point error of both
        // passes. ASSERT stops at the first bad block rather than reporting up to 500.
        ASSERT_EQ(in.s, back.s) << "block " << n;
    }
}

TEST_F(BlockDct, GetAndPutAddressTheBlockAtXY)
{
    // A 16 x 16 image of 0s with the block at x = 8, y = 0 set to 200.
    std::array<std::array<unsigned int, 16>, 16> img{};
    std::array<unsigned int*, 16> rows{};
    for (int r = 0; r < 16; ++r)
        rows[r] = img[r].data();
    for (int r = 0; r < 8; ++r)
        for (int c = 8; c < 16; ++c)
            img[r][c] = 200;
    // The arguments are x, then y. Swapped, they would read the block of zeros at row 8 and give
    // -1024 instead of 576.
    get_dct_block8(rows.data(), 8, 0, blk);
    EXPECT_NEAR(blk[0][0], 576.0, 1e-9);
    // The other coefficients are still about 0 from the constant block just read, so changing the
    // first one alone makes each sample 50.
    blk[0][0] = 8.0 * (50 - 128);
    put_dct_block8(blk, rows.data(), 0, 8);
    // Two opposite corners inside the target block (rows 8 to 15, columns 0 to 7) must change, and
    // its diagonal neighbours at (7,7) and (8,8) must not.
    EXPECT_EQ(img[8][0], 50u);
    EXPECT_EQ(img[15][7], 50u);
    EXPECT_EQ(img[7][7], 0u);
    EXPECT_EQ(img[8][8], 0u);
}

TEST_F(BlockDct, InverseClipsToSampleRange)
{
    for (int k = 0; k < 64; ++k)
        blk[k / 8][k % 8] = 0;
    // 3200 / 8 + 128 = 528, above 255; the second case gives -2400 / 8 + 128 = -172, below 0.
    blk[0][0] = 8.0 * 400;  // every sample 528
    block8 out;
    idct8(blk, out.rows.data());
    EXPECT_EQ(out.s[3][4], 255);
    blk[0][0] = -8.0 * 300;  // every sample -172
    idct8(blk, out.rows.data());
    EXPECT_EQ(out.s[3][4], 0);
}

// Standard error written while f runs.
template <typename F>
std::string stderr_of(F f)
{
    ::testing::internal::CaptureStderr();
    f();
    std::fflush(stderr);
    return ::testing::internal::GetCapturedStderr();
}

TEST(Dmatrix, RowsPointIntoOneBlock)
{
    dmatrix one = alloc_dmatrix(5, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one[0], one.data());
    dmatrix m = alloc_dmatrix(3, 4);
    ASSERT_TRUE(m);
    m[2][1] = 7.5;
    // The width comes first in alloc_dmatrix: rows of 3 lie one after another, so m[2][1] is
    // element 2 * 3 + 1 = 7 of the block.
    EXPECT_EQ(m[0][2 * 3 + 1], 7.5);
    EXPECT_FALSE(alloc_dmatrix(-1, 4));
}

TEST(Dmatrix, PrintFormats)
{
    dmatrix m = alloc_dblock8();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            m[r][c] = r + c / 100.0;
    // -1000.00 fills the whole field of 8 characters, the widest value that keeps the columns
    // aligned.
    m[7][7] = -1000.0;
    const std::string text = stderr_of([&] { print_dblock8(m); });
    EXPECT_EQ(text.substr(0, 18), "    0.00     0.01 ");
    EXPECT_NE(text.find("    7.06 -1000.00 \n"), std::string::npos);
    // Eight lines of eight 9-character cells (8 for the number, 1 space) plus a newline: 584.
    EXPECT_EQ(text.size(), 8u * (8u * 9u + 1u));
    // The last two arguments are columns, then rows: 0 by 3 gives three empty lines, and 2 by 1
    // gives row 6, columns 6 and 7.
    EXPECT_EQ(stderr_of([&] { print_dblock(m, 2, 1, 0, 3); }), "\n\n\n");
    EXPECT_EQ(stderr_of([&] { print_dblock(m, 6, 6, 2, 1); }), "    6.06     6.07 \n");
}

TEST(RoundHalfAway, Cases)
{
    // 2.5 and 254.5 tell this rule from rounding to even, which would give 2 and 254. Values
    // beyond int saturate, and NaN becomes 0.
    struct { double e; int want; } cases[] = {
        {2.5, 3}, {-2.5, -3}, {254.5, 255}, {-0.5, -1}, {0.49, 0}, {-0.49, 0},
        {1.5, 2}, {1e30, INT_MAX}, {-1e30, INT_MIN}, {NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(round_half_away(c.e), c.want) << c.e;
}

TEST(Quantize, RoundsHalvesAwayFromZero)
{
    init_quant_jpeg(50);  // Q[0][0] = 16, Q[0][2] = 10
    dmatrix b = alloc_dblock8();
    // Divided by 16 these are 0.5, just under 0.5, -0.5, 1.5, -1.5 and 0, so both sides of the
    // halfway point are covered.
    const double in[] = {8.0, 7.99, -8.0, 24.0, -24.0, 0.0};
    const double want[] = {1, 0, -1, 2, -2, 0};
    for (int k = 0; k < 6; ++k) {
        b[0][0] = in[k];
        quantize_block8(b);
        EXPECT_EQ(b[0][0], want[k]) << in[k];
    }
    b[0][2] = -0.04;  // rounds to 0 through an integer: +0.0, not -0.0
    quantize_block8(b);
    EXPECT_FALSE(std::signbit(b[0][2]));
    // -1.25 * 10 = -12.5, so dequantizing also rounds halves away from zero.
    b[0][2] = -1.25;
    dequantize_block8(b);  // -12.5
    EXPECT_EQ(b[0][2], -13);
}

TEST(QuantJpeg, QualityScaling)
{
    quant_table_t q50, q100;
    init_quant_jpeg(50);
    q50 = quant_table();
    init_quant_jpeg(100);
    q100 = quant_table();
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            EXPECT_EQ(q50[i][j], K[i][j]);
            EXPECT_EQ(q100[i][j], K[i][j]);
        }
    init_quant_jpeg(25);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(quant_table()[i][j], 2 * K[i][j]);
    init_quant_jpeg(1);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(quant_table()[i][j], 50 * K[i][j]);

    // The wanted values fit a scale of 200 - 2q percent from 50 up and 5000 / q below, rounded to
    // nearest: at 75, 11 * 50% = 5.5 gives 6; at 49, 121 * 102% = 123.42 gives 123.
    struct { int q, i, j, want; } cases[] = {
        {75, 0, 0, 8},  {75, 0, 1, 6},   {75, 7, 7, 50}, {90, 0, 0, 3},  {90, 0, 2, 2},
        {90, 6, 5, 24}, {97, 0, 2, 1},   {97, 0, 0, 1},  {49, 0, 0, 16}, {49, 6, 5, 123},
        {49, 4, 5, 111}, {10, 0, 0, 80}, {60, 0, 0, 13},
    };
    for (const auto& c : cases) {
        init_quant_jpeg(c.q);
        EXPECT_EQ(quant_table()[c.i][c.j], c.want) << "q " << c.q << " at " << c.i << "," << c.j;
    }
}

TEST(QuantJpeg, ZeroEntriesOnlyAt98And99)
{
    auto zeros = [](int q) {
        init_quant_jpeg(q);
        int n = 0;
        for (const auto& row : quant_table())
            for (int v : row)
                n += v == 0;
        return n;
    };
    EXPECT_EQ(zeros(97), 0);
    // At 98 the scale is 4%, so entries up to 12 round to 0: 10, 11, 12 and 12. At 99 it is 2%,
    // which takes the 19 entries below 25. Quality 100 keeps the unscaled table, so it has no
    // zeros.
    EXPECT_EQ(zeros(98), 4);
    EXPECT_EQ(zeros(99), 19);
    EXPECT_EQ(zeros(100), 0);
}

TEST(QuantLinear, Formula)
{
    init_quant_linear(3);
    // The values follow 1 + (1 + i + j) * q: 1 + 1 * 3 = 4, 1 + 15 * 3 = 46 and 1 + 8 * 3 = 25.
    EXPECT_EQ(quant_table()[0][0], 4);
    EXPECT_EQ(quant_table()[7][7], 46);
    EXPECT_EQ(quant_table()[2][5], 25);
}

TEST(Midband, Classes)
{
    // Row-major positions in the 8x8 block. Each class lies on one antidiagonal: class 1 has row +
    // column = 3 (position 10 is row 1, column 2), class 5 has 7. 99 pads short rows and lies
    // beyond the positions looped over.
    const std::array<std::array<unsigned, 6>, 6> classes = {{
        {0, 0, 0, 0, 0, 0},  // placeholder row for class 0
        {3, 10, 17, 24, 99, 99},
        {4, 11, 18, 25, 32, 99},
        {5, 12, 19, 26, 33, 40},
        {13, 20, 27, 34, 41, 99},
        {28, 35, 99, 99, 99, 99},
    }};
    int nonzero = 0;
    for (unsigned p = 0; p < 70; ++p) {
        int want = 0;
        for (int c = 1; c <= 5; ++c)
            for (unsigned q : classes[c])
                if (q == p)
                    want = c;
        EXPECT_EQ(midband_class(p), want) << p;
        nonzero += midband_class(p) != 0;
    }
    // 4 + 5 + 6 + 5 + 2 positions in the five classes.
    EXPECT_EQ(nonzero, 22);
    // Positions past 63 lie outside the block and must give class 0 as well, however large.
    for (unsigned p : {0u, 2u, 6u, 36u, 63u, 64u, 4000000000u})
        EXPECT_EQ(midband_class(p), 0) << p;
}

}  // namespace
