// wg_sig_gen: writes a WGSG signature file of Gaussian watermark values.
#include "diag.h"
#include "siggen_common.h"

namespace {

const char* const usage[] = {
    "usage: %s [-a n] [-b n] [-d n] [-e n] [-f n] [-F file] [-m n] [-n n] [-o file] "
    "[-s file] [-S n]\n\n",
    "\t-a n\t\talpha factor (default 0.3)\n",
    "\t-b n\t\tbeta factor (default 1.0)\n",
    usage_d, usage_e, usage_f, usage_F, usage_h, usage_m, usage_n, usage_o, usage_s, usage_S};

// Handles -a and -b itself and hands any other letter to filter_option, whose result tells the
// caller whether the option was taken.
bool wg_option(int opt, const char* arg, wg_params& p)
{
    switch (opt) {
    case 'a': p.alpha = positive_real(arg, "alpha factor"); return true;
    case 'b': p.beta = positive_real(arg, "beta factor"); return true;
    default: return filter_option(opt, arg, p);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    // These defaults are repeated as text in usage (0.3 and 1.0), so change both together.
    wg_params p{.n = 1000, .alpha = 0.3, .beta = 1.0, .method = 2, .filter = 1,
                .filter_file = "filter.dat", .values = {}};
    gauss_run run(p.n);
    parse_gauss_command_line(argc, argv, "a:b:d:e:f:F:h?m:n:o:s:S:", usage, run,
                             [&](int c, const char* arg) { return wg_option(c, arg, p); });
    // Runs after parsing has filled run and before draw_and_write, because the header is written
    // from p and its fields must be settled by then.
    take_over(run.takeover, "WGSG", p);
    draw_and_write(run, p, write_wg_signature);
    return 0;
}
