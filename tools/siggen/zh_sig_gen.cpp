// zh_sig_gen: writes a ZHSG signature file of Gaussian watermark values.
#include "diag.h"
#include "siggen_common.h"

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    // Shares the XASG tool's generator, but the level defaults to 7 instead of 2 and -m is
    // described as a mean value. The magic must match the one write_zh_signature puts out.
    run_xa_generator(argc, argv, "a:d:e:f:F:h?l:m:n:o:s:S:",
                     xa_usage("\t-l n\t\tdecomposition level (default 7)\n",
                              "\t-m n\t\tmean value (default 0.0)\n"),
                     "ZHSG",
                     {.n = 1000, .alpha = 0.2, .level = 7, .method = 2, .filter = 1,
                      .filter_file = "filter.dat", .values = {}},
                     write_zh_signature);
    return 0;
}
