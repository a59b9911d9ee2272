// kc_embed: embeds the bits of a KC signature into a PGM image, one bit per
// pseudo-randomly chosen 8x8 block, in the order of the magnitudes of two
// quantised mid-band DCT coefficients.
#include <cstdio>

#include "bits.h"
#include "kc_method.h"

namespace {

const char* const usage[] = {
    "usage: %s [-h] [-l n] [-o file] [-q n] [-v n] -s file file\n",
    "\t-h\t\tprint usage\n",
    "\t-l n\t\tsignature robustness factor\n",
    "\t-o file\t\toutput (watermarked) file\n",
    "\t-q n\t\tquantization (JPEG quality) factor\n",
    "\t-s file\t\tsignature to embed in input image\n",
    "\t-v n\t\tverbosity level\n",
};

// Marks bit i in its block and writes the block back into the image.
void embed_bit(kc_walk& walk, gray_image& img, const kc_run& run, int i)
{
    const kc_position pos = next_kc_block(walk, img);
    const int bit = get_bit1(i);
    if (run.block.verbosity >= 1) {
        print_kc_position(i, pos, "modifying");
        std::fprintf(stderr, " for %s\n", bit ? "HIGH" : "LOW");
    }
    if (run.block.verbosity >= 6)
        print_dblock8(walk.block);
    double& a = kc_coefficient(walk.block, pos.p1);
    double& d = kc_coefficient(walk.block, pos.p2);
    const kc_pair marked = kc_mark_pair(a, d, run.params.strength, bit);
    if (run.block.verbosity >= 2)
        std::fprintf(stderr, "  %f -> %f, %f -> %f\n", a, marked.a, d, marked.d);
    a = marked.a;
    d = marked.d;
    dequantize_block8(walk.block);
    put_dct_block8(walk.block, img.data(), 8 * pos.c, 8 * pos.r);
}

}  // namespace

int main(int argc, char** argv)
{
    kc_run run = start_kc_run(argc, argv, usage, sample_use::mark);
    gray_image img = read_kc_image(run, "image not large enough to embed %d bits of signature\n");
    kc_walk walk = start_kc_walk(img, run.params);
    for (int i = 0; i < run.params.n; ++i)
        embed_bit(walk, img, run, i);
    begin_output(run.block);
    write_gray_image(run.block.out, img, img.maxval());
    return finish_block_tool(run.block);
}
