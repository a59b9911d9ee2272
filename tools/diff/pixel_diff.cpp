// pixel_diff: sample-by-sample difference between an image and its original:
// a difference image (scaled automatically or by a factor) and the PSNR,
// RMSE, MSE and extreme differences.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "diag.h"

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

// The differences d = input - original, -255..255 (maxval 255 at most), one
// block per row allocated as the row arrives, as the images' rows were.
struct difference_rows {
    int cols = 0;
    std::vector<std::unique_ptr<std::int16_t[]>> rows;

    std::int16_t* add_row()
    {
        std::unique_ptr<std::int16_t[]> row(new (std::nothrow)
                                                std::int16_t[static_cast<std::size_t>(cols)]);
        if (!row)
            fail("out of memory for an image row of %d samples\n", cols);
        rows.push_back(std::move(row));
        return rows.back().get();
    }
};

// Reads both images row by row, keeping only the differences; the measures
// are taken as the rows arrive, in row-major order.
difference_rows read_differences(diff_run& run, difference_stats& s)
{
    difference_rows d{run.input_header.cols, {}};
    s.samples = static_cast<double>(run.input_header.cols) * run.input_header.rows;
    read_diff_row_pairs(run, [&](const gray* in, const gray* orig) {
        std::int16_t* const row = d.add_row();
        if (d.rows.size() == 1)
            s.dmin = s.dmax = static_cast<std::int64_t>(in[0]) - static_cast<std::int64_t>(orig[0]);
        double sum_sq = s.sum_sq;
        std::int64_t dmin = s.dmin;
        std::int64_t dmax = s.dmax;
        for (int c = 0; c < d.cols; ++c) {
            const std::int64_t v = static_cast<std::int64_t>(in[c]) - static_cast<std::int64_t>(orig[c]);
            row[c] = static_cast<std::int16_t>(v);
            sum_sq += static_cast<double>(v * v);
            dmin = v < dmin ? v : dmin;
            dmax = v > dmax ? v : dmax;
        }
        s.sum_sq = sum_sq;
        s.dmin = dmin;
        s.dmax = dmax;
    });
    return d;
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

// The difference image: the sample of each d (-255..255) looked up in a
// table made by scaled_sample, row by row.
void write_difference(const diff_run& run, const difference_rows& d, const difference_stats& s)
{
    constexpr int span = 255;
    std::vector<gray> table(2 * span + 1);
    for (int v = -span; v <= span; ++v)
        table[static_cast<std::size_t>(v + span)] =
            scaled_sample(v, s, run.factor, run.input_header.maxval);
    write_difference_header(run, d.cols, static_cast<int>(d.rows.size()));
    std::vector<gray> out(static_cast<std::size_t>(d.cols));
    for (const auto& row : d.rows) {
        for (int c = 0; c < d.cols; ++c)
            out[static_cast<std::size_t>(c)] = table[static_cast<std::size_t>(row[c] + span)];
        write_difference_row(run, out.data());
    }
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
    read_diff_headers(run);
    difference_stats s;
    const difference_rows d = read_differences(run, s);
    begin_output(run);
    if (writes_image(run))
        write_difference(run, d, s);
    if (prints_stats(run))
        print_stats(stats_stream(run), s, o);
    return finish_diff_tool(run);
}
