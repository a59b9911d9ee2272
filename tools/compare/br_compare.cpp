// br_compare: bit matches and correlation between the bits of a BR signature
// and the bits that br_extract took from a marked image.
#include "bit_compare.h"

namespace {

// Block-skipping flag, the two zones' pattern types, signature strength,
// noise and slope thresholds, block size, embedding seed.
void skip_br_header(sig_source& s)
{
    read_header(s, {skip_int(), skip_int(), skip_int(), skip_real(), skip_real(), skip_real(),
                    skip_int(), skip_int()});
}

}  // namespace

int main(int argc, char** argv)
{
    return run_bit_comparator(argc, argv, {"BRSG", "BRWM", skip_br_header});
}
