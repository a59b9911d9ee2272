// Runs the direct-form DCT over samples read from standard input, for the
// scipy comparison of direct_dct_oracle.py.
//   direct_dct_probe M N   reads M x N integer samples (row-major) and prints
//   the M x N coefficients of fdct_direct (%.17g, one row per line), then the
//   M x N samples that idct_direct gives back from them.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "direct_dct.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s M N\n", argv[0]);
        return 1;
    }
    const int m = std::atoi(argv[1]);
    const int n = std::atoi(argv[2]);
    if (init_dct_matrices(n, m) != 0) {
        std::fprintf(stderr, "%s: bad size %d x %d\n", argv[0], m, n);
        return 1;
    }
    std::vector<int> samples(static_cast<std::size_t>(m) * n), back(samples.size());
    std::vector<int*> rows, back_rows;
    for (int r = 0; r < m; ++r) {
        rows.push_back(&samples[static_cast<std::size_t>(r) * n]);
        back_rows.push_back(&back[static_cast<std::size_t>(r) * n]);
    }
    for (int& s : samples)
        if (std::scanf("%d", &s) != 1) {
            std::fprintf(stderr, "%s: short input\n", argv[0]);
            return 1;
        }
    dmatrix coef = alloc_dmatrix(n, m);
    if (fdct_direct(rows.data(), coef) != 0 || idct_direct(coef, back_rows.data()) != 0) {
        std::fprintf(stderr, "%s: transform refused\n", argv[0]);
        return 1;
    }
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c)
            std::printf("%.17g%c", coef[r][c], c == n - 1 ? '\n' : ' ');
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c)
            std::printf("%d%c", back_rows[r][c], c == n - 1 ? '\n' : ' ');
    return 0;
}
