// zh_embed: marks the largest detail coefficients of every decomposition
// level with the real values of a ZH signature, X' = X * (1 + alpha * w),
// starting again at w[0] on every level.
#include "wavelet_frame.h"
#include "zh_method.h"

namespace {

const wavelet_tool zh_embed_tool = detail_embedder_tool("ZHSG");

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, zh_embed_tool);
    zh_params sig = read_zh_signature(run, true);
    read_images(run);
    check_level(run, sig.level);
    setup_transform(run, setting_of(sig));
    node_ptr root = decompose(std::move(run.image), sig.level);
    // levels 1 to L, finest first (-v is accepted and prints nothing)
    for_each_detail_level(root.get(), [&](wavelet_node* level, int) {
        zh_embed_level(level, sig.alpha, sig.values);
    });
    sig.values = {};
    write_marked_image(run, root.get());
    return finish_wavelet_tool(run);
}
