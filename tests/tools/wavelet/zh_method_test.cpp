// ZH routines: the level threshold (K-th largest), the interleaved marking
// order with its per-position stop, marking and extraction of one level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "pgm_image.h"
#include "tool_run.h"
#include "wavelet.h"
#include "zh_method.h"

namespace {

// One level through both steps, the received level known whole: the values
// at the original's marks (cleared first); their count.
int zh_extract_level(const wavelet_node* received, const wavelet_node* original, double alpha,
                     int n, std::vector<double>& values, std::size_t capacity)
{
    std::vector<std::size_t> at[3];
    const zh_level_plan plan = zh_plan_level(original, n, capacity, at);
    const wavelet_node* const received_bands[3] = {received->lh.get(), received->hl.get(),
                                                   received->hh.get()};
    std::vector<double> picked[3];
    for (int b = 0; b < 3; ++b)
        for (const std::size_t i : at[b])
            picked[b].push_back(received_bands[b]->band->data[i]);
    const double* const rows[3] = {picked[0].data(), picked[1].data(), picked[2].data()};
    return zh_plan_values(plan, alpha, rows, values);
}

// The k-th largest by a plain sort, the reference.
double reference_kth(std::vector<double> v, std::size_t k)
{
    std::sort(v.begin(), v.end());
    return v[v.size() - k];
}

std::vector<double> data(const node_ptr& band) { return {band->band->data.begin(), band->band->data.end()}; }

node_ptr band(int w, int h, const std::vector<double>& samples)
{
    node_ptr node = new_node();
    node->band = new_double_image(w, h);
    node->band->data.assign(samples.begin(), samples.end());
    node->level = 1;
    return node;
}

// A level node with three w x h detail bands.
node_ptr level_node(int w, int h, const std::vector<double>& lh, const std::vector<double>& hl,
                    const std::vector<double>& hh)
{
    node_ptr node = new_node();
    node->lh = band(w, h, lh);
    node->hl = band(w, h, hl);
    node->hh = band(w, h, hh);
    return node;
}

std::vector<double> random_values(std::mt19937& gen, std::size_t n, int distinct)
{
    std::uniform_int_distribution<int> pick(-distinct, distinct);
    std::vector<double> v(n);
    for (double& x : v)
        x = pick(gen) * 0.5;  // few distinct values: many duplicates
    return v;
}

TEST(kth_largest, matches_a_sort_on_both_sides_of_half_the_length)
{
    std::mt19937 gen(11);
    for (std::size_t size : {1u, 2u, 3u, 7u, 768u, 1001u}) {
        for (int distinct : {0, 3, 1000}) {
            const std::vector<double> v = random_values(gen, size, distinct);
            for (std::size_t k = 1; k <= size; k += std::max<std::size_t>(1, size / 50))
                ASSERT_EQ(kth_largest(v, k), reference_kth(v, k)) << size << " " << k;
            for (std::size_t k : {size / 2, size / 2 + 1, size}) {
                if (k >= 1) {
                    ASSERT_EQ(kth_largest(v, k), reference_kth(v, k)) << size << " " << k;
                }
            }
        }
    }
}

TEST(zh_rank, n_plus_one_capped_at_the_values)
{
    EXPECT_EQ(zh_rank(1000, 196608), 1001u);
    EXPECT_EQ(zh_rank(1000, 768), 768u);
    EXPECT_EQ(zh_rank(383, 768), 384u);
    EXPECT_EQ(zh_rank(0, 768), 1u);
    EXPECT_EQ(zh_rank(-4, 768), 0u);
}

// count 256 (16 x 16 bands): 768 values, half of them 384. K 384 comes from
// the selection, K 385 from the sorted copy; a selection refused there and
// read anyway would give the untouched (zeroed) destination.
TEST(zh_level_threshold, count_256_at_k_384_and_385)
{
    std::mt19937 gen(3);
    std::normal_distribution<double> normal(10, 5);  // mostly positive, no zero
    std::vector<double> bands[3];
    for (auto& b : bands) {
        b.resize(256);
        for (double& x : b)
            x = normal(gen);
        b[7] = b[9];  // a few ties
    }
    node_ptr level = level_node(16, 16, bands[0], bands[1], bands[2]);
    const std::vector<double> all = zh_level_values(level.get());
    ASSERT_EQ(all.size(), 768u);
    for (int n : {383, 384, 500, 1000}) {
        const double t = zh_level_threshold(level.get(), n);
        EXPECT_EQ(t, reference_kth(all, std::min<std::size_t>(n + 1, 768))) << n;
        EXPECT_NE(t, 0.0) << n;
        // at most n values above it
        EXPECT_LE(std::count_if(all.begin(), all.end(), [t](double x) { return x > t; }), n);
    }
    // K = 3 x count: every value above the level minimum
    EXPECT_EQ(zh_level_threshold(level.get(), 1000), *std::min_element(all.begin(), all.end()));
}

TEST(zh_level_values, interleaved_in_storage_order)
{
    node_ptr level = level_node(2, 1, {1, 2}, {3, 4}, {5, 6});
    EXPECT_EQ(zh_level_values(level.get()), (std::vector<double>{1, 3, 5, 2, 4, 6}));
}

// Real level buffers: every level of camera.pgm (D4, periodic, 7 levels)
// for the generator's 1000 values, against the sort.
TEST(zh_level_threshold, real_levels_of_camera)
{
    std::FILE* f = std::fopen(data_path("images/camera.pgm").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    gray_image image = read_gray_image(f, "camera.pgm");
    std::fclose(f);
    ASSERT_EQ(init_dwt(image.cols(), image.rows(), PGM_WATERMARK_FILTER_FILE, 1, 7, 2), 0);
    node_ptr root = forward_dwt(image.data());
    ASSERT_TRUE(root);
    int levels = 0;
    std::vector<long> above;
    for (wavelet_node* node = root.get(); node->next; node = node->next.get(), ++levels) {
        const std::vector<double> all = zh_level_values(node);
        const double t = zh_level_threshold(node, 1000);
        ASSERT_EQ(t, reference_kth(all, std::min<std::size_t>(1001, all.size()))) << levels;
        above.push_back(std::count_if(all.begin(), all.end(), [t](double x) { return x > t; }));
    }
    EXPECT_EQ(levels, 7);
    EXPECT_EQ(above, (std::vector<long>{1000, 1000, 1000, 1000, 767, 191, 47}));
}

using place = std::pair<int, std::size_t>;  // band, position

std::vector<place> mark_places(const zh_marks& m)
{
    std::vector<place> p;
    for (const zh_mark& at : m.marks)
        p.emplace_back(at.band, at.i);
    return p;
}

// The marks of the walk over the level at threshold t, in its order.
std::vector<place> walk_places(const wavelet_node* level, double t, int n)
{
    std::vector<place> p;
    for_each_marked(level, t, n, [&](int b, std::size_t i, int) { p.emplace_back(b, i); });
    return p;
}

// The selection in place against the sort, and its marks against the walk
// at that threshold, on levels with many ties and zeros of both signs, with
// K both below and above the point where the candidate buffer is first cut
// back; a NaN in a level gives what the sorted copy of the values gives.
TEST(zh_level_threshold, in_place_selection_matches_the_sort_with_ties_and_signed_zeros)
{
    std::mt19937 gen(5);
    std::bernoulli_distribution negative_zero(0.5);
    for (const int side : {64, 37}) {
        const std::size_t count = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
        for (const int distinct : {2, 40, 100000}) {
            std::vector<double> bands[3];
            for (auto& b : bands) {
                b = random_values(gen, count, distinct);
                for (double& x : b)
                    if (x == 0 && negative_zero(gen))
                        x = -0.0;
            }
            node_ptr level = level_node(side, side, bands[0], bands[1], bands[2]);
            const std::vector<double> all = zh_level_values(level.get());
            for (const int n : {0, 1, 7, 500, 2047, 3000, 4100, 6143, 12287, 20000}) {
                const zh_marks m = zh_level_marks(level.get(), n);
                ASSERT_EQ(m.threshold, reference_kth(all, std::min<std::size_t>(n + 1, all.size())))
                    << side << " " << distinct << " " << n;
                ASSERT_EQ(mark_places(m), walk_places(level.get(), m.threshold, n))
                    << side << " " << distinct << " " << n;
            }
        }
    }
    std::vector<double> with_nan = random_values(gen, 256, 50);
    with_nan[100] = std::nan("");
    node_ptr level = level_node(16, 16, with_nan, random_values(gen, 256, 50),
                                random_values(gen, 256, 50));
    for (const int n : {10, 500}) {
        const zh_marks m = zh_level_marks(level.get(), n);
        EXPECT_EQ(m.threshold, kth_largest(zh_level_values(level.get()), zh_rank(n, 768)));
        EXPECT_EQ(mark_places(m), walk_places(level.get(), m.threshold, n));
    }
}

using mark = std::tuple<int, std::size_t, int>;  // band, position, index

std::vector<mark> marks(const wavelet_node* level, double t, int n)
{
    std::vector<mark> m;
    const int count = for_each_marked(level, t, n, [&](int b, std::size_t i, int idx) {
        m.emplace_back(b, i, idx);
    });
    EXPECT_EQ(count, static_cast<int>(m.size()));
    return m;
}

TEST(for_each_marked, interleaved_order_and_the_stop_before_a_position)
{
    // above 0: LH[0], HH[0], HL[1], LH[2], HL[2], HH[2]
    node_ptr level = level_node(3, 1, {5, 0, 7}, {-1, 6, 8}, {3, 0, 9});
    EXPECT_EQ(marks(level.get(), 0, 10),
              (std::vector<mark>{{0, 0, 0}, {2, 0, 1}, {1, 1, 2}, {0, 2, 3}, {1, 2, 4}, {2, 2, 5}}));
    // n = 2 is reached within position 0: position 1 is not looked at
    EXPECT_EQ(marks(level.get(), 0, 2), (std::vector<mark>{{0, 0, 0}, {2, 0, 1}}));
    // n = 4 is reached inside position 2: the index never reaches n
    EXPECT_EQ(marks(level.get(), 0, 4), (std::vector<mark>{{0, 0, 0}, {2, 0, 1}, {1, 1, 2}, {0, 2, 3}}));
    // strictly above: values equal to T are not marked
    EXPECT_EQ(marks(level.get(), 7, 10), (std::vector<mark>{{1, 2, 0}, {2, 2, 1}}));
    EXPECT_TRUE(marks(level.get(), 0, 0).empty());
}

// The walk against a plain interleaved loop on bands whose size is not a
// multiple of the walk's blocks, for thresholds that take few and many.
TEST(for_each_marked, matches_a_plain_walk)
{
    std::mt19937 gen(9);
    const int w = 13, h = 7;
    const std::size_t count = w * h;
    node_ptr level = level_node(w, h, random_values(gen, count, 30), random_values(gen, count, 30),
                                random_values(gen, count, 30));
    const double* b[3] = {level->lh->band->data.data(), level->hl->band->data.data(),
                          level->hh->band->data.data()};
    for (const double t : {-20.0, 0.0, 12.0, 14.5, 15.0})
        for (const int n : {0, 1, 5, 40, 1000}) {
            std::vector<mark> expected;
            int idx = 0;
            for (std::size_t i = 0; i < count && idx < n; ++i)
                for (int k = 0; k < 3; ++k)
                    if (b[k][i] > t && idx < n)
                        expected.emplace_back(k, i, idx++);
            EXPECT_EQ(marks(level.get(), t, n), expected) << t << " " << n;
        }
}

TEST(zh_embed_level, multiplies_the_coefficients_above_the_threshold)
{
    // n = 2: T is the third largest (6), so 9 and 8 are marked, in
    // interleaved order: HL[2] (8) gets w[0], HH[2] (9) gets w[1].
    node_ptr level = level_node(3, 1, {5, 0, 7}, {-1, 6, 8}, {3, 0, 9});
    zh_embed_level(level.get(), 0.5, {1.0, -1.0});
    EXPECT_EQ(data(level->lh), (std::vector<double>{5, 0, 7}));
    EXPECT_EQ(data(level->hl), (std::vector<double>{-1, 6, 12}));
    EXPECT_EQ(data(level->hh), (std::vector<double>{3, 0, 4.5}));
    // no values: nothing changes
    zh_embed_level(level.get(), 0.5, {});
    EXPECT_EQ(data(level->hh), (std::vector<double>{3, 0, 4.5}));
}

TEST(zh_extract_level, signed_threshold_and_a_zero_original)
{
    // n 10, 3 values: T is the minimum (-5); 0 and -1 lie above it. The
    // original 0 gives 0 (the quotient is not finite); -1 -> -1.2 gives 1.
    node_ptr orig = level_node(1, 1, {-5}, {0}, {-1});
    node_ptr recv = level_node(1, 1, {-4}, {0.5}, {-1.2});
    std::vector<double> values;
    EXPECT_EQ(zh_extract_level(recv.get(), orig.get(), 0.2, 10, values, 3), 2);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], 0.0);
    EXPECT_NEAR(values[1], 1.0, 1e-12);
    // n <= 0: an empty block, nothing read from the bands
    for (int n : {0, -7}) {
        EXPECT_EQ(zh_extract_level(recv.get(), orig.get(), 0.2, n, values, 0), 0);
        EXPECT_TRUE(values.empty());
    }
}

}  // namespace
