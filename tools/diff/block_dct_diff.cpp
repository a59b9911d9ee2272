// block_dct_diff: an image against its original in the domain of the 8x8
// block DCT: inside every 8x8 block of the difference image, the scaled
// absolute differences of that block's 64 coefficients in coefficient order
// (DC at the block's top left), and the PSNR, RMS and MSE of the
// differences. The images are read in strips of 8 rows; the difference
// image is written once both are read.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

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
// x + v, of a strip of 8 rows of cols samples. Returns the sum of the
// squared differences.
double compare_strip(const gray_image& input, const gray_image& original, int factor,
                     unsigned char* strip)
{
    const auto cols = static_cast<std::size_t>(input.cols());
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
                strip[static_cast<std::size_t>(u) * cols + static_cast<std::size_t>(x + v)] =
                    static_cast<unsigned char>(difference_sample(d, factor));
            }
    }
    return sum_sq;
}

// The difference image, one byte a sample, strip by strip as the inputs
// deliver them: it is written only once both images are wholly read, so that
// a file that ends early leaves the output as it was. A strip is allocated
// once its rows have arrived, so a header that promises more rows than the
// file holds costs no memory.
class difference_strips {
public:
    explicit difference_strips(int cols) : cols_(static_cast<std::size_t>(cols)) {}

    unsigned char* add_strip()
    {
        std::unique_ptr<unsigned char[]> s(new (std::nothrow) unsigned char[cols_ * block]);
        if (!s)
            fail("unable to allocate the difference strip (%zu x %d)\n", cols_, block);
        strips_.push_back(std::move(s));
        return strips_.back().get();
    }

    void write(const diff_run& run) const
    {
        std::vector<gray> row(cols_);
        for (const std::unique_ptr<unsigned char[]>& s : strips_)
            for (int r = 0; r < block; ++r) {
                const unsigned char* samples = s.get() + static_cast<std::size_t>(r) * cols_;
                std::copy(samples, samples + cols_, row.begin());
                write_difference_row(run, row.data());
            }
    }

private:
    std::size_t cols_;
    std::vector<std::unique_ptr<unsigned char[]>> strips_;
};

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
    difference_strips image(h.cols);
    std::vector<unsigned char> unkept;  // the strip of a run that writes no image (-P)

    double sum_sq = 0;
    for (int y = 0; y < h.rows; y += block) {
        read_strip(run, input, original);
        unsigned char* strip = nullptr;
        if (writes_image(run)) {
            strip = image.add_strip();
        } else {
            unkept.resize(static_cast<std::size_t>(h.cols) * block);
            strip = unkept.data();
        }
        sum_sq += compare_strip(input, original, run.factor, strip);
    }
    close_diff_inputs(run);
    begin_output(run);
    if (writes_image(run)) {
        write_difference_header(run, h.cols, h.rows);
        image.write(run);
    }
    if (prints_stats(run))
        print_error_measures(stats_stream(run),
                             measure_errors(sum_sq, static_cast<double>(h.cols) * h.rows));
    return finish_diff_tool(run);
}
