// ZH header reading, level threshold and marking (see zh_method.h).
#include "zh_method.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <functional>
#include <new>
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
    // a level marks the n largest values: n >= 1; only the embedder holds them
    check_watermark_length(p.n, with_values ? zh_max_length : INT_MAX);
    check_header_setting(run, setting_of(p));
    check_header_alpha(run, p.alpha);
    if (with_values)
        p.values = read_values(run.signature, p.n, zh_max_length);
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

// A value of the level with its place in the marking order, 3 i + band.
struct candidate {
    double value;
    std::size_t order;
};

// The level threshold and the marks, read in place band by band (a rank
// does not depend on the order of the values). A buffer keeps candidates:
// it starts with the first values; whenever it is full, nth_element keeps
// its k largest and their smallest becomes the bound, and from then on only
// values above the bound are added: a value equal to it can no longer change
// the k-th largest, and the bound never exceeds T, so every value above T
// is in the buffer at the end. Blocks of values at or below the bound are
// passed over with one test. Returns false, having looked at all values,
// when one of them is NaN, which has no rank.
bool select_in_place(const level_bands& b, std::size_t count, std::size_t k, int n, zh_marks& out)
{
    const std::size_t room = 2 * k + 4096;
    std::vector<candidate> buffer;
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
                         buffer.end(),
                         [](const candidate& x, const candidate& y) { return x.value > y.value; });
        buffer.resize(k);
        bound = buffer[k - 1].value;
        bounded = true;
    };
    const auto take = [&](double x, std::size_t order) {
        if (std::isnan(x)) {
            nan = true;
            return;
        }
        if (bounded && !(x > bound))
            return;
        buffer.push_back({x, order});
        if (buffer.size() == room)
            compact();
    };
    constexpr std::size_t block = 8;
    for (std::size_t band = 0; band < 3; ++band) {
        const double* v = b.band[band]->data.data();
        std::size_t i = 0;
        for (; i + block <= count; i += block) {
            if (bounded) {
                bool any = false;  // above the bound, or NaN
                for (std::size_t j = 0; j < block; ++j)
                    any |= !(v[i + j] <= bound);
                if (!any)
                    continue;
            }
            for (std::size_t j = i; j < i + block; ++j)
                take(v[j], 3 * j + band);
        }
        for (; i < count; ++i)
            take(v[i], 3 * i + band);
    }
    if (nan)
        return false;
    compact();
    out.threshold = bound;
    std::vector<std::size_t> above;
    for (const candidate& c : buffer)
        if (c.value > bound)
            above.push_back(c.order);
    std::sort(above.begin(), above.end());
    for (const std::size_t order : above)
        if (out.marks.size() < static_cast<std::size_t>(n))  // holds by the rank of T; kept explicit
            out.marks.push_back({static_cast<int>(order % 3), order / 3});
    return true;
}

}  // namespace

zh_marks zh_level_marks(const wavelet_node* level, int n)
{
    const level_bands b(level);
    const std::size_t count = b.band[0]->data.size();
    if (b.band[1]->data.size() != count || b.band[2]->data.size() != count)
        fail("detail bands of level %d differ in size\n", level->lh->level);
    zh_marks m;
    const std::size_t k = zh_rank(n, 3 * count);
    if (k == 0 || select_in_place(b, count, k, n, m))
        return m;
    // NaN among the values: the threshold of the sorted copy, and the walk
    m.threshold = kth_largest(zh_level_values(level), k);
    for_each_marked(level, m.threshold, n,
                    [&](int band, std::size_t i, int) { m.marks.push_back({band, i}); });
    return m;
}

double zh_level_threshold(const wavelet_node* level, int n)
{
    return zh_level_marks(level, n).threshold;
}

void zh_embed_level(wavelet_node* level, double alpha, const std::vector<double>& w)
{
    if (w.empty())
        return;
    const zh_marks m = zh_level_marks(level, static_cast<int>(w.size()));
    const level_bands x(level);
    for (std::size_t idx = 0; idx < m.marks.size(); ++idx) {
        const zh_mark& at = m.marks[idx];
        x.band[at.band]->data[at.i] *= 1 + alpha * w[idx];
    }
}

zh_level_plan zh_plan_level(const wavelet_node* original, int n, std::size_t capacity,
                            std::vector<std::size_t> (&at)[3])
{
    zh_level_plan plan;
    if (n <= 0)
        return plan;
    const zh_marks m = zh_level_marks(original, n);
    if (m.marks.size() > capacity)
        fail("more marked coefficients than the value array holds\n");
    const level_bands o(original);
    try {
        for (const zh_mark& mark : m.marks) {
            plan.original.push_back(o.band[mark.band]->data[mark.i]);
            plan.band.push_back(mark.band);
            plan.pick.push_back(at[mark.band].size());
            at[mark.band].push_back(mark.i);
        }
    } catch (const std::bad_alloc&) {
        fail("malloc() failed\n\n");
    }
    return plan;
}

int zh_plan_values(const zh_level_plan& plan, double alpha, const double* const (&r)[3],
                   std::vector<double>& values)
{
    values.clear();
    reserve_values(values, plan.original.size());
    for (std::size_t k = 0; k < plan.original.size(); ++k) {
        const double oc = plan.original[k];
        const double rc = r[plan.band[k]][plan.pick[k]];
        values.push_back(oc == 0 ? 0.0 : (rc / oc - 1) / alpha);
    }
    return static_cast<int>(values.size());
}
