// Direct (matrix) form of the orthonormal two-dimensional DCT for a block of
// any size, M rows by N columns, sizes that need not be powers of two.
//
// The set-up builds two cosine matrices
//     C_N[x][u] = sqrt(2/N) cos((2x+1) u pi / (2N)),  x, u = 0..N-1,
//     C_M[y][v] = sqrt(2/M) cos((2y+1) v pi / (2M)),  y, v = 0..M-1,
// with pi = 3.1415926536. The forward transform of the samples s = in - 128,
//     out[v][u] = f(v) g(u) sum_x sum_y s[y][x] C_N[x][u] C_M[y][v],
// uses the DC factors sqrt(1/N), sqrt(1/M) in place of column 0 of the
// matrices (f, g are those factors for u = 0 or v = 0, else 1); every sum runs
// over x outer and y inner. The inverse sums the same terms per sample and
// rounds trunc(w + 128.5), clipped to 0..255. Each transform costs N M sums
// of N M terms.
//
// The module keeps its own sizes, apart from the fast transform's: each
// matrix knows its shape, and a set-up with an unchanged size keeps that
// matrix and refills it.
#pragma once

#include "dmatrix.h"

// (Re)builds C_N and C_M. Returns 0, or -1 for N or M below 1 (nothing
// changes). A failed allocation ends the run with a message and status 1.
int init_dct_matrices(int N, int M);

// Forward transform of the M x N block in[y][x] into out, which must be M
// rows by N columns. Returns 0, or -1 without a set-up or for an out of
// another shape (nothing written).
int fdct_direct(const int* const* in, dmatrix& out);

// Inverse transform of the M x N coefficients in[v][u] into the samples
// out[y][x]. Returns 0, or -1 without a set-up or for an in of another shape
// (nothing written).
int idct_direct(const dmatrix& in, int* const* out);
