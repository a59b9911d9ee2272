// Runs the fast NxN DCT over values read from standard input, for the scipy
// comparison of fast_dct_oracle.py.
//   fast_dct_probe MODE N   reads N x N values (row-major, N per line for the
//   one-dimensional modes) and prints the transformed values, %.17g.
//   MODE: f1, i1 (fdct_1d, idct_1d on each line of N values),
//         f2, i2 (fdct_NxN_inplace, idct_NxN_inplace),
//         s2 (fdct_NxN of integer samples, level-shifted).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fast_dct.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s f1|i1|f2|i2|s2 N\n", argv[0]);
        return 1;
    }
    const std::string mode = argv[1];
    const int n = std::atoi(argv[2]);
    init_dct_NxN(n, n);
    dmatrix p = alloc_dmatrix(n, n);
    for (int k = 0; k < n * n; ++k)
        if (std::scanf("%lf", &p.data()[k]) != 1) {
            std::fprintf(stderr, "%s: short input\n", argv[0]);
            return 1;
        }
    if (mode == "f1" || mode == "i1") {
        for (int r = 0; r < n; ++r)
            (mode == "f1" ? fdct_1d : idct_1d)(p[r]);
    } else if (mode == "f2") {
        fdct_NxN_inplace(p);
    } else if (mode == "i2") {
        idct_NxN_inplace(p);
    } else if (mode == "s2") {
        std::vector<std::vector<int>> samples(static_cast<std::size_t>(n), std::vector<int>(n));
        std::vector<const int*> rows;
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c)
                samples[r][c] = static_cast<int>(p[r][c]);
            rows.push_back(samples[r].data());
        }
        fdct_NxN(rows.data(), p);
    } else {
        std::fprintf(stderr, "%s: unknown mode %s\n", argv[0], mode.c_str());
        return 1;
    }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            std::printf("%.17g%c", p[r][c], c == n - 1 ? '\n' : ' ');
    return 0;
}
