// xe_compare: bit matches and correlation between the bits of an XE
// signature and the bits that xe_extract took from a marked image.
#include "bit_compare.h"

int main(int argc, char** argv)
{
    return run_bit_comparator(argc, argv, {"XESG", "XEWM", skip_fields<xe_params>});
}
