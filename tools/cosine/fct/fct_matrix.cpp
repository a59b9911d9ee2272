#include "fct_matrix.h"
#include "vector_clones.h"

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
// by panel_width columns, packed into strips of tile_columns columns, and
// each tile of tile_rows x tile_columns sums of C runs through the panel's k
// in ascending order in vector registers, the columns side by side as vector
// lanes (each lane one sum of its own, so the lanes change no bit). Between
// panels a tile's partial sums wait in C; storing and reloading a double
// changes nothing. Columns beyond N in the last strip are zero padding whose
// sums are dropped; rows left over after the last whole tile run one by one.
namespace {

constexpr int tile_rows = 6;
constexpr int tile_columns = 8;
constexpr int panel_depth = 256;
constexpr int panel_width = 256;

using lane4 = double __attribute__((vector_size(32)));
constexpr int vectors_per_tile_row = tile_columns / 4;

struct tile_row_sums {
    lane4 v[vectors_per_tile_row];
};

// Sums over k0..k0+depth-1 of `rows` rows of A (a[r] points at A[i+r][k0])
// with one packed strip (depth x tile_columns), added to c[r][0..width-1], or
// starting from 0 when `first`.
template <int rows>
[[gnu::always_inline]] inline void tile_sums(const double* const* a, const double* strip, int depth,
                                             double* const* c, int width, bool first)
{
    tile_row_sums acc[rows];
    for (int r = 0; r < rows; ++r) {
        double start[tile_columns] = {};
        if (!first)
            for (int j = 0; j < width; ++j)
                start[j] = c[r][j];
        for (int q = 0; q < vectors_per_tile_row; ++q)
            __builtin_memcpy(&acc[r].v[q], start + 4 * q, sizeof(lane4));
    }
    for (int k = 0; k < depth; ++k) {
        lane4 b[vectors_per_tile_row];
        __builtin_memcpy(b, strip + k * tile_columns, sizeof b);
#pragma GCC unroll 8
        for (int r = 0; r < rows; ++r) {
            const lane4 x = {a[r][k], a[r][k], a[r][k], a[r][k]};
#pragma GCC unroll 4
            for (int q = 0; q < vectors_per_tile_row; ++q)
                acc[r].v[q] = acc[r].v[q] + x * b[q];
        }
    }
    for (int r = 0; r < rows; ++r) {
        double sums[tile_columns];
        for (int q = 0; q < vectors_per_tile_row; ++q)
            __builtin_memcpy(sums + 4 * q, &acc[r].v[q], sizeof(lane4));
        for (int j = 0; j < width; ++j)
            c[r][j] = sums[j];
    }
}

// B[k0..k0+depth-1][j0..j0+width-1] as strips of tile_columns columns, each
// strip depth rows of tile_columns values, zero beyond column N.
void pack_panel(const double_matrix& B, int k0, int depth, int j0, int width, std::vector<double>& packed)
{
    const int strips = (width + tile_columns - 1) / tile_columns;
    packed.resize(static_cast<std::size_t>(strips) * depth * tile_columns);
    double* const out = packed.data();
    for (int s = 0; s < strips; ++s) {
        const int columns = std::min(tile_columns, width - s * tile_columns);
        for (int k = 0; k < depth; ++k) {
            const double* const row = B[k0 + k].data() + j0 + s * tile_columns;
            double* const dst = out + (static_cast<std::size_t>(s) * depth + k) * tile_columns;
            for (int j = 0; j < tile_columns; ++j)
                dst[j] = j < columns ? row[j] : 0.0;
        }
    }
}

// The product over one packed panel for every row of A and C.
VECTOR_CLONES
void multiply_panel(const double_matrix& A, double_matrix& C, int N, const std::vector<double>& packed,
                    int k0, int depth, int j0, int width)
{
    const int strips = (width + tile_columns - 1) / tile_columns;
    const std::size_t strip_size = static_cast<std::size_t>(depth) * tile_columns;
    const bool first = k0 == 0;
    int i = 0;
    for (; i + tile_rows <= N; i += tile_rows) {
        const double* a[tile_rows];
        double* c[tile_rows];
        for (int s = 0; s < strips; ++s) {
            for (int r = 0; r < tile_rows; ++r) {
                a[r] = A[i + r].data() + k0;
                c[r] = C[i + r].data() + j0 + s * tile_columns;
            }
            tile_sums<tile_rows>(a, packed.data() + s * strip_size, depth, c,
                                 std::min(tile_columns, width - s * tile_columns), first);
        }
    }
    for (; i < N; ++i)
        for (int s = 0; s < strips; ++s) {
            const double* const a[1] = {A[i].data() + k0};
            double* const c[1] = {C[i].data() + j0 + s * tile_columns};
            tile_sums<1>(a, packed.data() + s * strip_size, depth, c,
                         std::min(tile_columns, width - s * tile_columns), first);
        }
}

} // namespace

void matrix_multiply(const double_matrix& A, const double_matrix& B, double_matrix& C, int N)
{
    std::vector<double> packed;
    for (int j0 = 0; j0 < N; j0 += panel_width) {
        const int width = std::min(panel_width, N - j0);
        for (int k0 = 0; k0 < N; k0 += panel_depth) {
            const int depth = std::min(panel_depth, N - k0);
            pack_panel(B, k0, depth, j0, width, packed);
            multiply_panel(A, C, N, packed, k0, depth, j0, width);
        }
    }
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
