// xe_embed: embeds the bits of an XE signature into the approximation band
// of a PGM image, one bit per triple of coefficients: the middle value moves
// to the nearest lattice point whose index has the bit's parity.
#include <utility>

#include "wavelet_frame.h"
#include "xe_method.h"

namespace {

const char* const usage_lines[] = {
    "usage: %s [-a n] [-e n] [-f n] [-F n] [-h] [-l n] [-o file] [-v n] -s file file\n\n",
    "\t-a n\t\tembedding strength (default 0.05)\n",
    "\t-e n\t\twavelet filtering method\n",
    "\t-f n\t\tfilter number\n",
    "\t-F file\t\tfilter definition file\n",
    "\t-l n\t\tembedding level\n",
    "\t-h\t\tprint usage\n",
    "\t-o file\t\toutput (watermarked) file\n",
    "\t-s file\t\tsignature to embed in input image\n",
    "\t-v n\t\tverbosity level\n",
};

const wavelet_tool xe_embed_tool = xe_tool(usage_lines, sample_use::mark);

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, xe_embed_tool);
    const xe_params sig = read_xe_signature(run, 1);
    read_images(run);
    xe_report_start(run, sig);
    check_dyadic_size(run, sig.level);
    setup_transform(run, xe_setup(sig));
    node_ptr root = decompose(std::move(run.image), sig.level);
    xe_embed_band(*deepest_node(root.get())->band, sig, run.options.verbosity);
    write_marked_image(run, root.get());
    return finish_wavelet_tool(run);
}
