// cx_sig_gen: writes a CXSG signature file of Gaussian watermark values; its
// header records the mean and deviation the values were drawn with.
#include "diag.h"
#include "siggen_common.h"

namespace {

const char* const usage[] = {
    "usage: %s [-a n] [-d n] [-m n] [-n n] [-o file] [-s file] [-S n]\n\n",
    "\t-a n\t\talpha factor (default 0.3)\n",
    usage_d, usage_h, usage_m,
    "\t-n n\t\twatermark length (default 100)\n",
    usage_o, usage_s, usage_S};

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    cx_params p{.n = 100, .alpha = 0.3, .mean = 0.0, .deviation = 1.0, .values = {}};
    gauss_run run(p.n, p.mean, p.deviation);
    parse_gauss_command_line(argc, argv, "a:d:h?m:n:o:s:S:", usage, run,
                             [&](int c, const char* arg) {
                                 if (c != 'a')
                                     return false;
                                 p.alpha = positive_real(arg, "alpha factor");
                                 return true;
                             });
    // The take-over precedes the draw: a mean from the old file shapes the values.
    take_over(run.takeover, "CXSG", p);
    draw_and_write(run, p, write_cx_signature);
    return 0;
}
