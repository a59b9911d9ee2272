// xe_compare: bit matches and correlation between the bits of an XE
// signature and the bits that xe_extract took from a marked image.
#include "bit_compare.h"

namespace {

// Alpha factor, wavelet filtering method, filter number, filter definition
// file name (one whole line), embedding level, embedding seed.
void skip_xe_header(sig_source& s)
{
    read_header(s, {skip_real(), skip_int(), skip_int(), skip_name(), skip_int(), skip_int()});
}

}  // namespace

int main(int argc, char** argv)
{
    return run_bit_comparator(argc, argv, {"XESG", "XEWM", skip_xe_header});
}
