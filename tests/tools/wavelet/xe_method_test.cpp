// XE routines: the lattice quantiser and detector, the degenerate-triple
// rule, the sort of a triple and the walk over a band.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "bits.h"
#include "xe_method.h"

namespace {

struct quantize_case {
    double mid;
    int bit;
    double expected;
};

// alpha 0.5, lo 10, hi 30: D = 5, points 10, 15, 20, 25, 30, 35, ...
TEST(xe_quantize_middle, nearest_point_of_the_bits_parity_ties_upward)
{
    const quantize_case cases[] = {
        {14, 0, 10}, {15, 0, 20},  // a tie goes to the upper point
        {12, 1, 15},               // below lo + D: lo + D
        {26, 1, 25}, {30, 1, 35},  // the upper point of a tie lies beyond hi
        {10, 0, 10},
    };
    for (const quantize_case& c : cases) {
        const std::optional<double> v = xe_quantize_middle(0.5, 10, c.mid, 30, c.bit);
        ASSERT_TRUE(v.has_value()) << c.mid << "/" << c.bit;
        EXPECT_EQ(*v, c.expected) << c.mid << "/" << c.bit;
    }
    EXPECT_EQ(xe_quantize_middle(1, 10, 20, 30, 1), 20.0);  // D 10: 20 is lo + D
}

TEST(xe_detect_bit, parity_of_the_nearest_point_ties_upward)
{
    const std::pair<double, int> cases[] = {
        {20, 0}, {17.5, 0}, {17, 1}, {18, 0}, {10, 0}, {15, 1}, {22.4, 0}, {22.6, 1},
    };
    for (auto [mid, bit] : cases)
        EXPECT_EQ(xe_detect_bit(0.5, 10, mid, 30), std::optional<int>(bit)) << mid;
}

// What the quantiser puts down, the detector reads back, on lattices of
// several steps and with negative lows.
TEST(xe_lattice, detector_reads_back_the_quantised_bit)
{
    const double triples[][3] = {{10, 14, 30}, {0, 99.3, 100}, {-5, 3.7, 40}, {3, 3, 7}, {-1, 0.2, 2.5}};
    for (double alpha : {0.5, 0.3, 0.05})
        for (const auto& t : triples)
            for (int b : {0, 1}) {
                const std::optional<double> v = xe_quantize_middle(alpha, t[0], t[1], t[2], b);
                ASSERT_TRUE(v.has_value());
                EXPECT_EQ(xe_detect_bit(alpha, t[0], *v, t[2]), std::optional<int>(b))
                    << alpha << " " << t[0] << " " << t[1] << " " << b;
            }
}

struct degenerate_case {
    const char* what;
    double alpha, lo, mid, hi;
};

TEST(xe_lattice, degenerate_triples_have_no_point_and_no_bit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const degenerate_case cases[] = {
        {"D 0 with mid above lo", 0.5, -2, 0, 2},
        {"D below 0 with mid at lo", 0.5, -3, -3, 1},
        {"D below 0 with mid above lo", 0.5, -141.795042, -86.274996, 37.032878},
        {"D lost in rounding", 0.5, 269.49999077540798, 269.49999077540804, 269.49999077540804},
        {"mid too many steps above lo", 0.5, -0.15624998938343437, 0.06249999786071614,
         0.15624999465179035},
        {"alpha not a number", nan, 10, 14, 30},
        {"alpha infinite", std::numeric_limits<double>::infinity(), 10, 14, 30},
        {"three equal values", 0.5, 7, 7, 7},
    };
    for (const degenerate_case& c : cases) {
        EXPECT_FALSE(xe_detect_bit(c.alpha, c.lo, c.mid, c.hi).has_value()) << c.what;
        for (int b : {0, 1})
            EXPECT_FALSE(xe_quantize_middle(c.alpha, c.lo, c.mid, c.hi, b).has_value()) << c.what;
    }
}

// lo + D moves lo, but past 2 (where the spacing of doubles doubles) a step
// of D leaves the detector's point where it was.
TEST(xe_lattice, a_step_that_leaves_its_point_is_degenerate)
{
    const double lo = std::nextafter(2.0, 0.0);
    const double mid = 2 + 4 * DBL_EPSILON;
    const double hi = 2 + 1200 * DBL_EPSILON;
    const double alpha = 1e-3;
    const double d = alpha * (std::fabs(hi) - std::fabs(lo)) * 0.5;
    ASSERT_NE(lo + d, lo);
    ASSERT_EQ(2.0 + d, 2.0);
    ASSERT_LE(mid - lo, 65536 * d);
    EXPECT_FALSE(xe_detect_bit(alpha, lo, mid, hi).has_value());
}

TEST(xe_triple_count, triples_start_below_width_minus_3)
{
    const int cases[][3] = {
        {256, 256, 21760}, {64, 64, 1344}, {16, 16, 80}, {512, 512, 87040},
        {6, 1, 1}, {7, 1, 2}, {4, 2, 2}, {3, 8, 0}, {2, 5, 0}, {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xe_triple_count(c[0], c[1]), c[2]) << c[0] << "x" << c[1];
}

struct sort_case {
    double a, b, c;
    double lo, mid, hi;
    int mid_column;  // relative to the triple's first column
};

TEST(xe_sort_triple, values_in_order_and_the_column_of_the_middle)
{
    const sort_case cases[] = {
        {1, 2, 3, 1, 2, 3, 1}, {1, 3, 2, 1, 2, 3, 2}, {2, 1, 3, 1, 2, 3, 0},
        {2, 3, 1, 1, 2, 3, 0}, {3, 1, 2, 1, 2, 3, 2}, {3, 2, 1, 1, 2, 3, 1},
        {5, 5, 5, 5, 5, 5, 1},  // equal values keep their order: c + 1 is the middle
        {4, 9, 4, 4, 4, 9, 2},  // c and c + 2 equal below c + 1: c + 2
        {4, 4, 9, 4, 4, 9, 1}, {9, 4, 4, 4, 4, 9, 2}, {4, 9, 9, 4, 9, 9, 1},
    };
    for (const sort_case& s : cases) {
        const double row[] = {-1, s.a, s.b, s.c};
        const xe_triple t = xe_sort_triple(row, 1);
        EXPECT_EQ(t.lo, s.lo);
        EXPECT_EQ(t.mid, s.mid);
        EXPECT_EQ(t.hi, s.hi);
        EXPECT_EQ(t.mid_column, 1 + s.mid_column) << s.a << " " << s.b << " " << s.c;
    }
}

double_image make_band(int w, int h, const std::vector<double>& samples)
{
    double_image band;
    band.width = w;
    band.height = h;
    band.size = w * h;
    band.data.assign(samples.begin(), samples.end());
    return band;
}

TEST(for_each_xe_triple, rows_top_to_bottom_columns_below_width_minus_3)
{
    using visits = std::vector<std::vector<int>>;
    const std::pair<int, visits> cases[] = {
        {7, {{0, 0, 0}, {1, 0, 3}, {2, 1, 0}, {3, 1, 3}}},
        {6, {{0, 0, 0}, {1, 1, 0}}},  // columns 3 to 5 make no triple
        {9, {{0, 0, 0}, {1, 0, 3}, {2, 1, 0}, {3, 1, 3}}},
        {4, {{0, 0, 0}, {1, 1, 0}}},
        {3, {}},
    };
    for (const auto& [width, expected] : cases) {
        const double_image band = make_band(width, 2, std::vector<double>(2 * width, 0));
        visits seen;
        for_each_xe_triple(band, [&](int k, int r, int c, const xe_triple&) { seen.push_back({k, r, c}); });
        EXPECT_EQ(seen, expected) << width;
        EXPECT_EQ(static_cast<int>(seen.size()), xe_triple_count(width, 2)) << width;
    }
}

// Sets bit i of bit buffer 1 to bits[i].
void set_signature(const std::vector<int>& bits)
{
    clear_bits1();
    for (std::size_t i = 0; i < bits.size(); ++i)
        set_bit1(static_cast<int>(i), bits[i]);
}

// One row of width 10 (three triples, column 9 in none): alpha 0.5.
TEST(xe_embed_band, only_the_middle_column_of_each_triple_changes)
{
    const std::vector<double> row = {
        10, 30, 10,    // c and c + 2 equal below c + 1: column 2 is the middle; bit 1 -> 15
        30, 14, 10,    // column 4 is the middle; bit 0: 14 -> 10
        7, 7, 7,       // three equal values (degenerate): unchanged
        1000,          // the last column belongs to no triple
    };
    double_image band = make_band(10, 1, row);
    set_signature({1, 0, 1});
    xe_params sig;
    sig.n = 3;
    sig.strength = 0.5;
    xe_embed_band(band, sig, 0);
    const std::vector<double> expected = {10, 30, 15, 30, 10, 10, 7, 7, 7, 1000};
    EXPECT_EQ(std::vector<double>(band.data.begin(), band.data.end()), expected);
}

// Bits repeat cyclically, and the extractor reads back what was embedded;
// a degenerate triple reads 0 and the padding bits of the last byte stay.
TEST(xe_extract_band, reads_back_the_embedded_bits_and_keeps_the_padding)
{
    std::vector<double> samples;
    for (int r = 0; r < 3; ++r)  // 3 rows x 4 triples (width 13)
        for (double v : {20.0, 11.0, 40.0, 5.0, 9.0, 30.0, 0.0, 100.0, 50.0, 8.0, 8.0, 8.0, 1.0})
            samples.push_back(v + r);
    double_image band = make_band(13, 3, samples);
    set_signature({1, 1, 0, 1, 0});
    xe_params sig;
    sig.n = 5;
    sig.strength = 0.5;
    xe_embed_band(band, sig, 0);

    set_signature(std::vector<int>(16, 1));  // the payload the extractor first reads
    EXPECT_EQ(xe_extract_band(band, sig, 0), 12);
    // bit k mod 5; triples 3, 7 and 11 (equal values) read 0
    const int want[12] = {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(get_bit1(k), want[k]) << k;
    for (int k = 12; k < 16; ++k)
        EXPECT_EQ(get_bit1(k), 1) << k;
}

}  // namespace
