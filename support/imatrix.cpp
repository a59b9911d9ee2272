/*
 * Matrices come from row_matrix, and rectangles are copied value by value through the row
 * pointers. The offset x, y applies to the source in get_block and to the destination in
 * put_block. No bounds are checked, and a w or h of 0 copies nothing.
 */
#include "imatrix.h"

#include <cstdio>

imatrix alloc_imatrix(int cols, int rows) { return imatrix::make(cols, rows); }

imatrix alloc_iblock8() { return alloc_imatrix(8, 8); }

void free_imatrix(imatrix& m) { m.release(); }

void get_block(imatrix& dest, const imatrix& src, int x, int y, int w, int h)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            dest[j][i] = src[y + j][x + i];
}

void get_block(imatrix& dest, const unsigned int* const* rows, int x, int y, int w, int h)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            dest[j][i] = static_cast<int>(rows[y + j][x + i]);
}

// With x = 8 and y = 16, block[1][2] lands in dest[17][10].
void put_block(imatrix& dest, const imatrix& block, int x, int y, int w, int h)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            dest[y + j][x + i] = block[j][i];
}

void print_block8(const imatrix& m)
{
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c)
            std::fprintf(stderr, "%3d ", m[r][c]);
        std::fprintf(stderr, "\n");
    }
}
