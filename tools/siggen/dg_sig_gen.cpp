// dg_sig_gen: writes a DGSG signature file of Gaussian watermark values.
#include "diag.h"
#include "siggen_common.h"

namespace {

// The figures given as text here (0.2, 3, 40.0, 50.0) repeat the initial values of p in main; a
// new default has to be entered in both places.
const char* const usage[] = {
    "usage: %s [-a n] [-e n] [-f n] [-F file] [-l n] [-n n] [-o file] [-s file] [-S n] "
    "[-t n] [-T n]\n\n",
    "\t-a n\t\talpha factor (default 0.2)\n",
    usage_d, usage_e, usage_f, usage_F, usage_h,
    "\t-l n\t\tdecomposition levels (default 3)\n",
    usage_m, usage_n, usage_o,
    "\t-s file\t\tsignature to embed in input image\n",
    usage_S,
    "\t-t n\t\tcasting threshold (default 40.0)\n",
    "\t-T n\t\tdetection threshold (default 50.0)\n"};

bool dg_option(int opt, const char* arg, dg_params& p)
{
    // Letters without a case of their own go to filter_option, which works on the same p, and its
    // answer decides whether the option counts as known.
    switch (opt) {
    case 'a': p.alpha = positive_real(arg, "alpha factor"); return true;
    case 'b': return true;  // takes an argument and is ignored
    case 'l': p.levels = positive_int(arg, "decomposition level"); return true;
    case 't': p.cast_threshold = positive_real(arg, "casting threshold"); return true;
    case 'T': p.detect_threshold = positive_real(arg, "detection threshold"); return true;
    default: return filter_option(opt, arg, p);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    // Set before parsing, so an option replaces its default, and before run, which is constructed
    // from p.n.
    dg_params p{.n = 1000, .levels = 3, .alpha = 0.2, .cast_threshold = 40.0,
                .detect_threshold = 50.0, .method = 2, .filter = 1,
                .filter_file = "filter.dat", .values = {}};
    gauss_run run(p.n);
    parse_gauss_command_line(argc, argv, "a:b:d:e:f:F:h?l:m:n:o:s:S:t:T:", usage, run,
                             [&](int c, const char* arg) { return dg_option(c, arg, p); });
    // Must come before draw_and_write, so that the values are drawn and written with p as the old
    // file leaves it.
    take_over(run.takeover, "DGSG", p);
    draw_and_write(run, p, write_dg_signature);
    return 0;
}
