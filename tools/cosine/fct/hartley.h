// The Hartley transform of hartley_embed and hartley_detect: a matrix product
// with the Hartley matrix, O(N^3) per transform.
#pragma once

#include "fct_matrix.h"

// Y = H X with the N x N Hartley matrix H[i][j] = (cos t + sin t) / sqrt(N),
// t = (i 2 pi) j / N: a transform along the columns of X. H is symmetric and
// H H = I, so a second transform restores X. H is kept for the next
// transform of the same side. A failed allocation of H ends the run with
// status 1.
void hartley_transform(const double_matrix& X, double_matrix& Y, int N);
