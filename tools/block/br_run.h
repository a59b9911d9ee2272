// The BR run on the block frame: br_embed and br_extract read the same
// command line and signature file, refuse the same values, and draw the
// same blocks.
//
//     br_run run = start_br_run(argc, argv, usage, samples);  // options, signature, seed
//     gray_image img = read_br_image(run, too_small); // capacity on the header, rows
//     br_walk walk = start_br_walk(img, run.params);  // work storage and draw
//     ...per bit: draw_br_block, classify, mark or read (br_method.h)...
//
// Header fields are stored only while unset, so -n, -k, -p, -P, -q, -t and
// -T win over the file; the block size always comes from the file.
#pragma once

#include <cstdio>

#include "bits.h"
#include "block_frame.h"
#include "br_method.h"
#include "pgm_image.h"
#include "sigfile.h"

// What the command line and the signature file gave.
struct br_run {
    block_run block;   // files, verbosity
    br_params params;  // n, k (0 or 1), pattern types, q, t, T, b, seed
};

// The block frame's start with the BR letters (getopt string
// "b:h?n:o:p:P:q:s:t:T:v:k": -b ignored, -k disables block skipping, -n bit
// count, -p/-P pattern types, -q strength, -t/-T thresholds) and the BRSG
// magic; then the header, its checks (a file that ends before its seed,
// bit counts outside 0..32768, block sizes below 1; k taken as k != 0), the
// seed, the payload into bit buffer 1 (a short payload leaves its missing
// bits 0) and the test of the pattern types. `usage` holds the usage lines.

br_run start_br_run(int argc, char** argv, usage_text usage, sample_use samples);

// Reads the image header, refuses an image with fewer whole blocks than
// bits (`too_small`, with one %d for the bit count), then reads the rows.
gray_image read_br_image(br_run& run, const char* too_small);

// The work storage and the block draw of a run; both empty when n is 0.
struct br_walk {
    br_work work;
    br_draw draw;
};
br_walk start_br_walk(const gray_image& img, const br_params& p);

// The BRWM file: "BRWM\n", n as "%d\n", ceil(n/8) bytes of bits, no
// newline after them.
void write_br_watermark(std::FILE* out, int n, const bit_buffer& bits);
