// A failed first init_dwt: the transform calls still run and leave the rows.
#include <gtest/gtest.h>

#include <vector>

#include "wavelet.h"

TEST(FirstInit, FailedLoadLeavesTheRowsUnchanged)
{
    // An empty name equals the remembered name before any load: no list yet.
    testing::internal::CaptureStderr();
    EXPECT_EQ(init_dwt(4, 4, "", 1, 2, 2), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "init_dwt(): unable to open filter definition file \n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(init_dwt(4, 4, "/nonexistent/filter.dat", 1, 2, 2), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "init_dwt(): unable to open filter definition file /nonexistent/filter.dat\n");
    std::vector<gray> samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<gray*> rows = {&samples[0], &samples[4], &samples[8], &samples[12]};
    const std::vector<gray> before = samples;
    testing::internal::CaptureStderr();
    const node_ptr tree = forward_dwt(rows.data());
    ASSERT_TRUE(tree);  // an empty image: no size was set up
    inverse_dwt(tree.get(), rows.data());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(samples, before);
}
