/*
 * Wraps row_matrix allocation and release, and prints matrix windows as text.
 */
#include "dmatrix.h"

#include <cstdio>

dmatrix alloc_dmatrix(int cols, int rows) { return dmatrix::make(cols, rows); }

void free_dmatrix(dmatrix& m) { m.release(); }

dmatrix alloc_dblock8() { return alloc_dmatrix(8, 8); }

void print_dblock(const dmatrix& m, int x, int y, int w, int h)
{
    // The window is not clipped here; callers keep y + h within the rows and x + w within the
    // columns.
    for (int r = y; r < y + h; ++r) {
        for (int c = x; c < x + w; ++c)
            std::fprintf(stderr, "%8.2f ", m[r][c]);
        std::fprintf(stderr, "\n");
    }
}

void print_dblock8(const dmatrix& m) { print_dblock(m, 0, 0, 8, 8); }
