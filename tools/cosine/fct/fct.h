// Fast cosine transform: FCT of power-of-two length and the separable FCT2D.
//
// The one-dimensional transform is the fast DCT of the block DCT library
// (permutation, butterflies, bit reversal, partial sums) run over this
// library's own set-up, whose secant table uses pi = 3.141592653589793:
//     raw forward  X[k] = c(k) sum_n x[n] cos((2n+1) k pi / (2N)),
//     raw inverse  x[n] = c(0) X[0] + sum_{k>=1} X[k] cos((2n+1) k pi / (2N)),
// with c(0) = 0.7071067814 and c(k) = 1; inverse after forward gives N/2 x.
// The set-up follows the length: a call with another length sets it up again.
//
// FCT2D works on a flat array of ncols contiguous blocks of nrows values
// (element i of block k at p[k * nrows + i]): the raw transform of every
// block, then of every set of elements with the same index across the
// blocks, times 2 / sqrt(nrows * ncols). For an N x N image in row-major
// order the result is the orthonormal 2-D DCT-II, p[r * N + c] holding
// vertical frequency r and horizontal frequency c.
//
// A length that is not a power of two, a size of 0 or less and a failed
// allocation end the run with a message on standard error and status 1.
#pragma once

void fct_init(int length);
void fct_forward_raw(double* p, int length);
void fct_inverse_raw(double* p, int length);
void fct_inverse_unscaled(double* p, int length);
// fct_forward_raw times 2/N; inverted by fct_inverse_unscaled.
void fct_forward_2_over_n(double* p, int length);
// fct_forward_raw times sqrt(2/N): the orthonormal DCT-II.
void fct_forward_orthonormal(double* p, int length);
// Times sqrt(2/N), then fct_inverse_raw: inverts fct_forward_orthonormal.
void fct_inverse_orthonormal(double* p, int length);

void fct2d_init(int ncols, int nrows);
void fct2d_forward(double* p, int ncols, int nrows);
void fct2d_inverse(double* p, int ncols, int nrows);
