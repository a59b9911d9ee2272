// The error measures of the difference frame and their lines, which every
// difference tool prints: values by hand (MSE 100 gives RMS 10 and
// 20 log10(25.5) dB).
#include <gtest/gtest.h>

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
