// The number parsers that every option and header field goes through: the
// whole text must be one number of its kind, white space around it aside.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "diag.h"

namespace {

struct int_text {
    const char* text;
    bool taken;
    int value;
};

// What strtol in base 10 reads of well-formed decimal input stays as it was.
const int_text int_texts[] = {
    {"5", true, 5},
    {"  -12\t", true, -12},
    {"+7", true, 7},
    {"007", true, 7},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"2147483648", false, 0},    // beyond int
    {"99999999999", false, 0},
    {"1e3", false, 0},           // a real's exponent form
    {"0x10", false, 0},          // not decimal
    {"4.0", false, 0},
    {"12abc", false, 0},
    {"1 2", false, 0},
    {"abc", false, 0},
    {"", false, 0},
    {"   ", false, 0},
    {"-", false, 0},
};

TEST(whole_numbers, integers)
{
    for (const int_text& c : int_texts) {
        int v = -99;
        EXPECT_EQ(parse_whole_int(c.text, v), c.taken) << "'" << c.text << "'";
        if (c.taken)
            EXPECT_EQ(v, c.value) << "'" << c.text << "'";
        else
            EXPECT_EQ(v, -99) << "'" << c.text << "'";  // left as it was
    }
}

struct real_text {
    const char* text;
    bool taken;
    double value;
};

const real_text real_texts[] = {
    {"0.1", true, 0.1},
    {" 1e-3 ", true, 1e-3},
    {"+2.5E2", true, 250},
    {"-.5", true, -0.5},
    {"5.", true, 5},
    {"7", true, 7},
    {"0.1x", false, 0},
    {"0x1p3", false, 0},    // hexadecimal form
    {"-0X2", false, 0},
    {"1,5", false, 0},
    {".", false, 0},
    {"e5", false, 0},
    {"1e", false, 0},
    {"", false, 0},
    {"1 2", false, 0},
};

TEST(whole_numbers, reals)
{
    for (const real_text& c : real_texts) {
        double v = -99;
        EXPECT_EQ(parse_whole_real(c.text, v), c.taken) << "'" << c.text << "'";
        EXPECT_EQ(v, c.taken ? c.value : -99) << "'" << c.text << "'";
    }
}

// NaN and the infinities are numbers to the parser; the range tests refuse
// them with their own messages.
TEST(whole_numbers, nan_and_infinities_are_left_to_the_range_tests)
{
    double v = 0;
    EXPECT_TRUE(parse_whole_real("nan", v));
    EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(parse_whole_real("-inf", v));
    EXPECT_TRUE(std::isinf(v) && v < 0);
    EXPECT_TRUE(parse_whole_real("1e999", v));
    EXPECT_TRUE(std::isinf(v));
}

TEST(whole_numbers, range_words_name_the_option)
{
    EXPECT_EQ(range_words("alpha factor %f out of range\n"), "alpha factor");
    EXPECT_EQ(range_words("embedding level out of range\n"), "embedding level");
}

}  // namespace
