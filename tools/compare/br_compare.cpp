// br_compare: bit matches and correlation between the bits of a BR signature
// and the bits that br_extract took from a marked image.
#include "bit_compare.h"

int main(int argc, char** argv)
{
    return run_bit_comparator(argc, argv, {"BRSG", "BRWM", skip_fields<br_params>});
}
