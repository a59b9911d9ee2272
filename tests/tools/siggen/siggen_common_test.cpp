// The Gaussian draw of the signature generators, on scripted draws.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "siggen_common.h"

namespace {

std::vector<int> script;
std::size_t next_draw = 0;

int scripted() { return script.at(next_draw++); }

void play(std::vector<int> draws)
{
    script = std::move(draws);
    next_draw = 0;
}

}  // namespace

TEST(GaussianValues, RejectsPairsOnOrOutsideTheUnitCircleAndAtZero)
{
    // 16384 gives u = 0 and 0 gives u = -1: s = 0, then s = 1, both redrawn;
    // then u1 = -0.5 (8192), u2 = 0.5 (24576 + 32768): s = 0.5.
    play({16384, 16384, 0, 16384, 8192, 24576 + 32768});
    const auto v = gaussian_values(2, 0.0, 1.0, scripted);
    const double f = std::sqrt(-2 * std::log(0.5) / 0.5);  // 1.66510922231539...
    ASSERT_EQ(v.size(), 2u);
    EXPECT_DOUBLE_EQ(v[0], -0.5 * f);
    EXPECT_DOUBLE_EQ(v[1], 0.5 * f);
    EXPECT_NEAR(v[0], -0.832554611157697, 1e-14);
    EXPECT_EQ(next_draw, 6u);
}

TEST(GaussianValues, OddCountDrawsTheWholeLastPair)
{
    play({8192, 24576, 40960, 8192});
    const auto v = gaussian_values(1, 10.0, 2.0, scripted);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0], 10.0 - 2 * 0.832554611157697, 1e-13);
    EXPECT_EQ(next_draw, 2u);
    EXPECT_TRUE(gaussian_values(0, 0, 1, scripted).empty());
}
