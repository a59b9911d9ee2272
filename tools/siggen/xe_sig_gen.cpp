// xe_sig_gen: turns signature bits (raw bytes, or one text line) into an XESG
// signature file.
#include <climits>

#include "diag.h"
#include "siggen_common.h"

namespace {

const char* const usage[] = {
    "usage: %s [-a n] [-e n] [-f n] [-F file] [-l n] [-n n] [-o file] [-s file] [-S n] "
    "[-v n] file\n\n",
    "\t-a n\t\tembedding strength (default 0.5)\n",
    usage_e, usage_f, usage_F, usage_h,
    "\t-l n\t\tembedding level (default 5)\n",
    usage_bits_n, usage_o, usage_s, usage_S,
    "\t-v n\t\tverbosity level\n"};

bool xe_option(int opt, const char* arg, xe_params& p)
{
    switch (opt) {
    case 'a': p.strength = positive_real(arg, "embedding strength"); return true;
    case 'l':
        p.level = int_arg(arg, "embedding level");
        if (p.level <= 0)
            fail("embedding level out of range\n");
        return true;
    case 'v': verbosity_arg(arg); return true;  // not used
    default: return filter_option(opt, arg, p);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    xe_params p{.n = 0, .strength = 0.5, .method = 2, .filter = 1, .filter_file = "filter.dat",
                .level = 5, .seed = 0};
    bit_run run(p.n);
    const char* input = parse_bit_command_line(
        argc, argv, "a:e:f:F:h?l:n:o:s:S:v:", usage, run,
        [&](int c, const char* arg) { return xe_option(c, arg, p); });
    open_input(run, input);
    // The old file's seed line is not read: the new seed is drawn below.
    take_over(run.takeover, "XESG", p);
    check_taken_count(p.n);
    p.seed = first_draw_seed(run.seed);
    read_and_write_bits(run, p, write_xe_signature);
    return 0;
}
