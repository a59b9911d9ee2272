// Double matrices of the block DCT library: 8x8 coefficient blocks, whole
// image planes and the library's own cosine tables.
#pragma once

#include "row_matrix.h"

using dmatrix = row_matrix<double>;

// A new cols x rows matrix (zero-filled), or an empty (false) one when it
// cannot be allocated.
dmatrix alloc_dmatrix(int cols, int rows);
void free_dmatrix(dmatrix& m);
dmatrix alloc_dblock8();

// Rows 0..7 of columns 0..7 on standard error, each value "%8.2f ".
void print_dblock8(const dmatrix& m);
// Rows y..y+h-1 of columns x..x+w-1 on standard error, each value "%8.2f ".
void print_dblock(const dmatrix& m, int x, int y, int w, int h);
