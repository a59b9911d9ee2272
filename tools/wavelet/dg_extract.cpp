// dg_extract: the blind DG detector. Measures, in every detail band of the
// first L levels of a (marked) image, the number M of coefficients above the
// detection threshold, their correlation z with the signature values and
// their magnitude sum S, and writes them as a DGWM file.
#include <utility>

#include "dg_method.h"
#include "wavelet_frame.h"

namespace {

const char* const usage_lines[] = {
    "usage: %s [-a n] [-e n] [-f n] [-F file] [-h] [-l n] [-n n] [-o file] [-v n] [-t n] -s file "
    "file\n\n",
    "\t-a n\t\talpha factor\n",
    "\t-e n\t\twavelet filtering method\n",
    "\t-f n\t\tfilter number\n",
    "\t-F file\t\tfilter definition file\n",
    "\t-h\t\tprint usage\n",
    "\t-l n\t\tdecomposition levels\n",
    "\t-n n\t\twatermark length\n",
    "\t-o file\t\tfile for extracted watermark\n",
    "\t-s file\t\toriginal signature file\n",
    "\t-t n\t\tdetection threshold\n",
    "\t-v n\t\tverbosity level\n",
};

const wavelet_tool dg_extract_tool = {
    .optstring = "a:e:f:F:h?l:n:o:s:t:v:",
    .usage = usage_lines,
    .magic = "DGSG",
    .binary_output = false,
    .threshold_range = "detection threshold %f out of range\n",
};

// One band line per detail band of the L levels, finest first.
void detect_tree(const wavelet_node* root, const dg_params& sig, std::FILE* out)
{
    for_each_detail_level(root, [&](const wavelet_node* level, int) {
        for_each_band(level, [&](const wavelet_node* band, int) {
            write_dg_band(out, dg_detect_subband(*band->band, sig.values, sig.detect_threshold));
        });
    });
}

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, dg_extract_tool);
    const dg_params sig = read_dg_signature(run, dg_role::detector);
    read_images(run);
    setup_transform(run, dg_setup(sig, sig.levels));
    // Only the tree is needed: the rows go as soon as the transform has read them.
    const node_ptr root = decompose(std::move(run.image), sig.levels);
    begin_output(run);
    write_dg_watermark_header(run.out, sig.levels, sig.alpha);
    detect_tree(root.get(), sig, run.out);
    return finish_wavelet_tool(run);
}
