// DG band routines: casting, measuring, and the DGWM lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dg_method.h"

namespace {

double_image band_of(int w, int h, const std::vector<double>& samples)
{
    double_image b;
    b.width = w;
    b.height = h;
    b.size = w * h;
    b.data.assign(samples.begin(), samples.end());
    return b;
}

// A 4 x 3 band, T = 10, alpha 0.5, n = 5: position i = y * 4 + x takes
// w[i mod 5], corners and borders included; |c| = T stays.
TEST(dg_cast_subband, changes_by_alpha_magnitude_and_value_in_storage_order)
{
    const std::vector<double> w = {1.0, -2.0, 0.5, 4.0, -1.0};
    const std::vector<double> c = {
        20, -20, 10, -10,  // row 0: positions 0..3
        11, 30, -40, 9,    // row 1: positions 4..7 (4 uses w[4], 5 repeats w[0])
        100, 0, -12, 50,   // row 2: positions 8..11 (10 repeats w[0], 11 w[1])
    };
    double_image band = band_of(4, 3, c);
    dg_cast_subband(band, w, 0.5, 10.0);
    const std::vector<double> want = {
        20 + 0.5 * 20 * 1.0,    // corner (0, 0)
        -20 + 0.5 * 20 * -2.0,  // negative c, negative w: the change has the sign of w
        10,                     // |c| = T: unchanged
        -10,                    // |c| = T: unchanged
        11 + 0.5 * 11 * -1.0,   // i = 4 -> w[4]
        30 + 0.5 * 30 * 1.0,    // i = 5 -> w[0] again
        -40 + 0.5 * 40 * -2.0,  // i = 6 -> w[1]
        9,                      // below T
        100 + 0.5 * 100 * 4.0,  // i = 8 -> w[3]
        0,
        -12 + 0.5 * 12 * 1.0,   // i = 10 -> w[0]: negative c, positive w rises
        50 + 0.5 * 50 * -2.0,   // last position (3, 2) -> w[1]
    };
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_DOUBLE_EQ(band.data[i], want[i]) << "position " << i;
}

// Two bands of different sizes: the same position gets the same value.
TEST(dg_cast_subband, position_ties_the_value_whatever_the_band)
{
    const std::vector<double> w = {1.0, -1.0, 2.0};
    double_image small = band_of(2, 2, {50, 50, 50, 50});
    double_image wide = band_of(4, 1, {50, 50, 50, 50});
    dg_cast_subband(small, w, 0.1, 40);
    dg_cast_subband(wide, w, 0.1, 40);
    EXPECT_EQ(small.data, wide.data);
    EXPECT_DOUBLE_EQ(small.data[3], 55.0);  // i = 3 -> w[0]
}

// The detector's test is signed: negative coefficients never count, c = T
// does not count.
TEST(dg_detect_subband, counts_sums_over_coefficients_above_the_threshold)
{
    const std::vector<double> w = {1.0, -2.0, 0.5};
    const double_image band = band_of(3, 2, {60, -80, 50, 51, 70, 100});
    // i: 0 (60, w 1) counts; 1 (-80) no; 2 (50 = T) no; 3 (51, w[0] = 1);
    // 4 (70, w[1] = -2); 5 (100, w[2] = 0.5)
    const dg_band_stats s = dg_detect_subband(band, w, 50.0);
    EXPECT_EQ(s.count, 4);
    EXPECT_DOUBLE_EQ(s.corr, 60 + 51 - 140 + 50);
    EXPECT_DOUBLE_EQ(s.magnitude, 60 + 51 + 70 + 100);

    const dg_band_stats none = dg_detect_subband(band, w, 1000.0);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.corr, 0.0);
    EXPECT_EQ(none.magnitude, 0.0);
}

TEST(dgwm_writer, header_and_band_lines)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    ASSERT_NE(f, nullptr);
    write_dg_watermark_header(f, 3, 0.2);
    write_dg_band(f, {0, 0.0, 0.0});
    write_dg_band(f, {12, -3.25, 1234.5678901});
    std::fclose(f);
    EXPECT_EQ(std::string(text, size),
              "DGWM\n3\n0.200000\n0 0.000000 0.000000\n12 -3.250000 1234.567890\n");
    std::free(text);
}

}  // namespace
