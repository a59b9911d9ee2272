// DGSG header reading, band casting and measuring, DGWM writer (see dg_method.h).
#include "dg_method.h"
#include "vector_clones.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr int dg_max_length = 32000;

}  // namespace

dg_params read_dg_signature(wavelet_run& run, dg_role role)
{
    const wavelet_options& o = run.options;
    dg_params p;
    p.levels = o.wavelet.level;
    p.alpha = o.alpha;
    // Both thresholds are read while unset; the other program's field is
    // never used, which reads it over.
    (role == dg_role::embedder ? p.cast_threshold : p.detect_threshold) = o.threshold;
    p.method = o.wavelet.method;
    p.filter = o.wavelet.filter;
    p.filter_file = o.wavelet.filter_file;
    read_dg_header(run.signature, p);
    // w[i mod n] needs n >= 1
    check_watermark_length(p.n, dg_max_length);
    // The embedder's levels field has no effect: only its own three levels
    // are checked.
    check_header_setting(run, dg_setup(p, role == dg_role::embedder ? dg_embed_levels : p.levels));
    // The values that -a and -t set pass their tests: alpha and the casting
    // threshold in the embedder, the detection threshold in the extractor
    // (which writes the file's alpha to its output as it is).
    if (role == dg_role::embedder) {
        check_header_alpha(run, p.alpha);
        check_header_threshold(run, p.cast_threshold);
    } else {
        check_header_threshold(run, p.detect_threshold);
    }
    p.values = read_values(run.signature, p.n, dg_max_length);
    run.signature.close();
    return p;
}

wavelet_setting dg_setup(const dg_params& p, int levels)
{
    wavelet_setting w;
    w.level = levels;
    w.method = p.method;
    w.filter = p.filter;
    w.filter_file = p.filter_file;
    return w;
}

// Both band kernels run over the storage order i = 0 .. W*H - 1; the value
// index k = i mod n is stepped along instead of divided for.

namespace {

// One run of the cast where the value index steps from 0 without wrapping:
// c[i] with w[i]. Both arms are computed and one kept, so that the loop runs
// in vector steps (compiled for the build's vector variants, see
// vector_clones.h); each sample's value is the
// one the test selects, computed alike.
VECTOR_CLONES
void cast_run(double* c, const double* w, std::size_t count, double alpha, double t)
{
    for (std::size_t i = 0; i < count; ++i) {
        const double a = std::fabs(c[i]);
        const double cast = c[i] + alpha * a * w[i];
        c[i] = a > t ? cast : c[i];
    }
}

}  // namespace

void dg_cast_subband(double_image& band, std::span<const double> w, double alpha, double t)
{
    const std::size_t n = w.size();
    if (n == 0)  // no values: nothing to cast (the readers refuse n < 1)
        return;
    // Runs of at most n samples, each starting again at w[0].
    double* c = band.data.data();
    for (std::size_t left = band.data.size(); left > 0;) {
        const std::size_t count = std::min(left, n);
        cast_run(c, w.data(), count, alpha, t);
        c += count;
        left -= count;
    }
}

dg_band_stats dg_detect_subband(const double_image& band, std::span<const double> w, double t)
{
    const std::size_t n = w.size();
    dg_band_stats s;
    if (n == 0)
        return s;
    std::size_t k = 0;
    for (const double c : band.data) {
        if (c > t) {
            s.corr += c * w[k];
            s.magnitude += std::fabs(c);
            ++s.count;
        }
        if (++k == n)
            k = 0;
    }
    return s;
}

void write_dg_watermark_header(std::FILE* out, int levels, double alpha)
{
    std::fprintf(out, "DGWM\n%d\n%f\n", levels, alpha);
}

void write_dg_band(std::FILE* out, const dg_band_stats& s)
{
    std::fprintf(out, "%d %f %f\n", s.count, s.corr, s.magnitude);
}
