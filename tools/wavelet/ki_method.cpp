// KI band scan, thresholds and header reading (see ki_method.h).
#include "ki_method.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "diag.h"
#include "vector_clones.h"

namespace {

constexpr int ki_max_length = 32000;

// The band scans read every coefficient of the finest bands: built for
// each vector variant (vector_clones.h) with as many lanes as one register
// of its instruction set holds (8 for AVX-512, 4 for AVX2, 2 for plain
// x86-64's SSE2), so that no vector is split into halves or passes through
// memory, the variant of the processor chosen once.

template <int L>
struct lane_types {
    typedef double values __attribute__((vector_size(L * sizeof(double))));
    typedef long long bits __attribute__((vector_size(L * sizeof(double))));
};
template <int L>
using lanes = typename lane_types<L>::values;
template <int L>
using lane_bits = typename lane_types<L>::bits;

// a = |c[0 .. L - 1]|: the sign bits cleared, as std::fabs does.
template <int L>
VECTOR_BODY void abs_lanes(const double* c, lanes<L>& a)
{
    lane_bits<L> bits;
    std::memcpy(&bits, c, sizeof bits);
    bits &= ~(lane_bits<L>{} + (1LL << 63));
    std::memcpy(&a, &bits, sizeof a);
}

// Largest |c| of count samples, at least `max`. Each of four vectors keeps
// the largest of its share of the samples; a NaN is never larger, so the
// largest of the lanes is the largest of the row in any order.
template <int L>
VECTOR_BODY double row_max_abs_lanes(const double* c, int count, double max)
{
    constexpr int step = 4 * L;
    lanes<L> m0 = lanes<L>{} + max;
    lanes<L> m1 = m0, m2 = m0, m3 = m0;
    int x = 0;
    for (; x + step <= count; x += step) {
        lanes<L> a0, a1, a2, a3;
        abs_lanes<L>(c + x, a0);
        abs_lanes<L>(c + x + L, a1);
        abs_lanes<L>(c + x + 2 * L, a2);
        abs_lanes<L>(c + x + 3 * L, a3);
        m0 = a0 > m0 ? a0 : m0;
        m1 = a1 > m1 ? a1 : m1;
        m2 = a2 > m2 ? a2 : m2;
        m3 = a3 > m3 ? a3 : m3;
    }
    for (; x + L <= count; x += L) {
        lanes<L> a;
        abs_lanes<L>(c + x, a);
        m0 = a > m0 ? a : m0;
    }
    for (; x < count; ++x) {
        const double a = std::fabs(c[x]);
        max = a > max ? a : max;
    }
    m0 = m1 > m0 ? m1 : m0;
    m2 = m3 > m2 ? m3 : m2;
    m0 = m2 > m0 ? m2 : m0;
    for (int j = 0; j < L; ++j)
        max = m0[j] > max ? m0[j] : max;
    return max;
}

// Appends first + x for the samples x of count with |c[x]| > t, in order.
// Blocks of 2L samples without such a sample are passed over after one test.
template <int L>
VECTOR_BODY void row_significant_lanes(const double* c, int count, double t, std::size_t first,
                                       std::vector<std::size_t>& found)
{
    const lanes<L> limit = lanes<L>{} + t;
    int x = 0;
    for (; x + 2 * L <= count; x += 2 * L) {
        lanes<L> a0, a1;
        abs_lanes<L>(c + x, a0);
        abs_lanes<L>(c + x + L, a1);
        const lane_bits<L> above = (a0 > limit) | (a1 > limit);
        long long any = 0;
        for (int j = 0; j < L; ++j)
            any |= above[j];
        if (!any)
            continue;
        for (int j = x; j < x + 2 * L; ++j)
            if (std::fabs(c[j]) > t)
                found.push_back(first + static_cast<std::size_t>(j));
    }
    for (; x < count; ++x)
        if (std::fabs(c[x]) > t)
            found.push_back(first + static_cast<std::size_t>(x));
}

VECTOR_TARGET_AVX512 double row_max_abs_avx512(const double* c, int count, double max)
{
    return row_max_abs_lanes<8>(c, count, max);
}
VECTOR_TARGET_AVX2 double row_max_abs_avx2(const double* c, int count, double max)
{
    return row_max_abs_lanes<4>(c, count, max);
}
double row_max_abs_plain(const double* c, int count, double max)
{
    return row_max_abs_lanes<2>(c, count, max);
}

VECTOR_TARGET_AVX512 void row_significant_avx512(const double* c, int count, double t,
                                                 std::size_t first, std::vector<std::size_t>& found)
{
    row_significant_lanes<8>(c, count, t, first, found);
}
VECTOR_TARGET_AVX2 void row_significant_avx2(const double* c, int count, double t,
                                             std::size_t first, std::vector<std::size_t>& found)
{
    row_significant_lanes<4>(c, count, t, first, found);
}
void row_significant_plain(const double* c, int count, double t, std::size_t first,
                           std::vector<std::size_t>& found)
{
    row_significant_lanes<2>(c, count, t, first, found);
}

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
    static const auto row_significant =
        vector_pick(row_significant_avx512, row_significant_avx2, row_significant_plain);
    const auto w = static_cast<std::size_t>(band.width);
    const int count = r.x_last - r.x_first + 1;
    for (int y = r.y_first; y <= r.y_last; ++y) {
        const std::size_t first = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(r.x_first);
        row_significant(band.data.data() + first, count, t, first, found);
    }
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
    static const auto row_max_abs = vector_pick(row_max_abs_avx512, row_max_abs_avx2, row_max_abs_plain);
    double max = 0.0;
    const double_image& b = *band->band;
    // any order gives the same maximum; rows are the fast one
    const ki_scan_range r = ki_band_scan(b.width, b.height);
    const auto w = static_cast<std::size_t>(b.width);
    for (int y = r.y_first; y <= r.y_last && r.x_first <= r.x_last; ++y)
        max = row_max_abs(b.data.data() + static_cast<std::size_t>(y) * w +
                              static_cast<std::size_t>(r.x_first),
                          r.x_last - r.x_first + 1, max);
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
