#include "direct_dct.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double dct_pi = 3.1415926536;

// The two cosine matrices; their shapes are the module's sizes (N = columns
// of C_N, M = columns of C_M).
struct direct_dct_state {
    dmatrix cn;  // N x N, sample position x first
    dmatrix cm;  // M x M, sample position y first
};

direct_dct_state state;

bool ready() { return static_cast<bool>(state.cn) && static_cast<bool>(state.cm); }

// Keeps m when it is already size x size; otherwise allocates it anew.
void ensure_square(dmatrix& m, int size)
{
    if (m && m.cols() == size && m.rows() == size)
        return;
    free_dmatrix(m);
    m = alloc_dmatrix(size, size);
    if (!m) {
        std::fprintf(stderr, "init_dct_matrices: unable to allocate memory\n");
        std::exit(1);
    }
}

// m[p][k] = sqrt(2/size) cos((2p+1) k pi / (2 size)).
void fill_cosines(dmatrix& m, int size)
{
    const double a = std::sqrt(2.0 / size);
    for (int p = 0; p < size; ++p)
        for (int k = 0; k < size; ++k)
            m[p][k] = a * std::cos((2.0 * p + 1) * k * dct_pi / (2.0 * size));
}

}  // namespace

int init_dct_matrices(int N, int M)
{
    if (N < 1 || M < 1)
        return -1;
    ensure_square(state.cn, N);
    ensure_square(state.cm, M);
    fill_cosines(state.cn, N);
    fill_cosines(state.cm, M);
    return 0;
}

int fdct_direct(const int* const* in, dmatrix& out)
{
    if (!ready())
        return -1;
    const int n = state.cn.cols();
    const int m = state.cm.cols();
    if (!out || out.rows() != m || out.cols() != n)
        return -1;
    const dmatrix& cn = state.cn;
    const dmatrix& cm = state.cm;
    const double dc_n = std::sqrt(1.0 / n);
    const double dc_m = std::sqrt(1.0 / m);
    auto s = [&](int y, int x) { return static_cast<double>(in[y][x]) - 128; };

    double dc = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < m; ++y)
            dc += s(y, x);
    out[0][0] = dc_n * dc_m * dc;

    for (int u = 1; u < n; ++u) {
        double sum = 0;
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < m; ++y)
                sum += s(y, x) * cn[x][u];
        out[0][u] = dc_m * sum;
    }
    for (int v = 1; v < m; ++v) {
        double sum = 0;
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < m; ++y)
                sum += s(y, x) * cm[y][v];
        out[v][0] = dc_n * sum;
    }
    for (int v = 1; v < m; ++v)
        for (int u = 1; u < n; ++u) {
            double sum = 0;
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < m; ++y)
                    sum += s(y, x) * cn[x][u] * cm[y][v];
            out[v][u] = sum;
        }
    return 0;
}

namespace {

// trunc(w + 128.5) clipped to 0..255 in double, so that NaN and huge values
// never reach the integer conversion (NaN gives 0).
int shifted_sample(double w)
{
    const double r = w + 128.5;
    if (r > 255)
        return 255;
    if (!(r >= 0))
        return 0;
    return static_cast<int>(r);
}

}  // namespace

int idct_direct(const dmatrix& in, int* const* out)
{
    if (!ready())
        return -1;
    const int n = state.cn.cols();
    const int m = state.cm.cols();
    if (!in || in.rows() != m || in.cols() != n)
        return -1;
    const dmatrix& cn = state.cn;
    const dmatrix& cm = state.cm;
    const double dc_n = std::sqrt(1.0 / n);
    const double dc_m = std::sqrt(1.0 / m);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < m; ++y) {
            double w = dc_n * dc_m * in[0][0];
            for (int u = 1; u < n; ++u)
                w += dc_m * in[0][u] * cn[x][u];
            for (int v = 1; v < m; ++v)
                w += dc_n * in[v][0] * cm[y][v];
            for (int u = 1; u < n; ++u)
                for (int v = 1; v < m; ++v)
                    w += in[v][u] * cn[x][u] * cm[y][v];
            out[y][x] = shifted_sample(w);
        }
    return 0;
}
