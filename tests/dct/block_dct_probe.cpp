// Runs the 8x8 block transforms over blocks read from standard input, for
// the scipy comparison of block_dct_oracle.py.
//   f: each line holds 64 samples (row-major); prints the 64 coefficients.
//   i: each line holds 64 coefficients; prints the 64 samples of the inverse.
#include <cstdio>
#include <cstring>

#include "block_dct.h"

int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "f") != 0 && std::strcmp(argv[1], "i") != 0)) {
        std::fprintf(stderr, "usage: %s f|i\n", argv[0]);
        return 1;
    }
    const bool forward = argv[1][0] == 'f';
    init_dct8_matrices();
    dmatrix blk = alloc_dblock8();
    int samples[8][8];
    int* rows[8];
    for (int r = 0; r < 8; ++r)
        rows[r] = samples[r];
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            double v = 0;
            if (std::scanf("%lf", &v) != 1)
                return 0;
            if (forward)
                samples[k / 8][k % 8] = static_cast<int>(v);
            else
                blk[k / 8][k % 8] = v;
        }
        if (forward) {
            fdct8(rows, blk);
            for (int k = 0; k < 64; ++k)
                std::printf("%.17g%c", blk[k / 8][k % 8], k == 63 ? '\n' : ' ');
        } else {
            idct8(blk, rows);
            for (int k = 0; k < 64; ++k)
                std::printf("%d%c", samples[k / 8][k % 8], k == 63 ? '\n' : ' ');
        }
    }
}
