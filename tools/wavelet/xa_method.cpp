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
    std::size_t k = 0;
    for (const std::size_t i : significant_positions(band, xa_threshold)) {
        const double c = band.data[i];
        band.data[i] = c + alpha * std::pow(std::fabs(c), embed_exponent) * w[k % w.size()];
        ++k;
    }
    const int count = static_cast<int>(k);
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
    const std::vector<std::size_t> positions = significant_positions(o, xa_threshold);
    if (positions.size() > capacity)
        fail("more coefficients in a band than a first-level band holds\n");
    values.clear();
    for (const std::size_t i : positions) {
        const double oc = o.data[i];
        values.push_back((r.data[i] - oc) / (alpha * std::pow(std::fabs(oc), extract_exponent)));
    }
    const int count = static_cast<int>(values.size());
    if (verbosity >= 4)
        std::fprintf(stderr, "%s: extracting %s%d, size %d x %d; extracted %d coeffs.\n",
                     program_name(), subband_name(type), received->level, r.width, r.height,
                     count);
    return count;
}
