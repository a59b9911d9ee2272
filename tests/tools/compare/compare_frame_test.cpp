// The comparator frame's shared text for statistics, undefined ones included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "compare_frame.h"

namespace {

// Checks that a quotient over zero is NaN whatever the numerator, and that statistics print as nan
// or as full decimals.
TEST(compare_frame, undefined_statistics_print_nan)
{
    EXPECT_TRUE(std::isnan(quotient(0, 0)));
    EXPECT_TRUE(std::isnan(quotient(3, 0)));
    EXPECT_TRUE(std::isnan(quotient(-3, 0)));
    EXPECT_EQ(quotient(1, 4), 0.25);
    EXPECT_EQ(statistic_text(quotient(0, 0)), "nan");
    EXPECT_EQ(statistic_text(-std::numeric_limits<double>::quiet_NaN(), "%lf"), "nan");
    EXPECT_EQ(statistic_text(-1), "-1.000000");
    EXPECT_EQ(statistic_text(0.9799578870122229, "%lf"), "0.979958");
    // 1e300 has 301 digits before the point; the point and six decimals add 7.
    EXPECT_EQ(statistic_text(1e300).size(), 301u + 7u);  // no truncation
}

}  // namespace
