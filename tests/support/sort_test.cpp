// The quicksorts against std::sort and the k-largest heap against sorted
// multisets, on random data with many duplicates and on hand-made vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "sort.h"

namespace {

using u32 = std::uint32_t;

// Values drawn from a small range so that runs of equal values are common,
// or from the whole 32-bit range (unsigned order matters there).
std::vector<u32> random_uints(std::mt19937& gen, int n, u32 span)
{
    // The distribution includes both ends, so a span of 0 gives an array of equal values and a
    // span of 19 gives at most twenty distinct ones.
    std::uniform_int_distribution<u32> dist(0, span);
    std::vector<u32> v(static_cast<std::size_t>(n));
    for (u32& x : v)
        x = dist(gen);
    return v;
}

// Values are multiples of 0.25 from -levels / 4 to levels / 4, which a double holds exactly, so
// results can be compared with plain equality. With levels = 3 there are seven distinct values,
// -0.75 to 0.75.
std::vector<double> random_doubles(std::mt19937& gen, int n, int levels)
{
    std::uniform_int_distribution<int> dist(-levels, levels);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v)
        x = dist(gen) * 0.25;
    return v;
}

// The heap order of the selection: dst[0] <= dst[1], dst[j] <= dst[2j] and
// dst[2j + 1] for j >= 1.
template <typename T>
void expect_heap(const std::vector<T>& dst)
{
    const std::size_t k = dst.size();
    // A heap of one element has no dst[1] to compare with.
    if (k > 1) {
        EXPECT_LE(dst[0], dst[1]);
    }
    // The loop starts at 1 because index 0 has the single child 1, checked above; 2 * 0 would
    // compare dst[0] with itself.
    for (std::size_t j = 1; j < k; ++j) {
        if (2 * j < k) {
            EXPECT_LE(dst[j], dst[2 * j]) << "at " << j;
        }
        // Each child needs its own bound, since the last parent may have only one: with k = 5, j =
        // 2 has child 4 but no child 5.
        if (2 * j + 1 < k) {
            EXPECT_LE(dst[j], dst[2 * j + 1]) << "at " << j;
        }
    }
}

// The selection against the top k of the sorted source.
template <typename T, typename Select>
void check_selection(const std::vector<T>& src, int k, Select select)
{
    // The caller must pass k from 1 to half the source length, or the selection refuses and the
    // assertion below fails.
    std::vector<T> dst(static_cast<std::size_t>(k));
    ASSERT_TRUE(select(src.data(), static_cast<int>(src.size()), k, dst.data()));
    std::vector<T> want = src;
    std::sort(want.begin(), want.end());
    // Erasing all but the last k of the ascending copy keeps duplicates, so a value that occurs
    // twice among the largest must also be selected twice.
    want.erase(want.begin(), want.end() - k);
    EXPECT_EQ(dst[0], want[0]) << "k-th largest first";
    expect_heap(dst);
    // Heap order allows several layouts of the same values, so a sorted copy is compared, which
    // tests the contents apart from the layout.
    std::vector<T> got = dst;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
}

TEST(SortUints, UnsignedOrder)
{
    // As a signed number 4294967295 would be -1 and come first; unsigned order puts it last.
    std::vector<u32> v = {5, 4294967295u, 0};
    sort_uints(v.data(), 3);
    EXPECT_EQ(v, (std::vector<u32>{0, 5, 4294967295u}));
}

TEST(SortUints, CountBelowTwoLeavesTheArray)
{
    // The values are deliberately out of order, so a sort that ignored the count would change
    // them.
    std::vector<u32> v = {9, 3, 1};
    sort_uints(v.data(), 0);
    sort_uints(v.data(), 1);
    sort_uints(v.data(), -4);
    EXPECT_EQ(v, (std::vector<u32>{9, 3, 1}));
    std::vector<double> d = {2.5, -1};
    sort_doubles(d.data(), 1);
    sort_doubles(d.data(), 0);
    EXPECT_EQ(d, (std::vector<double>{2.5, -1}));
}

TEST(SortUints, EqualAscendingAndDescendingInputs)
{
    for (int n : {2, 3, 16, 1000}) {
        std::vector<u32> equal(static_cast<std::size_t>(n), 7);
        // The ascending array holds 0, 3, 6 and so on without repeats; it is never sorted in
        // place, because it is also the expected result for the descending input.
        std::vector<u32> up(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            up[static_cast<std::size_t>(i)] = static_cast<u32>(3 * i);
        std::vector<u32> down(up.rbegin(), up.rend());
        std::vector<u32> e = equal;
        sort_uints(e.data(), n);
        EXPECT_EQ(e, equal);
        std::vector<u32> u = up;
        sort_uints(u.data(), n);
        EXPECT_EQ(u, up);
        sort_uints(down.data(), n);
        EXPECT_EQ(down, up);
    }
}

// Every array of length 1 to 7 over four values, through the range entry.
TEST(SortUints, AllShortArraysOverFourValues)
{
    for (int n = 1; n <= 7; ++n) {
        // There are 4^n arrays of length n, up to 16384 for n = 7.
        int total = 1;
        for (int i = 0; i < n; ++i)
            total *= 4;
        for (int code = 0; code < total; ++code) {
            std::vector<u32> v(static_cast<std::size_t>(n));
            // The base-4 digits of the code select the values, lowest digit first: for n = 3, code
            // 27 gives digits 3, 2, 1 and so 0xffffffff, 0xaaaaaaaa, 0x55555555.
            int c = code;
            for (u32& x : v) {
                x = static_cast<u32>(c % 4) * 0x55555555u;  // 0 to 2^32 - 1
                c /= 4;
            }
            std::vector<u32> want = v;
            std::sort(want.begin(), want.end());
            // The second pointer is the last element itself, not one past it; for length 1 both
            // pointers are equal.
            sort_uint_range(v.data(), v.data() + n - 1);
            ASSERT_EQ(v, want) << "length " << n << " code " << code;
        }
    }
}

TEST(SortUints, RandomArraysMatchStdSort)
{
    // The fixed seed repeats the same arrays on each run, so a reported round can be reproduced.
    std::mt19937 gen(12345);
    for (int round = 0; round < 400; ++round) {
        const int n = static_cast<int>(gen() % 300) + 2;
        // Every third round covers all 32 bits; the others use a span of 0 to 19, where 0 makes
        // the whole array equal.
        const u32 span = round % 3 == 0 ? 0xffffffffu : static_cast<u32>(gen() % 20);
        std::vector<u32> v = random_uints(gen, n, span);
        std::vector<u32> want = v;
        std::sort(want.begin(), want.end());
        sort_uints(v.data(), n);
        ASSERT_EQ(v, want) << "round " << round;
    }
    // With only 256 possible values, each occurs about 780 times on average, which tests long runs
    // of equal keys at a large size.
    std::vector<u32> big = random_uints(gen, 200000, 255);
    std::vector<u32> want = big;
    std::sort(want.begin(), want.end());
    sort_uints(big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(big, want);
}

TEST(SortDoubles, RandomArraysMatchStdSort)
{
    std::mt19937 gen(777);
    for (int round = 0; round < 400; ++round) {
        const int n = static_cast<int>(gen() % 300) + 2;
        // Odd rounds draw from seven values and are full of duplicates; even rounds draw from
        // 2001.
        std::vector<double> v = random_doubles(gen, n, round % 2 ? 3 : 1000);
        std::vector<double> want = v;
        std::sort(want.begin(), want.end());
        sort_doubles(v.data(), n);
        ASSERT_EQ(v, want) << "round " << round;
    }
}

// A NaN makes every comparison false: the sort must still end inside the
// array and keep its values (a sanitizer build shows a read past it).
TEST(SortDoubles, NanEndsTheScans)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 gen(4);
    for (int round = 0; round < 200; ++round) {
        const int n = static_cast<int>(gen() % 50) + 2;
        std::vector<double> v = random_doubles(gen, n, 5);
        // The step of 1 to 4 is drawn anew each time, and index 0 is always hit, so every array
        // holds at least one NaN.
        for (int i = 0; i < n; i += static_cast<int>(gen() % 4) + 1)
            v[static_cast<std::size_t>(i)] = nan;
        // NaN is unequal even to itself, so comparing whole vectors would fail; NaNs are counted
        // and the numbers are compared separately.
        const auto nans = std::count_if(v.begin(), v.end(), [](double x) { return std::isnan(x); });
        std::vector<double> numbers;
        for (double x : v)
            if (!std::isnan(x))
                numbers.push_back(x);
        std::sort(numbers.begin(), numbers.end());
        sort_doubles(v.data(), n);
        EXPECT_EQ(std::count_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), nans);
        std::vector<double> after;
        for (double x : v)
            if (!std::isnan(x))
                after.push_back(x);
        // The numbers are sorted again before comparing because no order is promised around NaNs,
        // only that no value is lost or duplicated.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, numbers);
    }
    std::vector<double> all_nan(9, nan);
    sort_doubles(all_nan.data(), 9);
    EXPECT_TRUE(std::isnan(all_nan[0]) && std::isnan(all_nan[8]));
}

TEST(SelectLargest, WorkedVectors)
{
    // Here k is exactly half the length, the largest k accepted. The start 1 3 9 becomes 3 7 9
    // after 7, 5 7 9 after 5 and 7 8 9 after 8.
    const std::vector<u32> src = {1, 9, 3, 7, 5, 8};
    std::vector<u32> dst(3);
    ASSERT_TRUE(select_largest_uints(src.data(), 6, 3, dst.data()));
    EXPECT_EQ(dst, (std::vector<u32>{7, 8, 9}));

    const std::vector<double> fours = {4, 4, 4, 4};
    std::vector<double> two(2);
    ASSERT_TRUE(select_largest_doubles(fours.data(), 4, 2, two.data()));
    EXPECT_EQ(two, (std::vector<double>{4, 4}));

    // Unsigned order: 4294967295 is the largest value.
    const std::vector<u32> wide = {4294967295u, 1, 2, 3};
    // With k = 1 the heap is dst[0] alone and nothing can sink.
    std::vector<u32> one(1);
    ASSERT_TRUE(select_largest_uints(wide.data(), 4, 1, one.data()));
    EXPECT_EQ(one[0], 4294967295u);
}

TEST(SelectLargest, RefusesKOutsideOneToHalfTheLength)
{
    const std::vector<double> src = {1, 9, 3, 7, 5, 8};
    // For length 6 the limit is 3, so 4 is the first k too large and 6 is the whole array.
    for (int k : {0, -1, 4, 6}) {
        // The fill value does not occur in the source, so any write before the refusal would show;
        // six elements leave room even for k = 6.
        std::vector<double> dst = {-7, -7, -7, -7, -7, -7};
        EXPECT_FALSE(select_largest_doubles(src.data(), 6, k, dst.data())) << k;
        EXPECT_EQ(dst, std::vector<double>(6, -7)) << k;
    }
    std::vector<u32> dst = {42, 42};
    // Half of length 1 rounds down to 0, so even k = 1 is refused, and the null source means this
    // must happen before any read.
    EXPECT_FALSE(select_largest_uints(nullptr, 1, 1, dst.data()));
    EXPECT_EQ(dst, (std::vector<u32>{42, 42}));
}

// A heap that follows the sink as written (0 above 1, j above 2j and
// 2j + 1), not a library heap with children 2j + 1 and 2j + 2.
TEST(SelectLargest, ExactHeapOrder)
{
    const std::vector<u32> src = {5, 6, 7, 8, 1, 2, 3, 4, 9, 10};
    std::vector<u32> dst(5);
    ASSERT_TRUE(select_largest_uints(src.data(), 10, 5, dst.data()));
    // Start 5 6 7 8 1 sorted: 1 5 6 7 8; 2 > 1 sinks: 2 5 6 7 8 ... by hand:
    // 2 -> [2 5 6 7 8]; 3 -> [3 5 6 7 8]; 4 -> [4 5 6 7 8];
    // 9 -> [9 5 6 7 8] -> swap with 5 -> [5 9 6 7 8] -> children 2, 3 of 1:
    //      6 < 9 -> [5 6 9 7 8] -> children 4, 5 of 2: 8 < 9 -> [5 6 8 7 9];
    // 10 -> [10 6 8 7 9] -> [6 10 8 7 9] -> min(8, 7) = 7 at 3 -> [6 7 8 10 9].
    EXPECT_EQ(dst, (std::vector<u32>{6, 7, 8, 10, 9}));
}

TEST(SelectLargest, RandomDataMatchesSortedMultisets)
{
    std::mt19937 gen(2024);
    for (int round = 0; round < 500; ++round) {
        const int n = static_cast<int>(gen() % 200) + 2;
        // Since n is at least 2, n / 2 is never zero as a divisor, and k runs from 1 to n / 2.
        const int k = static_cast<int>(gen() % static_cast<unsigned>(n / 2)) + 1;
        const u32 span = round % 4 == 0 ? 0xffffffffu : static_cast<u32>(gen() % 10);
        check_selection(random_uints(gen, n, span), k, select_largest_uints);
        check_selection(random_doubles(gen, n, round % 2 ? 2 : 500), k, select_largest_doubles);
        // A failed ASSERT in check_selection returns only from that helper, so the loop has to
        // stop itself.
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
