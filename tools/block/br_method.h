// The BR method's block arithmetic, shared by br_embed and br_extract.
//
// A block of b x b samples (N = b*b) is classified from its sorted values s[]:
//   slopes   d[k] = s[k+1] - s[k] for k < N-1, d[N-1] = 0;
//   Smax     the first largest slope, at index alpha (0 when all are 0);
//   type 3   (noise) when Smax < t: zones split at the median s[N/2];
//   type 1/2 otherwise: beta- runs down from alpha-1 and beta+ up from
//            alpha+1 over the slopes within T of Smax; type 1 when neither
//            moved. Zone 1 holds samples below s[beta-], zone 2 samples
//            above s[beta+]; a missing bound (beta- = -1, beta+ = N) leaves
//            its zone empty.
// Inside a zone, a fixed pattern of positions splits the pixels into
// category A (4) and B (8); pixel code = zone | category (5, 9, 6, 10) for
// zones 1 and 2, 0 at the transition. The embedder pulls the means of A and
// B apart by the strength q; the extractor reads the bit from their sign.
// Applied to an unchanged block, the extractor must reproduce the
// embedder's classification exactly, so every comparison here is part of
// the method.
#pragma once

#include <cstdint>
#include <vector>

#include "imatrix.h"
#include "pgm_image.h"

constexpr int br_category_a = 4;
constexpr int br_category_b = 8;

// The category (4 or 8) of the pixel in column x, row y of its block under
// pattern type 1 (2 x 2 cells from A), 2 (4 x 4 cells from B) or 3 (single
// pixels from A); 0 for any other type.
int pattern_category(int type, int x, int y);

// Work storage for blocks of side b: the block copy that is sorted in
// place, the zone matrix Z, the category matrices C1 (pattern p, zone 1)
// and C2 (pattern P, zone 2), and the N slopes.
struct br_work {
    int b = 0;
    int n = 0;  // b * b
    imatrix sorted;
    imatrix zone;
    imatrix c1;
    imatrix c2;
    std::vector<double> slope;
};

// Allocates the work storage and fills the category matrices; call it once
// the capacity test has bounded b by the image. A side whose N exceeds an
// int or whose storage cannot be had ends the run with "unable to allocate
// memory".
br_work make_br_work(int b, int p, int P);

// The classification of one block.
struct br_class {
    double smax = 0;
    int alpha = 0;
    int beta_minus = 0;
    int beta_plus = 0;
    int blocktype = 0;  // 1 single step, 2 spread step, 3 noise
};

// First half of the classification: copies the block at block position (x, y), pixel origin
// (b*x, b*y), into w.sorted and sorts its N values ascending.
void copy_and_sort_block(br_work& w, const gray* const* rows, int x, int y);

// Second half, on the sorted copy (the embedder dumps the copy between the
// two halves): slopes, Smax and alpha, block type and
// transition bounds (at verbosity 2 or more "blocktype: %d" and the Smax
// line on standard error), then the zone of every pixel from its sample in
// the image rows.
br_class classify_sorted_block(br_work& w, const gray* const* rows, int x, int y, double t,
                               double T, int verbosity);

// Both steps in one.
br_class classify_block(br_work& w, const gray* const* rows, int x, int y, double t, double T,
                        int verbosity);

// The code of pixel (j, i) of the classified block: 5, 9, 6, 10, or 0 in
// zone 0.
int pixel_code(const br_work& w, int j, int i);

// Counts and means of the pixels with codes 5 (1A), 9 (1B), 6 (2A) and 10
// (2B). A zone is usable when it holds pixels of both categories; the means
// of an unusable zone are 0.
struct zone_stats {
    int n1a = 0, n1b = 0, n2a = 0, n2b = 0;
    int n1 = 0, n2 = 0;
    double m1a = 0, m1b = 0, m2a = 0, m2b = 0;
    double m1 = 0, m2 = 0;  // zone means (used by the embedder only)
    bool usable1 = false;
    bool usable2 = false;
};

// The statistics of the classified block at (x, y); at verbosity 1 or more
// "zone 1 unusable" and "zone 2 unusable" on standard error, in that order.
zone_stats block_zone_stats(const br_work& w, const gray* const* rows, int x, int y,
                            int verbosity);

// "%3d " for each value of rows y..y+h-1, columns x..x+w-1, a newline after
// each row, on standard error.
void print_block(const gray* const* rows, int x, int y, int w, int h);
void print_block(const imatrix& m, int x, int y, int w, int h);

// ---- embedding ----------------------------------------------------------------

// Target means of the categories of each usable zone (0 elsewhere):
// bit 1: A = (m n + nB q) / n, B = A - q; bit 0: A = (m n - nB q) / n,
// B = A + q. The zone keeps its mean; A lies q above B for a 1 bit.
struct br_targets {
    double m1a = 0, m1b = 0, m2a = 0, m2b = 0;
};
br_targets target_means(const zone_stats& s, int bit, double q);

// floor(target - mean) as an int; NaN gives 0, and values beyond +-2^20 are
// clamped first (a shift that large clips every sample anyway).
int br_shift(double target, double mean);

// The four shifts delta_1A, delta_1B, delta_2A, delta_2B; 0 for an
// unusable zone.
struct br_shifts {
    int d1a = 0, d1b = 0, d2a = 0, d2b = 0;
};
br_shifts block_shifts(const zone_stats& s, const br_targets& m);

// sample + delta in 64 bits, clipped to 0..255.
gray shifted_sample(gray v, int delta);

// Replaces every pixel of code 5, 9, 6 or 10 of the block at (x, y) by its
// shifted, clipped sample; zone 0 keeps its samples.
void shift_block(const br_work& w, gray** rows, int x, int y, const br_shifts& d);

// Marks one classified block that takes a bit: at verbosity 3 or more the
// lines of the means, the targets of the usable zones and "var" with the
// four shifts, then the shifts (with no usable zone only the clipping acts).
void mark_block(const br_work& w, gray** rows, int x, int y, const zone_stats& s, int bit,
                double q, int verbosity);

// ---- extraction ---------------------------------------------------------------

// The extractor's decision on one block: the case (1 to 5) and the bit, or
// case 0 when neither zone is usable (no bit).
//   both zones: product sigma1 sigma2 with sigma_i = m_iA - m_iB;
//     case 3 |product| < 0.001: bit 1 unless both sigmas are 0;
//     case 1 product > 0: bit 1 when sigma1 > 0;
//     case 2 product < 0: bit 1 when sigma1 n1 + sigma2 n2 > 0;
//   case 4 zone 1 only: m_1A > m_1B;  case 5 zone 2 only: m_2A > m_2B.
struct br_decision {
    int kase = 0;
    int bit = 0;
};
br_decision decide_two_zones(double sigma1, double sigma2, int n1, int n2);
br_decision decide_bit(const zone_stats& s);

// decide_bit with the extractor's verbosity-3 lines (means and sigmas,
// when both zones are usable).
br_decision read_block_bit(const zone_stats& s, int verbosity);

// ---- block draw ---------------------------------------------------------------

// The blocks drawn so far, one flag per block. Draw: x = rng_next() mod
// (cols/b), then y = rng_next() mod (rows/b); a block drawn before (taken or
// skipped) is drawn again, x first. Nothing else draws from the generator.
struct br_draw {
    int block_cols = 0;
    int block_rows = 0;
    std::int64_t left = 0;  // blocks not drawn yet
    std::vector<unsigned char> drawn;
};

// (rows/b) x (cols/b) >= n, counted in 64 bits: every bit needs a block of
// its own. b must be 1 or more.
bool br_capacity_ok(int cols, int rows, int b, int n);

// The draw over an image of cols x rows with blocks of side b (1 or more);
// ends the run with "unable to allocate memory" when the flags cannot be had.
br_draw start_br_draw(int cols, int rows, int b);

// Draws the next block not drawn before into (x, y) (block indices) and
// returns true; false, without drawing, when every block has been drawn.
bool draw_br_block(br_draw& d, int& x, int& y);
