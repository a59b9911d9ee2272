// kc_compare: bit matches and correlation between the bits of a KC signature
// and the bits that kc_extract took from a marked image.
#include "bit_compare.h"

namespace {

// Signature strength factor, JPEG quality, embedding seed.
void skip_kc_header(sig_source& s) { read_header(s, {skip_real(), skip_int(), skip_int()}); }

}  // namespace

int main(int argc, char** argv)
{
    return run_bit_comparator(argc, argv, {"KCSG", "KCWM", skip_kc_header});
}
