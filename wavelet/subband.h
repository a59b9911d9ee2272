// Subband helpers: names, mosaic positions, access to the bands of a pyramid
// tree by level (1 the finest) and type (1 LL, 2 LH, 3 HL, 4 HH), quadrant
// copies and band differences.
#pragma once

#include "image.h"
#include "tree.h"

constexpr int band_ll = 1;
constexpr int band_lh = 2;
constexpr int band_hl = 3;
constexpr int band_hh = 4;

// "LL", "LH", "HL", "HH"; "XX" for any other type.
const char* subband_name(int type);
// Every band is selected: 1 for every argument.
int subband_selected(const char* selection, int type, int level);
// Position of a band in the mosaic of a width x height image; (0, 0) for LL,
// an unknown type, or a level outside 1 .. dyadic_depth(width, height) - 1.
void subband_origin(int width, int height, int type, int level, int& x, int& y);
// Position of a packet band named by letters: the k-th letter (upper-cased)
// adds width >> k to x for 'H', height >> k to y for 'V', both for 'D'.
void path_origin(int width, int height, const char* letters, int& x, int& y);

// Statistics of d(i) = |a(i) - b(i)| over a's band: min, max and the sum of
// d(i)^2. Returns 0; -1 with the outputs untouched when a node or band is
// missing, b's band is smaller or a's band is empty.
int compare_subbands(const wavelet_node* a, const wavelet_node* b, int type, double& min,
                     double& max, double& sum);
int subband_diff_stats(const wavelet_node* a, const wavelet_node* b, double& min, double& max,
                       double& sum);

// From the root follow next level - 1 times, then next (type 1), lh, hl or hh;
// none for another type, a level below 1 or a chain that ends early.
wavelet_node* node_at(wavelet_node* root, int level, int type);
const wavelet_node* node_at(const wavelet_node* root, int level, int type);
double_image* band_at(wavelet_node* root, int level, int type);
double* band_samples(wavelet_node* root, int level, int type);
// Sample number index (or (x, y)) of that band; 0.0 when missing or outside.
double sample_at_index(const wavelet_node* root, int level, int type, int index);
double sample_at(const wavelet_node* root, int level, int type, int x, int y);

// Square quadrant copies between a band and a mosaic of side n, both as row
// pointers: m = n >> level; origin x0 = m for types 2 and 4, y0 = m for types
// 3 and 4. Out: band[i][j] = mosaic[y0 + i][x0 + j]; in: the reverse.
// Returns 0; -1 (nothing copied) for n < 0, a level outside 0 .. 30 or a
// type outside 1 .. 4.
int copy_quadrant_out(double* const* band, const double* const* mosaic, int level, int type,
                      int n);
int copy_quadrant_in(double* const* mosaic, const double* const* band, int level, int type,
                     int n);
