// wavelet_diff: an image against its original (or the zero image) in the
// wavelet domain: both are decomposed with the same filter bank and compared
// band by band; the difference image is the pyramid mosaic of the scaled
// absolute coefficient differences, and PSNR, RMS, MSE and the range of the
// differences are printed in total and, on request, per band.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "diag.h"
#include "diff_frame.h"
#include "wavelet.h"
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
        o.wavelet.method = std::atoi(arg);
        check_filtering_method(o.wavelet.method);
        return true;
    case 'f':
        o.wavelet.filter = std::atoi(arg);
        if (o.wavelet.filter <= 0)
            fail("filter number %d out of range\n", o.wavelet.filter);
        return true;
    case 'F':
        check_file_name(arg);
        o.wavelet.filter_file = arg;
        return true;
    case 'l':
        o.wavelet.level = std::atoi(arg);
        if (o.wavelet.level < 0)
            fail("decomposition level %d out of range\n", o.wavelet.level);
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

// The image's rows are released as soon as the transform has read them.
node_ptr decomposed(gray_image& image, int levels)
{
    node_ptr root = forward_dwt(image.data(), [&image] { image = gray_image(); });
    image = gray_image();
    int depth = 0;
    for (const wavelet_node* n = root.get(); n && n->next; n = n->next.get())
        ++depth;
    if (!root || depth != levels)
        fail("wavelet decomposition failed\n");
    return root;
}

// A band of the input tree and the same band of the original's.
struct band_pair {
    const wavelet_node* input;
    const wavelet_node* original;
    int type;
    int level;
};

// The bands in walk order, finest level first: LH, HL, HH of each level,
// then the approximation LL of the deepest.
std::vector<band_pair> band_order(const wavelet_node* a, const wavelet_node* b)
{
    std::vector<band_pair> bands;
    for (; a->next && b->next; a = a->next.get(), b = b->next.get()) {
        const int level = a->lh->level;
        bands.push_back({a->lh.get(), b->lh.get(), band_lh, level});
        bands.push_back({a->hl.get(), b->hl.get(), band_hl, level});
        bands.push_back({a->hh.get(), b->hh.get(), band_hh, level});
    }
    bands.push_back({a, b, band_ll, a->level});
    return bands;
}

struct band_stats {
    double dmin = 0;  // smallest and largest |d|
    double dmax = 0;
    double sum_sq = 0;
};

band_stats compared(const band_pair& p)
{
    band_stats s;
    if (compare_subbands(p.input, p.original, p.type, s.dmin, s.dmax, s.sum_sq) < 0)
        fail("wavelet decomposition failed\n");
    return s;
}

// Writes pixel(|d|) of every coefficient of the band at its place in the
// mosaic, subband_origin of the image size.
template <class Pixel>
void write_band(imatrix& image, const band_pair& p, Pixel&& pixel)
{
    int x0 = 0;
    int y0 = 0;
    subband_origin(image.cols(), image.rows(), p.type, p.level, x0, y0);
    const double_image& a = *p.input->band;
    const double_image& b = *p.original->band;
    for (int r = 0; r < a.height && y0 + r < image.rows(); ++r)
        for (int c = 0; c < a.width && x0 + c < image.cols(); ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * a.width + c;
            image[y0 + r][x0 + c] = pixel(std::fabs(a.data[i] - b.data[i]));
        }
}

// (|d| - dmin) / (dmax - dmin) x maxval, clipped; 0 where the range is empty.
void write_band_diff_scaled(imatrix& image, const band_pair& p, double dmin, double dmax,
                            gray maxval)
{
    write_band(image, p, [=](double d) {
        return dmax == dmin ? 0 : clipped_sample((d - dmin) / (dmax - dmin) * maxval);
    });
}

void write_band_diff_factor(imatrix& image, const band_pair& p, int factor)
{
    write_band(image, p, [=](double d) { return difference_sample(d, factor); });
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

// Pass 1 gathers the statistics (and writes each band with -m -1), pass 2
// writes the bands with the global range or the factor.
totals compare_bands(const diff_run& run, const std::vector<band_pair>& bands, bool per_band,
                     imatrix& image)
{
    const gray maxval = run.input_header.maxval;
    totals t;
    for (const band_pair& p : bands) {
        const band_stats s = compared(p);
        if (run.factor == scale_per_band)
            write_band_diff_scaled(image, p, s.dmin, s.dmax, maxval);
        t.gmin = s.dmin < t.gmin ? s.dmin : t.gmin;
        t.gmax = s.dmax > t.gmax ? s.dmax : t.gmax;
        t.sum_sq += s.sum_sq;
        if (per_band)
            print_band_stats(stats_stream(run), p, s);
    }
    for (const band_pair& p : bands) {
        if (run.factor == scale_global)
            write_band_diff_scaled(image, p, t.gmin, t.gmax, maxval);
        else if (run.factor > 0)
            write_band_diff_factor(image, p, run.factor);
    }
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    wavelet_diff_options o;
    diff_run run = start_diff_tool(argc, argv, wavelet_diff_tool,
                                   [&o](diff_run& r, int opt, const char* arg) {
                                       return wavelet_diff_option(o, r, opt, arg);
                                   });
    read_diff_images(run);
    const int cols = run.image.cols();
    const int rows = run.image.rows();
    o.wavelet.level = checked_level(o.wavelet.level, cols, rows);
    init_wavelet_transform(cols, rows, o.wavelet);
    const node_ptr input = decomposed(run.image, o.wavelet.level);
    const node_ptr original = decomposed(run.original_image, o.wavelet.level);

    imatrix image = alloc_imatrix(cols, rows);  // zero-filled: every sample defined
    if (!image)
        fail("unable to allocate the difference image (%d x %d)\n", cols, rows);
    const totals t = compare_bands(run, band_order(input.get(), original.get()), o.per_band, image);
    if (writes_image(run))
        write_difference_image(run, image);
    if (prints_stats(run)) {
        std::FILE* f = stats_stream(run);
        print_error_measures(f, measure_errors(t.sum_sq, static_cast<double>(cols) * rows));
        print_difference_range(f, t.gmin, t.gmax);
    }
    return finish_diff_tool(run);
}
