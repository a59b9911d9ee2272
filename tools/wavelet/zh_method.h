// What the ZH embedder and extractor share: the reading of the ZHSG header,
// the level threshold and the marking order.
//
// A level's three detail bands (LH, HL, HH, count coefficients each) are
// taken interleaved in storage order: LH[0], HL[0], HH[0], LH[1], ... The
// level threshold T is the K-th largest of these 3 x count signed values,
// K = min(n + 1, 3 x count), so at most n of them lie strictly above it
// (every value above the minimum when K = 3 x count). Both programs compute
// T on the unmarked coefficients (the embedder's host, the extractor's
// original) and walk the positions in interleaved order, stopping before a
// position once n coefficients are taken: the coefficients strictly above T
// are marked, X' = X * (1 + alpha * w[idx]), and extracted, (R / O - 1) /
// alpha. Every level starts again at w[0]; the approximation band is left
// alone.
#pragma once

#include <cstddef>
#include <vector>

#include "sigfile.h"
#include "wavelet.h"
#include "wavelet_frame.h"

inline constexpr int zh_max_length = 32000;  // the Gaussian formats' limit

// Reads the ZHSG header over the run's options (each field while its option
// left it unset; n always) and refuses what check_header_setting refuses.
// A length below 1 and an alpha of 0 or less are refused (the tests of the
// generators' -n and of -a). With values (the embedder): a length above
// 32000 is refused too, and the n values are read.
zh_params read_zh_signature(wavelet_run& run, bool with_values);

// The level's detail values, interleaved; the three bands must have the
// same size. A buffer that cannot be allocated ends the run.
std::vector<double> zh_level_values(const wavelet_node* level);

// The k-th largest of the values, 1 <= k <= size, each value counted as
// often as it occurs: from the k-largest selection when k <= size / 2, else
// from the values sorted (in place: the argument is consumed).
double kth_largest(std::vector<double> values, std::size_t k);

// K = min(n + 1, size): the rank of the level threshold among size values.
std::size_t zh_rank(int n, std::size_t size);

// A marked coefficient: band 0, 1, 2 for LH, HL, HH, and its position.
struct zh_mark {
    int band;
    std::size_t i;
};

// The level threshold T of a level node for n watermark values (n >= 1) and
// the coefficients above it in marking order, as for_each_marked gives them
// (the k-th mark gets w[k]). Selected in place on the bands, in one pass;
// a level holding NaN takes T from kth_largest and the marks from
// for_each_marked. Bands of different sizes end the run.
struct zh_marks {
    double threshold = 0.0;
    std::vector<zh_mark> marks;
};
zh_marks zh_level_marks(const wavelet_node* level, int n);
// Its threshold alone.
double zh_level_threshold(const wavelet_node* level, int n);

// Calls visit(band, i, idx) for each coefficient of the level above t in
// marking order, where band is 0, 1, 2 for LH, HL, HH, i the position in the
// band and idx the watermark index (0, 1, ...). Stops before a position once
// n are taken, and never hands out an index of n or more. Returns the count.
template <class Node, class Visit>
int for_each_marked(Node* level, double t, int n, Visit&& visit)
{
    const double* bands[3] = {level->lh->band->data.data(), level->hl->band->data.data(),
                              level->hh->band->data.data()};
    const std::size_t count = level->lh->band->data.size();
    int idx = 0;
    const auto visit_position = [&](std::size_t i) {
        for (int b = 0; b < 3; ++b)
            if (bands[b][i] > t && idx < n)  // the bound holds by the rank of t; kept explicit
                visit(b, i, idx++);
    };
    // Most positions hold nothing above t: a block of them is passed over
    // with one test.
    constexpr std::size_t block = 8;
    std::size_t i = 0;
    for (; i + block <= count && idx < n; i += block) {
        bool any = false;
        for (std::size_t j = i; j < i + block; ++j)
            any |= (bands[0][j] > t) | (bands[1][j] > t) | (bands[2][j] > t);
        if (any)
            for (std::size_t j = i; j < i + block && idx < n; ++j)
                visit_position(j);
    }
    for (; i < count && idx < n; ++i)
        visit_position(i);
    return idx;
}

// Marks one level with w (n = w.size() values; nothing when empty).
void zh_embed_level(wavelet_node* level, double alpha, const std::vector<double>& w);

// Extracts one level for n watermark values in two steps, for a received
// level known only at some positions: the original's side (the positions of
// its coefficients above the level threshold go to at[band]; nothing when
// n <= 0; more than capacity of them ends the run), then the values from
// r[band][j], the received coefficient at the j-th position of the band's
// list: (R / O - 1) / alpha at each, 0 where the original coefficient is 0
// (it lies above T only when T < 0, and the quotient is not finite).
struct zh_level_plan {
    std::vector<double> original;  // o at each mark, in marking order
    std::vector<int> band;          // the band of each mark
    std::vector<std::size_t> pick;  // its place in at[band]
};
zh_level_plan zh_plan_level(const wavelet_node* original, int n, std::size_t capacity,
                            std::vector<std::size_t> (&at)[3]);
int zh_plan_values(const zh_level_plan& plan, double alpha, const double* const (&r)[3],
                   std::vector<double>& values);
