// The BR block arithmetic: patterns, classification, zone statistics, the
// shifts of the embedder, the extractor's decision and the block draw, on
// crafted blocks whose expected values are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "capture.h"
#include "br_method.h"
#include "pos_set.h"
#include "rng.h"

namespace {

// A b x b image whose samples are `values` in row-major order, scattered
// by a fixed permutation (index 7k mod N for N = 16) so that the sorted copy
// differs from the image.
gray_image block_image(int b, const std::vector<unsigned>& values, bool scatter, gray maxval = 255)
{
    gray_image img(b, b, maxval);
    const int n = b * b;
    for (int k = 0; k < n; ++k) {
        const int at = scatter && n == 16 ? (7 * k) % 16 : k;
        img[at / b][at % b] = values[static_cast<std::size_t>(k)];
    }
    return img;
}

std::vector<unsigned> range_values(unsigned from, unsigned to)
{
    std::vector<unsigned> v;
    for (unsigned x = from; x <= to; ++x)
        v.push_back(x);
    return v;
}

std::vector<unsigned> join(std::vector<unsigned> a, const std::vector<unsigned>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PatternCategory, TablesAndWrap)
{
    const int type1[4][4] = {{4, 4, 8, 8}, {4, 4, 8, 8}, {8, 8, 4, 4}, {8, 8, 4, 4}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(pattern_category(1, x, y), type1[y % 4][x % 4]);
            EXPECT_EQ(pattern_category(2, x, y), (y < 4) == (x < 4) ? 8 : 4);
            EXPECT_EQ(pattern_category(3, x, y), (x + y) % 2 == 0 ? 4 : 8);
        }
    // Beyond the table size the pattern repeats.
    EXPECT_EQ(pattern_category(2, 9, 12), 4);   // [4][1]
    EXPECT_EQ(pattern_category(2, 12, 13), 8);  // [5][4]
    EXPECT_EQ(pattern_category(1, 5, 6), 8);    // [2][1]
    EXPECT_EQ(pattern_category(3, 7, 2), 8);
    for (int type : {0, 4, -1})
        EXPECT_EQ(pattern_category(type, 0, 0), 0);
}

TEST(MakeBrWork, FillsTheCategoryMatrices)
{
    // b = 4 with pattern type 2 covers only the B quarter of the 8 x 8 table:
    // a zone served by it can never be usable.
    const br_work w = make_br_work(4, 3, 2);
    EXPECT_EQ(w.n, 16);
    EXPECT_EQ(w.slope.size(), 16u);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w.c1[j][i], (i + j) % 2 == 0 ? 4 : 8);
            EXPECT_EQ(w.c2[j][i], 8);
        }
}

TEST(MakeBrWorkDeathTest, BlockBeyondAnIntIsRefused)
{
    EXPECT_EXIT(make_br_work(46341, 1, 1), testing::ExitedWithCode(1), "unable to allocate memory");
}

// The worked classifications; zones given as the values that fall in them.
struct class_case {
    const char* name;
    int b;
    std::vector<unsigned> values;
    double t, T;
    double smax;
    int alpha, beta_minus, beta_plus, blocktype;
    std::vector<unsigned> zone1, zone2;  // values of zone 1 and zone 2
};

std::vector<class_case> classification_cases()
{
    const std::vector<unsigned> flat(16, 50);
    const std::vector<unsigned> two_levels = join(std::vector<unsigned>(8, 20), std::vector<unsigned>(8, 60));
    const std::vector<unsigned> step = join(range_values(10, 17), range_values(100, 107));
    const std::vector<unsigned> spread =
        join({10, 11, 12, 13, 14, 15, 40, 70}, range_values(100, 107));
    const std::vector<unsigned> noise = range_values(100, 115);
    const std::vector<unsigned> at_t = join(range_values(0, 7), range_values(17, 24));
    const std::vector<unsigned> outlier = join({0}, range_values(100, 114));
    return {
        {"single step", 4, step, 10, 5, 83, 7, 6, 8, 1, range_values(10, 15), range_values(101, 107)},
        {"spread step", 4, spread, 10, 5, 30, 6, 4, 8, 2, range_values(10, 13), range_values(101, 107)},
        {"noise", 4, noise, 10, 5, 1, 0, 0, 0, 3, range_values(100, 107), range_values(109, 115)},
        {"flat", 4, flat, 10, 5, 0, 0, 0, 0, 3, {}, {}},
        {"two levels", 4, two_levels, 10, 5, 40, 7, 6, 8, 1, {}, {}},
        // Smax equal to t is a step, not noise; 10.5 makes it noise.
        {"Smax = t", 4, at_t, 10, 5, 10, 7, 6, 8, 1, range_values(0, 5), range_values(18, 24)},
        {"Smax < t", 4, at_t, 10.5, 5, 10, 7, 7, 7, 3, range_values(0, 7), range_values(18, 24)},
        // The largest jump between the two smallest values: no lower bound,
        // zone 1 stays empty.
        {"dark outlier", 4, outlier, 10, 5, 100, 0, -1, 1, 1, {}, range_values(101, 114)},
        // t <= T: every slope lies within T of Smax, both bounds run out.
        {"t <= T", 4, noise, 0.5, 1000, 1, 0, -1, 16, 2, {}, {}},
        {"flat, t = 0", 4, flat, 0, 0.5, 0, 0, -1, 16, 2, {}, {}},
        {"b = 1", 1, {77}, 10, 5, 0, 0, 0, 0, 3, {}, {}},
        {"b = 1, t = 0", 1, {77}, 0, 0, 0, 0, -1, 1, 1, {}, {}},
    };
}

bool contains(const std::vector<unsigned>& v, unsigned x)
{
    for (unsigned y : v)
        if (y == x)
            return true;
    return false;
}

TEST(ClassifyBlock, WorkedCases)
{
    for (const class_case& c : classification_cases()) {
        SCOPED_TRACE(c.name);
        gray_image img = block_image(c.b, c.values, true);
        br_work w = make_br_work(c.b, 1, 1);
        const br_class k = classify_block(w, img.data(), 0, 0, c.t, c.T, 0);
        EXPECT_EQ(k.smax, c.smax);
        EXPECT_EQ(k.alpha, c.alpha);
        EXPECT_EQ(k.beta_minus, c.beta_minus);
        EXPECT_EQ(k.beta_plus, c.beta_plus);
        EXPECT_EQ(k.blocktype, c.blocktype);
        for (int j = 0; j < c.b; ++j)
            for (int i = 0; i < c.b; ++i) {
                const unsigned v = img[j][i];
                const int want = contains(c.zone1, v) ? 1 : contains(c.zone2, v) ? 2 : 0;
                EXPECT_EQ(w.zone[j][i], want) << "value " << v;
            }
    }
}

// The block at block position (1, 1) of a 12 x 8 image with b = 4: pixel
// origin (4, 4); the samples around it must not enter.
TEST(ClassifyBlock, UsesTheBlockAtItsPosition)
{
    gray_image img(12, 8, 255);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 12; ++c)
            img[r][c] = 250;
    const std::vector<unsigned> step = join(range_values(10, 17), range_values(100, 107));
    for (int k = 0; k < 16; ++k)
        img[4 + k / 4][4 + k % 4] = step[static_cast<std::size_t>(k)];
    br_work w = make_br_work(4, 1, 1);
    copy_and_sort_block(w, img.data(), 1, 1);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(w.sorted.data()[k], static_cast<int>(step[static_cast<std::size_t>(k)]));
    const br_class c = classify_sorted_block(w, img.data(), 1, 1, 10, 5, 0);
    EXPECT_EQ(c.alpha, 7);
    // Rows 10..13, 14..17, 100..103, 104..107.
    EXPECT_EQ(w.zone[0][0], 1);  // 10
    EXPECT_EQ(w.zone[1][2], 0);  // 16
    EXPECT_EQ(w.zone[2][0], 0);  // 100
    EXPECT_EQ(w.zone[3][3], 2);  // 107
}

TEST(ClassifyBlock, VerbosityTwoLines)
{
    const std::vector<unsigned> step = join(range_values(10, 17), range_values(100, 107));
    gray_image img = block_image(4, step, true);
    br_work w = make_br_work(4, 1, 1);
    EXPECT_EQ(capture_stderr([&] { classify_block(w, img.data(), 0, 0, 10, 5, 1); }), "");
    EXPECT_EQ(capture_stderr([&] { classify_block(w, img.data(), 0, 0, 10, 5, 2); }),
              "blocktype: 1\nSmax = 83.000000, alpha = 7, beta- = 6, beta+ = 8\n");
}

// Rows 0-1 and 2-3 of the block hand-made for the statistics:
//   10  11 100 101        zone 1 = 10..15, zone 0 = 16, 17, 100,
//   12  13 102 103        zone 2 = 101..107 (t = 10, T = 5)
//   14  15 104 105
//   16  17 106 107
gray_image stats_block()
{
    return block_image(4, {10, 11, 100, 101, 12, 13, 102, 103, 14, 15, 104, 105, 16, 17, 106, 107},
                       false);
}

TEST(ZoneStats, CountsAndMeansPerCategory)
{
    gray_image img = stats_block();
    br_work w = make_br_work(4, 3, 1);  // zone 1 checkerboard, zone 2 2 x 2 cells
    classify_block(w, img.data(), 0, 0, 10, 5, 0);
    EXPECT_EQ(pixel_code(w, 0, 0), 5);   // 10: A
    EXPECT_EQ(pixel_code(w, 0, 1), 9);   // 11: B
    EXPECT_EQ(pixel_code(w, 0, 2), 0);   // 100: zone 0
    EXPECT_EQ(pixel_code(w, 0, 3), 10);  // 101: B
    EXPECT_EQ(pixel_code(w, 2, 2), 6);   // 104: A
    EXPECT_EQ(pixel_code(w, 3, 0), 0);   // 16: zone 0
    const zone_stats s = block_zone_stats(w, img.data(), 0, 0, 0);
    // 1A: 10, 13, 14; 1B: 11, 12, 15; 2A: 104..107; 2B: 101..103.
    EXPECT_EQ(s.n1a, 3);
    EXPECT_EQ(s.n1b, 3);
    EXPECT_EQ(s.n2a, 4);
    EXPECT_EQ(s.n2b, 3);
    EXPECT_EQ(s.n1, 6);
    EXPECT_EQ(s.n2, 7);
    EXPECT_TRUE(s.usable1);
    EXPECT_TRUE(s.usable2);
    EXPECT_DOUBLE_EQ(s.m1a, 37.0 / 3);
    EXPECT_DOUBLE_EQ(s.m1b, 38.0 / 3);
    EXPECT_EQ(s.m1, 12.5);
    EXPECT_EQ(s.m2a, 105.5);
    EXPECT_EQ(s.m2b, 102);
    EXPECT_EQ(s.m2, 104);
}

TEST(ZoneStats, OneCategoryOnlyIsUnusable)
{
    gray_image img = stats_block();
    // b = 4 with type 2 puts every pixel in category B.
    br_work both = make_br_work(4, 2, 2);
    classify_block(both, img.data(), 0, 0, 10, 5, 0);
    zone_stats s;
    EXPECT_EQ(capture_stderr([&] { s = block_zone_stats(both, img.data(), 0, 0, 1); }),
              "zone 1 unusable\nzone 2 unusable\n");
    EXPECT_FALSE(s.usable1);
    EXPECT_FALSE(s.usable2);
    EXPECT_EQ(s.n1b, 6);  // counted all the same
    EXPECT_EQ(s.n2b, 7);
    EXPECT_EQ(s.m1b, 0);
    EXPECT_EQ(s.m2b, 0);
    EXPECT_EQ(s.m1, 0);

    br_work second = make_br_work(4, 1, 2);
    classify_block(second, img.data(), 0, 0, 10, 5, 0);
    EXPECT_EQ(capture_stderr([&] { s = block_zone_stats(second, img.data(), 0, 0, 1); }),
              "zone 2 unusable\n");
    EXPECT_TRUE(s.usable1);
    EXPECT_EQ(capture_stderr([&] { block_zone_stats(second, img.data(), 0, 0, 0); }), "");
}

TEST(PrintBlock, ImageRowsAndMatrices)
{
    gray_image img(6, 3, 255);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            img[r][c] = static_cast<gray>(100 * r + c);
    img[2][5] = 1234;
    EXPECT_EQ(capture_stderr([&] { print_block(img.data(), 4, 1, 2, 2); }),
              "104 105 \n204 1234 \n");
    imatrix m = alloc_imatrix(3, 2);
    m[0][0] = 5;
    m[1][2] = -7;
    EXPECT_EQ(capture_stderr([&] { print_block(m, 0, 0, 3, 2); }), "  5   0   0 \n  0   0  -7 \n");
}

// Zone 1 with four pixels of code 5 at 50 and four of code 9 at 54, q = 7.
zone_stats fifty_fiftyfour()
{
    zone_stats s;
    s.n1a = s.n1b = 4;
    s.n1 = 8;
    s.m1a = 50;
    s.m1b = 54;
    s.m1 = 52;
    s.usable1 = true;
    return s;
}

TEST(Shifts, WorkedExample)
{
    const zone_stats s = fifty_fiftyfour();
    const br_targets one = target_means(s, 1, 7);
    EXPECT_EQ(one.m1a, 55.5);
    EXPECT_EQ(one.m1b, 48.5);
    const br_shifts d1 = block_shifts(s, one);
    EXPECT_EQ(d1.d1a, 5);
    EXPECT_EQ(d1.d1b, -6);
    EXPECT_EQ(d1.d2a, 0);
    EXPECT_EQ(d1.d2b, 0);
    EXPECT_EQ(shifted_sample(50, d1.d1a), 55u);
    EXPECT_EQ(shifted_sample(54, d1.d1b), 48u);

    const br_targets zero = target_means(s, 0, 7);
    EXPECT_EQ(zero.m1a, 48.5);
    EXPECT_EQ(zero.m1b, 55.5);
    const br_shifts d0 = block_shifts(s, zero);
    EXPECT_EQ(d0.d1a, -2);
    EXPECT_EQ(d0.d1b, 1);
}

TEST(Shifts, FloorClampAndNan)
{
    EXPECT_EQ(br_shift(-5.5, 0), -6);
    EXPECT_EQ(br_shift(3, 3), 0);
    EXPECT_EQ(br_shift(std::numeric_limits<double>::quiet_NaN(), 1), 0);
    EXPECT_EQ(br_shift(1e300, 0), 1 << 20);
    EXPECT_EQ(br_shift(-std::numeric_limits<double>::infinity(), 0), -(1 << 20));
}

TEST(Shifts, SamplesClipInSignedArithmetic)
{
    EXPECT_EQ(shifted_sample(253, 5), 255u);
    EXPECT_EQ(shifted_sample(3, -5), 0u);  // not a wrapped 255
    EXPECT_EQ(shifted_sample(0, -(1 << 20)), 0u);
    EXPECT_EQ(shifted_sample(300, 0), 255u);  // above 255 under a larger maxval
    EXPECT_EQ(shifted_sample(65535, 1 << 20), 255u);
    EXPECT_EQ(shifted_sample(128, -128), 0u);
}

// A block for the embedder (b = 4, p = P = 3, t = 10, T = 5):
//   50  54  50  54      zone 1: 50 (A) and 54 (B), four each
//   54  50  54  50
//   56  57 150 151      zone 0: 56, 57, 150
//  152 153 154 155      zone 2: 153, 155 (A), 151, 152, 154 (B)
gray_image marking_block()
{
    return block_image(4, {50, 54, 50, 54, 54, 50, 54, 50, 56, 57, 150, 151, 152, 153, 154, 155},
                       false);
}

TEST(MarkBlock, ShiftsBothZonesAndKeepsZoneZero)
{
    gray_image img = marking_block();
    br_work w = make_br_work(4, 3, 3);
    const br_class c = classify_block(w, img.data(), 0, 0, 10, 5, 0);
    EXPECT_EQ(c.alpha, 9);
    const zone_stats s = block_zone_stats(w, img.data(), 0, 0, 0);
    ASSERT_TRUE(s.usable1 && s.usable2);
    // Zone 2: m_2 = 153, m_2A = 154, m_2B = 152.33, n_2B = 3: m*_2A =
    // (765 + 21) / 5 = 157.2, m*_2B = 150.2; shifts floor(3.2) = 3 and
    // floor(-2.13) = -3.
    const std::string text = capture_stderr([&] { mark_block(w, img.data(), 0, 0, s, 1, 7, 3); });
    EXPECT_EQ(text,
              "m_1 = 52.000000, m_1A = 50.000000, m_1B = 54.000000\n"
              "m_2 = 153.000000, m_2A = 154.000000, m_2B = 152.333333\n"
              "m*_1A = 55.500000, m*_1B = 48.500000\n"
              "m*_2A = 157.200000, m*_2B = 150.200000\n"
              "var 5 -6 3 -3\n");
    const unsigned want[4][4] = {
        {55, 48, 55, 48}, {48, 55, 48, 55}, {56, 57, 150, 148}, {149, 156, 151, 158}};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(img[j][i], want[j][i]) << j << "," << i;

    // Read back, the marked block carries the 1 bit (case 1).
    classify_block(w, img.data(), 0, 0, 10, 5, 0);
    const br_decision d = decide_bit(block_zone_stats(w, img.data(), 0, 0, 0));
    EXPECT_EQ(d.kase, 1);
    EXPECT_EQ(d.bit, 1);
}

// No usable zone with block skipping disabled: all shifts 0, only the
// clipping acts, on the pixels of zones 1 and 2 only.
TEST(MarkBlock, UnusableZonesOnlyClip)
{
    gray_image img = block_image(4, join(range_values(10, 17), range_values(300, 307)), false, 1000);
    br_work w = make_br_work(4, 2, 2);
    classify_block(w, img.data(), 0, 0, 10, 5, 0);
    const zone_stats s = block_zone_stats(w, img.data(), 0, 0, 0);
    ASSERT_FALSE(s.usable1 || s.usable2);
    const std::string text = capture_stderr([&] { mark_block(w, img.data(), 0, 0, s, 1, 7, 3); });
    EXPECT_EQ(text,
              "m_1 = 0.000000, m_1A = 0.000000, m_1B = 0.000000\n"
              "m_2 = 0.000000, m_2A = 0.000000, m_2B = 0.000000\n"
              "var 0 0 0 0\n");
    // Row-major: 10..17 in rows 0-1, 300..307 in rows 2-3; 16, 17 and 300
    // are zone 0 and keep their samples, 301..307 clip to 255.
    EXPECT_EQ(img[0][0], 10u);
    EXPECT_EQ(img[1][3], 17u);
    EXPECT_EQ(img[2][0], 300u);
    for (int k = 9; k < 16; ++k)
        EXPECT_EQ(img[k / 4][k % 4], 255u) << k;
}

TEST(DecideBit, TwoZoneTable)
{
    struct row {
        double s1, s2;
        int n1, n2;
        int kase, bit;
    };
    const row rows[] = {
        {-0.5, 0.001, 4, 4, 3, 1},    // product -0.0005
        {0, 0, 4, 4, 3, 0},
        {-0.5, -0.001, 4, 4, 3, 1},   // signs do not enter case 3
        {0.001, 1, 4, 4, 1, 1},       // exactly 0.001: not case 3
        {-0.001, 1, 1, 1, 2, 1},      // exactly -0.001: case 2, -0.001 + 1 > 0
        {-0.001, 1, 2000, 1, 2, 0},   // -2 + 1
        {-2, -1, 4, 4, 1, 0},
        {3, 0.5, 4, 4, 1, 1},
        {2, -1, 10, 30, 2, 0},        // 20 - 30 = -10
        {2, -1, 20, 30, 2, 1},        // 40 - 30
        {2, -1, 15, 30, 2, 0},        // 30 - 30 = 0 is not above 0
    };
    for (const row& r : rows) {
        const br_decision d = decide_two_zones(r.s1, r.s2, r.n1, r.n2);
        EXPECT_EQ(d.kase, r.kase) << r.s1 << " " << r.s2;
        EXPECT_EQ(d.bit, r.bit) << r.s1 << " " << r.s2;
    }
}

TEST(DecideBit, OneOrNoUsableZone)
{
    zone_stats s;
    s.usable1 = true;
    s.m1a = s.m1b = 12;
    EXPECT_EQ(decide_bit(s).kase, 4);
    EXPECT_EQ(decide_bit(s).bit, 0);
    s.m1a = 12.5;
    EXPECT_EQ(decide_bit(s).bit, 1);

    zone_stats t;
    t.usable2 = true;
    t.m2a = 3;
    t.m2b = 4;
    EXPECT_EQ(decide_bit(t).kase, 5);
    EXPECT_EQ(decide_bit(t).bit, 0);
    t.m2a = 5;
    EXPECT_EQ(decide_bit(t).bit, 1);

    EXPECT_EQ(decide_bit(zone_stats{}).kase, 0);
}

TEST(DecideBit, VerbosityThreeLinesWithBothZones)
{
    zone_stats s;
    s.usable1 = s.usable2 = true;
    s.n1 = 10;
    s.n2 = 30;
    s.m1a = 12;
    s.m1b = 10;
    s.m2a = 99;
    s.m2b = 100;
    br_decision d;
    EXPECT_EQ(capture_stderr([&] { d = read_block_bit(s, 3); }),
              "m_1A = 12.000000, m_1B = 10.000000\n"
              "m_2A = 99.000000, m_2B = 100.000000\n"
              "sigma1 = 2.000000, sigma2 = -1.000000\n");
    EXPECT_EQ(d.kase, 2);
    EXPECT_EQ(d.bit, 0);
    EXPECT_EQ(capture_stderr([&] { read_block_bit(s, 2); }), "");
    s.usable2 = false;
    EXPECT_EQ(capture_stderr([&] { read_block_bit(s, 3); }), "");
}

TEST(BrCapacity, EveryBitNeedsABlock)
{
    EXPECT_TRUE(br_capacity_ok(64, 64, 8, 64));
    EXPECT_FALSE(br_capacity_ok(64, 64, 8, 65));
    EXPECT_FALSE(br_capacity_ok(64, 64, 8, 130));
    EXPECT_TRUE(br_capacity_ok(71, 79, 8, 72));   // 9 x 8 whole blocks
    EXPECT_FALSE(br_capacity_ok(7, 64, 8, 1));    // no whole block
    EXPECT_TRUE(br_capacity_ok(7, 7, 8, 0));
    EXPECT_TRUE(br_capacity_ok(65536, 65536, 1, 32768));  // 2^32 blocks
}

// The draws against the same draws kept in a position set.
TEST(BrDraw, SameDrawsAsThePositionSetAndEveryBlockOnce)
{
    rng_seed(269167349);
    br_draw d = start_br_draw(64, 64, 8);
    EXPECT_EQ(d.left, 64);
    std::vector<std::pair<int, int>> got;
    int x = -1, y = -1;
    while (draw_br_block(d, x, y))
        got.emplace_back(x, y);
    const int after = rng_next();
    ASSERT_EQ(got.size(), 64u);
    const std::pair<int, int> first[] = {{7, 0}, {3, 6}, {5, 3}, {2, 5}, {5, 6}};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(got[static_cast<std::size_t>(k)], first[k]) << k;

    rng_seed(269167349);
    std::unique_ptr<pos_set> set = pos_set_new(64);
    for (const auto& p : got) {
        int a, b;
        do {
            a = rng_next() % 8;
            b = rng_next() % 8;
        } while (pos_set_add(*set, a, b) != 0);
        EXPECT_EQ(p, std::make_pair(a, b));
    }
    EXPECT_EQ(set->count, 64);
    // Out of blocks, the draw takes nothing from the generator.
    EXPECT_EQ(rng_next(), after);
}

TEST(BrDraw, NoWholeBlockDrawsNothing)
{
    rng_seed(5);
    const int want = rng_next();
    rng_seed(5);
    br_draw d = start_br_draw(7, 100, 8);
    int x = 0, y = 0;
    EXPECT_FALSE(draw_br_block(d, x, y));
    EXPECT_EQ(rng_next(), want);
}

}  // namespace
