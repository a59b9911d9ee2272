// xa_extract: recovers the XA watermark values of every detail band from a
// marked image with the help of its original, (r - o) / (alpha * |o|^(1/1.2))
// where the original has |o| > 20, and writes them as an XAWM file, one block
// per band.
#include <exception>
#include <cstdio>
#include <utility>
#include <vector>

#include "diag.h"
#include "wavelet_frame.h"
#include "xa_method.h"

namespace {

const char* const usage_lines[] = {
    "usage: %s [-a n] [-e n] [-f n] [-F file] [-h] [-l n] [-o file] [-v n] -s file -i file file\n\n",
    "\t-a n\t\talpha factor\n",
    "\t-e n\t\twavelet filtering method\n",
    "\t-f n\t\tfilter number\n",
    "\t-F file\t\tfilter definition file\n",
    "\t-h\t\tprint usage\n",
    "\t-i file\t\toriginal image file\n",
    "\t-l n\t\tdecomposition level\n",
    "\t-o file\t\tfile for extracted watermark\n",
    "\t-s file\t\toriginal signature file\n",
    "\t-v n\t\tverbosity level\n",
};

const wavelet_tool xa_extract_tool = {
    .optstring = "a:e:f:F:h?i:l:o:s:v:",
    .usage = usage_lines,
    .magic = "XASG",
    .takes_original = true,
    .binary_output = false,
};

// One block's values, at most a first-level detail band's, cols x rows / 4,
// the largest band of the tree; every band reuses them. Grown as the bands
// ask (after both trees are made, mostly into memory the transform has
// freed) rather than reserved up front: a large page backing the heap would
// be faulted in whole for the few values at its start.
struct block_buffer {
    std::vector<double> values;
    std::size_t capacity = 0;
};

block_buffer allocate_block(const byte_image& image)
{
    block_buffer b;
    b.capacity = static_cast<std::size_t>(image.cols()) * static_cast<std::size_t>(image.rows()) / 4;
    return b;
}

// Walks both trees in step and writes each band's block as soon as it is done.
void extract_tree(wavelet_node* received, wavelet_node* original, const xa_params& sig,
                  block_buffer& block, std::FILE* out, int verbosity)
{
    for_each_detail_level(received, original, [&](wavelet_node* r, wavelet_node* o, int) {
        for_each_band(r, o, [&](wavelet_node* rb, wavelet_node* ob, int type) {
            const int c = xa_extract_subband(rb, ob, type, sig.alpha, block.values, block.capacity,
                                             verbosity);
            write_value_block(out, block.values.data(), c);
        });
    });
}

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, xa_extract_tool);
    const xa_params sig = read_xa_signature(run, false);
    read_images(run);
    check_level(run, sig.level);
    setup_transform(run, setting_of(sig));
    block_buffer block = allocate_block(run.image);
    // Only the trees are needed: each image's rows go once transformed.
    node_ptr received = decompose(std::move(run.image), sig.level);
    node_ptr original = decompose(std::move(run.original_image), sig.level);

    std::fprintf(run.out, "XAWM\n%d\n%d\n", sig.n, 3 * sig.level);
    extract_tree(received.get(), original.get(), sig, block, run.out, run.options.verbosity);
    return finish_wavelet_tool(run);
}
