// fr2_sig_gen: turns signature bits (raw bytes) into an FR2SG signature file.
// The file stores the seed itself; "-s" only checks an old file's magic.
#include "diag.h"
#include "rng.h"
#include "siggen_common.h"

namespace {

const char* const usage[] = {
    "usage: %s [-a n] [-g n] [-o file] [-s n] file\n\n",
    "\t-a n\t\talpha factor (default 0.25)\n",
    "\t-g n\t\tgamma factor (default 1.0)\n",
    "\t-s n\t\tseed (default 0)\n",
    usage_h,
    "\t-n n\t\twatermark length (default 100)\n",
    usage_o, usage_s, usage_S};

bool fr2_option(int opt, const char* arg, fr2_params& p)
{
    switch (opt) {
    case 'a': p.alpha = positive_real(arg, "alpha factor"); return true;
    case 'g': p.gamma = positive_real(arg, "gamma factor"); return true;
    default: return false;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    fr2_params p{.n = 100, .alpha = 0.25, .gamma = 1.0, .seed = 0};
    bit_run run(p.n, long_magic_line_max);
    const char* input = parse_bit_command_line(
        argc, argv, "a:g:h?n:o:s:S:", usage, run,
        [&](int c, const char* arg) { return fr2_option(c, arg, p); });
    open_input(run, input);
    p.seed = chosen_seed(run.seed);
    rng_seed(p.seed);
    takeover_magic(run.takeover, "FR2SG");
    run.takeover.close();
    read_and_write_bits(run, p, write_fr2_signature);
    return 0;
}
