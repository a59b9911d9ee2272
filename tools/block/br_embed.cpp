// br_embed: embeds the bits of a BR signature into a PGM image, one bit per
// pseudo-randomly drawn b x b block, by pulling apart the means of the two
// pixel categories in each usable zone of the block.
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
    "\t-n n\t\tnumber of signature bits to embed\n",
    "\t-o file\t\toutput (watermarked) file\n",
    "\t-p n\t\tpattern type for zone 1\n",
    "\t-P n\t\tpattern type for zone 2\n",
    "\t-q n\t\tsignature strength\n",
    "\t-s file\t\tsignature to embed in input image\n",
    "\t-t n\t\tthreshold for noise\n",
    "\t-T n\t\tthreshold for slope\n",
    "\t-v n\t\tverbosity level\n",
};

const char* const too_small = "image not large enough to embed %d bits of signature\n";

// Offers bit j to the next block; true when the block took it, false when
// it was skipped. A run that has drawn every block ends with the capacity
// message, before any image is written.
bool embed_in_next_block(br_walk& walk, gray_image& img, const br_run& run, int j)
{
    const br_params& p = run.params;
    const int v = run.block.verbosity;
    const int b = p.block_size;
    int x = 0, y = 0;
    if (!draw_br_block(walk.draw, x, y))
        fail(too_small, p.n);
    const int bit = get_bit1(j);
    if (v >= 1)
        std::fprintf(stderr, "embedding bit #%d (= %d) in block at (%d/%d)\n", j, bit, b * x, b * y);
    if (v >= 9) {
        print_block(img.data(), b * x, b * y, b, b);
        std::fprintf(stderr, "\n");
    }
    copy_and_sort_block(walk.work, img.data(), x, y);
    if (v >= 9) {
        print_block(walk.work.sorted, 0, 0, b, b);
        std::fprintf(stderr, "\n");
    }
    classify_sorted_block(walk.work, img.data(), x, y, p.noise_threshold, p.slope_threshold, v);
    if (v >= 9) {
        print_block(walk.work.zone, 0, 0, b, b);
        std::fprintf(stderr, "\n");
    }
    const zone_stats s = block_zone_stats(walk.work, img.data(), x, y, v);
    if (!s.usable1 && !s.usable2 && p.skip == 0) {
        if (v >= 1)
            std::fprintf(stderr, "block skipped\n");
        return false;
    }
    mark_block(walk.work, img.data(), x, y, s, bit, p.strength, v);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    br_run run = start_br_run(argc, argv, usage, sample_use::mark);
    gray_image img = read_br_image(run, too_small);
    br_walk walk = start_br_walk(img, run.params);
    for (int j = 0; j < run.params.n;)
        j += embed_in_next_block(walk, img, run, j) ? 1 : 0;
    begin_output(run.block);
    write_gray_image(run.block.out, img, img.maxval());
    return finish_block_tool(run.block);
}
