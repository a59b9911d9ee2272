// The FR2 walk, band, draw value, cells, normalisation and the four
// operations on small matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "bits.h"
#include "fr2_method.h"
#include "rng.h"

namespace {

using position = std::pair<int, int>;  // (x, y)

// Collects the positions in the order next() reaches them. next() comes before the first x() and
// y(), so (0, 0), the DC coefficient, never appears in the result.
std::vector<position> walk_positions(int cols, int rows)
{
    std::vector<position> out;
    zigzag_walk w(cols, rows);
    while (w.next())
        out.emplace_back(static_cast<int>(w.x()), static_cast<int>(w.y()));
    return out;
}

TEST(zigzag_walk, four_by_four)
{
    const std::vector<position> want = {{0, 1}, {1, 0}, {2, 0}, {1, 1}, {0, 2},
                                        {0, 3}, {1, 2}, {2, 1}, {3, 0}, {3, 1},
                                        {2, 2}, {1, 3}, {2, 3}, {3, 2}, {3, 3}};
    EXPECT_EQ(walk_positions(4, 4), want);  // position 15 would be (4, 3)
}

TEST(zigzag_walk, four_columns_three_rows_skips_positions)
{
    // On three rows the walk passes over (1, 2), (2, 1) and (3, 0) although they lie inside the
    // matrix, so 8 of the 11 non-DC positions are reached.
    const std::vector<position> want = {{0, 1}, {1, 0}, {2, 0}, {1, 1},
                                        {0, 2}, {2, 2}, {3, 1}, {3, 2}};
    EXPECT_EQ(walk_positions(4, 3), want);
}

TEST(zigzag_walk, eight_by_eight_is_the_transposed_jpeg_zigzag)
{
    // The JPEG zigzag order as natural-order indices row * 8 + column.
    const int jpeg[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                          12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                          35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                          58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    const std::vector<position> walk = walk_positions(8, 8);
    ASSERT_EQ(walk.size(), 63u);  // every non-DC position once, then it leaves
    // x stands in the row's place of the index, which is the transposition: the first step (0, 1)
    // gives 0 * 8 + 1 = jpeg[1]. The + 1 passes over the DC entry that the walk leaves out.
    for (std::size_t i = 0; i < walk.size(); ++i)
        EXPECT_EQ(walk[i].first * 8 + walk[i].second, jpeg[i + 1]) << "position " << i;
}

TEST(zigzag_walk, stays_ended_once_outside)
{
    zigzag_walk w(2, 2);
    int inside = 0;
    while (w.next())
        ++inside;
    EXPECT_EQ(inside, 3);
    EXPECT_FALSE(w.next());
}

// 0.35 N rounded half down and 0.65 N rounded half up, worked by hand with
// exact fractions; the last two overflow 32-bit products.
TEST(fr2_medium_band, exact_rounding)
{
    struct band_case {
        std::int64_t n, start, end;
    };
    // The last row sits at the 32-bit edge: 61356690 * 35 = 2147484150, just above 2147483647.
    const band_case cases[] = {
        {10, 3, 7},                            // 3.5 and 6.5: the exact halves
        {64, 22, 42},                          // 22.4 and 41.6
        {1024, 358, 666},                      // 358.4 and 665.6
        {8192LL * 8192, 23488102, 43620762},   // 23488102.4 and 43620761.6
        {61356690, 21474841, 39881849},        // 21474841.5 and 39881848.5
    };
    for (const band_case& c : cases) {
        const fr2_band b = fr2_medium_band(c.n);
        EXPECT_EQ(b.start, c.start) << c.n;
        EXPECT_EQ(b.end, c.end) << c.n;
        // The band is half open: for n = 10 it holds the 4 positions 3..6, and end itself is
        // outside.
        EXPECT_EQ(b.len, c.end - c.start) << c.n;
    }
}

TEST(fr2_draw_value, low_fifteen_bits_over_32767)
{
    EXPECT_EQ(fr2_draw_value(0), -0.5);
    EXPECT_EQ(fr2_draw_value(32767), 0.5);
    // 32768 has its low fifteen bits clear, so it maps like 0; higher bits have no influence.
    EXPECT_EQ(fr2_draw_value(32768), -0.5);
    EXPECT_EQ(fr2_draw_value(2147483647), 0.5);
    // The draws advance shared generator state, so the seed has to be set first and the three
    // expectations keep their order.
    rng_seed(1);
    EXPECT_NEAR(fr2_draw(), -0.164388, 5e-7);
    EXPECT_NEAR(fr2_draw(), -0.303583, 5e-7);
    EXPECT_NEAR(fr2_draw(), 0.088061, 5e-7);
}

TEST(fr2_cells, alpha_quarter_examples)
{
    // q = (1 + a) / (1 - a), and cell k spans the magnitudes from q^(k-1), exclusive, to q^k,
    // inclusive. Even cells read as 1 and odd cells as 0. A value in a cell of the wrong parity
    // moves to the middle of the neighbour behind its nearer bound.
    const double a = 0.25;  // q = 5/3
    const fr2_cell c = fr2_cell_of(2.0, a);
    EXPECT_EQ(c.k, 2);
    EXPECT_NEAR(c.upper, 25.0 / 9, 1e-14);
    EXPECT_NEAR(c.lower, 5.0 / 3, 1e-14);
    EXPECT_NEAR(fr2_mark_value(2.0, 1, a), 20.0 / 9, 1e-14);  // right parity: middle of cell 2
    EXPECT_NEAR(fr2_mark_value(2.0, 0, a), 4.0 / 3, 1e-14);   // nearer the lower bound: cell 1
    EXPECT_NEAR(fr2_mark_value(-2.0, 0, a), -4.0 / 3, 1e-14);
    EXPECT_NEAR(fr2_mark_value(1.2, 1, a), 0.8, 1e-14);       // cell 1 down: below 1
    EXPECT_NEAR(fr2_mark_value(1.6, 1, a), 20.0 / 9, 1e-14);  // nearer 5/3: cell 2
    EXPECT_EQ(fr2_read_value(20.0 / 9, a), 1);
    EXPECT_EQ(fr2_read_value(4.0 / 3, a), 0);
    EXPECT_EQ(fr2_read_value(-3.0, a), 0);  // cell 3
}

TEST(fr2_cells, a_bound_belongs_to_its_cell)
{
    const double a = 0.5;  // q = 3: the bounds 1, 3, 9, 27 are exact
    EXPECT_EQ(fr2_cell_of(3.0, a).k, 1);
    EXPECT_EQ(fr2_cell_of(3.0000001, a).k, 2);
    EXPECT_EQ(fr2_cell_of(-27.0, a).k, 3);
    // The bounds carry the value's sign, so upper is the one of larger magnitude, not the greater
    // number.
    EXPECT_EQ(fr2_cell_of(-27.0, a).upper, -27.0);
    EXPECT_EQ(fr2_cell_of(-27.0, a).lower, -9.0);
    // A tie between both bounds goes down: 6 is 3 from 3 and 3 from 9.
    EXPECT_EQ(fr2_mark_value(6.0, 0, a), 2.0);
    EXPECT_EQ(fr2_mark_value(6.0000001, 0, a), 18.0);  // strictly nearer 9: cell 3
}

gray_image image_of(int cols, int rows, const std::vector<int>& samples)
{
    gray_image img(cols, rows, 255);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            img[y][x] = static_cast<gray>(samples[static_cast<std::size_t>(y * cols + x)]);
    return img;
}

TEST(fr2_normalise, sample_deviation_with_divisor_n_minus_1)
{
    // Samples 1, 2, 3, 4, 5, 9: mean 4, squares 9+4+1+0+1+25 = 40, deviation
    // sqrt(40/5) = sqrt(8).
    const gray_image img = image_of(3, 2, {1, 2, 3, 4, 5, 9});
    // The mean is subtracted before scaling, so the sample 9 at row 1, column 2 becomes 5 times
    // the factor. Dividing by n instead of n - 1 would give sqrt(40/6) and fail the factor check.
    const fr2_normalised n = fr2_normalise(img, 1024.0, 0);
    EXPECT_DOUBLE_EQ(n.mean, 4.0);
    EXPECT_DOUBLE_EQ(n.mult_factor, 1024.0 / (std::sqrt(8.0) * std::sqrt(6.0)));
    ASSERT_EQ(n.m.cols(), 3);
    ASSERT_EQ(n.m.rows(), 2);
    EXPECT_DOUBLE_EQ(n.m[1][2], 5.0 * n.mult_factor);
    EXPECT_DOUBLE_EQ(n.m[0][0], -3.0 * n.mult_factor);
}

TEST(fr2_sample, clip_rule_and_nan)
{
    EXPECT_EQ(fr2_sample(255.7), 255u);
    EXPECT_EQ(fr2_sample(-0.3), 0u);
    // Fractions are cut off, not rounded, so rounding needs the 0.5 added before the call: 254.9
    // gives 254 and 255.0 gives 255.
    EXPECT_EQ(fr2_sample(254.5 + 0.5), 255u);
    EXPECT_EQ(fr2_sample(254.4 + 0.5), 254u);
    EXPECT_EQ(fr2_sample(0.99), 0u);
    EXPECT_EQ(fr2_sample(std::nan("")), 0u);
    EXPECT_EQ(fr2_sample(-INFINITY), 0u);
    EXPECT_EQ(fr2_sample(INFINITY), 255u);
}

// f receives (x, y) while the matrix is indexed [y][x]. As f is a plain function pointer, the
// lambdas passed here cannot capture anything.
dmatrix matrix_of(int cols, int rows, double (*f)(int, int))
{
    dmatrix m = alloc_dmatrix(cols, rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            m[y][x] = f(x, y);
    return m;
}

// Equal seeds give equal patterns, which is how the tests fill two bit stores alike. The top bit
// of the 32-bit state is used; with an odd multiplier and increment the lowest bit would merely
// alternate.
void set_pattern(void (*set)(int, int), int n, unsigned seed)
{
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        set(i, static_cast<int>(seed >> 31));
    }
}

TEST(fr2_low_freq, round_trip_and_skips)
{
    // The bit stores are global and outlive a test. Store 1 feeds the embedder, store 2 is the
    // detector's reference and store 3 receives the detected bits.
    clear_bits1();
    clear_bits2();
    clear_bits3();
    // Magnitudes of 0.5 (passed over) and 3..40 (cells 3 and up) alternate.
    dmatrix m = matrix_of(8, 8, [](int x, int y) {
        // A magnitude of 3 lies in cell 3 (25/9 to 125/27), so even a move down ends at 20/9,
        // still above 1. The detector therefore selects the same coefficients as the embedder and
        // the bits stay aligned.
        return (x + y) % 2 ? 0.5 : ((x * 7 + y * 3) % 2 ? -1.0 : 1.0) * (3 + x * 4 + y);
    });
    const int n = 20;
    set_pattern(set_bit1, n, 5);
    set_pattern(set_bit2, n, 5);
    embed_bit_count = detect_bit_count = n;
    EXPECT_EQ(embed_low_freq(m, 8, 8, 0.25, 0), n);
    // The weight exponent 0.0 makes each bit count 1, so full agreement gives exactly 1.0.
    const fr2_low_detection d = detect_low_freq(m, 8, 8, 0.25, 0.0, 0);
    EXPECT_EQ(d.found, n);
    EXPECT_EQ(d.correlation, 1.0);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(get_bit3(i), get_bit1(i)) << i;
}

TEST(fr2_low_freq, the_walk_leaving_ends_the_search)
{
    clear_bits1();
    clear_bits2();
    clear_bits3();
    // Only 3 coefficients of the 4 x 4 walk lie above 1.
    dmatrix m = matrix_of(4, 4, [](int x, int y) { return x == y ? 2.5 : 0.25; });
    embed_bit_count = detect_bit_count = 5;
    set_bit1(0, 1);
    set_bit2(0, 1);
    set_bit2(1, 1);
    // The diagonal has four values of 2.5, but (0, 0) is not walked, so three of the five
    // requested bits find a place.
    EXPECT_EQ(embed_low_freq(m, 4, 4, 0.25, 0), 3);
    const fr2_low_detection d = detect_low_freq(m, 4, 4, 0.25, 0.0, 0);
    EXPECT_EQ(d.found, 3);
    // Detected 1, 0, 0 against 1, 1, 0: (2 - 1) / 3 over the bits found.
    EXPECT_DOUBLE_EQ(d.correlation, 1.0 / 3);
    EXPECT_EQ(get_bit3(3), 0);

    dmatrix zero = alloc_dmatrix(4, 4);
    const fr2_low_detection none = detect_low_freq(zero, 4, 4, 0.25, 0.0, 0);
    EXPECT_EQ(none.found, 0);
    // With no bit found the correlation is 0 / 0, so callers have to expect NaN beside found = 0.
    EXPECT_TRUE(std::isnan(none.correlation));
}

TEST(fr2_low_freq, weights_are_powers_of_the_magnitude)
{
    clear_bits2();
    clear_bits3();
    // Positions 0 and 1 hold 20/9 (cell 2: a 1) and -4 (cell 3: a 0).
    dmatrix m = matrix_of(2, 2, [](int x, int y) { return x + y == 1 ? (x ? -4.0 : 20.0 / 9) : 0; });
    detect_bit_count = 2;
    set_bit2(0, 1);  // agrees
    set_bit2(1, 1);  // disagrees
    const fr2_low_detection d = detect_low_freq(m, 2, 2, 0.25, 1.0, 0);
    // This is -2/7; with equal weights one agreement and one disagreement would cancel to 0.
    EXPECT_DOUBLE_EQ(d.correlation, (20.0 / 9 - 4.0) / (20.0 / 9 + 4.0));
}

TEST(fr2_med_freq, round_trip_over_the_band)
{
    clear_bits1();
    clear_bits2();
    clear_bits3();
    const int n = 8;
    set_pattern(set_bit1, n, 11);
    set_pattern(set_bit2, n, 11);
    embed_bit_count = detect_bit_count = n;
    dmatrix m = alloc_dmatrix(64, 64);
    embed_med_freq(m, 64, 64, 1.0, -7);
    // Only the band, positions 1434..2661 of the walk, changed.
    zigzag_walk w(64, 64);
    int changed = 0;
    // p is 0 at the first position after DC. For N = 4096 the band limits are 1433.6 and 2662.4,
    // rounded to 1434 and 2662.
    for (int p = 0; w.next(); ++p) {
        const bool in_band = p >= 1434 && p < 2662;
        const bool zero = m[static_cast<int>(w.y())][w.x()] == 0.0;
        EXPECT_EQ(zero, !in_band) << p;
        changed += !zero;
    }
    EXPECT_EQ(changed, 2662 - 1434);
    EXPECT_DOUBLE_EQ(detect_med_freq(m, 64, 64, -7), 1.0);
    // Store 3 has to be compared before the detection with seed 8 below, which writes its own bits
    // there.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(get_bit3(i), get_bit1(i)) << i;
    // Another seed's slices do not carry these bits.
    EXPECT_LT(detect_med_freq(m, 64, 64, 8), 1.0);
}

TEST(fr2_med_freq, equal_sums_give_0_and_an_undefined_correlation)
{
    clear_bits2();
    // Starting from ones shows that the detector really writes each 0 rather than leaving the
    // store untouched.
    for (int i = 0; i < 8; ++i)
        set_bit3(i, 1);
    set_bit2(0, 1);
    detect_bit_count = 8;
    dmatrix zero = alloc_dmatrix(8, 8);
    EXPECT_TRUE(std::isnan(detect_med_freq(zero, 8, 8, 1)));  // S_d = 0
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(get_bit3(i), 0) << i;
}

}  // namespace
