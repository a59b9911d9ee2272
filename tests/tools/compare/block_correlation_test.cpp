// The block-correlation arithmetic of xa_compare and zh_compare: block
// correlations, partner index, per-position means and the running maximum.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "block_correlation.h"

namespace {

using blocks = std::vector<std::vector<double>>;

struct outcome {
    std::vector<double> block;
    double cumulative;
    double maximum;
};

outcome correlate(std::vector<double> s, bool cyclic, const blocks& b)
{
    correlation_state st(std::move(s), cyclic);
    outcome o;
    for (const auto& values : b) {
        EXPECT_TRUE(block_fits(st, static_cast<int>(values.size())));
        for (std::size_t i = 0; i < values.size(); ++i)
            add_value(st, i, values[i]);
        o.block.push_back(end_block(st));
    }
    o.cumulative = cumulative_correlation(st);
    o.maximum = st.maximum;
    return o;
}

TEST(block_correlation, xa_partner_wraps_at_n)
{
    // n 2, s (1, -1): block (2, -2, 2) lies on s repeated; (-1) against s[0].
    // Position means: (2 + 2 - 1) / 3 = 1 and -2 / 1: 3 / sqrt(5 * 2).
    const outcome o = correlate({1, -1}, true, {{2, -2, 2}, {-1}});
    ASSERT_EQ(o.block.size(), 2u);
    EXPECT_DOUBLE_EQ(o.block[0], 1.0);
    EXPECT_DOUBLE_EQ(o.block[1], -1.0);
    EXPECT_NEAR(o.cumulative, 3 / std::sqrt(10.0), 1e-15);  // 0.948683
    EXPECT_DOUBLE_EQ(o.maximum, 1.0);
}

TEST(block_correlation, zh_partner_is_the_position_in_the_block)
{
    // n 3, s (1, 2, 3): (1, 2) -> 5 / 5; (3, 2, 1) -> 10 / 14; means (2, 2, 1)
    // -> 9 / sqrt(9 * 14).
    const outcome o = correlate({1, 2, 3}, false, {{1, 2}, {3, 2, 1}});
    EXPECT_DOUBLE_EQ(o.block[0], 1.0);
    EXPECT_NEAR(o.block[1], 10.0 / 14, 1e-15);  // 0.714286
    EXPECT_NEAR(o.cumulative, 9 / std::sqrt(126.0), 1e-15);  // 0.801784
    EXPECT_DOUBLE_EQ(o.maximum, 1.0);
}

TEST(block_correlation, positions_without_values_take_no_part)
{
    // ZH blocks shorter than n: position 2 gets nothing, its s[2] = 100
    // stays out of the signature energy.
    const outcome o = correlate({1, 2, 100}, false, {{1, 2}, {1}});
    EXPECT_NEAR(o.cumulative, (1 * 1 + 2 * 2) / std::sqrt((1 + 4) * (1 + 4.0)), 1e-15);
}

TEST(block_correlation, undefined_correlations_never_become_the_maximum)
{
    // an all-zero block and an empty one are NaN; the maximum keeps the rest
    const outcome o = correlate({1, -1}, true, {{0, 0}, {}, {-1, 1}});
    EXPECT_TRUE(std::isnan(o.block[0]));
    EXPECT_TRUE(std::isnan(o.block[1]));
    EXPECT_DOUBLE_EQ(o.block[2], -1.0);
    EXPECT_DOUBLE_EQ(o.cumulative, -1.0);
    EXPECT_DOUBLE_EQ(o.maximum, -1.0);
    // nothing but undefined values: the start value stays
    const outcome none = correlate({1, -1}, true, {{0}});
    EXPECT_TRUE(std::isnan(none.cumulative));
    EXPECT_EQ(none.maximum, -10000);
    EXPECT_EQ(correlate({1}, false, {}).maximum, -10000);
}

TEST(block_correlation, zh_blocks_hold_at_most_n_values)
{
    const correlation_state zh({1, 2, 3}, false);
    EXPECT_TRUE(block_fits(zh, 3));
    EXPECT_FALSE(block_fits(zh, 4));
    const correlation_state xa({1, 2, 3}, true);
    EXPECT_TRUE(block_fits(xa, 9));  // 2n + 3 values wrap
}

TEST(block_correlation, xa_block_of_2n_plus_3_values_averages_per_position)
{
    // n 4, values 0..10: positions 0, 1, 2 get three values, position 3 two;
    // means (4, 5, 6, 5) against (1, -1, 2, -2): 1 / sqrt(102 * 10). Sums
    // instead of means would give 13 / sqrt(793 * 10).
    std::vector<double> block;
    for (int i = 0; i < 11; ++i)
        block.push_back(i);
    const outcome o = correlate({1, -1, 2, -2}, true, {block});
    EXPECT_NEAR(o.cumulative, 1 / std::sqrt(1020.0), 1e-15);
}

}  // namespace
