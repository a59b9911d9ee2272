#include "fct_matrix.h"
#include "vector_clones.h"
#include "vector_lanes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace {

template <typename T>
std::vector<std::vector<T>> alloc_rows(int rows, int cols, std::FILE* report)
{
    std::vector<std::vector<T>> m;
    if (rows < 0 || cols < 0) {
        std::fputs("\nIt's not working", report);
        return m;
    }
    try {
        m.assign(static_cast<std::size_t>(rows), std::vector<T>(static_cast<std::size_t>(cols), T{}));
    } catch (const std::bad_alloc&) {
        std::fputs("\nIt's not working", report);
        return {};
    }
    return m;
}

std::size_t flat(int r, int c, int N)
{
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(N) + static_cast<std::size_t>(c);
}

double norm_table1[1024];
double norm_table2[1024];

} // namespace

int_matrix alloc_int_matrix(int rows, int cols) { return alloc_rows<int>(rows, cols, stderr); }

double_matrix alloc_double_matrix(int rows, int cols) { return alloc_rows<double>(rows, cols, stdout); }

double_vector alloc_zeroed_vector(std::size_t n)
{
    try {
        return double_vector(n, 0.0);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return {};
}

double_vector alloc_double_vector(std::size_t n)
{
    double_vector v = alloc_zeroed_vector(n);
    if (n > 0 && v.empty())
        std::fputs("\nIt's not working", stdout);
    return v;
}

int truncate_to_int(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return INT_MAX;
    if (x <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(x);
}

void int_to_double_matrix(const int_matrix& in, double_matrix& out, int N)
{
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            out[r][c] = in[r][c];
}

void double_to_int_matrix(const double_matrix& in, int_matrix& out, int N)
{
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            out[r][c] = truncate_to_int(in[r][c]);
}

void int_matrix_to_vector(const int_matrix& in, double_vector& v, int N)
{
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            v[flat(r, c, N)] = in[r][c];
}

void vector_to_int_matrix(const double_vector& v, int_matrix& out, int N)
{
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            out[r][c] = truncate_to_int(v[flat(r, c, N)]);
}

void double_matrix_to_vector(const double_matrix& in, double_vector& v, int N)
{
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            v[flat(r, c, N)] = in[r][c];
}

void vector_to_double_matrix(const double_vector& v, double_matrix& out, int N)
{
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            out[r][c] = v[flat(r, c, N)];
}

// C = A B, every C[i][j] = 0 + A[i][0] B[0][j] + A[i][1] B[1][j] + ... in
// ascending k, one rounding per product and per addition (no fused
// multiply-add), exactly as the plain triple loop adds them.
//
// The loop is blocked for the cache: B is taken in panels of panel_depth rows
// by about panel_columns columns, packed into strips of `columns` columns,
// and the rows of A are packed a tile at a time, k-major. Each tile of
// rows x columns sums of C runs through the panel's k in ascending order in
// vector registers, the columns side by side as vector lanes (each lane one
// sum of its own, so the lanes change no bit). Between panels a tile's
// partial sums wait in C; storing and reloading a double changes nothing.
// Columns beyond N in the last strip are zero padding whose sums are
// dropped; rows left over after the last whole tile run in tiles of half the
// rows, down to single rows.
//
// The tile differs per instruction set, so that its accumulators, the strip's
// vectors of one k and the product in flight fit the vector registers:
//   AVX-512: 12 x 16 (2 vectors of 8 lanes), 24 + 2 + 2 of 32 registers;
//   AVX2:     6 x 8  (2 vectors of 4 lanes), 12 + 2 + 2 of 16;
//   plain:    2 x 12 (6 vectors of 2 lanes), 12 + 2 of 16, the strip's
//             values read straight from memory by the multiplies.
// Cache, for 48 KiB of L1 and 1 MiB of L2 per core (or more): a packed
// panel of 256 x 256 doubles (512 KiB) stays in L2 while the row tiles pass
// over it; one tile's packed rows of A (at most 12 x 256 doubles, 24 KiB)
// stay in L1 while the strips stream past.
namespace {

constexpr int panel_depth = 256;
constexpr int panel_columns = 256;

// Sums over k0..k0+depth-1 of `rows` rows of A, packed k-major (a[k * rows +
// r] = A[i+r][k0+k]), with one packed strip (depth x vectors * L), added
// to c[r][0..width-1], or starting from 0 when `first`.
template <int rows, int vectors, int L>
VECTOR_BODY void tile_sums(const double* a, const double* strip, int depth, double* const* c, int width,
                           bool first)
{
    constexpr int columns = vectors * L;
    double_lanes<L> acc[rows][vectors];
    for (int r = 0; r < rows; ++r) {
        double start[columns] = {};
        if (!first)
            for (int j = 0; j < width; ++j)
                start[j] = c[r][j];
        for (int q = 0; q < vectors; ++q)
            load_lanes<L>(acc[r][q], start + L * q);
    }
    for (int k = 0; k < depth; ++k) {
        double_lanes<L> b[vectors];
#pragma GCC unroll 8
        for (int q = 0; q < vectors; ++q)
            load_lanes<L>(b[q], strip + k * columns + q * L);
#pragma GCC unroll 16
        for (int r = 0; r < rows; ++r) {
            const double x = a[k * rows + r];
#pragma GCC unroll 8
            for (int q = 0; q < vectors; ++q)
                acc[r][q] = acc[r][q] + x * b[q];
        }
    }
    for (int r = 0; r < rows; ++r) {
        double sums[columns];
        for (int q = 0; q < vectors; ++q)
            store_lanes<L>(sums + L * q, acc[r][q]);
        for (int j = 0; j < width; ++j)
            c[r][j] = sums[j];
    }
}

// B[k0..k0+depth-1][j0..j0+width-1] as strips of `columns` columns, each
// strip depth rows of `columns` values, zero beyond column N.
template <int columns>
VECTOR_BODY void pack_panel(const double_matrix& B, int k0, int depth, int j0, int width,
                            std::vector<double>& packed)
{
    const int strips = (width + columns - 1) / columns;
    packed.resize(static_cast<std::size_t>(strips) * depth * columns);
    double* const out = packed.data();
    for (int s = 0; s < strips; ++s) {
        const int used = std::min(columns, width - s * columns);
        for (int k = 0; k < depth; ++k) {
            const double* const row = B[k0 + k].data() + j0 + s * columns;
            double* const dst = out + (static_cast<std::size_t>(s) * depth + k) * columns;
            for (int j = 0; j < columns; ++j)
                dst[j] = j < used ? row[j] : 0.0;
        }
    }
}

// A[i..i+rows-1][k0..k0+depth-1] k-major into a.
template <int rows>
VECTOR_BODY void pack_rows(const double_matrix& A, int i, int k0, int depth, double* a)
{
    for (int r = 0; r < rows; ++r) {
        const double* const row = A[i + r].data() + k0;
        for (int k = 0; k < depth; ++k)
            a[k * rows + r] = row[k];
    }
}

// One packed panel's sums for the rows of A and C from i on, in tiles of
// `rows` rows and then of fewer; a holds panel_depth x rows doubles.
template <int rows, int vectors, int L>
VECTOR_BODY void panel_rows(const double_matrix& A, double_matrix& C, int N, int i, const double* packed,
                            int k0, int depth, int j0, int width, double* a)
{
    constexpr int columns = vectors * L;
    const int strips = (width + columns - 1) / columns;
    const std::size_t strip_size = static_cast<std::size_t>(depth) * columns;
    for (; i + rows <= N; i += rows) {
        pack_rows<rows>(A, i, k0, depth, a);
        for (int s = 0; s < strips; ++s) {
            double* c[rows];
            for (int r = 0; r < rows; ++r)
                c[r] = C[i + r].data() + j0 + s * columns;
            tile_sums<rows, vectors, L>(a, packed + s * strip_size, depth, c,
                                           std::min(columns, width - s * columns), k0 == 0);
        }
    }
    if constexpr (rows > 1)
        panel_rows<rows / 2, vectors, L>(A, C, N, i, packed, k0, depth, j0, width, a);
}

template <int rows, int vectors, int L>
VECTOR_BODY void multiply_tiled(const double_matrix& A, const double_matrix& B, double_matrix& C, int N)
{
    constexpr int columns = vectors * L;
    constexpr int panel_width = panel_columns / columns * columns;
    std::vector<double> packed;
    std::vector<double> a(static_cast<std::size_t>(panel_depth) * rows);
    for (int j0 = 0; j0 < N; j0 += panel_width) {
        const int width = std::min(panel_width, N - j0);
        for (int k0 = 0; k0 < N; k0 += panel_depth) {
            const int depth = std::min(panel_depth, N - k0);
            pack_panel<columns>(B, k0, depth, j0, width, packed);
            panel_rows<rows, vectors, L>(A, C, N, 0, packed.data(), k0, depth, j0, width, a.data());
        }
    }
}

VECTOR_TARGET_AVX512
void multiply_avx512(const double_matrix& A, const double_matrix& B, double_matrix& C, int N)
{
    multiply_tiled<12, 2, 8>(A, B, C, N);
}

VECTOR_TARGET_AVX2
void multiply_avx2(const double_matrix& A, const double_matrix& B, double_matrix& C, int N)
{
    multiply_tiled<6, 2, 4>(A, B, C, N);
}

void multiply_plain(const double_matrix& A, const double_matrix& B, double_matrix& C, int N)
{
    multiply_tiled<2, 6, 2>(A, B, C, N);
}

} // namespace

void matrix_multiply(const double_matrix& A, const double_matrix& B, double_matrix& C, int N)
{
    static const auto multiply = vector_pick(multiply_avx512, multiply_avx2, multiply_plain);
    multiply(A, B, C, N);
}

void print_vector(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        std::fprintf(stderr, "%4d : %f\n", i, v[i]);
}

void init_norm_tables()
{
    norm_table1[0] = norm_table2[0] = 0.7071068;
    for (int i = 1; i < 1024; ++i)
        norm_table1[i] = norm_table2[i] = 1.0;
}
