// Integer matrices: rows x cols ints as row pointers into one contiguous
// block (the shared row_matrix shape), with copies of rectangular blocks out
// of and back into a matrix. Indices are [row][column]; x and i count
// columns, y and j count rows.
#pragma once

#include "row_matrix.h"

using imatrix = row_matrix<int>;

// A new cols x rows matrix (zero-filled), or an empty (false) one when the
// sizes are negative, their product overflows or the memory cannot be had.
imatrix alloc_imatrix(int cols, int rows);
imatrix alloc_iblock8();
void free_imatrix(imatrix& m);

// dest[j][i] := src[y + j][x + i] for 0 <= i < w, 0 <= j < h. The caller
// keeps the block inside both matrices.
void get_block(imatrix& dest, const imatrix& src, int x, int y, int w, int h);
// The same from image rows of unsigned samples (Netpbm's gray rows); the
// samples are taken as ints and must not exceed INT_MAX (a PGM maxval is at
// most 65535).
void get_block(imatrix& dest, const unsigned int* const* rows, int x, int y, int w, int h);
// dest[y + j][x + i] := block[j][i] for 0 <= i < w, 0 <= j < h.
void put_block(imatrix& dest, const imatrix& block, int x, int y, int w, int h);

// Rows 0..7 of columns 0..7 on standard error, each value "%3d ", a newline
// after each row.
void print_block8(const imatrix& m);
