// Matrices and vectors of the cosine-transform tools, their conversions and
// their product.
//
// int_matrix and double_matrix hold separately allocated, zero-filled rows,
// indexed [row][column]; a double_vector holds an N x N matrix row-major,
// element (r, c) at r * N + c, the layout FCT2D works on.
#pragma once

#include <cstddef>
#include <vector>

using int_matrix = std::vector<std::vector<int>>;
using double_matrix = std::vector<std::vector<double>>;
using double_vector = std::vector<double>;

// rows x cols, all 0. When the memory cannot be had (or a size is negative)
// the message "\nIt's not working" goes to standard error (int_matrix) or
// standard output (double_matrix, double_vector) and the result is empty;
// an empty result of a non-empty request is a failure.
int_matrix alloc_int_matrix(int rows, int cols);
double_matrix alloc_double_matrix(int rows, int cols);
double_vector alloc_double_vector(std::size_t n);
// n zero-filled doubles, or an empty result, without a message: for callers
// that report the failure in their own words.
double_vector alloc_zeroed_vector(std::size_t n);

// Conversions over N x N; the ones to int truncate toward zero, with NaN
// giving 0 and values beyond the int range saturating.
void int_to_double_matrix(const int_matrix& in, double_matrix& out, int N);
void double_to_int_matrix(const double_matrix& in, int_matrix& out, int N);
void int_matrix_to_vector(const int_matrix& in, double_vector& v, int N);
void vector_to_int_matrix(const double_vector& v, int_matrix& out, int N);
void double_matrix_to_vector(const double_matrix& in, double_vector& v, int N);
void vector_to_double_matrix(const double_vector& v, double_matrix& out, int N);
int truncate_to_int(double x);

// C = A B over N x N (C distinct from A and B); each C[i][j] sums its
// products in ascending k from 0.
void matrix_multiply(const double_matrix& A, const double_matrix& B, double_matrix& C, int N);

// "%4d : %f" lines of v[0..n-1] on standard error.
void print_vector(const double* v, int n);
// Two tables of 1024 normalisation factors (0.7071068, then 1.0) that the
// cosine tools set up before transforming; nothing reads them.
void init_norm_tables();
