#include "block_dct.h"
#include "vector_clones.h"

#include <climits>
#include <cmath>

namespace {

using matrix8 = std::array<std::array<double, 8>, 8>;

matrix8 basis{};      // C: row u is the basis vector of frequency u
matrix8 basis_t{};    // C^T
quant_table_t quant{};

// ITU-T T.81, Annex K, Table K.1: luminance quantisation table, row-major
// (row = vertical frequency).
constexpr quant_table_t jpeg_luminance = {{
    {16, 11, 10, 16, 24, 40, 51, 61},
    {12, 12, 14, 19, 26, 58, 60, 55},
    {14, 13, 16, 24, 40, 57, 69, 56},
    {14, 17, 22, 29, 51, 87, 80, 62},
    {18, 22, 37, 56, 68, 109, 103, 77},
    {24, 35, 55, 64, 81, 104, 113, 92},
    {49, 64, 78, 87, 103, 121, 120, 101},
    {72, 92, 95, 98, 112, 100, 103, 99},
}};

// Mid-band class of each position p = 8 row + col.
constexpr std::array<int, 64> midband = {
    0, 0, 0, 1, 2, 3, 0, 0,  //
    0, 0, 1, 2, 3, 4, 0, 0,  //
    0, 1, 2, 3, 4, 0, 0, 0,  //
    1, 2, 3, 4, 5, 0, 0, 0,  //
    2, 3, 4, 5, 0, 0, 0, 0,  //
    3, 4, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
};

// The products run with the eight columns v of a row side by side as vector
// lanes: each lane is one sum of its own, started at 0 and taking its eight
// products in ascending s as the plain loops do, so the lanes change no bit.
using row8 = double __attribute__((vector_size(64)));

// out[u] = sum_s a[u][s] b[s], each row of b a vector of eight lanes.
[[gnu::always_inline]] inline void lane_products(const matrix8& a, const row8* b, row8* out)
{
    for (int u = 0; u < 8; ++u) {
        row8 sum = {};
        for (int s = 0; s < 8; ++s)
            sum = sum + a[u][s] * b[s];
        out[u] = sum;
    }
}

[[gnu::always_inline]] inline void load_rows(const matrix8& m, row8 rows[8])
{
    for (int s = 0; s < 8; ++s)
        __builtin_memcpy(&rows[s], m[s].data(), sizeof rows[s]);
}

// Both products of the forward transform of the shifted samples x:
// T = x C^T (row s of C^T holds C[v][s] over v), then C T.
VECTOR_CLONES
void forward_products(const matrix8& x, double* const* out)
{
    row8 b[8], t[8], result[8];
    load_rows(basis_t, b);
    lane_products(x, b, t);
    lane_products(basis, t, result);
    for (int u = 0; u < 8; ++u)
        __builtin_memcpy(out[u], &result[u], sizeof result[u]);
}

// Both products of the inverse transform of y: T = y C, then C^T T.
VECTOR_CLONES
void inverse_products(const matrix8& y, matrix8& w)
{
    row8 b[8], t[8], result[8];
    load_rows(basis, b);
    lane_products(y, b, t);
    lane_products(basis_t, t, result);
    for (int u = 0; u < 8; ++u)
        __builtin_memcpy(w[u].data(), &result[u], sizeof result[u]);
}

// Forward transform: T[r][v] = sum_s (X[r][s] - 128) C[v][s], then
// out[u][v] = sum_s C[u][s] T[s][v].
template <typename Sample>
void forward8(const Sample* const rows[8], dmatrix& out)
{
    matrix8 x;
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 8; ++s)
            x[r][s] = static_cast<double>(static_cast<long long>(rows[r][s])) - 128.0;
    double* const dst[8] = {out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7]};
    forward_products(x, dst);
}

// Inverse transform: T[r][v] = sum_s Y[r][s] C[s][v], then
// w = sum_s C[s][u] T[s][v] + 128, rounded and clipped to 0..255.
template <typename Sample>
void inverse8(const dmatrix& blk, Sample* const rows[8])
{
    matrix8 y;
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 8; ++s)
            y[r][s] = blk[r][s];
    matrix8 w;
    inverse_products(y, w);
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v) {
            int r = round_half_away(w[u][v] + 128.0);
            if (r > 255)
                r = 255;
            if (r < 0)
                r = 0;
            rows[u][v] = static_cast<Sample>(r);
        }
}

template <typename Sample>
void block_rows(Sample* const* img, int x, int y, Sample* rows[8])
{
    for (int i = 0; i < 8; ++i)
        rows[i] = img[y + i] + x;
}

}  // namespace

int round_half_away(double e)
{
    if (std::isnan(e))
        return 0;
    const double w = e >= 0 ? e + 0.5 : e - 0.5;
    if (w >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (w <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(w);  // truncation toward zero
}

void init_dct8_matrices()
{
    const double pi = 4.0 * std::atan(1.0);
    for (int j = 0; j < 8; ++j)
        basis[0][j] = 1.0 / std::sqrt(8.0);
    for (int u = 1; u < 8; ++u)
        for (int j = 0; j < 8; ++j)
            basis[u][j] = std::sqrt(0.25) * std::cos((2 * j + 1) * u * pi / 16.0);
    for (int u = 0; u < 8; ++u)
        for (int j = 0; j < 8; ++j)
            basis_t[j][u] = basis[u][j];
}

void fdct8(const int* const rows[8], dmatrix& out) { forward8(rows, out); }
void fdct8(const unsigned int* const rows[8], dmatrix& out) { forward8(rows, out); }

void get_dct_block8(const int* const* img, int x, int y, dmatrix& out)
{
    const int* rows[8];
    block_rows(img, x, y, rows);
    fdct8(rows, out);
}

void get_dct_block8(const unsigned int* const* img, int x, int y, dmatrix& out)
{
    const unsigned int* rows[8];
    block_rows(img, x, y, rows);
    fdct8(rows, out);
}

void idct8(const dmatrix& blk, int* const rows[8]) { inverse8(blk, rows); }
void idct8(const dmatrix& blk, unsigned int* const rows[8]) { inverse8(blk, rows); }

void put_dct_block8(const dmatrix& blk, int* const* img, int x, int y)
{
    int* rows[8];
    block_rows(img, x, y, rows);
    idct8(blk, rows);
}

void put_dct_block8(const dmatrix& blk, unsigned int* const* img, int x, int y)
{
    unsigned int* rows[8];
    block_rows(img, x, y, rows);
    idct8(blk, rows);
}

void init_quant_linear(int q)
{
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            quant[i][j] = q * (i + j + 1) + 1;
}

void init_quant_jpeg(int q)
{
    if (q <= 0)
        q = 1;  // callers refuse such a quality; never divide by zero here
    const int s = q <= 49 ? 5000 / q : 200 - 2 * q;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            quant[i][j] = s != 0 ? (jpeg_luminance[i][j] * s + 50) / 100 : jpeg_luminance[i][j];
}

const quant_table_t& quant_table() { return quant; }

void quantize_block8(dmatrix& b)
{
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            b[i][j] = round_half_away(b[i][j] / quant[i][j]);
}

void dequantize_block8(dmatrix& b)
{
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            b[i][j] = round_half_away(quant[i][j] * b[i][j]);
}

int midband_class(unsigned p) { return p < midband.size() ? midband[p] : 0; }
