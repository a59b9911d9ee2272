/*
 * Checks the random generator against fixed sequences of draws. The generator works on one
 * installed state array shared by the whole process, so a test seeds it or installs an array
 * before it compares draws. Tests that swap arrays use the fixture, which installs a scratch array
 * first and reinstalls the earlier one at the end. They also cover which array sizes and saved
 * headers are refused, and that a refusal leaves the running sequence alone.
 */
#include <cerrno>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "rng.h"

namespace {

// Each draw advances the installed generator, so a second call continues the sequence instead of
// repeating it.
std::vector<int> draws(int count)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(rng_next());
    return v;
}

// Tests that install their own state arrays put the static one back.
class RngState : public ::testing::Test {
protected:
    void SetUp() override
    {
        // rng_init_state returns the array that was installed before, which TearDown needs to put
        // it back. The 32 words are 128 bytes and select type 3.
        static_header = rng_init_state(1, scratch, sizeof scratch);
        ASSERT_NE(static_header, nullptr);
    }
    void TearDown() override { rng_set_state(static_header); }
    std::uint32_t scratch[32] = {};
    std::uint32_t* static_header = nullptr;
};

}  // namespace

TEST(Rng, WorkedExampleAndFollowingDraws)
{
    rng_seed(1);
    EXPECT_EQ(draws(10), (std::vector<int>{269167349, 1169529124, 889801541, 1254073978,
                                           374297457, 2065258565, 1482041942, 628309313,
                                           1207992583, 234901288}));
}

TEST(Rng, SeedTable)
{
    struct Case {
        int seed;
        std::vector<int> first;
    };
    const Case cases[] = {
        {0, {826837439, 875085451, 912245678, 314319397, 768692208}},
        {-1, {1384507528, 580641778, 934689814, 1522048464, 1163086959}},
        {2147483647, {310765704, 580641778, 2008431638}},
        {-2147483648, {1900579263, 875085451, 1985987502}},
        // the seed an embedder uses for a file written with -S 1
        {269167349, {626476007, 275123448, 174056107, 1098299774, 294179941}},
    };
    for (const Case& c : cases) {
        rng_seed(c.seed);
        EXPECT_EQ(draws(static_cast<int>(c.first.size())), c.first) << "seed " << c.seed;
    }
}

TEST(Rng, ReseedingRestartsTheSequence)
{
    rng_seed(77);
    // The type 3 table has 31 words, so 400 draws go round it many times and would show a reseed
    // that left part of it stale.
    const auto first = draws(400);
    rng_seed(77);
    EXPECT_EQ(draws(400), first);
    rng_seed(static_cast<int>(4294967295u));
    const auto all_ones = draws(50);
    rng_seed(-1);
    EXPECT_EQ(draws(50), all_ones);
}

TEST(Rng, DrawsStayWithin31Bits)
{
    rng_seed(3);
    for (int i = 0; i < 100000; ++i) {
        const int r = rng_next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 2147483647);
    }
}

TEST_F(RngState, SizesSelectTheTypes)
{
    struct Case {
        unsigned bytes;
        std::vector<int> first;
    };
    const Case cases[] = {
        {8, {1103527590, 377401575, 662824084}},     // type 0
        {31, {1103527590, 377401575, 662824084}},    // still type 0
        {32, {967338458, 1614642440, 1024765587}},   // type 1
        {64, {865491275, 1175852725, 77909232}},     // type 2
        {128, {269167349, 1169529124, 889801541}},   // type 3, as the static array
        {255, {269167349, 1169529124, 889801541}},
        {256, {620799066, 1503707257, 1958567831}},  // type 4
    };
    // A size between two types falls back to the smaller one: 31 bytes draw as 8 do, and 255 as
    // 128 do. The extra word keeps sizes that are not multiples of 4 inside the vector.
    for (const Case& c : cases) {
        std::vector<std::uint32_t> words(c.bytes / 4 + 1);
        ASSERT_NE(rng_init_state(1, words.data(), c.bytes), nullptr);
        EXPECT_EQ(draws(3), c.first) << c.bytes << " bytes";
        // words is destroyed at the end of each pass, so another array must be installed before
        // that or the generator would keep pointing into freed memory.
        rng_set_state(scratch);
    }
}

// The failed call must not apply its seed 5 either: the draws are still those of seed 1.
TEST_F(RngState, TooSmallArrayIsRefusedAndThePreviousStays)
{
    rng_seed(1);
    std::uint32_t tiny[1] = {};
    errno = 0;
    EXPECT_EQ(rng_init_state(5, tiny, 4), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(draws(2), (std::vector<int>{269167349, 1169529124}));
}

TEST_F(RngState, SetStateContinuesWhereTheArrayStood)
{
    std::uint32_t a[32] = {};
    std::uint32_t b[64] = {};
    std::uint32_t* const before_a = rng_init_state(1, a, sizeof a);
    EXPECT_EQ(before_a, scratch);
    EXPECT_EQ(draws(2), (std::vector<int>{269167349, 1169529124}));
    // Switching to b stores the position of a in its header, so a can be resumed later with the
    // third draw of seed 1.
    EXPECT_EQ(rng_init_state(9, b, sizeof b), a);
    rng_next();
    EXPECT_EQ(a[0], 5u * 2 + 3);  // header of a: rear position 2, type 3
    EXPECT_EQ(rng_set_state(a), b);
    EXPECT_EQ(draws(3), (std::vector<int>{889801541, 1254073978, 374297457}));
}

TEST_F(RngState, CorruptHeadersAreRefused)
{
    rng_seed(1);
    rng_next();
    // a negative header (type below 0), and a rear position beyond the table
    for (const std::uint32_t header : {0xffffffffu, 5u * 100 + 3, 5u * 31 + 3, 5u * 7 + 1}) {
        std::uint32_t bad[64] = {header};
        errno = 0;
        EXPECT_EQ(rng_set_state(bad), nullptr) << header;
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(rng_next(), 1169529124);  // the installed array goes on
}

TEST(Rng, TimePidSeedWrapsTo32Bits)
{
    // The product 3000000000 exceeds the int range and wraps to 3000000000 - 4294967296. The other
    // two products fit and stay as they are.
    EXPECT_EQ(time_pid_seed(100000, 30000), -1294967296);
    EXPECT_EQ(time_pid_seed(7, 6), 42);
    EXPECT_EQ(time_pid_seed(1735200000, 1), static_cast<int>(1735200000u));
}
