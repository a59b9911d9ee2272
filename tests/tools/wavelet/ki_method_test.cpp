// KI routines: thresholds, level strengths and the band scan.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "ki_method.h"

namespace {

TEST(ki_threshold, half_the_largest_power_of_two_not_above_the_maximum)
{
    const std::pair<double, double> cases[] = {
        {100, 32}, {64, 32}, {63.9, 16}, {1, 0.5}, {0, 0}, {1000, 256}, {0.3, 0.125},
    };
    for (auto [m, t] : cases)
        EXPECT_EQ(ki_threshold(m, 0), t) << m;
}

TEST(ki_level_alpha, halves_per_level)
{
    EXPECT_DOUBLE_EQ(ki_level_alpha(0.2, 1), 0.2);
    EXPECT_DOUBLE_EQ(ki_level_alpha(0.2, 2), 0.1);
    EXPECT_DOUBLE_EQ(ki_level_alpha(0.2, 3), 0.05);
}

struct scan_case {
    int w, h;
    ki_scan_range r;
};

TEST(ki_band_scan, ranges_on_square_and_non_square_bands)
{
    // columns x_first..x_last, rows y_first..y_last (bounds swapped, then clipped)
    const scan_case cases[] = {
        {256, 256, {5, 250, 5, 250}},
        {64, 64, {5, 58, 5, 58}},
        {256, 128, {5, 122, 5, 127}},  // wider than high: rows reach the bottom
        {128, 256, {5, 127, 5, 122}},  // higher than wide: columns reach the right
        {11, 11, {5, 5, 5, 5}},
        {12, 11, {5, 5, 5, 6}},
    };
    for (const scan_case& c : cases) {
        const ki_scan_range r = ki_band_scan(c.w, c.h);
        EXPECT_EQ(r.x_first, c.r.x_first) << c.w << "x" << c.h;
        EXPECT_EQ(r.x_last, c.r.x_last) << c.w << "x" << c.h;
        EXPECT_EQ(r.y_first, c.r.y_first) << c.w << "x" << c.h;
        EXPECT_EQ(r.y_last, c.r.y_last) << c.w << "x" << c.h;
    }
    for (int side : {0, 1, 10}) {
        const ki_scan_range r = ki_band_scan(side, side);
        EXPECT_GT(r.x_first, r.x_last) << side;  // nothing scanned
    }
}

node_ptr band_node(int w, int h, const std::vector<double>& samples)
{
    node_ptr node = new_node();
    node->band = new_double_image(w, h);
    node->band->data.assign(samples.begin(), samples.end());
    return node;
}

TEST(ki_band_scan, visits_column_by_column_inside_the_band)
{
    node_ptr node = band_node(12, 11, std::vector<double>(12 * 11, 0.0));
    std::vector<std::pair<int, int>> seen;
    std::vector<std::size_t> index;
    for_each_scan_position(*node->band, [&](int x, int y, std::size_t i) {
        seen.emplace_back(x, y);
        index.push_back(i);
    });
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{5, 5}, {5, 6}}));
    EXPECT_EQ(index, (std::vector<std::size_t>{5 * 12 + 5, 6 * 12 + 5}));

    // A 16 x 12 band: columns 5..6, rows 5..10, column 5 first, top to bottom.
    node = band_node(16, 12, std::vector<double>(16 * 12, 0.0));
    seen.clear();
    for_each_scan_position(*node->band, [&](int x, int y, std::size_t) { seen.emplace_back(x, y); });
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen.front(), std::make_pair(5, 5));
    EXPECT_EQ(seen[5], std::make_pair(5, 10));
    EXPECT_EQ(seen[6], std::make_pair(6, 5));
    EXPECT_EQ(seen.back(), std::make_pair(6, 10));
}

TEST(subband_max_abs, only_the_scanned_positions_count)
{
    std::vector<double> s(12 * 11, 0.0);
    s[0] = 1000;            // corner: outside the scan
    s[5 * 12 + 5] = -7.5;   // (5, 5)
    s[6 * 12 + 5] = 3;      // (5, 6)
    s[5 * 12 + 6] = 99;     // (6, 5): column 6 is beyond H - 6 = 5
    node_ptr node = band_node(12, 11, s);
    EXPECT_EQ(subband_max_abs(node.get(), 0), 7.5);

    node_ptr level = new_node();
    level->lh = band_node(12, 11, s);
    s[6 * 12 + 5] = -20;
    level->hl = band_node(12, 11, s);
    level->hh = band_node(12, 11, std::vector<double>(12 * 11, 0.0));
    EXPECT_EQ(level_max_abs(level.get(), 0), 20);
}

// The maximum over random bands of several widths (rows of the scan that
// are not whole vector blocks, and rows of several blocks of every width) is the one a plain walk of the scan finds;
// a NaN never counts as larger.
TEST(subband_max_abs, equals_the_plain_scan)
{
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> value(-50.0, 50.0);
    for (auto [w, h] : {std::pair{40, 40}, std::pair{64, 23}, std::pair{23, 64}, std::pair{29, 31},
                        std::pair{150, 40}, std::pair{91, 97}}) {
        std::vector<double> s(static_cast<std::size_t>(w * h));
        for (double& v : s)
            v = value(gen);
        s[static_cast<std::size_t>(7 * w + 9)] = std::nan("");
        node_ptr node = band_node(w, h, s);
        double expected = 0.0;
        for_each_scan_position(*node->band, [&](int, int, std::size_t i) {
            if (std::fabs(s[i]) > expected)
                expected = std::fabs(s[i]);
        });
        EXPECT_EQ(subband_max_abs(node.get(), 0), expected) << w << "x" << h;
    }
}

// The row-by-row search returns the significant positions in scan order,
// strict test included, on square and non-square bands, dense and sparse.
TEST(significant_positions, scan_order_and_strict_threshold)
{
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> value(-40, 40);
    std::uniform_int_distribution<int> rare(0, 60);
    for (auto [w, h, sparse] : {std::tuple{40, 40, false}, std::tuple{64, 23, false},
                                std::tuple{23, 64, false}, std::tuple{10, 30, false},
                                std::tuple{150, 40, true}, std::tuple{91, 37, true}}) {
        std::vector<double> s(static_cast<std::size_t>(w * h));
        for (double& v : s) {
            v = value(gen);  // many exactly at the threshold
            if (sparse && rare(gen) != 0)  // most vector blocks without a significant one
                v = std::fmod(v, 17.0);
        }
        node_ptr node = band_node(w, h, s);
        std::vector<std::size_t> expected;
        for_each_scan_position(*node->band, [&](int, int, std::size_t i) {
            if (std::abs(s[i]) > 16)
                expected.push_back(i);
        });
        EXPECT_EQ(significant_positions(*node->band, 16), expected) << w << "x" << h;
    }
    // a 12 x 11 band by hand: (5, 5) = 17 counts, (5, 6) = -16 does not
    std::vector<double> s(12 * 11, 100.0);
    s[5 * 12 + 5] = 17;
    s[6 * 12 + 5] = -16;
    node_ptr node = band_node(12, 11, s);
    EXPECT_EQ(significant_positions(*node->band, 16), (std::vector<std::size_t>{65}));
}

}  // namespace
