// The FR2 method: what fr2_embed and fr2_extract share.
//
// The image is normalised to zero mean and a fixed total scale and, when it
// is square, taken through the whole-image DCT; the coefficient matrix
// m[y][x] (column x of row y) is then walked in zigzag order from (0, 1), the
// DC term never visited. Every signature bit is carried twice:
//
//  - low frequencies: along the walk, each coefficient of magnitude above 1
//    carries the next bit in the parity of its logarithmic cell. With
//    q = (1 + alpha)/(1 - alpha), cell k >= 1 holds magnitudes in
//    (q^(k-1), q^k], the bounds formed by repeated multiplication from 1; a
//    1 bit wants k even, a 0 bit k odd, and the coefficient moves to the
//    middle of its own cell or of the nearer neighbouring one (a tie goes
//    down). A cell-1 value moved down falls below magnitude 1, where the
//    detector passes it over: every later low bit then shifts by one.
//  - medium frequencies: positions start..end-1 of the walk, start = 0.35 N
//    rounded half down, end = 0.65 N rounded half up (N = cols x rows),
//    len = end - start. After seeding the generator, every bit consumes one
//    slice of len + 1 draws; a 1 bit adds draws 2..len+1 of its slice to the
//    pattern, a 0 bit draws 1..len. The pattern, divided by sqrt(n), is added
//    with weight gamma. The detector compares the sums c0 (draws 1..len) and
//    c1 (draws 2..len+1) of each slice over the band: 1 when c1 > c0.
//
// Both programs start their run here, with the same options, the same
// signature reading and the same refusals, so that they always walk, draw
// and decide alike.
#pragma once

#include <cstdint>

#include "block_frame.h"
#include "dmatrix.h"
#include "pgm_image.h"
#include "sigfile.h"

// Module state: the number of bits to embed (fr2_embed) or to detect
// (fr2_extract), set from the signature file by start_fr2_run.
extern int embed_bit_count;
extern int detect_bit_count;

// ---- the run of both programs -----------------------------------------------

enum class fr2_role { embed, extract };

struct fr2_run {
    block_run block;              // files, verbosity
    fr2_params params;            // n, alpha, gamma (embedder only), seed
    double norm_factor = 1024.0;  // -n; the file does not carry it
    double beta = 0.0;            // -b of the extractor: exponent of the weights
};

// The block frame's start with the role's letters (embedder
// "a:g:n:h?o:s:v:", extractor "a:b:n:h?s:o:v:") and the FR2SG magic; then
// the header (n always, alpha while unset, gamma while unset in the embedder
// and never used by the extractor, the seed always), the refusals of n
// outside 1..32768, alpha outside (0, 1) and (embedder) gamma not above 0,
// and the payload: bit buffer 1 for the embedder, bit buffer 2 (the original
// bits) for the extractor. Sets embed_bit_count or detect_bit_count.
// `usage` holds the usage lines.
fr2_run start_fr2_run(int argc, char** argv, fr2_role role, usage_text usage);

// Reads the image: refuses fewer than 2 rows right after the header and, in
// the embedder, sets up the DCT of a square image before the rows are read
// (a side that is not a power of two ends the run there).
gray_image read_fr2_image(fr2_run& run, fr2_role role);

// ---- normalisation and the coefficient domain ---------------------------------

struct fr2_normalised {
    dmatrix m;               // cols x rows, m[y][x] = (sample - mean) x mult_factor
    double mean = 0;
    double mult_factor = 0;  // factor / (deviation x sqrt(N))
};

// Mean and sample deviation (divisor N - 1) of the samples; refuses an image
// whose samples are all equal and a matrix that cannot be allocated. At
// verbosity 6 or more prints the mean, the deviation and the factor.
fr2_normalised fr2_normalise(const gray_image& img, double factor, int verbosity);

// The one conversion of a real to a sample: trunc(w) for 0 <= w <= 255, 255
// above, 0 below and for NaN.
gray fr2_sample(double w);

// The coefficient domain: a square image goes through the whole-image DCT,
// any other shape stays as normalised samples. fr2_setup_dct sets up the
// transform of a square image (a side that is not a power of two ends the run
// with the transform's message); the other two transform m in place.
void fr2_setup_dct(int cols, int rows);
void fr2_forward_dct(dmatrix& m);
void fr2_inverse_dct(dmatrix& m);

// Writes m back into the image: sample = fr2_sample(m / mult_factor + mean + 0.5).
void fr2_denormalise(const fr2_normalised& n, gray_image& img);

// ---- the walk, the band and the draws ---------------------------------------

// The zigzag walk over a cols x rows matrix. next() moves to the next
// position; it returns false once a step leaves the matrix, and from then on.
class zigzag_walk {
public:
    zigzag_walk(int cols, int rows);
    bool next();
    std::int64_t x() const { return x_; }
    std::int64_t y() const { return y_; }

private:
    std::int64_t cols_, rows_;
    std::int64_t x_ = 0, y_ = 0;
    int d_ = 1;
    std::int64_t steps_left_;  // a walk never visits more positions than the matrix has
    bool inside_ = true;
};

// Positions start..end-1 of the walk carry the medium-frequency pattern.
struct fr2_band {
    std::int64_t start = 0, end = 0, len = 0;
};
// start = floor((35 N + 49)/100), end = floor((65 N + 50)/100), in 64 bits.
fr2_band fr2_medium_band(std::int64_t n);

// The draw value of one generator output r: (r mod 32768) / 32767 - 0.5.
double fr2_draw_value(int r);
// The draw value of the next generator output.
double fr2_draw();

// ---- the low-frequency cells ------------------------------------------------

struct fr2_cell {
    std::int64_t k = 0;  // the cell, >= 1
    double upper = 0;    // sign(v) q^k
    double lower = 0;    // upper (1 - alpha)/(1 + alpha)
};
// The cell of a value with |v| > 1.
fr2_cell fr2_cell_of(double v, double alpha);
// The value that carries bit b at v (|v| > 1): the middle of v's cell when
// its parity is right, else of the nearer neighbouring cell.
double fr2_mark_value(double v, int bit, double alpha);
// The bit that a value of magnitude above 1 carries: 1 when its cell is even.
int fr2_read_value(double v, double alpha);

// ---- the four operations ------------------------------------------------------

// Embeds bits 0..embed_bit_count-1 of bit buffer 1 into the low frequencies
// of m; returns the number of bits placed, less than embed_bit_count when the
// walk left the matrix first. Per-bit lines at verbosity 4 or more.
int embed_low_freq(dmatrix& m, int cols, int rows, double alpha, int verbosity);

// Adds the medium-frequency pattern of the same bits, seeded with `seed`.
void embed_med_freq(dmatrix& m, int cols, int rows, double gamma, int seed);

struct fr2_low_detection {
    double correlation = 0;  // weighted agreement with bit buffer 2; NaN when no bit was found
    int found = 0;           // bits found before the walk left the matrix
};
// Detects detect_bit_count bits in the low frequencies into bit buffer 3
// (the bits not found stay as they are) and correlates them with bit buffer
// 2, each weighted by |v|^beta.
fr2_low_detection detect_low_freq(const dmatrix& m, int cols, int rows, double alpha, double beta,
                                  int verbosity);

// Detects detect_bit_count bits in the medium band into bit buffer 3 and
// returns S_od / (sqrt(S_o) sqrt(S_d)) against bit buffer 2; NaN when S_o or
// S_d is 0.
double detect_med_freq(const dmatrix& m, int cols, int rows, int seed);
