// dct_diff: an image against its original (or the zero image) in the domain
// of the orthonormal DCT of the whole (square, power-of-two) image: a
// difference image of the scaled absolute coefficient differences and the
// PSNR, RMS and MSE of those differences.
//
// Each row of both images goes through the row transform as it is read, so
// the run holds two coefficient planes and nothing else of image size.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "dct_usage.h"
#include "diag.h"
#include "diff_frame.h"
#include "fast_dct.h"

namespace {

// Without -i, or with "-i -", the zero image is the original.
const diff_tool dct_diff_tool{"h?i:m:o:pP", dct_usage_lines, 1, 16, true};

// The transform takes a square plane whose side is a power of two:
// init_dct_NxN refuses another width; the height must then equal it.
void set_up_transform(const diff_run& run)
{
    const int cols = run.input_header.cols;
    const int rows = run.input_header.rows;
    init_dct_NxN(cols, rows);
    if (cols != rows)
        fail("image %d x %d is not square\n", cols, rows);
}

// n x n coefficients, row i from plane.get() + i n. Not filled: every row is
// written as it arrives, so a file that ends early has touched no page of
// the rows it did not deliver.
struct coefficient_plane {
    std::unique_ptr<double[]> values;
    double* row(std::size_t i, int n) { return values.get() + i * static_cast<std::size_t>(n); }
};

coefficient_plane unfilled_plane(int n)
{
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    coefficient_plane p{std::unique_ptr<double[]>(new (std::nothrow) double[count])};
    if (!p.values)
        fail("unable to allocate the coefficient plane (%d x %d)\n", n, n);
    return p;
}

// A row of samples minus 128 through the row transform.
void transform_row(const gray* samples, double* row, int n)
{
    for (int j = 0; j < n; ++j)
        row[j] = static_cast<double>(static_cast<long long>(samples[j]) - 128);
    fdct_1d(row);
}

// Both images' rows, each through the row transform as it arrives; the zero
// image's rows are all alike, so the first one's transform is copied.
void read_transformed_rows(diff_run& run, coefficient_plane& s, coefficient_plane& r, int n)
{
    std::size_t i = 0;
    read_diff_row_pairs(run, [&](const gray* input_row, const gray* original_row) {
        transform_row(input_row, s.row(i, n), n);
        if (!run.zero_original || i == 0)
            transform_row(original_row, r.row(i, n), n);
        else
            std::memcpy(r.row(i, n), r.row(0, n), static_cast<std::size_t>(n) * sizeof(double));
        ++i;
    });
}

// Element-wise loops apart from the running sum, so that they run in vector
// steps.
void difference_row(const double* __restrict a, const double* __restrict b, double* __restrict d,
                    int n)
{
    for (int v = 0; v < n; ++v)
        d[v] = a[v] - b[v];
}

void sample_row(const double* __restrict d, gray* __restrict out, int n, int factor)
{
    for (int v = 0; v < n; ++v)
        out[v] = static_cast<gray>(difference_sample(d[v], factor));
}

}  // namespace

int main(int argc, char** argv)
{
    diff_run run = start_diff_tool(argc, argv, dct_diff_tool);
    read_diff_headers(run);
    set_up_transform(run);
    const int n = run.input_header.cols;
    coefficient_plane s = unfilled_plane(n);
    coefficient_plane r = unfilled_plane(n);
    read_transformed_rows(run, s, r, n);
    fdct_NxN_columns(s.values.get());
    fdct_NxN_columns(r.values.get());

    // The differences row by row: the sum of squares in row-major order, each
    // row of the difference image written as it is made.
    begin_output(run);
    if (writes_image(run))
        write_difference_header(run, n, n);
    std::vector<double> d(static_cast<std::size_t>(n));
    std::vector<gray> out(static_cast<std::size_t>(n));
    double sum_sq = 0;
    for (std::size_t u = 0; u < static_cast<std::size_t>(n); ++u) {
        difference_row(s.row(u, n), r.row(u, n), d.data(), n);
        for (const double x : d)  // one sum, in order
            sum_sq += x * x;
        if (writes_image(run)) {
            sample_row(d.data(), out.data(), n, run.factor);
            write_difference_row(run, out.data());
        }
    }
    if (prints_stats(run))
        print_error_measures(stats_stream(run), measure_errors(sum_sq, static_cast<double>(n) * n));
    return finish_diff_tool(run);
}
