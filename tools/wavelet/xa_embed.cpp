// xa_embed: marks every detail band of an image with the real values of an
// XA signature, c' = c + alpha * |c|^1.2 * w at each coefficient of the band
// scan with |c| > 20, starting again at w[0] in every band.
#include "wavelet_frame.h"
#include "xa_method.h"

namespace {

const wavelet_tool xa_embed_tool = detail_embedder_tool("XASG");

// The detail bands of every level, finest first, with the same alpha; the
// approximation band is left alone.
void embed_tree(wavelet_node* root, const xa_params& sig, int verbosity)
{
    for_each_detail_level(root, [&](wavelet_node* level, int) {
        for_each_band(level, [&](wavelet_node* band, int type) {
            xa_embed_subband(band, type, sig.alpha, sig.values, verbosity);
        });
    });
}

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, xa_embed_tool);
    xa_params sig = read_xa_signature(run, true);
    read_images(run);
    check_level(run, sig.level);
    setup_transform(run, setting_of(sig));
    node_ptr root = decompose(std::move(run.image), sig.level);
    embed_tree(root.get(), sig, run.options.verbosity);
    sig.values = {};
    write_marked_image(run, root.get());
    return finish_wavelet_tool(run);
}
