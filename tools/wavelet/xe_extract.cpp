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
    nullptr,
};

const wavelet_tool xe_extract_tool = xe_tool(usage_lines);

// Bit k of bit buffer 1 := the bit of triple k (a degenerate triple reads
// 0); the buffer first held the signature's bits. Triples beyond the
// buffer's 32768 bits are walked and not stored. Returns the number of
// triples.
int extract_band(const double_image& band, const xe_params& sig, int verbosity)
{
    int m = 0;
    for_each_xe_triple(band, [&](int k, int r, int c, const xe_triple& t) {
        const int bit = xe_detect_bit(sig.strength, t.lo, t.mid, t.hi).value_or(0);
        if (k < bit_buffer_bits)
            set_bit1(k, bit);
        if (verbosity >= 2) {
            // the bit stored for triple k mod n (for n = 0, triple k's own)
            const int i = sig.n > 0 ? k % sig.n : k;
            std::fprintf(stderr, "%s: extracting #%d (= %d) at (%d/%d); %f < %f < %f\n",
                         program_name(), k, i < bit_buffer_bits ? get_bit1(i) : bit, c, r, t.lo,
                         t.mid, t.hi);
        }
        m = k + 1;
    });
    return m;
}

void write_watermark(std::FILE* out, int m)
{
    if (m > bit_buffer_bits) {
        warn("%d triples, only the first %d bits written\n", m, bit_buffer_bits);
        m = bit_buffer_bits;
    }
    write_xewm(out, m, bits1());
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
    const int m = extract_band(*deepest_node(root.get())->band, sig, run.options.verbosity);
    write_watermark(run.out, m);
    return finish_wavelet_tool(run);
}
