// ki_compare: normalised correlation between the values of a KI signature
// and the values that ki_extract took from a marked image.
#include <cmath>
#include <cstdio>
#include <vector>

#include "compare_frame.h"
#include "diag.h"

namespace {

const comparator ki_comparator = {
    .optstring = "h?Co:s:v:",
    .usage = value_comparator_usage,
};

constexpr int max_signature_length = 32000;

// Sums over the m watermark values against the signature repeated cyclically.
struct correlation_sums {
    double cross = 0;      // sum of x[i] * s[i mod n]
    double watermark = 0;  // sum of x[i]^2
    double signature = 0;  // sum of s[i mod n]^2
};

correlation_sums correlate(sig_source& watermark, int m, const std::vector<double>& s)
{
    correlation_sums sums;
    for (int i = 0; i < m; ++i) {
        const double x = read_value(watermark);
        const double si = s[static_cast<std::size_t>(i) % s.size()];
        sums.cross += x * si;
        sums.watermark += x * x;
        sums.signature += si * si;
    }
    return sums;
}

}  // namespace

int main(int argc, char** argv)
{
    compare_run run = start_comparator(argc, argv, ki_comparator);
    expect_magic(run.signature, "KISG");
    expect_magic(run.watermark, "KIWM");

    // The length is tested before the rest of the signature header is read.
    ki_params sig;
    sig.n = read_count_field(run.signature);
    const int m = read_count(run.watermark);
    if (sig.n < 1 || sig.n > max_signature_length)
        fail("invalid original watermark length %d\n", sig.n);
    read_fields_after_count(run.signature, sig);
    const std::vector<double> s = read_values(run.signature, sig.n, max_signature_length);
    run.signature.close();

    const correlation_sums sums = correlate(run.watermark, m, s);
    const double c = quotient(sums.cross, std::sqrt(sums.watermark * sums.signature));
    begin_output(run);
    if (run.correlation_only)
        std::fprintf(run.out, "%s\n", statistic_text(c).c_str());
    else
        std::fprintf(run.out, "%s: correlation: %s\n", program_name(), statistic_text(c).c_str());
    return finish_comparator(run);
}
