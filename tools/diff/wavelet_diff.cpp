// wavelet_diff: an image against its original (or the zero image) in the
// wavelet domain: both are decomposed with the same filter bank and compared
// band by band; the difference image is the pyramid mosaic of the scaled
// absolute coefficient differences, and PSNR, RMS, MSE and the range of the
// differences are printed in total and, on request, per band.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "diag.h"
#include "diff_frame.h"
#include "wavelet.h"
#include "wavelet_frame.h"
#include "wavelet_setting.h"

namespace {

const char* const usage_lines[] = {
    "usage: %s [-e n] [-f n] [-F file] [-h] [-l n] [-o file] [-pP] [-s name,..] -i file file\n\n",
    "\t-e n\t\twavelet filtering method (default: 2)\n",
    "\t-f n\t\tfilter number (default: 2)\n",
    "\t-F file\t\tfilter definition file (default: filter.dat\n",
    "\t-h\t\tprint usage\n",
    "\t-i file\t\toriginal image file\n",
    "\t-l n\t\tmax. decomposition level (default: 0 = max)\n",
    "\t-m n\t\tmultiplication factor (default: 0 = auto)\n",
    "\t-o file\t\toutput file\n",
    "\t-p\t\tprint PSNR, RMS and MSE\n",
    "\t-P\t\tonly print PSNR, RMS and MSE, no difference image\n",
    "\t-q\t\tprint PSNR, RMS and MSE per subband\n",
    "\t-s name,...\tsubband/level (default: all subbands)\n",
    "\t-v n\t\tverbosity level\n",
};

// -m: 0 (the start) scales by the range of all bands, -1 each band by its
// own range, n > 0 multiplies by n. Without -i the zero image is the original.
const diff_tool wavelet_diff_tool{"e:f:F:h?i:l:m:o:pPqs:v:", usage_lines, -1, 0, true};

constexpr int scale_global = 0;
constexpr int scale_per_band = -1;

struct wavelet_diff_options {
    wavelet_setting wavelet{0, 2, 1, ""};  // level 0: the largest the image allows
    bool per_band = false;                 // -q
};

bool wavelet_diff_option(wavelet_diff_options& o, diff_run& run, int opt, const char* arg)
{
    switch (opt) {
    case 'e':
        o.wavelet.method = int_arg(arg, "wavelet filtering method");
        check_filtering_method(o.wavelet.method);
        return true;
    case 'f':
        o.wavelet.filter = int_arg(arg, "filter number");
        check_filter_number(o.wavelet.filter);
        return true;
    case 'F':
        check_file_name(arg);
        o.wavelet.filter_file = arg;
        return true;
    case 'l':
        o.wavelet.level = ranged_int_arg(arg, 0, INT_MAX, "decomposition level %d out of range\n");
        return true;
    case 'q':
        o.per_band = true;
        run.print_stats = true;
        return true;
    case 's':  // every band is compared whatever the selection names
        return true;
    case 'v':  // the tool prints no progress lines
        verbosity_arg(arg);
        return true;
    default:
        return false;
    }
}

// The level to decompose to: 0 becomes the largest the size allows,
// dyadic_depth - 1; a larger level, or an image that allows no level at all
// (a side not a multiple of 8), is refused.
int checked_level(int level, int cols, int rows)
{
    const int max = dyadic_depth(cols, rows) - 1;
    const int wanted = level == 0 ? (max < 1 ? 1 : max) : level;
    if (wanted > max)
        fail("decomposition level %d not possible (max. %d), image size is %d x %d\n", wanted, max,
             cols, rows);
    return wanted;
}

// Fails unless the tree has exactly `levels` levels.
void check_depth(const wavelet_node* root, int levels)
{
    if (!root || tree_levels(root) != levels)
        fail("wavelet decomposition failed\n");
}

// The image's rows are released as soon as the transform has read them.
node_ptr decomposed(byte_image& image, int levels)
{
    node_ptr root = forward_dwt(image.data(), [&image] { image = byte_image(); });
    image = byte_image();
    check_depth(root.get(), levels);
    return root;
}

// d = a - b, the input's coefficients less the original's, into a: `count`
// samples.
void subtract_into(double* a, const double* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        a[i] -= b[i];
}

// The original decomposed into the input's tree: each band of the input
// tree becomes the difference d, the input's coefficients less the
// original's. The original's detail bands are folded in row by row as the
// transform makes them and never held whole, so that the run holds about
// one tree instead of two. A band the input's tree does not have in the
// same size ends the run.
void fold_original(wavelet_node* input_root, byte_image& original, int levels)
{
    const std::vector<wavelet_node*> input = level_nodes(input_root);
    const detail_row_sink fold_rows = [&input](int level, int y, const double* lh,
                                               const double* hl, const double* hh, int width) {
        const double* const rows[] = {lh, hl, hh};
        if (level < 1 || static_cast<std::size_t>(level) > input.size())
            fail("wavelet decomposition failed\n");
        const wavelet_node* node = input[static_cast<std::size_t>(level - 1)];
        const wavelet_node* const bands[] = {node->lh.get(), node->hl.get(), node->hh.get()};
        for (int k = 0; k < 3; ++k) {
            double_image& band = *bands[k]->band;
            if (band.width != width || y >= band.height)
                fail("wavelet decomposition failed\n");
            subtract_into(band.data.data() + static_cast<std::size_t>(y) * width, rows[k],
                          static_cast<std::size_t>(width));
        }
    };
    const node_ptr root =
        forward_dwt(original.data(), [&original] { original = byte_image(); }, fold_rows);
    original = byte_image();
    check_depth(root.get(), levels);
    const wavelet_node* deepest = deepest_node(root.get());
    wavelet_node* input_ll = deepest_node(input_root);
    if (!deepest->band || !input_ll->band || deepest->band->width != input_ll->band->width ||
        deepest->band->data.size() != input_ll->band->data.size())
        fail("wavelet decomposition failed\n");
    subtract_into(input_ll->band->data.data(), deepest->band->data.data(),
                  input_ll->band->data.size());
}

// A band of the difference tree.
struct band_pair {
    const wavelet_node* input;
    int type;
    int level;
};

// The bands in walk order, finest level first: LH, HL, HH of each level,
// then the approximation LL of the deepest.
std::vector<band_pair> band_order(const wavelet_node* a)
{
    std::vector<band_pair> bands;
    for (; a->next; a = a->next.get()) {
        const int level = a->lh->level;
        bands.push_back({a->lh.get(), band_lh, level});
        bands.push_back({a->hl.get(), band_hl, level});
        bands.push_back({a->hh.get(), band_hh, level});
    }
    bands.push_back({a, band_ll, a->level});
    return bands;
}

struct band_stats {
    double dmin = 0;  // smallest and largest |d|
    double dmax = 0;
    double sum_sq = 0;
};

// The statistics of |d| over K difference bands of one size side by side,
// as compare_subbands takes them for each (its sum in sample order): K sums
// in one loop keep the adder busy where one sum waits for the last.
template <std::size_t K>
void compare_side_by_side(const double* const (&e)[K], std::size_t n, band_stats (&out)[K])
{
    double lo[K];
    double hi[K];
    double total[K];
    for (std::size_t k = 0; k < K; ++k) {
        lo[k] = std::fabs(e[k][0]);
        hi[k] = lo[k];
        total[k] = 0.0;
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < K; ++k) {
            const double d = std::fabs(e[k][i]);
            total[k] += d * d;
            if (d < lo[k])
                lo[k] = d;
            if (d > hi[k])
                hi[k] = d;
        }
    for (std::size_t k = 0; k < K; ++k)
        out[k] = {lo[k], hi[k], total[k]};
}

// The statistics of each band (see compare_side_by_side): the three detail
// bands of a level together when they hold as many samples.
std::vector<band_stats> compared(const std::vector<band_pair>& bands)
{
    std::vector<band_stats> stats(bands.size());
    const auto samples = [&bands](std::size_t i) { return bands[i].input->band->data.size(); };
    std::size_t i = 0;
    while (i < bands.size()) {
        if (i + 3 <= bands.size() && samples(i + 1) == samples(i) && samples(i + 2) == samples(i)) {
            const double* const e[3] = {bands[i].input->band->data.data(),
                                        bands[i + 1].input->band->data.data(),
                                        bands[i + 2].input->band->data.data()};
            band_stats s[3];
            compare_side_by_side(e, samples(i), s);
            std::copy(s, s + 3, stats.begin() + static_cast<std::ptrdiff_t>(i));
            i += 3;
        } else {
            const double* const e[1] = {bands[i].input->band->data.data()};
            band_stats s[1];
            compare_side_by_side(e, samples(i), s);
            stats[i] = s[0];
            ++i;
        }
    }
    return stats;
}

void print_band_stats(std::FILE* f, const band_pair& p, const band_stats& s)
{
    const int w = p.input->band->width;
    const int h = p.input->band->height;
    int x = 0;
    int y = 0;
    subband_origin(w << p.level, h << p.level, p.type, p.level, x, y);
    std::fprintf(f, "%s%d (%d x %d) at %d x %d\n", subband_name(p.type), p.level, w, h, x, y);
    print_error_measures(f, measure_errors(s.sum_sq, static_cast<double>(w) * h), "RMS", "  ");
    print_difference_range(f, s.dmin, s.dmax, "  ");
}

struct totals {
    double gmin = 10000000;
    double gmax = 0;
    double sum_sq = 0;
};

// How the |d| of a band become samples: (|d| - dmin) / (dmax - dmin) x
// maxval, clipped (0 where the range is empty), or min(255, trunc(m |d|)).
struct band_scale {
    bool by_range = true;
    double dmin = 0;
    double dmax = 0;
    int factor = 0;
};

// A difference band, whose |d| the mosaic shows, and its place there
// (subband_origin of the image size), clipped to the image.
struct placed_band {
    const double* d = nullptr;
    int width = 0;  // samples per band row
    int x0 = 0;
    int y0 = 0;
    int cols = 0;   // of each row, inside the image
    int rows = 0;   // inside the image
    band_scale scale;
};

// Gathers the statistics of every band (printed per band with -q) and
// places each band with its scale: -m -1 by its own range, -m 0 by the
// range of all bands, n > 0 the factor.
totals compare_bands(const diff_run& run, const std::vector<band_pair>& bands, bool per_band,
                     std::vector<placed_band>& placed)
{
    const int cols = run.input_header.cols;
    const int rows = run.input_header.rows;
    totals t;
    const std::vector<band_stats> stats = compared(bands);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const band_pair& p = bands[i];
        const band_stats& s = stats[i];
        t.gmin = s.dmin < t.gmin ? s.dmin : t.gmin;
        t.gmax = s.dmax > t.gmax ? s.dmax : t.gmax;
        t.sum_sq += s.sum_sq;
        if (per_band)
            print_band_stats(stats_stream(run), p, s);
        const double_image& band = *p.input->band;
        placed_band b;
        b.d = band.data.data();
        b.width = band.width;
        subband_origin(cols, rows, p.type, p.level, b.x0, b.y0);
        b.cols = b.x0 < cols ? std::min(band.width, cols - b.x0) : 0;
        b.rows = b.y0 < rows ? std::min(band.height, rows - b.y0) : 0;
        if (run.factor == scale_per_band)
            b.scale = {true, s.dmin, s.dmax, 0};
        else if (run.factor > 0)
            b.scale = {false, 0, 0, run.factor};
        placed.push_back(b);
    }
    for (placed_band& b : placed)
        if (run.factor == scale_global)
            b.scale = {true, t.gmin, t.gmax, 0};
    return t;
}

// The samples of one band row of |d| into out.
void scale_row(gray* out, const double* d, int count, const band_scale& s, gray maxval)
{
    if (!s.by_range) {
        for (int c = 0; c < count; ++c)
            out[c] = static_cast<gray>(difference_sample(d[c], s.factor));
    } else if (s.dmax == s.dmin) {
        std::fill(out, out + count, gray{0});
    } else {
        const double dmin = s.dmin;
        const double range = s.dmax - s.dmin;
        const double m = maxval;
        for (int c = 0; c < count; ++c)
            out[c] = static_cast<gray>(clipped_sample((std::fabs(d[c]) - dmin) / range * m));
    }
}

// The mosaic, row by row: each row is made of the rows of the bands that
// cross it, in band order (a later band over an earlier one), 0 where no
// band lies, and written at once.
void write_mosaic(const diff_run& run, const std::vector<placed_band>& bands)
{
    const int cols = run.input_header.cols;
    const int rows = run.input_header.rows;
    const gray maxval = run.input_header.maxval;
    std::vector<gray> row(static_cast<std::size_t>(cols));
    write_difference_header(run, cols, rows);
    for (int y = 0; y < rows; ++y) {
        std::fill(row.begin(), row.end(), gray{0});
        for (const placed_band& b : bands) {
            const int r = y - b.y0;
            if (r < 0 || r >= b.rows)
                continue;
            const std::size_t at = static_cast<std::size_t>(r) * b.width;
            scale_row(row.data() + b.x0, b.d + at, b.cols, b.scale, maxval);
        }
        write_gray_row(run.out, row.data(), cols, maxval);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    keep_freed_memory(true);  // the original's decomposition after the input's
    wavelet_diff_options o;
    diff_run run = start_diff_tool(argc, argv, wavelet_diff_tool,
                                   [&o](diff_run& r, int opt, const char* arg) {
                                       return wavelet_diff_option(o, r, opt, arg);
                                   });
    read_diff_headers(run);
    const int cols = run.input_header.cols;
    // Room for the run before the rows are read, so that they too come in
    // large pages: one tree, both images' rows and the transform's rows,
    // about the run's peak (12.7 to 12.9 bytes a sample).
    reserve_heap(static_cast<std::size_t>(std::max(cols, 0)) *
                 static_cast<std::size_t>(std::max(run.input_header.rows, 0)) * 13);
    byte_image input(cols, run.input_header.maxval);
    byte_image original(cols, run.original_header.maxval);
    read_diff_row_pairs(run, [&](const gray* in_row, const gray* orig_row) {
        input.add_row(in_row);
        original.add_row(orig_row);
    });
    const int rows = input.rows();
    o.wavelet.level = checked_level(o.wavelet.level, cols, rows);
    init_wavelet_transform(cols, rows, o.wavelet, run.out, run.out_name.c_str());
    const node_ptr tree = decomposed(input, o.wavelet.level);
    fold_original(tree.get(), original, o.wavelet.level);

    begin_output(run);  // -P -q writes the band lines there as the bands are compared
    std::vector<placed_band> bands;
    const totals t = compare_bands(run, band_order(tree.get()), o.per_band, bands);
    if (writes_image(run))
        write_mosaic(run, bands);
    if (prints_stats(run)) {
        std::FILE* f = stats_stream(run);
        print_error_measures(f, measure_errors(t.sum_sq, static_cast<double>(cols) * rows));
        print_difference_range(f, t.gmin, t.gmax);
    }
    return finish_diff_tool(run);
}
