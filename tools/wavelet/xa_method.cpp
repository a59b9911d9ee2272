// XA header reading and the per-band marking and extraction (see xa_method.h).
#include "xa_method.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "diag.h"
#include "ki_method.h"

namespace {

constexpr double embed_exponent = 1.2;
constexpr double extract_exponent = 0.8333333333333334;  // 1 / 1.2

// The ranks of a band's significant coefficients (|c| > xa_threshold) in the
// KI scan order, column by column, without listing their positions: a pass
// row by row counts each column's, and the sums of the counts give the rank
// of each column's first one.
struct scan_ranks {
    ki_scan_range range;
    std::vector<std::size_t> next;  // per column of the range: the rank of its next one
    std::size_t count = 0;          // of the whole band
};

bool significant(double c) { return std::fabs(c) > xa_threshold; }

scan_ranks rank_columns(const double_image& band)
{
    scan_ranks s;
    s.range = ki_band_scan(band.width, band.height);
    const ki_scan_range& r = s.range;
    if (r.x_first > r.x_last || r.y_first > r.y_last)
        return s;
    const auto w = static_cast<std::size_t>(band.width);
    const auto x0 = static_cast<std::size_t>(r.x_first);
    const auto columns = static_cast<std::size_t>(r.x_last - r.x_first) + 1;
    // counted in doubles, exact far beyond any column's height: the
    // compiler takes the pass in vector steps only with the comparison's type
    std::vector<double> per_column(columns, 0.0);
    for (int y = r.y_first; y <= r.y_last; ++y) {
        const double* row = band.data.data() + static_cast<std::size_t>(y) * w + x0;
        for (std::size_t c = 0; c < columns; ++c)
            per_column[c] += significant(row[c]) ? 1.0 : 0.0;
    }
    s.next.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        s.next[c] = s.count;
        s.count += static_cast<std::size_t>(per_column[c]);
    }
    return s;
}

// Calls visit(sample index, rank) for each significant coefficient of the
// band, row by row (cache-friendly on wide bands); each rank is handed out
// once. visit may change the coefficient it is given.
template <class Visit>
void for_each_ranked(const double_image& band, scan_ranks& s, Visit&& visit)
{
    const ki_scan_range& r = s.range;
    if (s.count == 0)
        return;
    const auto w = static_cast<std::size_t>(band.width);
    const auto x0 = static_cast<std::size_t>(r.x_first);
    const auto columns = static_cast<std::size_t>(r.x_last - r.x_first) + 1;
    const auto visit_column = [&](std::size_t row, std::size_t c) {
        const std::size_t i = row + x0 + c;
        if (significant(band.data[i]))
            visit(i, s.next[c]++);
    };
    // Most coefficients are not significant: a block of them is passed
    // over with one test.
    constexpr std::size_t block = 8;
    for (int y = r.y_first; y <= r.y_last; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * w;
        const double* v = band.data.data() + row + x0;
        std::size_t c = 0;
        for (; c + block <= columns; c += block) {
            bool any = false;
            for (std::size_t j = c; j < c + block; ++j)
                any |= significant(v[j]);
            if (any)
                for (std::size_t j = c; j < c + block; ++j)
                    visit_column(row, j);
        }
        for (; c < columns; ++c)
            visit_column(row, c);
    }
}

}  // namespace

xa_params read_xa_signature(wavelet_run& run, bool with_values)
{
    xa_params p;
    p.alpha = run.options.alpha;
    copy_setting_fields(run.options.wavelet, p);
    read_xa_header(run.signature, p);
    // w[k mod n] needs n >= 1; only the embedder holds the values
    check_watermark_length(p.n, with_values ? xa_max_length : INT_MAX);
    check_header_setting(run, setting_of(p));
    if (with_values)
        p.values = read_values(run.signature, p.n, xa_max_length);
    else
        check_header_alpha(run, p.alpha);
    run.signature.close();
    return p;
}

int xa_embed_subband(wavelet_node* node, int type, double alpha, const std::vector<double>& w,
                     int verbosity)
{
    double_image& band = *node->band;
    scan_ranks ranks = rank_columns(band);
    for_each_ranked(band, ranks, [&](std::size_t i, std::size_t k) {
        const double c = band.data[i];
        band.data[i] = c + alpha * std::pow(std::fabs(c), embed_exponent) * w[k % w.size()];
    });
    const int count = static_cast<int>(ranks.count);
    if (verbosity >= 4)
        std::fprintf(stderr, "%s: watermarking %s%d, size %d x %d; embedded %d coeffs.\n",
                     program_name(), subband_name(type), node->level, band.width, band.height,
                     count);
    return count;
}

int xa_extract_subband(const wavelet_node* received, const wavelet_node* original, int type,
                       double alpha, std::vector<double>& values, std::size_t capacity,
                       int verbosity)
{
    const double_image& r = *received->band;
    const double_image& o = *original->band;
    scan_ranks ranks = rank_columns(o);
    if (ranks.count > capacity)
        fail("more coefficients in a band than a first-level band holds\n");
    values.resize(ranks.count);
    for_each_ranked(o, ranks, [&](std::size_t i, std::size_t k) {
        const double oc = o.data[i];
        values[k] = (r.data[i] - oc) / (alpha * std::pow(std::fabs(oc), extract_exponent));
    });
    const int count = static_cast<int>(values.size());
    if (verbosity >= 4)
        std::fprintf(stderr, "%s: extracting %s%d, size %d x %d; extracted %d coeffs.\n",
                     program_name(), subband_name(type), received->level, r.width, r.height,
                     count);
    return count;
}
