// xe_extract: recovers the bits that xe_embed put into an image, without the
// original: one bit per triple of the approximation band, the parity of the
// lattice point nearest to the middle value; writes them as an XEWM file.
#include <cstdio>
#include <utility>

#include "bits.h"
#include "diag.h"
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
    "\t-o file\t\textracted signature file\n",
    "\t-s file\t\tsignature to embed in input image\n",
    "\t-v n\t\tverbosity level\n",
};

const wavelet_tool xe_extract_tool = xe_tool(usage_lines, sample_use::measure);

void write_watermark(std::FILE* out, int m)
{
    if (m > bit_buffer_bits) {
        warn("%d triples, only the first %d bits written\n", m, bit_buffer_bits);
        m = bit_buffer_bits;
    }
    // The unused bits of the last byte go out as the buffer holds them.
    write_bit_watermark(out, "XEWM", m, bits1());
}

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, xe_extract_tool);
    const xe_params sig = read_xe_signature(run, 0);
    read_images(run);
    xe_report_start(run, sig);
    setup_transform(run, xe_setup(sig));
    // only the tree is needed: the rows go as soon as the transform has read them
    node_ptr root = decompose(std::move(run.image), sig.level);
    const int m = xe_extract_band(*deepest_node(root.get())->band, sig, run.options.verbosity);
    begin_output(run);
    write_watermark(run.out, m);
    return finish_wavelet_tool(run);
}
