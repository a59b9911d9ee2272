// cv_sig_gen: writes a CVSG signature file of Gaussian watermark values. Its
// "-s" is the seed; it takes nothing over from an old file.
#include "diag.h"
#include "siggen_common.h"

namespace {

const char* const usage[] = {
    "usage: %s [-a n] [-d n] [-e n] [-f n] [-F file] [-m n] [-n n] [-o file] [-s n]\n\n",
    "\t-a n\t\talpha factor (default 0.1)\n",
    usage_d, usage_e, usage_f, usage_F, usage_h, usage_m, usage_n, usage_o,
    "\t-s n\t\tseed\n"};

bool cv_option(int opt, const char* arg, cv_params& p, gauss_run& run)
{
    switch (opt) {
    case 'a': p.alpha = positive_real(arg, "alpha factor"); return true;
    case 's': run.seed = int_arg(arg, "seed"); return true;
    default: return filter_option(opt, arg, p);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    cv_params p{.n = 1000, .alpha = 0.1, .method = 2, .filter = 1, .filter_file = "filter.dat",
                .values = {}};
    gauss_run run(p.n);
    parse_gauss_command_line(argc, argv, "a:d:e:f:F:h?m:n:o:s:", usage, run,
                             [&](int c, const char* arg) { return cv_option(c, arg, p, run); });
    draw_and_write(run, p, write_cv_signature);
    return 0;
}
