// dg_embed: casts the real values of a DG signature into the detail bands of
// three wavelet levels: c' = c + alpha * |c| * w[i mod n] where |c| exceeds
// the casting threshold.
#include <utility>

#include "dg_method.h"
#include "wavelet_frame.h"

namespace {

const char* const usage_lines[] = {
    "usage: %s [-a n] [-e n] [-f n] [-F file] [-h] [-l n] [-o file] [-t n] [-v n] -s file file\n\n",
    "\t-a n\t\talpha factor/embedding strength\n",
    "\t-e n\t\twavelet filtering method\n",
    "\t-f n\t\tfilter number\n",
    "\t-F file\t\tfilter definition file\n",
    "\t-h\t\tprint usage\n",
    "\t-l n\t\tdecomposition levels\n",
    "\t-o file\t\toutput (watermarked) file\n",
    "\t-s file\t\tsignature to embed in input image\n",
    "\t-t n\t\tcasting threshold\n",
    "\t-v n\t\tverbosity level\n",
};

const wavelet_tool dg_embed_tool = {
    .optstring = "a:e:f:F:h?l:o:s:t:v:",
    .usage = usage_lines,
    .magic = "DGSG",
    .threshold_range = "casting threshold %f out of range\n",
    .samples = sample_use::mark,
};

// The nine detail bands of the three levels, each with the same values.
void cast_tree(wavelet_node* root, const dg_params& sig)
{
    for_each_detail_level(root, [&](wavelet_node* level, int) {
        for_each_band(level, [&](wavelet_node* band, int) {
            dg_cast_subband(*band->band, sig.values, sig.alpha, sig.cast_threshold);
        });
    });
}

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, dg_embed_tool);
    const dg_params sig = read_dg_signature(run, dg_role::embedder);
    read_images(run);
    check_dyadic_size(run, dg_embed_levels);
    setup_transform(run, dg_setup(sig, dg_embed_levels));
    node_ptr root = decompose(std::move(run.image), dg_embed_levels);
    cast_tree(root.get(), sig);
    write_marked_image(run, root.get());
    return finish_wavelet_tool(run);
}
