// The installers before any init_dwt (a process of its own, since the set-up
// is module state): nothing to install into.
#include <gtest/gtest.h>

#include "param_filter.h"
#include "wavelet.h"

TEST(ParamFilterWithoutSetUp, InstallersReturnMinusOne)
{
    EXPECT_EQ(set_pollen_filter(0, 0), -1);
    const double theta = 1.0;
    EXPECT_EQ(set_param_filter(&theta, 1), -1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(init_dwt(4, 4, "/nonexistent/filter.dat", 1, 1, 2), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(set_pollen_filter(0, 0), -1);  // a failed init_dwt sets nothing up
}
