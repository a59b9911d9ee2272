// fr2_compare: bit matches and correlations between the bits of an FR2
// signature and the two bit sets (low and medium frequencies) that
// fr2_extract took from a marked image.
//
// Signature bits go to bit buffer 1, the low set to 2, the medium set to 3,
// as packed on disk. Bits are compared position by position over the
// signature's n bits; each correlation (matches - mismatches) is divided by
// its own set's count, the total by the sum of both counts ("nan" when the
// divisor is 0). Counts outside 0..32768 and files shorter than their counts
// are refused with that file's invalid-file message.
#include <cstdio>

#include "bits.h"
#include "compare_frame.h"
#include "fr2_sets.h"

namespace {

struct set_agreement {
    int matches = 0;
    int correlation = 0;  // +1 per match, -1 per mismatch
};

void compare_bit(set_agreement& a, int signature_bit, int watermark_bit)
{
    if (signature_bit == watermark_bit) {
        ++a.matches;
        ++a.correlation;
    } else {
        --a.correlation;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    compare_run run = start_comparator(argc, argv, packed_bit_comparator);

    const int n = read_fr2_signature(run.signature);
    run.signature.close();
    const fr2_set_counts sets = read_fr2_watermark(run.watermark);
    const int nl = sets.low;
    const int nm = sets.medium;

    if (run.verbosity > 0) {
        std::fprintf(stderr, "signature length: %d\n", n);
        std::fprintf(stderr, "watermark length (low. freq.): %d\n", nl);
        std::fprintf(stderr, "watermark length (med. freq.): %d\n", nm);
    }
    set_agreement low, med;
    for (int i = 0; i < n; ++i) {
        compare_bit(low, get_bit1(i), get_bit2(i));
        compare_bit(med, get_bit1(i), get_bit3(i));
    }
    const std::string total =
        statistic_text(quotient(low.correlation + med.correlation, nl + nm), "%lf");
    begin_output(run);
    if (run.correlation_only) {
        std::fprintf(run.out, "%s\n", total.c_str());
    } else {
        std::fprintf(run.out, "bit matches (low freq.): %d/%d\n", low.matches, nl);
        std::fprintf(run.out, "correlation (low. freq.): %s\n",
                     statistic_text(quotient(low.correlation, nl), "%lf").c_str());
        std::fprintf(run.out, "bit matches (med. freq.): %d/%d\n", med.matches, nm);
        std::fprintf(run.out, "correlation (med. freq.): %s\n",
                     statistic_text(quotient(med.correlation, nm), "%lf").c_str());
        std::fprintf(run.out, "total correlation: %s\n", total.c_str());
    }
    return finish_comparator(run);
}
