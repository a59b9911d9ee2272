// XA header reading and the per-band marking and extraction (see xa_method.h).
#include "xa_method.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

#include "diag.h"
#include "ki_method.h"

namespace {

constexpr double embed_exponent = 1.2;
constexpr double extract_exponent = 0.8333333333333334;  // 1 / 1.2

bool significant(double c) { return std::fabs(c) > xa_threshold; }

// A band's significant coefficients (|c| > xa_threshold) with their ranks in
// the KI scan order, column by column: one pass row by row (cache-friendly
// on wide bands) lists them, their count per column gives the rank of each
// column's first one, and the list is then walked in its own row order.
struct scan_ranks {
    std::vector<std::size_t> found;  // sample indices, row by row
    std::vector<std::size_t> next;   // per column of the scan: the rank of its next one
    std::size_t width = 0;
    std::size_t x_first = 0;
};

scan_ranks rank_significant(const double_image& band)
{
    scan_ranks s;
    const ki_scan_range r = ki_band_scan(band.width, band.height);
    if (r.x_first > r.x_last || r.y_first > r.y_last)
        return s;
    s.width = static_cast<std::size_t>(band.width);
    s.x_first = static_cast<std::size_t>(r.x_first);
    const auto columns = static_cast<std::size_t>(r.x_last - r.x_first) + 1;
    std::vector<std::size_t> per_column(columns, 0);
    const auto take = [&](std::size_t row, std::size_t c) {
        if (significant(band.data[row + c])) {
            s.found.push_back(row + c);
            ++per_column[c - s.x_first];
        }
    };
    // Most coefficients are not significant: a block of them is passed over
    // with one test.
    constexpr std::size_t block = 8;
    const auto x_end = static_cast<std::size_t>(r.x_last) + 1;
    for (int y = r.y_first; y <= r.y_last; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * s.width;
        const double* v = band.data.data() + row;
        std::size_t x = s.x_first;
        for (; x + block <= x_end; x += block) {
            bool any = false;
            for (std::size_t j = x; j < x + block; ++j)
                any |= significant(v[j]);
            if (any)
                for (std::size_t j = x; j < x + block; ++j)
                    take(row, j);
        }
        for (; x < x_end; ++x)
            take(row, x);
    }
    s.next.resize(columns);
    std::size_t rank = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        s.next[c] = rank;
        rank += per_column[c];
    }
    return s;
}

// Calls visit(sample index, rank) for each significant coefficient, in the
// order of the list; each rank is handed out once.
template <class Visit>
void for_each_ranked(scan_ranks& s, Visit&& visit)
{
    for (const std::size_t i : s.found)
        visit(i, s.next[i % s.width - s.x_first]++);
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
    check_header_alpha(run, p.alpha);
    if (with_values)
        p.values = read_values(run.signature, p.n, xa_max_length);
    run.signature.close();
    return p;
}

int xa_embed_subband(wavelet_node* node, int type, double alpha, const std::vector<double>& w,
                     int verbosity)
{
    double_image& band = *node->band;
    scan_ranks ranks = rank_significant(band);
    for_each_ranked(ranks, [&](std::size_t i, std::size_t k) {
        const double c = band.data[i];
        band.data[i] = c + alpha * std::pow(std::fabs(c), embed_exponent) * w[k % w.size()];
    });
    const int count = static_cast<int>(ranks.found.size());
    if (verbosity >= 4)
        std::fprintf(stderr, "%s: watermarking %s%d, size %d x %d; embedded %d coeffs.\n",
                     program_name(), subband_name(type), node->level, band.width, band.height,
                     count);
    return count;
}

xa_band_plan xa_plan_subband(const wavelet_node* original, int type, double alpha,
                             std::vector<std::size_t>& at, std::size_t capacity, int verbosity)
{
    const double_image& o = *original->band;
    scan_ranks ranks = rank_significant(o);
    if (ranks.found.size() > capacity)
        fail("more coefficients in a band than a first-level band holds\n");
    xa_band_plan plan;
    plan.alpha = alpha;
    reserve_values(plan.original, ranks.found.size());
    reserve_values(plan.rank, ranks.found.size());
    for_each_ranked(ranks, [&](std::size_t i, std::size_t k) {
        plan.original.push_back(o.data[i]);
        plan.rank.push_back(k);
    });
    at = std::move(ranks.found);
    if (verbosity >= 4)
        std::fprintf(stderr, "%s: extracting %s%d, size %d x %d; extracted %d coeffs.\n",
                     program_name(), subband_name(type), original->level, o.width, o.height,
                     static_cast<int>(at.size()));
    return plan;
}

int xa_plan_values(const xa_band_plan& plan, const double* r, std::vector<double>& values)
{
    reserve_values(values, plan.original.size());
    values.resize(plan.original.size());
    for (std::size_t j = 0; j < plan.original.size(); ++j) {
        const double oc = plan.original[j];
        values[plan.rank[j]] =
            (r[j] - oc) / (plan.alpha * std::pow(std::fabs(oc), extract_exponent));
    }
    return static_cast<int>(values.size());
}
