// pixel_diff: sample-by-sample difference between an image and its original:
// a difference image (scaled automatically or by a factor) and the PSNR,
// RMSE, MSE and extreme differences.
#include <cstdint>
#include <cstdio>

#include "diff_frame.h"

namespace {

const char* const usage_lines[] = {
    "usage: %s [-C] [-h] [-m n] [-o file] [-pP] -i file file\n\n",
    "\t-C\t\tprint PSNR value only\n",
    "\t-h\t\tprint usage\n",
    "\t-i file\t\toriginal image file\n",
    "\t-m n\t\tmultiplication factor (default auto)\n",
    "\t-o file\t\toutput file for difference image\n",
    "\t-p\t\tprint PSNR, RMS and MSE\n",
    "\t-P\t\tonly print PSNR, RMS and MSE, no difference image\n",
};

// -m 0 (its start) scales automatically; -m must be 1 or more.
const diff_tool pixel_diff_tool{"h?i:m:o:pPC", usage_lines, 1, 0};

// pixel_diff's own option.
struct pixel_options {
    bool psnr_only = false;  // -C: as -P, the PSNR value alone
};

bool pixel_option(pixel_options& o, diff_run& run, int opt)
{
    if (opt != 'C')
        return false;
    o.psnr_only = true;
    run.stats_only = true;
    return true;
}

struct difference_stats {
    double sum_sq = 0;      // sum of d^2
    std::int64_t dmin = 0;  // extreme differences, starting from d(0, 0)
    std::int64_t dmax = 0;
    double samples = 0;
};

// d = input - original as a signed 64-bit value (samples may be 16-bit).
std::int64_t difference(const gray_image& in, const gray_image& orig, int r, int c)
{
    return static_cast<std::int64_t>(in[r][c]) - static_cast<std::int64_t>(orig[r][c]);
}

difference_stats measure(const gray_image& in, const gray_image& orig)
{
    difference_stats s;
    s.dmin = s.dmax = difference(in, orig, 0, 0);
    s.samples = static_cast<double>(in.cols()) * in.rows();
    for (int r = 0; r < in.rows(); ++r)
        for (int c = 0; c < in.cols(); ++c) {
            const std::int64_t d = difference(in, orig, r, c);
            s.sum_sq += static_cast<double>(d * d);
            s.dmin = d < s.dmin ? d : s.dmin;
            s.dmax = d > s.dmax ? d : s.dmax;
        }
    return s;
}

gray scaled_sample(std::int64_t d, const difference_stats& s, int factor, gray maxval)
{
    if (factor > 0) {
        const std::int64_t v = factor * d;  // |d| < 2^32, factor < 2^31: no overflow
        return static_cast<gray>(v > 255 ? 255 : v < 0 ? 0 : v);
    }
    if (s.dmax == s.dmin)
        return 0;
    const double u = static_cast<double>(d - s.dmin) / static_cast<double>(s.dmax - s.dmin) * maxval;
    return u > 255 ? 255 : u < 0 ? 0 : static_cast<gray>(u);
}

// The difference image replaces the input's samples.
void make_difference_image(gray_image& in, const gray_image& orig, const difference_stats& s,
                           int factor)
{
    for (int r = 0; r < in.rows(); ++r)
        for (int c = 0; c < in.cols(); ++c)
            in[r][c] = scaled_sample(difference(in, orig, r, c), s, factor, in.maxval());
}

void print_stats(std::FILE* f, const difference_stats& s, const pixel_options& o)
{
    const error_measures m = measure_errors(s.sum_sq, s.samples);
    if (o.psnr_only) {
        std::fprintf(f, "%lf\n", m.mse > 0 ? m.psnr : 100.0);
        return;
    }
    print_error_measures(f, m, "RMSE");
    std::fprintf(f, "dmin, dmax: %lld, %lld\n", static_cast<long long>(s.dmin),
                 static_cast<long long>(s.dmax));
}

}  // namespace

int main(int argc, char** argv)
{
    pixel_options o;
    diff_run run = start_diff_tool(argc, argv, pixel_diff_tool,
                                   [&o](diff_run& r, int opt, const char*) { return pixel_option(o, r, opt); });
    read_diff_images(run);
    const difference_stats s = measure(run.image, run.original_image);
    if (writes_image(run)) {
        make_difference_image(run.image, run.original_image, s, run.factor);
        write_gray_image(run.out, run.image, run.image.maxval());
    }
    if (prints_stats(run))
        print_stats(stats_stream(run), s, o);
    return finish_diff_tool(run);
}
