// pixel_diff: sample-by-sample difference between an image and its original:
// a difference image (scaled automatically or by a factor) and the PSNR,
// RMSE, MSE and extreme differences.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "binary_stdio.h"
#include "diag.h"
#include "pgm_image.h"

namespace {

struct options {
    std::FILE* input = stdin;
    const char* input_name = "(stdin)";
    std::FILE* original = nullptr;
    const char* original_name = nullptr;
    std::FILE* out = stdout;
    const char* out_name = "(stdout)";
    int factor = 0;              // -m; 0: automatic scaling
    bool print_stats = false;    // -p: statistics on standard error
    bool stats_only = false;     // -P: statistics on the output, no image
    bool psnr_only = false;      // -C: as -P, the PSNR value alone
};

[[noreturn]] void usage()
{
    const char* const lines[] = {
        "usage: %s [-C] [-h] [-m n] [-o file] [-pP] -i file file\n\n",
        "\t-C\t\tprint PSNR value only\n",
        "\t-h\t\tprint usage\n",
        "\t-i file\t\toriginal image file\n",
        "\t-m n\t\tmultiplication factor (default auto)\n",
        "\t-o file\t\toutput file for difference image\n",
        "\t-p\t\tprint PSNR, RMS and MSE\n",
        "\t-P\t\tonly print PSNR, RMS and MSE, no difference image\n",
    };
    usage_exit(lines);
}

options parse_command_line(int argc, char** argv)
{
    options o;
    int opt;
    while ((opt = getopt(argc, argv, "h?i:m:o:pPC")) != -1) {
        switch (opt) {
        case 'i':
            reopen_option_file(o.original, optarg, "rb", "original image");
            o.original_name = optarg;
            break;
        case 'm':
            o.factor = std::atoi(optarg);
            if (o.factor <= 0)
                fail("multiplication factor %d out of range\n", o.factor);
            break;
        case 'o':
            reopen_option_file(o.out, optarg, "wb", "output");
            o.out_name = optarg;
            break;
        case 'p':
            o.print_stats = true;
            break;
        case 'P':
            o.stats_only = true;
            break;
        case 'C':
            o.psnr_only = true;
            break;
        default:
            usage();
        }
    }
    if (argc - optind > 1)
        usage();
    if (optind < argc && argv[optind][0] != '-') {
        o.input = open_image_file(argv[optind], "input", false);
        o.input_name = argv[optind];
    }
    if (!o.original)
        fail("original image file not specified, use -i file option\n");
    return o;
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

void print_stats(std::FILE* f, const difference_stats& s, bool psnr_only)
{
    const double mse = s.sum_sq / s.samples;
    const double rmse = std::sqrt(mse);
    const double psnr = mse > 0 ? 20 * std::log(255 / rmse) / std::log(10.0) : 0;
    if (psnr_only) {
        std::fprintf(f, "%lf\n", mse > 0 ? psnr : 100.0);
        return;
    }
    if (mse > 0)
        std::fprintf(f, "PSNR: %lf dB\n", psnr);
    else
        std::fprintf(f, "PSNR: inf\n");
    std::fprintf(f, "RMSE: %lf\n", rmse);
    std::fprintf(f, "MSE: %lf\n", mse);
    std::fprintf(f, "dmin, dmax: %lld, %lld\n", static_cast<long long>(s.dmin),
                 static_cast<long long>(s.dmax));
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(argv[0]);
    image_program_init(&argc, argv);
    binary_stdio();
    const options o = parse_command_line(argc, argv);

    // Sizes are compared on the headers, before any row is read.
    const pgm_header in_header = read_pgm_header(o.input);
    const pgm_header orig_header = read_pgm_header(o.original);
    if (in_header.cols != orig_header.cols || in_header.rows != orig_header.rows)
        fail("input image %s does not match dimensions of original image %s\n", o.input_name,
             o.original_name);
    gray_image in = read_gray_rows(o.input, in_header);
    gray_image orig = read_gray_rows(o.original, orig_header);
    if (o.input != stdin)
        std::fclose(o.input);
    std::fclose(o.original);

    const difference_stats s = measure(in, orig);
    const bool stats_on_output = o.stats_only || o.psnr_only;
    if (!stats_on_output) {
        make_difference_image(in, orig, s, o.factor);
        write_gray_image(o.out, in, in.maxval());
    }
    if (stats_on_output)
        print_stats(o.out, s, o.psnr_only);
    else if (o.print_stats)
        print_stats(stderr, s, false);
    close_output(o.out, o.out_name);
    return 0;
}
