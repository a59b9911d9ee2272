// ki_sig_gen: writes a KISG signature file of Gaussian watermark values.
#include "diag.h"
#include "siggen_common.h"

namespace {

const char* const usage[] = {
    "usage: %s [-a n] [-A n] [-d n] [-e n] [-f n] [-F file] [-l n] [-m n] [-n n] [-o file] "
    "[-s file] [-S n]\n\n",
    "\t-a n\t\talpha factor for detail subbands (default 0.1)\n",
    "\t-A n\t\talpha factor for approximation subband (default 0.02)\n",
    usage_d, usage_e, usage_f, usage_F, usage_h,
    "\t-l n\t\tdecomposition level (default 4)\n",
    usage_m, usage_n, usage_o, usage_s, usage_S};

// Handles the three letters of this method itself and passes every other one to filter_option,
// together with p; the result of that call is returned unchanged.
bool ki_option(int opt, const char* arg, ki_params& p)
{
    switch (opt) {
    case 'a': p.alpha = positive_real(arg, "alpha factor"); return true;
    case 'A': p.alpha_approx = positive_real(arg, "alpha factor"); return true;
    case 'l': p.level = positive_int(arg, "decomposition level"); return true;
    default: return filter_option(opt, arg, p);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    // These values hold until an option overwrites them through the lambda's reference to p: -a
    // 0.3 replaces the 0.1, while alpha_approx keeps its 0.02.
    ki_params p{.n = 1000, .alpha = 0.1, .alpha_approx = 0.02, .level = 4, .method = 2,
                .filter = 1, .filter_file = "filter.dat", .values = {}};
    gauss_run run(p.n);
    parse_gauss_command_line(argc, argv, "a:A:l:d:e:f:F:h?m:n:o:s:S:", usage, run,
                             [&](int c, const char* arg) { return ki_option(c, arg, p); });
    take_over(run.takeover, "KISG", p);
    // Drawing comes last because the command line and the file taken over can both still change
    // how many values are needed.
    draw_and_write(run, p, write_ki_signature);
    return 0;
}
