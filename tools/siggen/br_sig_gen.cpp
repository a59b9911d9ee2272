// br_sig_gen: turns signature bits (raw bytes, or one text line) into a BRSG
// signature file.
#include "diag.h"
#include "siggen_common.h"

namespace {

// The defaults quoted here are plain text and repeat the initial values of p in main (8, 1, 2,
// 7.0, 10.0, 5.0), so change both together.
const char* const usage[] = {
    "usage: %s [-b n] [-k] [-n n] [-o file] [-pP n] [-q n] [-s file] [-S n] [-tT n] file\n\n",
    "\t-b n\t\tblock size (default 8)\n",
    usage_h,
    "\t-k\t\tdisable block skipping\n",
    usage_bits_n, usage_o,
    "\t-p n\t\tpattern type for zone 1 (default 1, 1..3)\n",
    "\t-P n\t\tpattern type for zone 2 (default 2, 1..3)\n",
    "\t-q n\t\tsignature strength (default 7.0)\n",
    usage_s, usage_S,
    "\t-t n\t\tthreshold for noise (default 10.0)\n",
    "\t-T n\t\tthreshold for slope (default 5.0)\n"};

int pattern_type(const char* arg)
{
    const int v = int_arg(arg, "pattern type");
    if (v < 1 || v > 3)
        fail("pattern type out of range\n");
    return v;
}

bool br_option(int opt, const char* arg, br_params& p)
{
    // Values go straight into p, so a repeated option overwrites the earlier one. False means the
    // letter is not handled here, as with -n or -o.
    switch (opt) {
    case 'b': p.block_size = positive_int(arg, "block size"); return true;
    case 'k': p.skip = 1; return true;
    case 'p': p.pattern1 = pattern_type(arg); return true;
    case 'P': p.pattern2 = pattern_type(arg); return true;
    case 'q': p.strength = positive_real(arg, "signature strength factor"); return true;
    case 't': p.noise_threshold = positive_real_warned(arg, "noise threshold"); return true;
    case 'T': p.slope_threshold = positive_real_warned(arg, "slope threshold"); return true;
    default: return false;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    br_params p{.n = 0, .skip = 0, .pattern1 = 1, .pattern2 = 2, .strength = 7.0,
                .noise_threshold = 10.0, .slope_threshold = 5.0, .block_size = 8, .seed = 0};
    bit_run run(p.n, long_magic_line_max);
    const char* input = parse_bit_command_line(
        argc, argv, "b:h?n:o:p:P:q:s:S:t:T:k", usage, run,
        [&](int c, const char* arg) { return br_option(c, arg, p); });
    if (p.block_size % 2 != 0 || p.block_size <= 2)
        fail("block size has to be even and greater than 2\n");
    open_input(run, input);
    take_over(run.takeover, "BRSG", p);
    check_taken_count(p.n);
    p.seed = first_draw_seed(run.seed);
    read_and_write_bits(run, p, write_br_signature);
    return 0;
}
