// The KC pair rule and bit decision, and the block and pair draw.
#include <gtest/gtest.h>

#include "kc_method.h"
#include "rng.h"

namespace {

struct pair_case {
    double a, d, s;
    int bit;
    double want_a, want_d;
};

// Expected values by hand: d = |A| - |D|, F = (|d| + s) / 2; zero moves like
// a negative value.
TEST(kc_mark_pair, moves_the_magnitudes_apart)
{
    const pair_case cases[] = {
        {0, 3, 5, 1, -4, -1},      // d = -3, F = 4
        {0, 0, 5, 0, 2.5, -2.5},   // d = 0, F = 2.5
        {0, 0, 5, 1, -2.5, 2.5},   // a tie: reads as 0
        {4, 2, 5, 1, 7.5, -1.5},   // F = 3.5: D crosses zero
        {7, 2, 5, 1, 7, 2},        // d = s: unchanged
        {2, 7, 5, 0, 2, 7},        // d = -s: unchanged
        {9, 1, 5, 1, 9, 1},        // already apart
        {-3, 1, 4, 1, -6, -2},     // d = 2, F = 3
        {-3, -1, 4, 0, 0, -4},     // d = 2, F = 3: A reaches zero
        {1, -6, 2, 0, 1, -6},      // d = -5 <= -s: unchanged
    };
    for (const pair_case& c : cases) {
        const kc_pair p = kc_mark_pair(c.a, c.d, c.s, c.bit);
        EXPECT_EQ(p.a, c.want_a) << c.a << " " << c.d << " " << c.s << " " << c.bit;
        EXPECT_EQ(p.d, c.want_d) << c.a << " " << c.d << " " << c.s << " " << c.bit;
    }
}

TEST(kc_read_pair, strict_order_of_magnitudes)
{
    EXPECT_EQ(kc_read_pair(-4, 1), 1);
    EXPECT_EQ(kc_read_pair(1, -4), 0);
    EXPECT_EQ(kc_read_pair(-2, 2), 0);
    EXPECT_EQ(kc_read_pair(0, 0), 0);
}

// Seed 269167349 on a grid of 2 x 2 blocks: every block once, the last
// draws repeat until they hit the free block.
TEST(draw_kc_position, fills_a_small_grid)
{
    rng_seed(269167349);
    std::unique_ptr<pos_set> used = pos_set_new(4);
    const kc_position want[4] = {{1, 0, 28, 40}, {1, 1, 18, 12}, {0, 1, 34, 5}, {0, 0, 12, 24}};
    for (const kc_position& w : want) {
        const kc_position p = draw_kc_position(*used, 2, 2);
        EXPECT_EQ(p.c, w.c);
        EXPECT_EQ(p.r, w.r);
        EXPECT_EQ(p.p1, w.p1);
        EXPECT_EQ(p.p2, w.p2);
    }
    EXPECT_EQ(used->count, 4);
}

}  // namespace
