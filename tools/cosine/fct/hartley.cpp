#include "hartley.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double two_pi = 6.283185307179586;

} // namespace

void hartley_transform(const double_matrix& X, double_matrix& Y, int N)
{
    double_matrix H = alloc_double_matrix(N, N);
    if (N > 0 && H.empty())
        std::exit(1);
    const double root = std::sqrt(static_cast<double>(N));
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const double t = (i * two_pi) * j / N;
            H[i][j] = (std::cos(t) + std::sin(t)) / root;
        }
    matrix_multiply(H, X, Y, N);
}
