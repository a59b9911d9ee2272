// Fast discrete cosine transform for power-of-two lengths.
//
// One-dimensional forward transform (unnormalised DCT-II)
//     X[k] = c(k) * sum_{n=0..N-1} x[n] * cos((2n+1) k pi / (2N)),
//     c(0) = 0.7071067814, c(k) = 1 for k >= 1,
// and its inverse (DCT-III)
//     x[n] = 0.7071067814 X[0] + sum_{k=1..N-1} X[k] cos((2n+1) k pi / (2N)),
// both in place: a permutation, log2 N butterfly passes over a table of secant
// factors, a bit reversal and log2 N - 1 partial-sum passes. Inverse after
// forward gives N/2 times the input.
//
// The passes and the sequences take the length n = 2^m, m and the secant
// table as arguments, so that the fast cosine transform library runs them over
// its own set-up; the entries below (init_dct_NxN, fdct_1d, ...) run them over
// this module's. Each pass is one routine for a single sequence and for many
// interleaved ones, which therefore give the same bits.
#pragma once

#include <cstddef>
#include <vector>

#include "dmatrix.h"

// log2 n when n is a power of two (n = 1 gives 0), -1 otherwise (also n <= 0).
int power_of_two_log(int n);

// Fills table[0..n-1] with the secant factors of length n = 2^m: the entries
// b..2b-1 of level i (b = 2^(i-1)) hold 1/(2 cos((4j+1) 2^(m-i) pi / (2n))),
// j = 0..b-1; entry 0 is 0 and never read. The caller gives its own pi.
void fill_secant_table(double* table, int n, int m, double pi);

// In-place bit-reversal permutation of v[0..n-1]; nothing for n <= 2.
void bitrev_permute(double* v, int n);
// Input order of the forward transform: even-indexed samples ascending, then
// odd-indexed samples descending. unscramble is its inverse.
void scramble(double* v, int n);
void unscramble(double* v, int n);

// The four passes over v[0..n-1], n = 2^m, with the secant table of length n.
void fwd_butterflies(double* v, int n, int m, const double* table);
void inv_butterflies(double* v, int n, int m, const double* table);
void fwd_sums(double* v, int n, int m);
void inv_sums(double* v, int n, int m);

// The one-dimensional forward transform of v[0..n-1], n = 2^m, over the
// secant table of length n: scramble, forward butterflies, bit reversal,
// forward sums, element 0 times 0.7071067814. idct_sequence is the inverse:
// element 0 times 0.7071067814, inverse sums, bit reversal, inverse
// butterflies, unscramble.
void fdct_sequence(double* v, int n, int m, const double* table);
void idct_sequence(double* v, int n, int m, const double* table);

// Forward (fdct_) or inverse (idct_) transforms of `count` sequences of
// length n = 2^m, element k of sequence l at v[k * step + l * spacing], each
// result then multiplied by `scale`: the row (step 1) or column (spacing 1)
// pass of a 2-D transform over row-major data, several sequences side by
// side, with the same results as the one-sequence passes.
void fdct_interleaved(double* v, std::size_t step, std::size_t spacing, int count, int n, int m,
                      const double* table, double scale);
void idct_interleaved(double* v, std::size_t step, std::size_t spacing, int count, int n, int m,
                      const double* table, double scale);

// This module's set-up, apart from the direct-form transform's: records the
// length N and the second size M and builds the table (dct_NxN). A length
// that is not a power of two prints "dct_NxN: N not a power of 2" and ends the
// run with status 1; so does a failed allocation (with its own message).
void init_dct_NxN(int N, int M);
void dct_NxN();

// One-dimensional transforms of length N (the set-up's) in place.
void fdct_1d(double* v);
void idct_1d(double* v);

// Two-dimensional entries over an N x N plane (N = M of the set-up; a plane or
// a set-up that is not square ends the run with status 1).
// fdct_NxN: orthonormal 2-D DCT-II of the samples minus 128, out[u][v] with u
// the vertical frequency; rows are given as row pointers (in[row][column]).
void fdct_NxN(const int* const* in, dmatrix& out);
void fdct_NxN(const unsigned int* const* in, dmatrix& out);
// idct_NxN: the inverse plus 128, rounded (trunc of w + 128.5) and clipped to
// 0..255.
void idct_NxN(const dmatrix& in, int* const* out);
// In place, without level shift.
void fdct_NxN_inplace(dmatrix& p);
void idct_NxN_inplace(dmatrix& p);
// The column pass of fdct_NxN_inplace alone, over the N x N doubles of a plane
// (row i from plane + i N) whose rows have each been through fdct_1d: for a
// caller that transforms every row as it arrives. The two give the bits of
// fdct_NxN_inplace.
void fdct_NxN_columns(double* plane);
