// The direct-form transforms before any set-up (a process of its own, since
// the set-up is module state).
#include <gtest/gtest.h>

#include "direct_dct.h"

TEST(DirectDctWithoutSetUp, TransformsRefuse)
{
    int row[3] = {1, 2, 3};
    int* rows[1] = {row};
    dmatrix out = alloc_dmatrix(3, 1);
    out[0][0] = 5;
    EXPECT_EQ(fdct_direct(rows, out), -1);
    EXPECT_EQ(out[0][0], 5);
    EXPECT_EQ(idct_direct(out, rows), -1);
    EXPECT_EQ(row[0], 1);
}
