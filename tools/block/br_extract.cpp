// br_extract: recovers the bits that br_embed put into an image, without the
// original, from the category means of the same blocks, and writes them as
// a BRWM file.
#include <cstdio>

#include "bits.h"
#include "br_run.h"
#include "diag.h"

namespace {

const char* const usage[] = {
    "usage: %s [-b n] [-h] [-k] [-n n] [-o file] [-pP n] [-q n] [-tT n] [-v n] -s file file\n",
    "\t-b n\t\tblock size\n",
    "\t-h\t\tprint usage\n",
    "\t-k\t\tdisable block skipping\n",
    "\t-n n\t\tnumber of signature bits to detect\n",
    "\t-o file\t\textracted signature file\n",
    "\t-p n\t\tpattern type for zone 1\n",
    "\t-P n\t\tpattern type for zone 2\n",
    "\t-q n\t\tsignature strength\n",
    "\t-s file\t\tembedded signature\n",
    "\t-t n\t\tthreshold for noise\n",
    "\t-T n\t\tthreshold for slope\n",
    "\t-v n\t\tverbosity level\n",
};

// Reads the next block into bit j; returns the number of bits decided
// (0 when the block was skipped under k = 0).
int read_next_block(br_walk& walk, gray_image& img, const br_run& run, int j, int x, int y)
{
    const br_params& p = run.params;
    const int v = run.block.verbosity;
    const int b = p.block_size;
    if (v >= 1)
        std::fprintf(stderr, "detecting bit #%d in block at (%d/%d)\n", j, b * x, b * y);
    const gray* const* rows = img.data();
    classify_block(walk.work, rows, x, y, p.noise_threshold, p.slope_threshold, v);
    const zone_stats s = block_zone_stats(walk.work, rows, x, y, v);
    const br_decision d = read_block_bit(s, v);
    if (d.kase == 0) {
        if (v >= 1)
            std::fprintf(stderr, "block skipped\n");
        return p.skip;  // with k = 1 the bit stays 0
    }
    set_bit1(j, d.bit);
    if (v >= 1)
        std::fprintf(stderr, "case %d, bit #%d = %d\n", d.kase, j, d.bit);
    return 1;
}

// Decides the bits 0..n-1 into bit buffer 1. When every block has been
// drawn before the last bit, the rest stay 0: a mark lost to an attack
// reads as a poor match, not as an error.
void read_bits(br_walk& walk, gray_image& img, const br_run& run)
{
    const int n = run.params.n;
    int x = 0, y = 0;
    for (int j = 0; j < n;) {
        if (!draw_br_block(walk.draw, x, y)) {
            warn("out of blocks: %d bits of signature left undecided (0)\n", n - j);
            return;
        }
        j += read_next_block(walk, img, run, j, x, y);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    br_run run = start_br_run(argc, argv, usage, sample_use::measure);
    clear_bits1();  // the signature's own bits are not used
    gray_image img = read_br_image(run, "image not large enough to contain %d bits of signature\n");
    br_walk walk = start_br_walk(img, run.params);
    read_bits(walk, img, run);
    begin_output(run.block);
    write_br_watermark(run.block.out, run.params.n, bits1());
    return finish_block_tool(run.block);
}
