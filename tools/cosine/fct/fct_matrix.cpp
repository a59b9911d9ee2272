#include "fct_matrix.h"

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

// Row i of C accumulates A[i][k] times row k of B for ascending k, which adds
// the products of every C[i][j] in the order k = 0..N-1 while reading B by
// rows.
void matrix_multiply(const double_matrix& A, const double_matrix& B, double_matrix& C, int N)
{
    for (int i = 0; i < N; ++i) {
        double* const ci = C[i].data();
        for (int j = 0; j < N; ++j)
            ci[j] = 0;
        for (int k = 0; k < N; ++k) {
            const double a = A[i][k];
            const double* const bk = B[k].data();
            for (int j = 0; j < N; ++j)
                ci[j] += a * bk[j];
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
