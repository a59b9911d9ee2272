// Runs the fast cosine transform library over values read from standard
// input, for the numpy and scipy comparison of fct_oracle.py.
//   fct_probe MODE N   reads N x N values (row-major) and prints the result,
//   N values per line, %.17g.
//   MODE: raw, iraw, ortho, iortho (one-dimensional, on each line),
//         f2, i2 (fct2d_forward, fct2d_inverse on the row-major array),
//         hartley (Y = H X).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fct.h"
#include "fct_matrix.h"
#include "hartley.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODE N\n", argv[0]);
        return 1;
    }
    const std::string mode = argv[1];
    const int n = std::atoi(argv[2]);
    double_vector v(static_cast<std::size_t>(n) * n);
    for (double& x : v)
        if (std::scanf("%lf", &x) != 1) {
            std::fprintf(stderr, "%s: short input\n", argv[0]);
            return 1;
        }
    void (*line)(double*, int) = mode == "raw"     ? fct_forward_raw
                                 : mode == "iraw"  ? fct_inverse_raw
                                 : mode == "ortho" ? fct_forward_orthonormal
                                 : mode == "iortho" ? fct_inverse_orthonormal
                                                    : nullptr;
    if (line) {
        for (int r = 0; r < n; ++r)
            line(v.data() + static_cast<std::size_t>(r) * n, n);
    } else if (mode == "f2") {
        fct2d_forward(v.data(), n, n);
    } else if (mode == "i2") {
        fct2d_inverse(v.data(), n, n);
    } else if (mode == "hartley") {
        double_matrix X = alloc_double_matrix(n, n), Y = alloc_double_matrix(n, n);
        vector_to_double_matrix(v, X, n);
        hartley_transform(X, Y, n);
        double_matrix_to_vector(Y, v, n);
    } else {
        std::fprintf(stderr, "%s: unknown mode %s\n", argv[0], mode.c_str());
        return 1;
    }
    for (std::size_t k = 0; k < v.size(); ++k)
        std::printf("%.17g%c", v[k], (k + 1) % static_cast<std::size_t>(n) == 0 ? '\n' : ' ');
    return 0;
}
