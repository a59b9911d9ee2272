// ZH header reading, level threshold and marking (see zh_method.h).
#include "zh_method.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <functional>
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

namespace {

// The k-th largest of the level's 3 x count values, read in place band by
// band (the rank does not depend on the order). A buffer keeps candidates:
// it starts with the first values; whenever it is full, nth_element keeps
// its k largest and their smallest becomes the bound, and from then on only
// values above the bound are added (a value equal to it can no longer
// change the k-th largest). Blocks of values at or below the bound are
// passed over with one test. Returns false, having looked at all values,
// when one of them is NaN, which has no rank.
bool select_kth_in_place(const level_bands& b, std::size_t count, std::size_t k, double& kth)
{
    const std::size_t room = 2 * k + 4096;
    std::vector<double> buffer;
    try {
        buffer.reserve(std::min(room, 3 * count));
    } catch (const std::exception&) {
        fail("malloc() failed\n");
    }
    bool bounded = false;
    double bound = 0;
    bool nan = false;
    const auto compact = [&] {
        std::nth_element(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(k - 1),
                         buffer.end(), std::greater<>());
        buffer.resize(k);
        bound = buffer[k - 1];
        bounded = true;
    };
    const auto take = [&](double x) {
        if (std::isnan(x)) {
            nan = true;
            return;
        }
        if (bounded && !(x > bound))
            return;
        buffer.push_back(x);
        if (buffer.size() == room)
            compact();
    };
    constexpr std::size_t block = 8;
    for (const double_image* band : b.band) {
        const double* v = band->data.data();
        std::size_t i = 0;
        for (; i + block <= count; i += block) {
            if (bounded) {
                bool any = false;  // above the bound, or NaN
                for (std::size_t j = 0; j < block; ++j)
                    any |= !(v[i + j] <= bound);
                if (!any)
                    continue;
            }
            for (std::size_t j = 0; j < block; ++j)
                take(v[i + j]);
        }
        for (; i < count; ++i)
            take(v[i]);
    }
    if (nan)
        return false;
    compact();
    kth = bound;
    return true;
}

}  // namespace

double zh_level_threshold(const wavelet_node* level, int n)
{
    const level_bands b(level);
    const std::size_t count = b.band[0]->data.size();
    if (b.band[1]->data.size() != count || b.band[2]->data.size() != count)
        fail("detail bands of level %d differ in size\n", level->lh->level);
    const std::size_t k = zh_rank(n, 3 * count);
    if (k == 0)
        return 0.0;
    double t = 0;
    if (select_kth_in_place(b, count, k, t))
        return t;
    return kth_largest(zh_level_values(level), k);  // NaN among them: the order of the sorts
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
