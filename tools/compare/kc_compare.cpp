// kc_compare: bit matches and correlation between the bits of a KC signature
// and the bits that kc_extract took from a marked image.
#include "bit_compare.h"

int main(int argc, char** argv)
{
    return run_bit_comparator(argc, argv, {"KCSG", "KCWM", skip_fields<kc_params>});
}
