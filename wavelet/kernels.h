// One-dimensional convolution kernels and the row and column dispatchers.
//
// A kernel reads an input line of n samples, sample k at
// in.data[in_offset + k * in_step], and adds its result to the output line of
// m samples, sample i at out.data[out_offset + i * out_step]; it never clears
// the output. Every kernel returns 1.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "filter.h"
#include "image.h"

// The kernels by number. The numbers are those of the wavelet filtering
// methods that signature files store and -e gives: method m analyses with
// kernel m and rebuilds with kernel m + 1, so 0, 2 and 4 are the matched
// pairs. Each pair treats the samples beyond the ends of a line alike.
enum class kernel_mode : int {
    analysis_zero = 0,       // samples beyond the ends count as 0
    synthesis_zero = 1,
    analysis_periodic = 2,   // the line repeats periodically
    synthesis_periodic = 3,
    analysis_symmetric = 4,  // the line is mirrored at its ends
    synthesis_symmetric = 5,
};
constexpr int kernel_count = 6;

int analysis_zero(const double_image& in, std::ptrdiff_t in_offset, int n, std::ptrdiff_t in_step,
                  double_image& out, std::ptrdiff_t out_offset, int m, std::ptrdiff_t out_step,
                  const wavelet_filter& filter);
int synthesis_zero(const double_image& in, std::ptrdiff_t in_offset, int n, std::ptrdiff_t in_step,
                   double_image& out, std::ptrdiff_t out_offset, int m, std::ptrdiff_t out_step,
                   const wavelet_filter& filter);
int analysis_periodic(const double_image& in, std::ptrdiff_t in_offset, int n,
                      std::ptrdiff_t in_step, double_image& out, std::ptrdiff_t out_offset, int m,
                      std::ptrdiff_t out_step, const wavelet_filter& filter);
int synthesis_periodic(const double_image& in, std::ptrdiff_t in_offset, int n,
                       std::ptrdiff_t in_step, double_image& out, std::ptrdiff_t out_offset, int m,
                       std::ptrdiff_t out_step, const wavelet_filter& filter);
int analysis_symmetric(const double_image& in, std::ptrdiff_t in_offset, int n,
                       std::ptrdiff_t in_step, double_image& out, std::ptrdiff_t out_offset, int m,
                       std::ptrdiff_t out_step, const wavelet_filter& filter);
int synthesis_symmetric(const double_image& in, std::ptrdiff_t in_offset, int n,
                        std::ptrdiff_t in_step, double_image& out, std::ptrdiff_t out_offset, int m,
                        std::ptrdiff_t out_step, const wavelet_filter& filter);

// The dispatchers take the kernel's number as stored and given, so that any
// int can be passed.
// Runs kernel number `kernel` over every row (every column) of the input into
// the same row (column) of the output; a number outside 0 .. 5 does nothing.
// Rows: the output needs at least as many rows as the input; columns: at
// least as many columns. Lines the output cannot hold are skipped.
void filter_rows(double_image& out, const double_image& in, const wavelet_filter& filter,
                 int kernel);
void filter_columns(double_image& out, const double_image& in, const wavelet_filter& filter,
                    int kernel);
// One row of filter_rows on plain lines: adds the kernel's result over the
// in_width input samples to the out_width output samples.
void filter_row(double* out, int out_width, const double* in, int in_width,
                const wavelet_filter& filter, int kernel);
// The same writing the output instead of adding to it: every sample gets
// 0.0 plus the terms of its sum in order, the bits that adding to a zeroed
// output gives, so the output need not be cleared first.
void filter_row_store(double* out, int out_width, const double* in, int in_width,
                      const wavelet_filter& filter, int kernel);
// filter_row_store of two filters over the same input, into out and other:
// the same results, the input read once for both where the filters allow.
void filter_row_pair_store(double* out, double* other, int out_width, const double* in,
                           int in_width, const wavelet_filter& filter,
                           const wavelet_filter& other_filter, int kernel);
// filter_row_store of in and filter, then filter_row of other (as many
// samples) and other_filter added: the same results, in one walk over the
// output where the filters allow.
void filter_row_pair(double* out, int out_width, const double* in, const double* other,
                     int in_width, const wavelet_filter& filter,
                     const wavelet_filter& other_filter, int kernel);
// One output row of filter_columns, for inputs made a row at a time: adds
// output row i of the kernel over column lines of n samples to the `cols`
// samples of out; row(k) gives input row k (at least `cols` samples). The
// rows of one output sample are asked for before any is read, up to 16 of
// them; longer filters ask for each row as they read it.
using row_access = std::function<const double*(long long k)>;
void filter_column_row(double* out, int cols, int i, int n, const row_access& row,
                       const wavelet_filter& filter, int kernel);
// The same writing the `cols` samples instead of adding to them (see
// filter_row_store).
void filter_column_row_store(double* out, int cols, int i, int n, const row_access& row,
                             const wavelet_filter& filter, int kernel);

// One output row of filter_column_row (store false) or
// filter_column_row_store (store true), for filter_column_rows.
struct column_job {
    double* out;
    int cols;
    int n;  // samples of each input column
    const row_access* row;
    const wavelet_filter* filter;
    bool store;
};
// Output row i of every job, each with the results of its own call. The
// rows of all jobs are asked for first, then read: the columns are walked
// in blocks, every job taking its part of a block in turn, so that the
// input rows that the jobs share are read from cache once per block. Jobs
// on the same output are taken in the order given. The pointers that row(k)
// gives must stay valid until the last job's row is asked for; a job of
// more than 16 terms per sample makes every job run on its own, in order.
void filter_column_rows(std::span<const column_job> jobs, int i, int kernel);
