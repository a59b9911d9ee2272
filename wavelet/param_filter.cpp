/*
 * Turns angles into filter taps and installs them as a filter bank. Each generator computes one
 * prototype h, drops near-zero taps at its ends, and derives the requested kind by reversal for
 * low-pass or by alternating signs for high-pass, so the filters of a bank stay matched. The bank
 * builders run a generator once per kind and hand the bank over only when every kind succeeded.
 */
#include "param_filter.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "wavelet.h"

namespace {

// Slightly above pi, so the double nearest to pi passes although the bound itself is refused.
constexpr double angle_bound = 3.1415926536;
constexpr double zero_tap = 1e-15;
constexpr int pollen_count = 6;

bool known_kind(int kind) { return kind >= 1 && kind <= 4; }

bool angle_in_range(const char* name, double angle)
{
    if (angle < -angle_bound || angle >= angle_bound) {
        std::fprintf(stderr, "%s %f out of range\n", name, angle);
        return false;
    }
    return true;
}

// Sets taps below zero_tap in magnitude to 0; first and last are the indices
// of the first and last non-zero tap (last < first when there is none).
void trim(double* h, int size, int& first, int& last)
{
    // Clears rounding leftovers. For one lattice angle of pi, sin gives about 1.2e-16 instead of 0
    // and the last two taps come out near 4e-17; clearing them leaves a filter of 2 taps.
    for (int i = 0; i < size; ++i)
        if (std::fabs(h[i]) < zero_tap)
            h[i] = 0;
    first = 0;
    while (first < size && h[first] == 0)
        ++first;
    last = size - 1;
    while (last >= first && h[last] == 0)
        --last;
}

// Writes h[first .. last] into out, forwards with sign(i) * h[i] * scale or
// reversed with h[i] * scale, zero-fills out up to size; returns the count.
template <typename Sign>
int write_taps(double* out, int size, const double* h, int first, int last, bool reversed,
               double scale, Sign sign)
{
    int k = 0;
    // The sign depends on the index in h, not the place in out, so dropping leading taps does not
    // flip the pattern.
    if (reversed)
        for (int i = last; i >= first; --i)
            out[k++] = h[i] * scale;
    else
        for (int i = first; i <= last; ++i)
            out[k++] = sign(i) * h[i] * scale;
    for (int i = k; i < size; ++i)
        out[i] = 0;
    return k;
}

// A filter of the given taps, start -(Length / 2), end Length / 2 - 1.
wavelet_filter make_filter(const double* taps, int count, int position)
{
    wavelet_filter f = new_filter(count);
    for (int k = 0; k < count; ++k)
        f.taps[static_cast<std::size_t>(k)] = taps[k];
    f.start = -(count / 2);
    f.end = count / 2 - 1;
    f.symmetry = 1;
    f.position = position;
    return f;
}

}  // namespace

// Alpha is tested before beta and both before the kind, so a call prints at most one range
// message. With both angles 0, h is 0, 0, 1, 1, 0, 0; two taps remain, -0.5 and 0.5 for kind 1,
// 0.5 and 0.5 for kind 2.
int pollen_taps(double* out, double alpha, double beta, int kind)
{
    if (!angle_in_range("alpha", alpha) || !angle_in_range("beta", beta))
        return -1;
    if (!known_kind(kind))
        return -1;
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    const double cb = std::cos(beta), sb = std::sin(beta);
    const double d = alpha - beta;
    double h[pollen_count];
    h[0] = ((1 + ca + sa) * (1 - cb - sb) + 2 * sb * ca) / 4;
    h[1] = ((1 - ca + sa) * (1 + cb - sb) - 2 * sb * ca) / 4;
    h[2] = (1 + std::cos(d) + std::sin(d)) / 2;
    h[3] = (1 + std::cos(d) - std::sin(d)) / 2;
    // Makes the even taps sum to 1 and the odd taps too, so the alternating signs of the high-pass
    // kinds cancel to 0.
    h[4] = 1 - h[0] - h[2];
    h[5] = 1 - h[1] - h[3];
    int first, last;
    trim(h, pollen_count, first, last);
    const bool analysis = kind <= 2;
    const bool low = kind % 2 == 0;
    return write_taps(out, pollen_count, h, first, last, low, analysis ? 0.5 : 1.0,
                      [](int i) { return i % 2 ? 1.0 : -1.0; });
}

int set_pollen_filter(double alpha, double beta)
{
    auto bank = std::make_unique<filter_bank>();
    bank->type = bank_other;
    bank->name = "pollen";
    bool built = true;
    // Entry i takes kind i + 1, so entries 0 and 2 are the high-pass ones and get position 1.
    for (int i = 0; i < 4; ++i) {
        double taps[pollen_count];
        const int count = pollen_taps(taps, alpha, beta, i + 1);
        if (count < 0)
            built = false;  // every filter still reports its own range message
        else
            bank->filter[static_cast<std::size_t>(i)] =
                make_filter(taps, count, i % 2 == 0 ? 1 : 0);
    }
    if (!built)
        return -1;
    return install_filter_bank(std::move(bank));
}

// Only the parity of the kind matters here: kinds 1 and 3 give the same taps, as do 2 and 4, so an
// orthogonal bank needs just two. With n 0, angles is not read.
int gen_param_filter(double* out, int n, const double* angles, int kind)
{
    // Checked before size is computed: the largest n let through, 1073741822, gives 2147483646,
    // which still fits an int.
    if (n < 0 || n > (INT_MAX - 2) / 2 || !known_kind(kind))
        return -1;
    const int size = 2 * n + 2;
    std::vector<double> x, next;
    try {
        x.assign(static_cast<std::size_t>(size), 0.0);
        next.assign(static_cast<std::size_t>(size), 0.0);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "gen_param_filter(): malloc() failed\n");
        return -1;
    }
    x[0] = x[1] = 1 / std::sqrt(2.0);
    // Each stage grows the filter by two taps:
    //   x'[j] = ((1 + c) x[j - 2] + (1 - c) x[j] + s_j (x[L - 1 - j] - x[L - 3 - j])) / 2,
    // s_j = +s for even j, -s for odd j, x[k] = 0 outside 0 .. a - 1.
    for (int i = 0; i < n; ++i) {
        // A new tap reads old taps from both ends of x, so the stage writes into next and swaps
        // afterwards; updating in place would destroy values still needed.
        const int a = 2 * i + 2;
        const int len = a + 2;
        const double c = std::cos(angles[i]);
        const double s = std::sin(angles[i]);
        auto at = [&](int k) { return k >= 0 && k < a ? x[static_cast<std::size_t>(k)] : 0.0; };
        for (int j = 0; j < len; ++j) {
            const double sj = j % 2 == 0 ? s : -s;
            next[static_cast<std::size_t>(j)] =
                ((1 + c) * at(j - 2) + (1 - c) * at(j) + sj * (at(len - 1 - j) - at(len - 3 - j))) / 2;
        }
        x.swap(next);
    }
    int first, last;
    trim(x.data(), size, first, last);
    const bool low = kind % 2 == 0;
    return write_taps(out, size, x.data(), first, last, low, 1.0,
                      [](int i) { return i % 2 ? -1.0 : 1.0; });
}

int set_param_filter(const double* angles, int n)
{
    if (n < 0 || n > (INT_MAX - 2) / 2)
        return -1;
    const int size = 2 * n + 2;
    std::vector<double> taps;
    try {
        taps.assign(static_cast<std::size_t>(size), 0.0);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "gen_param_filter(): malloc() failed\n");
        return -1;
    }
    auto bank = std::make_unique<filter_bank>();
    bank->type = bank_orthogonal;
    bank->name = "param";
    // One array serves both kinds because each successful call rewrites all of it, trailing zeros
    // included.
    for (int i = 0; i < 2; ++i) {
        const int count = gen_param_filter(taps.data(), n, angles, i + 1);
        if (count < 0)
            return -1;
        bank->filter[static_cast<std::size_t>(i)] = make_filter(taps.data(), count, i == 0 ? 1 : 0);
    }
    return install_filter_bank(std::move(bank));
}
