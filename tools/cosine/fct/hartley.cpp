#include "hartley.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double two_pi = 6.283185307179586;

// The Hartley matrix of the last transform and its side: an embedder
// transforms twice with the same N and builds H once.
double_matrix hartley_matrix;
int hartley_side = -1;

const double_matrix& matrix_of_side(int N)
{
    if (N == hartley_side)
        return hartley_matrix;
    hartley_matrix.clear();
    hartley_side = -1;
    hartley_matrix = alloc_double_matrix(N, N);
    if (N > 0 && hartley_matrix.empty())
        std::exit(1);
    const double root = std::sqrt(static_cast<double>(N));
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const double t = (i * two_pi) * j / N;
            hartley_matrix[i][j] = (std::cos(t) + std::sin(t)) / root;
        }
    hartley_side = N;
    return hartley_matrix;
}

} // namespace

void hartley_transform(const double_matrix& X, double_matrix& Y, int N)
{
    matrix_multiply(matrix_of_side(N), X, Y, N);
}
