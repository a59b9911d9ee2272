// The error measures of the difference frame and their lines, which every
// difference tool prints: values by hand (MSE 100 gives RMS 10 and
// 20 log10(25.5) dB).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "diff_frame.h"

namespace {

std::string measure_lines(double sum_sq, double samples, const char* rms_name)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    print_error_measures(f, measure_errors(sum_sq, samples), rms_name);
    std::fclose(f);
    std::string s(text, size);
    std::free(text);
    return s;
}

TEST(diff_frame, error_measure_lines)
{
    struct row {
        double sum_sq, samples;
        const char* rms_name;
        std::string want;
    };
    const row rows[] = {
        {0, 9, "RMS", "PSNR: inf\nRMS: 0.000000\nMSE: 0.000000\n"},
        {900, 9, "RMS", "PSNR: 28.130804 dB\nRMS: 10.000000\nMSE: 100.000000\n"},
        {900, 9, "RMSE", "PSNR: 28.130804 dB\nRMSE: 10.000000\nMSE: 100.000000\n"},
        // The peak is 255 whatever the samples: a larger RMS gives a negative PSNR.
        {3600000000.0, 1, "RMS", "PSNR: -47.432221 dB\nRMS: 60000.000000\nMSE: 3600000000.000000\n"},
        {1, 4, "RMS", "PSNR: 54.151404 dB\nRMS: 0.500000\nMSE: 0.250000\n"},
    };
    for (const row& r : rows)
        EXPECT_EQ(measure_lines(r.sum_sq, r.samples, r.rms_name), r.want) << r.sum_sq;
}

}  // namespace

namespace {

// min(255, trunc(m |d|)), clipped in double: a factor near 2^31 and a
// difference of 300 convert no value beyond the int range.
TEST(diff_frame, difference_sample)
{
    struct row {
        double d;
        int factor;
        int want;
    };
    const row rows[] = {
        {0.99, 1, 0}, {1.5, 1, 1}, {300, 1, 255}, {-1.5, 1, 1}, {-0.99, 2, 1},
        {0.99, 2147483647, 255}, {1.5, 2147483647, 255}, {300, 2147483647, 255},
        {1e-12, 2147483647, 0}, {0, 2147483647, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(difference_sample(r.d, r.factor), r.want) << r.d << " x " << r.factor;
    EXPECT_EQ(clipped_sample(std::nan("")), 0);
    EXPECT_EQ(clipped_sample(-1e300), 0);
    EXPECT_EQ(clipped_sample(1e300), 255);
    EXPECT_EQ(clipped_sample(254.999), 254);
}

// The per-band lines of wavelet_diff: each after the indent, then the range.
TEST(diff_frame, indented_lines_and_range)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    print_error_measures(f, measure_errors(900, 9), "RMS", "  ");
    print_difference_range(f, 0.5, 12.25, "  ");
    print_difference_range(f, 10000000, 0);
    std::fclose(f);
    const std::string s(text, size);
    std::free(text);
    EXPECT_EQ(s, "  PSNR: 28.130804 dB\n  RMS: 10.000000\n  MSE: 100.000000\n"
                 "  dmin, dmax: 0.500000, 12.250000\n"
                 "dmin, dmax: 10000000.000000, 0.000000\n");
}

}  // namespace
