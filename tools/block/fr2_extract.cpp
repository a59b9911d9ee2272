// fr2_extract: detects, without the original, the two copies of the bits
// that fr2_embed put into an image (low and medium frequencies) and writes
// them as an FR2WM file:
//     "FR2WM\n", n "%d\n", ceil(n/8) bytes of the low bits, "\n",
//     n "%d\n", ceil(n/8) bytes of the medium bits, "\n"
// (bit i at bit i mod 8 of byte i/8; bits past n-1 are 0).
#include <cstdio>

#include "bits.h"
#include "diag.h"
#include "fr2_method.h"
#include "statistic.h"

namespace {

const char* const usage[] = {
    "usage: %s [-a n] [-h] [-b n] [-n n] [-o file] [-v n] -s file file\n\n",
    "\t-a n\t\talpha factor low freq. embedding strength\n",
    "\t-b n\t\tbeta factor for weighted correlation (default 0)\n",
    "\t-h\t\tprint usage\n",
    "\t-n n\t\tnormalisation factor (default 1024.0)\n",
    "\t-o file\t\tfile for extracted watermark information\n",
    "\t-s file\t\toriginal signature file\n",
    "\t-v n\t\tverbosity level\n",
};

// The low-frequency set: bits the walk did not reach stay 0, and the
// correlation is taken over the bits found.
void extract_low_bits(const fr2_run& run, const dmatrix& m)
{
    const int n = detect_bit_count;
    const fr2_low_detection low = detect_low_freq(m, m.cols(), m.rows(), run.params.alpha,
                                                  run.beta, run.block.verbosity);
    if (low.found < n)
        warn("not enough coefficients above 1 to detect %d bits, %d found\n", n, low.found);
    if (run.block.verbosity >= 3)
        std::fprintf(stderr, "low_freq correlation: %s\n", statistic_text(low.correlation).c_str());
    write_packed_bytes(run.block.out, n, bits3().data());
}

void extract_medium_bits(const fr2_run& run, const dmatrix& m)
{
    const int n = detect_bit_count;
    std::fprintf(run.block.out, "%d\n", n);
    const double r = detect_med_freq(m, m.cols(), m.rows(), run.params.seed);
    if (run.block.verbosity >= 3)
        std::fprintf(stderr, "med_freq correlation: %s\n", statistic_text(r).c_str());
    write_packed_bytes(run.block.out, n, bits3().data());
}

}  // namespace

int main(int argc, char** argv)
{
    fr2_run run = start_fr2_run(argc, argv, fr2_role::extract, usage);
    const gray_image img = read_fr2_image(run, fr2_role::extract);
    fr2_normalised norm = fr2_normalise(img, run.norm_factor, run.block.verbosity);
    fr2_setup_dct(img.cols(), img.rows());
    fr2_forward_dct(norm.m);
    begin_output(run.block);
    std::fprintf(run.block.out, "FR2WM\n%d\n", detect_bit_count);
    extract_low_bits(run, norm.m);
    extract_medium_bits(run, norm.m);
    return finish_block_tool(run.block);
}
