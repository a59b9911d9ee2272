// Integer matrices (layout, block copies, the 8x8 print) and the position set.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "capture.h"
#include "imatrix.h"
#include "pos_set.h"

namespace {

// Fills m[r][c] with 10 * r + c.
void fill_coordinates(imatrix& m)
{
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c)
            m[r][c] = 10 * r + c;
}

// alloc_imatrix takes columns before rows, so this is 2 rows of 3 and element (1, 2) sits at 1 * 3
// + 2 = 5. Code may walk data() as one row-major run.
TEST(Imatrix, RowsPointIntoOneBlock)
{
    imatrix m = alloc_imatrix(3, 2);
    ASSERT_TRUE(m);
    EXPECT_EQ(m[0], m.data());
    EXPECT_EQ(m[1] - m[0], 3);
    m[1][2] = 7;
    EXPECT_EQ(m.data()[5], 7);
}

// A refused size yields an empty matrix that tests false. The product INT_MAX * INT_MAX does not
// fit an int, so the check must not rely on a wrapped product.
TEST(Imatrix, RefusesImpossibleSizes)
{
    EXPECT_FALSE(alloc_imatrix(-1, 4));
    EXPECT_FALSE(alloc_imatrix(4, -1));
    EXPECT_FALSE(alloc_imatrix(INT_MAX, INT_MAX));
}

TEST(Imatrix, FreeLeavesAnEmptyMatrix)
{
    imatrix m = alloc_iblock8();
    ASSERT_TRUE(m);
    EXPECT_EQ(m.cols(), 8);
    EXPECT_EQ(m.rows(), 8);
    free_imatrix(m);
    EXPECT_FALSE(m);
}

TEST(Imatrix, GetBlockCopiesTheWindow)
{
    imatrix src = alloc_imatrix(8, 6);
    fill_coordinates(src);
    imatrix dst = alloc_imatrix(2, 3);
    // The arguments are column, row, width and height: the window starts at column 4 of row 1, so
    // dst[0][0] is 10 * 1 + 4.
    get_block(dst, src, 4, 1, 2, 3);
    // Source rows 1..3, columns 4 and 5.
    EXPECT_EQ(dst[0][0], 14);
    EXPECT_EQ(dst[0][1], 15);
    EXPECT_EQ(dst[1][0], 24);
    EXPECT_EQ(dst[2][0], 34);
    EXPECT_EQ(dst[2][1], 35);
}

TEST(Imatrix, GetBlockFromUnsignedRows)
{
    // Five rows of six samples, sample (r, c) = 1000 r + c, one of 65535.
    unsigned int samples[5][6];
    const unsigned int* rows[5];
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 6; ++c)
            samples[r][c] = 1000u * static_cast<unsigned>(r) + static_cast<unsigned>(c);
        rows[r] = samples[r];
    }
    // This sample lies in the window's last corner and must arrive as 65535; a pass through a
    // signed 16-bit type would make it -1.
    samples[3][5] = 65535;
    imatrix dst = alloc_imatrix(2, 3);
    get_block(dst, rows, 4, 1, 2, 3);
    EXPECT_EQ(dst[0][0], 1004);
    EXPECT_EQ(dst[0][1], 1005);
    EXPECT_EQ(dst[1][0], 2004);
    EXPECT_EQ(dst[2][0], 3004);
    EXPECT_EQ(dst[2][1], 65535);
}

TEST(Imatrix, PutBlockWritesOnlyTheWindow)
{
    imatrix dst = alloc_imatrix(6, 5);
    imatrix block = alloc_imatrix(2, 3);
    fill_coordinates(block);
    put_block(dst, block, 3, 2, 2, 3);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) {
            // The window covers rows 2 to 4 and columns 3 to 4, so dst[4][4] receives block[2][1],
            // which is 21. Outside it the test expects 0, which relies on a new matrix being
            // zeroed.
            const bool inside = r >= 2 && r < 5 && c >= 3 && c < 5;
            const int expected = inside ? 10 * (r - 2) + (c - 3) : 0;
            EXPECT_EQ(dst[r][c], expected) << "at " << r << "," << c;
        }
}

TEST(Imatrix, PrintBlock8Format)
{
    imatrix m = alloc_iblock8();
    fill_coordinates(m);
    m[0][0] = -5;
    m[7][7] = 1234;
    const std::string text = capture_stderr([&] { print_block8(m); });
    // Each number is padded to three characters and followed by a space, the last one too. A wider
    // value such as 1234 is not cut but pushes its line out.
    const std::string first = " -5   1   2   3   4   5   6   7 \n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    EXPECT_NE(text.find(" 70  71  72  73  74  75  76 1234 \n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
}

// Pairs are ordered, so (1, 2) and (2, 1) are different entries. A duplicate returns -1, leaves
// count alone, and the items stay in the order they were added.
TEST(PosSet, RefusesDuplicates)
{
    std::unique_ptr<pos_set> set = pos_set_new(4);
    ASSERT_TRUE(set);
    EXPECT_EQ(pos_set_add(*set, 1, 2), 0);
    EXPECT_EQ(pos_set_add(*set, 2, 1), 0);
    EXPECT_EQ(pos_set_add(*set, 1, 2), -1);
    EXPECT_EQ(set->count, 2);
    EXPECT_EQ(set->items[0].a, 1);
    EXPECT_EQ(set->items[1].a, 2);
    pos_set_free(set);
    EXPECT_FALSE(set);
}

TEST(PosSet, FullSetTakesNoMorePairs)
{
    std::unique_ptr<pos_set> set = pos_set_new(2);
    ASSERT_TRUE(set);
    EXPECT_EQ(pos_set_add(*set, 0, 0), 0);
    EXPECT_EQ(pos_set_add(*set, 0, 1), 0);
    // The duplicate check comes before the capacity check: a known pair gives -1 even in a full
    // set, and only a new one gives -2.
    EXPECT_EQ(pos_set_add(*set, 0, 0), -1);
    EXPECT_EQ(pos_set_add(*set, 5, 5), -2);
    EXPECT_EQ(set->count, 2);
}

TEST(PosSet, InitEmptiesTheSet)
{
    pos_set set;
    ASSERT_EQ(pos_set_init(set, 3), 0);
    EXPECT_EQ(pos_set_add(set, 7, 8), 0);
    // Initializing again drops the old pairs and takes the new capacity, so (7, 8) can be added a
    // second time.
    ASSERT_EQ(pos_set_init(set, 5), 0);
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.capacity, 5);
    EXPECT_EQ(pos_set_add(set, 7, 8), 0);
    EXPECT_EQ(pos_set_init(set, -1), -1);
    EXPECT_EQ(pos_set_new(-3), nullptr);
}

}  // namespace
