// dct_diff: an image against its original (or the zero image) in the domain
// of the orthonormal DCT of the whole (square, power-of-two) image: a
// difference image of the scaled absolute coefficient differences and the
// PSNR, RMS and MSE of those differences.
#include <cstdio>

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

dmatrix transformed(const gray_image& image)
{
    dmatrix plane = alloc_dmatrix(image.cols(), image.rows());
    if (!plane)
        fail("unable to allocate the coefficient plane (%d x %d)\n", image.cols(), image.rows());
    fdct_NxN(image.data(), plane);
    return plane;
}

}  // namespace

int main(int argc, char** argv)
{
    diff_run run = start_diff_tool(argc, argv, dct_diff_tool);
    read_diff_headers(run);
    set_up_transform(run);
    read_diff_rows(run);
    const dmatrix s = transformed(run.image);
    const dmatrix r = transformed(run.original_image);

    const int n = s.cols();
    imatrix image = alloc_imatrix(n, n);  // zero-filled
    if (!image)
        fail("unable to allocate the difference image (%d x %d)\n", n, n);
    double sum_sq = 0;
    for (int u = 0; u < n; ++u)
        for (int v = 0; v < n; ++v) {
            const double d = s[u][v] - r[u][v];
            sum_sq += d * d;
            image[u][v] = difference_sample(d, run.factor);
        }
    if (writes_image(run))
        write_difference_image(run, image);
    if (prints_stats(run))
        print_error_measures(stats_stream(run), measure_errors(sum_sq, static_cast<double>(n) * n));
    return finish_diff_tool(run);
}
