// xa_sig_gen: writes an XASG signature file of Gaussian watermark values.
#include "diag.h"
#include "siggen_common.h"

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    run_xa_generator(argc, argv, "a:l:d:e:f:F:h?m:n:o:s:S:",
                     xa_usage("\t-l n\t\tdecomposition level (default 2)\n", usage_m), "XASG",
                     {.n = 1000, .alpha = 0.2, .level = 2, .method = 2, .filter = 1,
                      .filter_file = "filter.dat", .values = {}},
                     write_xa_signature);
    return 0;
}
