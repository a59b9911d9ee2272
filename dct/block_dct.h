// 8x8 block DCT with JPEG-style quantisation and the mid-band classes of the
// KC method.
//
// The transform is orthonormal and computed by matrix products:
//     out = C (X - 128) C^T,   X = C^T Y C + 128,
// with the basis C[0][j] = 1/sqrt(8), C[u][j] = sqrt(0.25) cos((2j+1) u pi/16)
// (u = 1..7, pi = 4 atan(1)). Coefficient [u][v] has vertical frequency u
// (row) and horizontal frequency v (column). The inverse rounds half away
// from zero and clips to 0..255.
//
// Module state: C, C^T and the quantisation table, zero until their set-up
// runs; each set-up rebuilds its table completely.
#pragma once

#include <array>

#include "dmatrix.h"

using quant_table_t = std::array<std::array<int, 8>, 8>;

// Fills C and C^T; must run before the transforms.
void init_dct8_matrices();

// Forward transform of the 8x8 samples rows[i][0..7], i = 0..7, into out.
// Rows of int samples, or of unsigned Netpbm samples (converted to a signed
// value before the level shift).
void fdct8(const int* const rows[8], dmatrix& out);
void fdct8(const unsigned int* const rows[8], dmatrix& out);
// The block whose top-left sample is column x, row y of img.
void get_dct_block8(const int* const* img, int x, int y, dmatrix& out);
void get_dct_block8(const unsigned int* const* img, int x, int y, dmatrix& out);

// Inverse transform of blk into the 8x8 samples, rounded and clipped.
void idct8(const dmatrix& blk, int* const rows[8]);
void idct8(const dmatrix& blk, unsigned int* const rows[8]);
void put_dct_block8(const dmatrix& blk, int* const* img, int x, int y);
void put_dct_block8(const dmatrix& blk, unsigned int* const* img, int x, int y);

// Q[i][j] = q (i + j + 1) + 1.
void init_quant_linear(int q);
// Q from the JPEG luminance table K scaled by the quality q: s = 5000 / q for
// q <= 49, s = 200 - 2q for q >= 50, Q = (K s + 50) / 100 (integer division),
// Q = K when s = 0 (q = 100). The caller keeps q in 1..100; q = 98 and 99
// give zero entries, which quantisation must not use.
void init_quant_jpeg(int q);
// The current table.
const quant_table_t& quant_table();

// b[i][j] := round(b[i][j] / Q[i][j]) and round(Q[i][j] b[i][j]), rounding
// half away from zero through a 32-bit integer.
void quantize_block8(dmatrix& b);
void dequantize_block8(dmatrix& b);

// Rounds half away from zero to an int: trunc(e + 0.5) for e >= 0,
// trunc(e - 0.5) below. Values beyond the int range saturate; NaN gives 0.
int round_half_away(double e);

// Class 1..5 of a mid-band position p = 8 row + col (anti-diagonals 3, 4, 5,
// the inner five of 6, the centre two of 7); 0 for every other position,
// also for p > 63.
int midband_class(unsigned p);
