// One level of a Haar split of a square image into four half-size bands, the
// merge back, and the marking and response of one band in the cosine domain.
//
// With n = N / 2 and x00 = X[2r][2c], x01 = X[2r][2c+1], x10 = X[2r+1][2c],
// x11 = X[2r+1][2c+1]:
//     average  (x00 + x01 + x10 + x11) / 4      haar_avg_avg
//              (x00 + x01 - x10 - x11) / 4      haar_avg_diff
//              (x00 - x01 + x10 - x11) / 4      haar_diff_avg
//              (x00 - x01 - x10 + x11) / 4      haar_diff_diff
// each in two halvings: the half sum (or difference) of the column pair, then
// of the row pair. The merge inverts the split exactly.
#pragma once

#include "cosine_frame.h"
#include "fct_matrix.h"

// Options of both Haar tools: -a and -b strengths of the average band and of
// the three other bands, -l/-s coefficients marked and positions skipped in
// the average band, -m/-t the same in each other band, -k the key (getopt
// strings "a:b:t:m:s:l:k:" and "a:b:t:m:s:l:"). Values are taken as
// converted; a letter outside the string gets getopt's message.
struct haar_options {
    double avg_strength = 0.1;
    double band_strength = 0.2;
    int avg_count = 10000;
    int avg_skip = 3000;
    int band_count = 10000;
    int band_skip = 3000;
    int key = default_key;
};
haar_options parse_haar_options(int argc, char** argv, tool_role role);

void haar_avg_avg(const double_matrix& X, int N, double_matrix& band);
void haar_avg_diff(const double_matrix& X, int N, double_matrix& band);
void haar_diff_avg(const double_matrix& X, int N, double_matrix& band);
void haar_diff_diff(const double_matrix& X, int N, double_matrix& band);

// Merges the bands a (average), b (avg_diff), c (diff_avg), d (diff_diff) into
// rows and columns 0..2n-1 of out, clipping each sample to 0..255; the rest of
// out (the last row and column of an odd side) is left as it is.
void haar_merge_clip(const double_matrix& a, const double_matrix& b, const double_matrix& c,
                     const double_matrix& d, int n, double_matrix& out);

// The four bands of an N x N image, in the order the tools mark and report
// them: avg_diff, diff_avg, diff_diff, then the average band.
struct haar_bands {
    int n = 0;
    double_matrix band[4];
};
constexpr int average_band = 3;
haar_bands split_image(const double_matrix& X, int N);

// The walk and strength of band b (0..3) under the options.
int band_count(const haar_options& opt, int b);
int band_skip(const haar_options& opt, int b);
double band_strength(const haar_options& opt, int b);

// The 2-D cosine coefficients of an n x n band as a row-major vector.
double_vector band_coefficients(const double_matrix& band, int n);

// The image as doubles, the start of both Haar tools.
double_matrix image_as_doubles(const int_matrix& image, int N);

// Marks one n x n band: its 2-D cosine transform, the diagonal walk with the
// deviates of `key`, the inverse transform.
void embed_band(double_matrix& band, int n, int key, int count, int skip, double strength);
