// The KC method on the block frame: kc_embed and kc_extract read the same
// command line and signature file, refuse the same values, and visit the
// same blocks and coefficient pairs in the same order.
//
// Block and pair draw for each bit (every draw is one rng_next value):
//   1. c = draw mod (cols/8), then r = draw mod (rows/8); while the block
//      (c, r) was used by an earlier bit, both are drawn again, column first.
//   2. The block at (8c, 8r) is transformed (level shift, 8x8 DCT).
//   3. p1 = draw mod 62 + 1, then p2 = draw mod 62 + 1; while p1 = p2 or
//      either is not a mid-band position, both are drawn again, p1 first.
//   4. The block is quantised with the JPEG table of the quality.
// Nothing else draws from the generator after it is seeded with the seed of
// the signature file.
#pragma once

#include <cstdio>
#include <memory>

#include "bits.h"
#include "block_dct.h"
#include "block_frame.h"
#include "pgm_image.h"
#include "pos_set.h"
#include "sigfile.h"

// What the command line and the signature file gave.
struct kc_run {
    block_run block;    // files, verbosity
    kc_params params;   // n, strength, quality, seed
};

// The block frame's start with the KC letters (getopt string
// "h?i:l:o:q:s:v:": -i ignored, -l strength, -q quality) and the KCSG magic;
// then reads the signature file (header, then its payload into bit buffer
// 1), refuses a file that ends before its seed or payload and bit counts,
// qualities and strengths the method cannot use, and seeds the generator.
// `usage` holds the usage lines; each is
// printed with the program name.
kc_run start_kc_run(int argc, char** argv, usage_text usage, sample_use samples);

// Reads the image header, refuses sides that are not multiples of 8 and
// images with fewer blocks than bits, then reads the rows; `too_small` is
// the message for the latter, with one %d for the bit count.
gray_image read_kc_image(kc_run& run, const char* too_small);

// One drawn block and its coefficient pair.
struct kc_position {
    int c = 0, r = 0;    // block column and row; pixel origin (8c, 8r)
    int p1 = 0, p2 = 0;  // positions 8 u + v within the block
};

// Steps 1 and 3 of the draw: block, then pair. The block is recorded in
// `used`, which the caller sizes for every bit it draws.
kc_position draw_kc_position(pos_set& used, int block_cols, int block_rows);

// The walk over the image's blocks: the transform and quantisation set-up,
// the coefficient block and the set of used blocks.
struct kc_walk {
    int block_cols = 0, block_rows = 0;
    std::unique_ptr<pos_set> used;
    dmatrix block;  // the current block's quantised coefficients
};

kc_walk start_kc_walk(const gray_image& img, const kc_params& p);
// Draws the next block and pair, transforms and quantises the block.
kc_position next_kc_block(kc_walk& walk, gray_image& img);

// The coefficient at position p of a block.
double& kc_coefficient(dmatrix& block, int p);

// The verbosity line of a block, without its ending: "%d: quantized DCT
// block (x %d/y %d), <action> (x %d/y %d), (x %d/y %d)".
void print_kc_position(int bit, const kc_position& pos, const char* action);

// Pair rule: moves the magnitudes of A and D apart so that |A| exceeds |D| by
// at least s for a 1 bit and |D| exceeds |A| by at least s for a 0 bit.
struct kc_pair {
    double a, d;
};
kc_pair kc_mark_pair(double a, double d, double s, int bit);
// The bit that a pair carries: 1 when |D| < |A|; equal magnitudes give 0.
int kc_read_pair(double a, double d);

// The KCWM file: "KCWM\n", n as "%d\n", ceil(n/8) bytes of bits, "\n".
void write_kc_watermark(std::FILE* out, int n, const bit_buffer& bits);
