#include "block_dct.h"
#include "vector_clones.h"
#include "vector_lanes.h"

#include <climits>
#include <cmath>

namespace {

using matrix8 = std::array<std::array<double, 8>, 8>;

// Aligned to a row of eight, so that the products can read their rows as
// operands of the multiplies on every variant.
alignas(64) matrix8 basis{};      // C: row u is the basis vector of frequency u
alignas(64) matrix8 basis_t{};    // C^T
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

// Both products of a transform, out = M A M^T: T = A M^T, T[r][v] =
// sum_s A[r][s] M[v][s], then out[u][v] = sum_s M[u][s] T[s][v]; M = C for
// the forward transform, C^T for the inverse. Every variant runs lanes side
// by side, each lane one sum of its own, started at 0 and taking its eight
// products in ascending s as the plain loops do, so the lanes change no bit;
// each keeps its sums in registers.
//
// AVX-512 and AVX2: L columns v of a row as lanes (one group of 8, or two
// of 4). An output column needs only the same column of T, so a group runs
// through both products alone: its 8 rows of T are summed in 8 registers,
// A[r][s] broadcast into lanes, then each output row from those 8 in one
// more register, M[u][s] broadcast. A is anything indexed a[r][s].
template <int L, typename Rows>
VECTOR_BODY void row_lane_products(const Rows& a, const matrix8& m, const matrix8& mt, double* const* out)
{
#pragma GCC unroll 4
    for (int g = 0; g < 8; g += L) {
        double_lanes<L> t[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) {
            double_lanes<L> sum = {};
#pragma GCC unroll 8
            for (int s = 0; s < 8; ++s) {
                double_lanes<L> row;
                load_lanes<L>(row, &mt[s][g]);
                sum = sum + a[r][s] * row;
            }
            t[r] = sum;
        }
#pragma GCC unroll 8
        for (int u = 0; u < 8; ++u) {
            double_lanes<L> sum = {};
#pragma GCC unroll 8
            for (int s = 0; s < 8; ++s)
                sum = sum + m[u][s] * t[s];
            store_lanes<L>(out[u] + g, sum);
        }
    }
}

// Plain x86-64 (two lanes, whose broadcasts are shuffles that take the
// arithmetic's ports): no value is broadcast but M's, read from tables that
// hold each one twice, and A comes transposed (at[s][r] = A[r][s]). For each
// pair of output columns v, v+1, the rows v and v+1 of T^T, T^T[v][r] =
// sum_s M[v][s] at[s][r], are summed with pairs of r as lanes in 8
// registers; eight shuffles turn them into the rows of T restricted to v,
// v+1, from which each output row is summed as above.
using pair = double_lanes<2>;
using pair_table = pair[8][8];
pair_table basis_pairs{};    // C[u][s] in both lanes
pair_table basis_t_pairs{};  // C^T[u][s] in both lanes

void pair_products(const matrix8& at, const pair_table& m, double* const* out)
{
    for (int v = 0; v < 8; v += 2) {
        pair low[4] = {}, high[4] = {};  // T^T[v][2k..2k+1], T^T[v+1][2k..2k+1]
        for (int s = 0; s < 8; ++s)
            for (int k = 0; k < 4; ++k) {
                pair a;
                load_lanes<2>(a, &at[s][2 * k]);
                low[k] = low[k] + m[v][s] * a;
                high[k] = high[k] + m[v + 1][s] * a;
            }
        pair t[8];  // T[s][v..v+1]
        for (int k = 0; k < 4; ++k) {
            t[2 * k] = __builtin_shuffle(low[k], high[k], bit_lanes<2>{0, 2});
            t[2 * k + 1] = __builtin_shuffle(low[k], high[k], bit_lanes<2>{1, 3});
        }
        for (int u = 0; u < 8; ++u) {
            pair sum = {};
            for (int s = 0; s < 8; ++s)
                sum = sum + m[u][s] * t[s];
            store_lanes<2>(out[u] + v, sum);
        }
    }
}

// The samples less 128, x[r][s], L of a row converted side by side (each
// conversion is exact, as through long long), or transposed into x[s][r].
template <typename Sample, int L>
struct sample_lanes {
    typedef Sample type __attribute__((vector_size(L * sizeof(Sample))));
};

template <int L, typename Sample>
VECTOR_BODY void shifted_rows(const Sample* const rows[8], matrix8& x)
{
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 8; s += L) {
            typename sample_lanes<Sample, L>::type in;
            __builtin_memcpy(&in, rows[r] + s, sizeof in);
            const double_lanes<L> shifted = __builtin_convertvector(in, double_lanes<L>) - 128.0;
            store_lanes<L>(&x[r][s], shifted);
        }
}

template <typename Sample>
void shifted_columns(const Sample* const rows[8], matrix8& xt)
{
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 8; ++s)
            xt[s][r] = static_cast<double>(static_cast<long long>(rows[r][s])) - 128.0;
}

// Forward transform: T[r][v] = sum_s (X[r][s] - 128) C[v][s], then
// out[u][v] = sum_s C[u][s] T[s][v].
template <typename Sample>
VECTOR_TARGET_AVX512 void forward_avx512(const Sample* const rows[8], double* const* out)
{
    matrix8 x;
    shifted_rows<8>(rows, x);
    row_lane_products<8>(x, basis, basis_t, out);
}

template <typename Sample>
VECTOR_TARGET_AVX2 void forward_avx2(const Sample* const rows[8], double* const* out)
{
    matrix8 x;
    shifted_rows<4>(rows, x);
    row_lane_products<4>(x, basis, basis_t, out);
}

template <typename Sample>
void forward_plain(const Sample* const rows[8], double* const* out)
{
    matrix8 xt;
    shifted_columns(rows, xt);
    pair_products(xt, basis_pairs, out);
}

template <typename Sample>
void forward8(const Sample* const rows[8], dmatrix& out)
{
    static const auto products =
        vector_pick(forward_avx512<Sample>, forward_avx2<Sample>, forward_plain<Sample>);
    double* const dst[8] = {out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7]};
    products(rows, dst);
}

// Inverse transform: T[r][v] = sum_s Y[r][s] C[s][v], then
// w = sum_s C[s][u] T[s][v] + 128, rounded and clipped to 0..255.
VECTOR_TARGET_AVX512
void inverse_avx512(const double* const* y, double* const* w) { row_lane_products<8>(y, basis_t, basis, w); }

VECTOR_TARGET_AVX2
void inverse_avx2(const double* const* y, double* const* w) { row_lane_products<4>(y, basis_t, basis, w); }

void inverse_plain(const double* const* y, double* const* w)
{
    matrix8 yt;
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 8; ++s)
            yt[s][r] = y[r][s];
    pair_products(yt, basis_t_pairs, w);
}

template <typename Sample>
void inverse8(const dmatrix& blk, Sample* const rows[8])
{
    static const auto products = vector_pick(inverse_avx512, inverse_avx2, inverse_plain);
    const double* const y[8] = {blk[0], blk[1], blk[2], blk[3], blk[4], blk[5], blk[6], blk[7]};
    matrix8 w;
    double* const dst[8] = {w[0].data(), w[1].data(), w[2].data(), w[3].data(),
                            w[4].data(), w[5].data(), w[6].data(), w[7].data()};
    products(y, dst);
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
        for (int j = 0; j < 8; ++j) {
            basis_t[j][u] = basis[u][j];
            basis_pairs[u][j] = pair{basis[u][j], basis[u][j]};
            basis_t_pairs[j][u] = basis_pairs[u][j];
        }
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
