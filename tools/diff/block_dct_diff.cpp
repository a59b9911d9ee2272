// block_dct_diff: an image against its original in the domain of the 8x8
// block DCT: inside every 8x8 block of the difference image, the scaled
// absolute differences of that block's 64 coefficients in coefficient order
// (DC at the block's top left), and the PSNR, RMS and MSE of the
// differences. The images are read and the difference image written in
// strips of 8 rows.
#include <cstdio>

#include "block_dct.h"
#include "dct_usage.h"
#include "diag.h"
#include "diff_frame.h"

namespace {

constexpr int block = 8;

// The original is required ("-i -" names a file).
const diff_tool block_dct_diff_tool{"h?i:m:o:pP", dct_usage_lines, 1, 16, false};

void check_block_size(const pgm_header& h)
{
    if (h.cols % block != 0)
        fail("image width %d not a multiple of %d\n", h.cols, block);
    if (h.rows % block != 0)
        fail("image height %d not a multiple of %d\n", h.rows, block);
}

// The next 8 rows of each image, input row i, then original row i.
void read_strip(const diff_run& run, gray_image& input, gray_image& original)
{
    for (int r = 0; r < block; ++r) {
        read_gray_row(run.input, run.input_header, input[r]);
        read_gray_row(run.original, run.original_header, original[r]);
    }
}

// Coefficient [u][v] of the block at column x goes to strip row u, column
// x + v. Returns the sum of the squared differences.
double compare_strip(const gray_image& input, const gray_image& original, int factor,
                     imatrix& strip)
{
    dmatrix a = alloc_dblock8();
    dmatrix b = alloc_dblock8();
    double sum_sq = 0;
    for (int x = 0; x < input.cols(); x += block) {
        get_dct_block8(input.data(), x, 0, a);
        get_dct_block8(original.data(), x, 0, b);
        for (int u = 0; u < block; ++u)
            for (int v = 0; v < block; ++v) {
                const double d = a[u][v] - b[u][v];
                sum_sq += d * d;
                strip[u][x + v] = difference_sample(d, factor);
            }
    }
    return sum_sq;
}

}  // namespace

int main(int argc, char** argv)
{
    diff_run run = start_diff_tool(argc, argv, block_dct_diff_tool);
    read_diff_headers(run);
    const pgm_header& h = run.input_header;
    check_block_size(h);

    gray_image input = gray_image::unfilled(h.cols, block, h.maxval);
    gray_image original = gray_image::unfilled(h.cols, block, run.original_header.maxval);
    init_dct8_matrices();
    imatrix strip;  // made once the first strip has arrived

    if (writes_image(run))
        write_difference_header(run, h.cols, h.rows);
    double sum_sq = 0;
    for (int y = 0; y < h.rows; y += block) {
        read_strip(run, input, original);
        if (!strip) {
            // Zero-filled, so its every page is touched: not before the
            // input has delivered a strip of the width its header claims.
            strip = alloc_imatrix(h.cols, block);
            if (!strip)
                fail("unable to allocate the difference strip (%d x %d)\n", h.cols, block);
        }
        sum_sq += compare_strip(input, original, run.factor, strip);
        if (writes_image(run))
            write_difference_rows(run, strip);
    }
    close_diff_inputs(run);
    if (prints_stats(run))
        print_error_measures(stats_stream(run),
                             measure_errors(sum_sq, static_cast<double>(h.cols) * h.rows));
    return finish_diff_tool(run);
}
