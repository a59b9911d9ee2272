/*
 * Scores extracted bits against a signature by reading both into bit buffers, counting agreements
 * and printing the result. The signature is read in full before the watermark, and output begins
 * only after both have been accepted, so a refusal leaves no partial report.
 */
#include "bit_compare.h"

#include <cstdio>

#include "bits.h"
#include "compare_frame.h"

namespace {


struct bit_agreement {
    int matches = 0;
    int correlation = 0;  // +1 per match, -1 per mismatch
};

// With n = 3 and m = 5, watermark bits 3 and 4 meet signature bits 0 and 1. Four matches give a
// correlation sum of 3, later divided by m to 0.6.
bit_agreement compare_bits(int n, int m)
{
    bit_agreement a;
    for (int i = 0; i < m; ++i) {
        if (get_bit2(i % n) == get_bit3(i)) {
            ++a.matches;
            ++a.correlation;
        } else {
            --a.correlation;
        }
    }
    return a;
}

}  // namespace

int run_bit_comparator(int argc, char** argv, const bit_method& method)
{
    compare_run run = start_comparator(argc, argv, packed_bit_comparator);

    expect_magic(run.signature, method.signature_magic);
    const int n = read_count(run.signature);
    method.skip_header(run.signature);
    read_packed_bits(run.signature, n, bits2());
    run.signature.close();

    const int m = read_bit_watermark(run.watermark, method.watermark_magic, bits3());
    // compare_bits would otherwise compute i % 0. With m = 0 its loop never runs, so that case may
    // pass.
    if (n == 0 && m > 0)
        run.signature.refuse();  // no signature bit to compare with

    if (run.verbosity > 0) {
        std::fprintf(stderr, "signature length: %d\n", n);
        std::fprintf(stderr, "watermark length: %d\n", m);
    }
    const bit_agreement a = compare_bits(n, m);
    const std::string c = statistic_text(quotient(a.correlation, m), "%lf");
    begin_output(run);
    if (run.correlation_only) {
        std::fprintf(run.out, "%s\n", c.c_str());
    } else {
        std::fprintf(run.out, "bit matches: %d/%d\n", a.matches, m);
        std::fprintf(run.out, "correlation: %s\n", c.c_str());
    }
    return finish_comparator(run);
}
