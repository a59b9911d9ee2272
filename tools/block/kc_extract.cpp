// kc_extract: recovers the bits that kc_embed put into an image, without the
// original, from the order of the magnitudes of the same coefficient pairs,
// and writes them as a KCWM file.
#include <cstdio>

#include "bits.h"
#include "kc_method.h"

namespace {

const char* const usage[] = {
    "usage: %s [-h] [-l n] [-o file] [-q n] [-v n] -s file file\n\n",
    "\t-h\t\tprint usage\n",
    "\t-l n\t\tsignature robustness factor\n",
    "\t-o file\t\textracted signature file\n",
    "\t-q n\t\tquantization (JPEG quality) factor\n",
    "\t-s file\t\toriginal signature file\n",
    "\t-v n\t\tverbosity level\n",
};

// Reads bit i from its block into bit buffer 1.
void extract_bit(kc_walk& walk, gray_image& img, const kc_run& run, int i)
{
    const kc_position pos = next_kc_block(walk, img);
    if (run.block.verbosity >= 1) {
        print_kc_position(i, pos, "extracting");
        std::fputc(' ', stderr);
    }
    const int bit = kc_read_pair(kc_coefficient(walk.block, pos.p1),
                                 kc_coefficient(walk.block, pos.p2));
    set_bit1(i, bit);
    if (run.block.verbosity >= 1)
        std::fprintf(stderr, "%s\n", bit ? "HIGH" : "LOW");
    if (run.block.verbosity >= 2)
        print_dblock8(walk.block);
}

}  // namespace

int main(int argc, char** argv)
{
    kc_run run = start_kc_run(argc, argv, usage, sample_use::measure);
    clear_bits1();  // the signature's own bits are not used
    gray_image img = read_kc_image(run, "image too small to extract %d bits of signature\n");
    kc_walk walk = start_kc_walk(img, run.params);
    for (int i = 0; i < run.params.n; ++i)
        extract_bit(walk, img, run, i);
    begin_output(run.block);
    write_kc_watermark(run.block.out, run.params.n, bits1());
    return finish_block_tool(run.block);
}
