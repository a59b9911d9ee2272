// KI band scan, thresholds and header reading (see ki_method.h).
#include "ki_method.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "diag.h"

namespace {

constexpr int ki_max_length = 32000;

}  // namespace

ki_scan_range ki_band_scan(int width, int height)
{
    return {5, std::min(height - 6, width - 1), 5, std::min(width - 6, height - 1)};
}

std::vector<std::size_t> significant_positions(const double_image& band, double t)
{
    // One pass row by row gathers the significant positions; a stable
    // counting sort by column then puts them in scan order, column by
    // column with the rows ascending.
    const ki_scan_range r = ki_band_scan(band.width, band.height);
    if (r.x_first > r.x_last || r.y_first > r.y_last)
        return {};
    std::vector<std::size_t> found;
    for_each_scan_position(
        band,
        [&](int, int, std::size_t i) {
            if (std::fabs(band.data[i]) > t)
                found.push_back(i);
        },
        scan_order::rows);
    const auto w = static_cast<std::size_t>(band.width);
    const auto column = [&](std::size_t i) { return i % w - static_cast<std::size_t>(r.x_first); };
    std::vector<std::size_t> start(static_cast<std::size_t>(r.x_last - r.x_first) + 2, 0);
    for (const std::size_t i : found)
        ++start[column(i) + 1];
    for (std::size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    std::vector<std::size_t> positions(found.size());
    for (const std::size_t i : found)
        positions[start[column(i)]++] = i;
    return positions;
}

double subband_max_abs(const wavelet_node* band, int verbosity)
{
    double max = 0.0;
    const double_image& b = *band->band;
    // any order gives the same maximum; rows are the fast one
    for_each_scan_position(
        b,
        [&](int, int, std::size_t i) {
            const double a = std::fabs(b.data[i]);
            if (a > max)
                max = a;
        },
        scan_order::rows);
    if (verbosity >= 9)
        std::fprintf(stderr, "  subband %f\n", max);
    return max;
}

double level_max_abs(const wavelet_node* level, int verbosity)
{
    double max = 0.0;
    for_each_band(level, [&](const wavelet_node* band, int) {
        max = std::max(max, subband_max_abs(band, verbosity));
    });
    return max;
}

double ki_threshold(double max, int verbosity)
{
    const double t = std::pow(2.0, std::floor(std::log(max) / std::log(2.0)) - 1);
    if (verbosity >= 8)
        std::fprintf(stderr, "  max %f, threshold %f\n", max, t);
    return t;
}

double ki_level_alpha(double alpha, int level) { return alpha / std::pow(2.0, level - 1); }

ki_level ki_level_start(const wavelet_node* node, int level, double alpha, int verbosity)
{
    const ki_level l = {ki_threshold(level_max_abs(node, verbosity), verbosity),
                        ki_level_alpha(alpha, level)};
    if (verbosity >= 2)
        std::fprintf(stderr, "%s: level %d, threshold %f, alpha %f\n", program_name(), level,
                     l.threshold, l.alpha);
    return l;
}

ki_params read_ki_signature(wavelet_run& run, bool with_values)
{
    const wavelet_options& o = run.options;
    ki_params p;
    p.alpha = o.alpha;
    p.alpha_approx = o.alpha_approx;
    copy_setting_fields(o.wavelet, p);
    read_ki_header(run.signature, p);
    // The extractor reads no values: only the embedder needs the upper bound.
    check_watermark_length(p.n, with_values ? ki_max_length : INT_MAX);
    check_header_setting(run, ki_setup(p));
    check_header_alpha(run, p.alpha);
    check_header_alpha(run, p.alpha_approx);
    if (with_values)
        p.values = read_values(run.signature, p.n, ki_max_length);
    run.signature.close();
    return p;
}

wavelet_setting ki_setup(const ki_params& p)
{
    return setting_of(p);
}
