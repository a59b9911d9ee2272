// kc_sig_gen: turns signature bits (raw bytes, or one text line) into a KCSG
// signature file.
#include "diag.h"
#include "siggen_common.h"

namespace {

const char* const usage[] = {
    "usage: %s [-l n] [-n n] [-o file] [-q n] [-s file] [-S n] file\n\n",
    usage_h,
    "\t-l n\t\tsignature strength factor (default 5.0)\n",
    usage_bits_n, usage_o,
    "\t-q n\t\tquantization (JPEG quality) factor (default 90)\n",
    usage_s, usage_S};

// Returns false for a letter it has no case for and leaves p untouched; the option string in main
// also lists h, n, o, s and S, which take that path.
bool kc_option(int opt, const char* arg, kc_params& p)
{
    switch (opt) {
    case 'l': p.strength = positive_real(arg, "signature strength factor"); return true;
    case 'q': p.quality = int_in_range(arg, 1, 100, "quantization factor"); return true;
    default: return false;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    kc_params p{.n = 0, .strength = 5.0, .quality = 90, .seed = 0};
    bit_run run(p.n, long_magic_line_max);
    const char* input = parse_bit_command_line(
        argc, argv, "h?l:n:o:q:s:S:", usage, run,
        [&](int c, const char* arg) { return kc_option(c, arg, p); });
    open_input(run, input);
    p.seed = first_draw_seed(run.seed);
    take_over(run.takeover, "KCSG", p);
    check_taken_count(p.n);
    read_and_write_bits(run, p, write_kc_signature);
    return 0;
}
