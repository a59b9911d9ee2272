// XE triple walk, lattice and header reading (see xe_method.h).
#include "xe_method.h"

#include <cmath>
#include <utility>

#include "bits.h"
#include "diag.h"
#include "rng.h"

namespace {

// Farthest that mid may lie above lo, in lattice steps: beyond it the walk
// is taken as one that does not end (a lo below 0 with |hi| barely above
// |lo| gives a step many orders below the triple's spread).
constexpr double xe_max_steps = 65536;

// The lattice step D of a triple, or none when the triple is degenerate
// before any step is taken.
std::optional<double> lattice_step(double alpha, double lo, double mid, double hi)
{
    const double d = alpha * (std::fabs(hi) - std::fabs(lo)) * 0.5;
    if (!(std::isfinite(d) && d > 0))  // also a NaN alpha
        return std::nullopt;
    if (mid - lo > xe_max_steps * d || lo + d == lo)
        return std::nullopt;
    return d;
}

}  // namespace

int xe_triple_count(int width, int height)
{
    return width > 3 ? height * ((width - 3 + 2) / 3) : 0;
}

xe_triple xe_sort_triple(const double* row, int c)
{
    double v[3] = {row[c], row[c + 1], row[c + 2]};
    int col[3] = {c, c + 1, c + 2};
    const auto exchange = [&](int i, int j) {
        if (v[j] < v[i]) {
            std::swap(v[i], v[j]);
            std::swap(col[i], col[j]);
        }
    };
    exchange(0, 1);
    exchange(1, 2);
    exchange(0, 1);
    return {v[0], v[1], v[2], col[1]};
}

std::optional<double> xe_quantize_middle(double alpha, double lo, double mid, double hi, int b)
{
    const std::optional<double> step = lattice_step(alpha, lo, mid, hi);
    if (!step)
        return std::nullopt;
    const double d2 = 2 * *step;
    double l = b ? lo + *step : lo;
    while (l + d2 < mid) {
        const double next = l + d2;
        if (next == l)
            return std::nullopt;
        l = next;
    }
    const double h = l + d2;
    if (h == l)
        return std::nullopt;
    return mid - l < h - mid ? l : h;  // a tie goes to the upper point
}

std::optional<int> xe_detect_bit(double alpha, double lo, double mid, double hi)
{
    const std::optional<double> step = lattice_step(alpha, lo, mid, hi);
    if (!step)
        return std::nullopt;
    const double d = *step;
    double e = lo;  // the first lattice point at or above mid, lo + j D
    int j = 0;
    while (e < mid) {
        const double next = e + d;
        if (next == e)
            return std::nullopt;
        e = next;
        ++j;
    }
    // the point below counts only when strictly nearer
    return std::fabs(e - d - mid) < std::fabs(e - mid) ? (j + 1) % 2 : j % 2;
}

void xe_embed_band(double_image& band, const xe_params& sig, int verbosity)
{
    const auto w = static_cast<std::size_t>(band.width);
    for_each_xe_triple(band, [&](int k, int r, int c, const xe_triple& t) {
        const int b = get_bit1(k % sig.n);
        const double v = xe_quantize_middle(sig.strength, t.lo, t.mid, t.hi, b).value_or(t.mid);
        if (verbosity >= 2)
            std::fprintf(stderr, "%s: embedding #%d (= %d) at (%d/%d); %f < %f -> %f < %f\n",
                         program_name(), k, b, c, r, t.lo, t.mid, v, t.hi);
        band.data[static_cast<std::size_t>(r) * w + static_cast<std::size_t>(t.mid_column)] = v;
    });
}

// The extracted bits overwrite the signature's from bit 0 upward, so the
// unused bits of the last written byte keep what the signature put there.
int xe_extract_band(const double_image& band, const xe_params& sig, int verbosity)
{
    int m = 0;
    for_each_xe_triple(band, [&](int k, int r, int c, const xe_triple& t) {
        const int bit = xe_detect_bit(sig.strength, t.lo, t.mid, t.hi).value_or(0);
        if (k < bit_buffer_bits)
            set_bit1(k, bit);
        if (verbosity >= 2) {
            // the bit stored for triple k mod n (for n = 0, triple k's own)
            const int i = sig.n > 0 ? k % sig.n : k;
            std::fprintf(stderr, "%s: extracting #%d (= %d) at (%d/%d); %f < %f < %f\n",
                         program_name(), k, i < bit_buffer_bits ? get_bit1(i) : bit, c, r, t.lo,
                         t.mid, t.hi);
        }
        m = k + 1;
    });
    return m;
}

xe_params read_xe_signature(wavelet_run& run, int min_bits)
{
    const wavelet_options& o = run.options;
    xe_params p;
    p.strength = o.alpha;
    copy_setting_fields(o.wavelet, p);
    read_xe_header(run.signature, p);
    check_header_setting(run, xe_setup(p));
    check_header_alpha(run, p.strength);
    if (p.n < min_bits)
        fail("watermark length %d out of range\n", p.n);
    rng_seed(p.seed);  // nothing is drawn: the embedding does not depend on it
    read_packed_bits(run.signature, p.n, bits1());
    run.signature.close();
    return p;
}

wavelet_setting xe_setup(const xe_params& p)
{
    return setting_of(p);
}

void xe_report_start(const wavelet_run& run, const xe_params& p)
{
    if (run.options.verbosity >= 1)
        std::fprintf(stderr,
                     "%s: embedding %d bits with strength %f in\n  %d x %d host image, "
                     "decomposition level %d\n",
                     program_name(), p.n, p.strength, run.image.cols(), run.image.rows(), p.level);
}
