// ZH header reading, level threshold and marking (see zh_method.h).
#include "zh_method.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

#include "diag.h"
#include "sort.h"

namespace {

// The LH, HL and HH bands of a level node.
struct level_bands {
    double_image* band[3];
    explicit level_bands(const wavelet_node* level)
        : band{level->lh->band.get(), level->hl->band.get(), level->hh->band.get()}
    {
    }
};

}  // namespace

zh_params read_zh_signature(wavelet_run& run, bool with_values)
{
    zh_params p;
    p.alpha = run.options.alpha;
    copy_setting_fields(run.options.wavelet, p);
    read_zh_header(run.signature, p);
    check_header_setting(run, setting_of(p));
    if (with_values) {
        if (p.n > zh_max_length)
            fail("watermark length %d out of range\n", p.n);
        if (p.n > 0)
            p.values = read_values(run.signature, p.n, zh_max_length);
    } else {
        check_header_alpha(run, p.alpha);
    }
    run.signature.close();
    return p;
}

std::vector<double> zh_level_values(const wavelet_node* level)
{
    const level_bands b(level);
    const double_image& lh = *b.band[0];
    const double_image& hl = *b.band[1];
    const double_image& hh = *b.band[2];
    const std::size_t count = lh.data.size();
    if (hl.data.size() != count || hh.data.size() != count)
        fail("detail bands of level %d differ in size\n", level->lh->level);
    std::vector<double> v;
    try {
        v.resize(3 * count);
    } catch (const std::exception&) {
        fail("malloc() failed\n");
    }
    for (std::size_t i = 0; i < count; ++i) {
        v[3 * i] = lh.data[i];
        v[3 * i + 1] = hl.data[i];
        v[3 * i + 2] = hh.data[i];
    }
    return v;
}

double kth_largest(std::vector<double> values, std::size_t k)
{
    const std::size_t size = values.size();
    // The selection keeps a heap of k values and scans once; it declines a
    // k above half the length, where sorting the whole buffer is no worse.
    if (size <= static_cast<std::size_t>(INT_MAX) && k <= size / 2) {
        std::vector<double> heap;
        try {
            heap.resize(k);
        } catch (const std::exception&) {
            fail("malloc() failed\n");
        }
        select_largest_doubles(values.data(), static_cast<int>(size), static_cast<int>(k),
                               heap.data());
        return heap[0];
    }
    sort_double_range(values.data(), values.data() + size - 1);
    return values[size - k];
}

std::size_t zh_rank(int n, std::size_t size)
{
    return n < 0 ? 0 : std::min(static_cast<std::size_t>(n) + 1, size);
}

double zh_level_threshold(const wavelet_node* level, int n)
{
    std::vector<double> values = zh_level_values(level);
    const std::size_t k = zh_rank(n, values.size());
    return k == 0 ? 0.0 : kth_largest(std::move(values), k);
}

void zh_embed_level(wavelet_node* level, double alpha, const std::vector<double>& w)
{
    if (w.empty())
        return;
    const int n = static_cast<int>(w.size());
    const double t = zh_level_threshold(level, n);
    const level_bands x(level);
    for_each_marked(level, t, n, [&](int b, std::size_t i, int idx) {
        x.band[b]->data[i] *= 1 + alpha * w[static_cast<std::size_t>(idx)];
    });
}

int zh_extract_level(const wavelet_node* received, const wavelet_node* original, double alpha,
                     int n, std::vector<double>& values, std::size_t capacity)
{
    values.clear();
    if (n <= 0)
        return 0;
    const double t = zh_level_threshold(original, n);
    const level_bands o(original);
    const level_bands r(received);
    for_each_marked(original, t, n, [&](int b, std::size_t i, int) {
        if (values.size() >= capacity)
            fail("more marked coefficients than the value array holds\n");
        const double oc = o.band[b]->data[i];
        values.push_back(oc == 0 ? 0.0 : (r.band[b]->data[i] / oc - 1) / alpha);
    });
    return static_cast<int>(values.size());
}
