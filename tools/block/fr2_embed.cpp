// fr2_embed: embeds the bits of an FR2 signature twice into a PGM image: in
// the parity of the logarithmic cells of low-frequency coefficients and as a
// seeded pattern over the medium frequencies of the normalised image's
// whole-image DCT (no transform for a non-square image).
#include "diag.h"
#include "fr2_method.h"

namespace {

const char* const usage[] = {
    "usage: %s [-a n] [-g n] [-n n] [-h] [-o file] [-v n] -s file file\n\n",
    "\t-a n\t\talpha factor low freq. embedding strength\n",
    "\t-g n\t\tgamma factor med freq. embedding strength\n",
    "\t-h\t\tprint usage\n",
    "\t-n n\t\tnormalisation factor (default 1024.0)\n",
    "\t-o file\t\toutput (watermarked) file\n",
    "\t-s file\t\tsignature to embed in input image\n",
    "\t-v n\t\tverbosity level\n",
};

}  // namespace

int main(int argc, char** argv)
{
    fr2_run run = start_fr2_run(argc, argv, fr2_role::embed, usage);
    gray_image img = read_fr2_image(run, fr2_role::embed);
    const int cols = img.cols(), rows = img.rows();
    fr2_normalised norm = fr2_normalise(img, run.norm_factor, run.block.verbosity);
    fr2_forward_dct(norm.m);
    if (embed_low_freq(norm.m, cols, rows, run.params.alpha, run.block.verbosity) < embed_bit_count)
        fail("not enough coefficients above 1 to embed %d bits\n", embed_bit_count);
    embed_med_freq(norm.m, cols, rows, run.params.gamma, run.params.seed);
    fr2_inverse_dct(norm.m);
    fr2_denormalise(norm, img);
    begin_output(run.block);
    write_gray_image(run.block.out, img, img.maxval());
    return finish_block_tool(run.block);
}
