/*
 * Turns one block at a time into a zone map, measures the pixels with it, and either shifts those
 * pixels to carry a bit or reads a bit back from their means. The path is copy_and_sort_block,
 * classify_sorted_block, block_zone_stats, then mark_block for writing or read_block_bit for
 * reading. These steps share a br_work, whose zone matrix describes just the block classified
 * last, so statistics and shifts have to use that same block position before the next one is
 * classified. Blocks come from draw_br_block, which hands out each whole block at most once.
 */
#include "br_method.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "diag.h"
#include "rng.h"
#include "sort.h"

namespace {

// Pattern tables, [row mod size][column mod size].
constexpr int pattern1[4][4] = {
    {4, 4, 8, 8},
    {4, 4, 8, 8},
    {8, 8, 4, 4},
    {8, 8, 4, 4},
};
// Starts with category B in the top left corner, unlike the other two tables. Type 2 at column 5,
// row 1 reads pattern2[1][5], which is 4.
constexpr int pattern2[8][8] = {
    {8, 8, 8, 8, 4, 4, 4, 4}, {8, 8, 8, 8, 4, 4, 4, 4},
    {8, 8, 8, 8, 4, 4, 4, 4}, {8, 8, 8, 8, 4, 4, 4, 4},
    {4, 4, 4, 4, 8, 8, 8, 8}, {4, 4, 4, 4, 8, 8, 8, 8},
    {4, 4, 4, 4, 8, 8, 8, 8}, {4, 4, 4, 4, 8, 8, 8, 8},
};
constexpr int pattern3[2][2] = {
    {4, 8},
    {8, 4},
};

// The sort reads the ints through a pointer to std::uint32_t. The language allows that for the
// unsigned counterpart of int, so a platform where the two types differ has to stop here.
static_assert(std::is_same_v<std::uint32_t, unsigned int>,
              "the work matrix is sorted as the unsigned ints it holds");

// Far inside the range of int, so a clamped shift can be converted from double without undefined
// behaviour.
constexpr double max_shift = 1048576.0;  // 2^20

[[noreturn]] void out_of_memory() { fail("unable to allocate memory\n"); }

// Tests the matrix for emptiness right away, so make_br_work can fill its matrices without further
// checks.
imatrix checked_matrix(int b)
{
    imatrix m = alloc_imatrix(b, b);
    if (!m)
        out_of_memory();
    return m;
}

// The sorted copy's k-th value, as the unsigned sample it came from.
unsigned sorted_value(const br_work& w, int k)
{
    return static_cast<unsigned>(w.sorted.data()[k]);
}

}  // namespace

// The remainder repeats the table over blocks larger than it: type 1 at column 5, row 2 reads
// pattern1[2][1], which is 8. The results 4 and 8 share no bits with the zone numbers 1 and 2,
// which lets pixel_code join the two with an OR.
int pattern_category(int type, int x, int y)
{
    switch (type) {
    case 1:
        return pattern1[y % 4][x % 4];
    case 2:
        return pattern2[y % 8][x % 8];
    case 3:
        return pattern3[y % 2][x % 2];
    default:
        return 0;
    }
}

br_work make_br_work(int b, int p, int P)
{
    br_work w;
    // Tests for overflow by division, so b * b is formed only once it fits: 46340 passes and 46341
    // is refused. The test for b < 1 comes first because it keeps a zero out of the division.
    if (b < 1 || b > INT_MAX / b)
        out_of_memory();
    w.b = b;
    w.n = b * b;
    w.sorted = checked_matrix(b);
    w.zone = checked_matrix(b);
    w.c1 = checked_matrix(b);
    w.c2 = checked_matrix(b);
    try {
        w.slope.assign(static_cast<std::size_t>(w.n), 0.0);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    } catch (const std::length_error&) {
        out_of_memory();
    }
    // A category depends only on the position inside the block, so one fill serves every block.
    // The matrices are indexed by row first, while pattern_category takes the column first.
    for (int j = 0; j < b; ++j)
        for (int i = 0; i < b; ++i) {
            w.c1[j][i] = pattern_category(p, i, j);
            w.c2[j][i] = pattern_category(P, i, j);
        }
    return w;
}

void copy_and_sort_block(br_work& w, const gray* const* rows, int x, int y)
{
    get_block(w.sorted, rows, w.b * x, w.b * y, w.b, w.b);
    // The work matrix is one contiguous block of N ints holding samples of
    // at most 65535: sorted as the unsigned values they are.
    sort_uints(reinterpret_cast<std::uint32_t*>(w.sorted.data()), w.n);
}

// Needs w.sorted in ascending order, as the slopes are unsigned differences. Example with b = 3, t
// = 5, T = 2 and sorted values 10 11 12 13 50 51 52 53 54: the largest slope is 37 at alpha = 3,
// neither bound moves, so the type is 1 with beta- = 2 and beta+ = 4. Samples below 12 go to zone
// 1, samples above 50 to zone 2, and 12, 13 and 50 stay in zone 0.
br_class classify_sorted_block(br_work& w, const gray* const* rows, int x, int y, double t,
                               double T, int verbosity)
{
    const int n = w.n;
    std::vector<double>& d = w.slope;

    // Slopes between neighbouring sorted values; the last is 0.
    for (int k = 0; k + 1 < n; ++k)
        d[static_cast<std::size_t>(k)] = static_cast<double>(sorted_value(w, k + 1) - sorted_value(w, k));
    d[static_cast<std::size_t>(n - 1)] = 0;

    // The first largest slope; d[N-1] takes no part.
    br_class c;
    // The strict comparison keeps the lowest index among equal slopes. In a flat block nothing
    // exceeds 0, so smax and alpha keep their initial zeros.
    for (int k = 0; k + 1 < n; ++k)
        if (d[static_cast<std::size_t>(k)] > c.smax) {
            c.smax = d[static_cast<std::size_t>(k)];
            c.alpha = k;
        }

    // Block type and transition bounds. Each bound loop tests the index
    // before it reads a slope.
    if (c.smax < t) {
        c.blocktype = 3;
        c.beta_minus = c.beta_plus = c.alpha;
    } else {
        // Slopes 1 30 32 1 1 1 1 1 0 with T = 2 give alpha = 2. The 30 lies within T, so beta-
        // moves from 1 to 0 and stops there, while beta+ stays at 3, which makes the type 2. As
        // the last slope is 0, beta+ can reach n only when smax is at most T.
        c.beta_minus = c.alpha - 1;
        while (c.beta_minus >= 0 && c.smax - d[static_cast<std::size_t>(c.beta_minus)] <= T)
            --c.beta_minus;
        c.beta_plus = c.alpha + 1;
        while (c.beta_plus < n && c.smax - d[static_cast<std::size_t>(c.beta_plus)] <= T)
            ++c.beta_plus;
        c.blocktype = (c.beta_minus == c.alpha - 1 && c.beta_plus == c.alpha + 1) ? 1 : 2;
    }
    if (verbosity >= 2) {
        std::fprintf(stderr, "blocktype: %d\n", c.blocktype);
        std::fprintf(stderr, "Smax = %lf, alpha = %d, beta- = %d, beta+ = %d\n", c.smax, c.alpha,
                     c.beta_minus, c.beta_plus);
    }

    // Zones, decided on the image samples. A missing bound (beta- = -1 or
    // beta+ = N: no sorted value to compare with) leaves its zone empty.
    const int b = w.b;
    const bool noise = c.blocktype == 3;
    const unsigned median = sorted_value(w, n / 2);
    // These flags guard the lookups below, since an index of -1 or n would read outside the sorted
    // copy. The 0 stored for a missing bound is never compared.
    const bool has_lower = noise || c.beta_minus >= 0;
    const bool has_upper = noise || c.beta_plus < n;
    const unsigned lower = noise ? median : has_lower ? sorted_value(w, c.beta_minus) : 0;
    const unsigned upper = noise ? median : has_upper ? sorted_value(w, c.beta_plus) : 0;
    // Sorting lost the pixel positions, so the samples are read again from the image. Both
    // comparisons are strict: a sample equal to a bound, or to the median in a noise block, lands
    // in zone 0.
    for (int j = 0; j < b; ++j) {
        const gray* row = rows[b * y + j] + b * x;
        for (int i = 0; i < b; ++i) {
            const unsigned v = row[i];
            int zone = 0;
            if (has_lower && v < lower)
                zone = 1;
            else if (has_upper && v > upper)
                zone = 2;
            w.zone[j][i] = zone;
        }
    }
    return c;
}

br_class classify_block(br_work& w, const gray* const* rows, int x, int y, double t, double T,
                        int verbosity)
{
    copy_and_sort_block(w, rows, x, y);
    return classify_sorted_block(w, rows, x, y, t, T, verbosity);
}

// Zone 1 with category 8 gives 9, and zone 2 with category 4 gives 6. Statistics and shifting both
// select pixels through this function, so they agree on which pixels belong to each group.
int pixel_code(const br_work& w, int j, int i)
{
    switch (w.zone[j][i]) {
    case 1:
        return 1 | w.c1[j][i];
    case 2:
        return 2 | w.c2[j][i];
    default:
        return 0;
    }
}

// Reads the zones left by the last classification, so (x, y) has to be the block classified then,
// with its samples not yet shifted.
zone_stats block_zone_stats(const br_work& w, const gray* const* rows, int x, int y,
                            int verbosity)
{
    // Sums of integer samples, exact in 64 bits.
    std::int64_t s1a = 0, s1b = 0, s2a = 0, s2b = 0;
    zone_stats s;
    const int b = w.b;
    for (int j = 0; j < b; ++j) {
        const gray* row = rows[b * y + j] + b * x;
        for (int i = 0; i < b; ++i) {
            const std::int64_t v = row[i];
            switch (pixel_code(w, j, i)) {
            case 5:
                s1a += v;
                ++s.n1a;
                break;
            case 9:
                s1b += v;
                ++s.n1b;
                break;
            case 6:
                s2a += v;
                ++s.n2a;
                break;
            case 10:
                s2b += v;
                ++s.n2b;
                break;
            default:
                break;
            }
        }
    }
    s.n1 = s.n1a + s.n1b;
    s.n2 = s.n2a + s.n2b;
    // Both counts have to be positive because the bit lies in the difference of the two means.
    // This also keeps the divisions below away from zero.
    s.usable1 = s.n1a > 0 && s.n1b > 0;
    s.usable2 = s.n2a > 0 && s.n2b > 0;
    if (s.usable1) {
        s.m1a = static_cast<double>(s1a) / s.n1a;
        s.m1b = static_cast<double>(s1b) / s.n1b;
        s.m1 = static_cast<double>(s1a + s1b) / s.n1;
    } else if (verbosity >= 1) {
        std::fprintf(stderr, "zone 1 unusable\n");
    }
    if (s.usable2) {
        s.m2a = static_cast<double>(s2a) / s.n2a;
        s.m2b = static_cast<double>(s2b) / s.n2b;
        s.m2 = static_cast<double>(s2a + s2b) / s.n2;
    } else if (verbosity >= 1) {
        std::fprintf(stderr, "zone 2 unusable\n");
    }
    return s;
}

void print_block(const gray* const* rows, int x, int y, int w, int h)
{
    for (int r = y; r < y + h; ++r) {
        for (int c = x; c < x + w; ++c)
            std::fprintf(stderr, "%3d ", static_cast<int>(rows[r][c]));
        std::fprintf(stderr, "\n");
    }
}

void print_block(const imatrix& m, int x, int y, int w, int h)
{
    for (int r = y; r < y + h; ++r) {
        for (int c = x; c < x + w; ++c)
            std::fprintf(stderr, "%3d ", m[r][c]);
        std::fprintf(stderr, "\n");
    }
}

// With m = 100, n = 10, nb = 4 and q = 5, bit 1 gives A = (1000 + 20) / 10 = 102 and B = 97. The
// six A and four B pixels then still average (612 + 388) / 10 = 100. Bit 0 gives 98 and 103.
br_targets target_means(const zone_stats& s, int bit, double q)
{
    // As written, (m n +- nB q) / n and then B from A: a simplified form
    // rounds differently at the integer boundaries that floor() meets next.
    const auto zone = [bit, q](double m, int n, int nb, double& a, double& b) {
        if (bit) {
            a = (m * n + nb * q) / n;
            b = a - q;
        } else {
            a = (m * n - nb * q) / n;
            b = a + q;
        }
    };
    br_targets t;
    if (s.usable1)
        zone(s.m1, s.n1, s.n1b, t.m1a, t.m1b);
    if (s.usable2)
        zone(s.m2, s.n2, s.n2b, t.m2a, t.m2b);
    return t;
}

int br_shift(double target, double mean)
{
    // Rounds towards minus infinity, not towards zero: a target of 97 with a mean of 99.5 gives
    // -3.
    const double delta = std::floor(target - mean);
    // Has to come before the clamp, which cannot order a NaN, and before the conversion to int,
    // which is undefined for one.
    if (std::isnan(delta))
        return 0;
    return static_cast<int>(std::clamp(delta, -max_shift, max_shift));
}

// Each category gets one whole-number shift. Both are rounded down separately, so before clipping
// the distance between the means can miss q by less than 1.
br_shifts block_shifts(const zone_stats& s, const br_targets& m)
{
    br_shifts d;
    if (s.usable1) {
        d.d1a = br_shift(m.m1a, s.m1a);
        d.d1b = br_shift(m.m1b, s.m1b);
    }
    if (s.usable2) {
        d.d2a = br_shift(m.m2a, s.m2a);
        d.d2b = br_shift(m.m2b, s.m2b);
    }
    return d;
}

// Widening before the addition keeps a negative delta from wrapping: 3 with -8 gives 0, and 250
// with 9 gives 255.
gray shifted_sample(gray v, int delta)
{
    const std::int64_t sum = static_cast<std::int64_t>(v) + delta;
    return static_cast<gray>(std::clamp<std::int64_t>(sum, 0, 255));
}

// Takes the zones from w, not from the samples, so pixels already changed in this loop do not
// affect how later ones are sorted into groups.
void shift_block(const br_work& w, gray** rows, int x, int y, const br_shifts& d)
{
    const int b = w.b;
    for (int j = 0; j < b; ++j) {
        gray* row = rows[b * y + j] + b * x;
        for (int i = 0; i < b; ++i) {
            switch (pixel_code(w, j, i)) {
            case 5:
                row[i] = shifted_sample(row[i], d.d1a);
                break;
            case 9:
                row[i] = shifted_sample(row[i], d.d1b);
                break;
            case 6:
                row[i] = shifted_sample(row[i], d.d2a);
                break;
            case 10:
                row[i] = shifted_sample(row[i], d.d2b);
                break;
            default:
                break;  // zone 0 keeps its sample
            }
        }
    }
}

void mark_block(const br_work& w, gray** rows, int x, int y, const zone_stats& s, int bit,
                double q, int verbosity)
{
    if (verbosity >= 3) {
        std::fprintf(stderr, "m_1 = %lf, m_1A = %lf, m_1B = %lf\n", s.m1, s.m1a, s.m1b);
        std::fprintf(stderr, "m_2 = %lf, m_2A = %lf, m_2B = %lf\n", s.m2, s.m2a, s.m2b);
    }
    // The shifts are derived from the means in s, so s has to be measured before any pixel of the
    // block changes.
    const br_targets m = target_means(s, bit, q);
    const br_shifts d = block_shifts(s, m);
    if (verbosity >= 3) {
        if (s.usable1)
            std::fprintf(stderr, "m*_1A = %lf, m*_1B = %lf\n", m.m1a, m.m1b);
        if (s.usable2)
            std::fprintf(stderr, "m*_2A = %lf, m*_2B = %lf\n", m.m2a, m.m2b);
        std::fprintf(stderr, "var %d %d %d %d\n", d.d1a, d.d1b, d.d2a, d.d2b);
    }
    shift_block(w, rows, x, y, d);
}

br_decision decide_two_zones(double sigma1, double sigma2, int n1, int n2)
{
    // The near-zero test runs first, so the sign tests after it see two clearly nonzero
    // differences. A positive product means both zones agree, and the sign of sigma1 alone settles
    // the bit.
    const double product = sigma1 * sigma2;
    if (std::fabs(product) < 0.001)
        return {3, std::max(std::fabs(sigma1), std::fabs(sigma2)) > 0 ? 1 : 0};
    if (product > 0)
        return {1, sigma1 > 0 ? 1 : 0};
    // product < 0 (a NaN product cannot arise from finite means)
    return {2, sigma1 * n1 + sigma2 * n2 > 0 ? 1 : 0};
}

// With a single usable zone the comparison is strict, so equal means read as 0. Case 0 tells the
// caller that its bit value carries no information.
br_decision decide_bit(const zone_stats& s)
{
    if (s.usable1 && s.usable2)
        return decide_two_zones(s.m1a - s.m1b, s.m2a - s.m2b, s.n1, s.n2);
    if (s.usable1)
        return {4, s.m1a > s.m1b ? 1 : 0};
    if (s.usable2)
        return {5, s.m2a > s.m2b ? 1 : 0};
    return {0, 0};
}

br_decision read_block_bit(const zone_stats& s, int verbosity)
{
    if (verbosity >= 3 && s.usable1 && s.usable2) {
        std::fprintf(stderr, "m_1A = %lf, m_1B = %lf\n", s.m1a, s.m1b);
        std::fprintf(stderr, "m_2A = %lf, m_2B = %lf\n", s.m2a, s.m2b);
        std::fprintf(stderr, "sigma1 = %lf, sigma2 = %lf\n", s.m1a - s.m1b, s.m2a - s.m2b);
    }
    return decide_bit(s);
}

bool br_capacity_ok(int cols, int rows, int b, int n)
{
    // Each division drops the partial blocks at the edge: 100 x 60 pixels with b = 16 give 6 x 3 =
    // 18 blocks, enough for 18 bits but not 19.
    const std::int64_t blocks = static_cast<std::int64_t>(rows / b) * (cols / b);
    return blocks >= n;
}

// Sets left to the number of clear flags, an equality that draw_br_block keeps. An image smaller
// than one block in either direction gets no flags and left = 0.
br_draw start_br_draw(int cols, int rows, int b)
{
    br_draw d;
    d.block_cols = cols / b;
    d.block_rows = rows / b;
    d.left = static_cast<std::int64_t>(d.block_cols) * d.block_rows;
    try {
        d.drawn.assign(static_cast<std::size_t>(d.left), 0);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    } catch (const std::length_error&) {
        out_of_memory();
    }
    return d;
}

bool draw_br_block(br_draw& d, int& x, int& y)
{
    // Ends the search when no clear flag remains, as the loop below would never finish. It also
    // protects the remainders from a zero divisor, since left is 0 whenever a block count is 0.
    if (d.left <= 0)
        return false;
    for (;;) {
        // Two separate statements fix the order in which the generator is consumed. Swapping them,
        // or drawing only one coordinate again after a repeat, would change the block sequence and
        // part the extractor from the embedder.
        const int bx = rng_next() % d.block_cols;
        const int by = rng_next() % d.block_rows;
        // Flags are stored row by row: with 6 block columns, block (2, 1) has index 1 * 6 + 2 = 8.
        unsigned char& flag =
            d.drawn[static_cast<std::size_t>(by) * static_cast<std::size_t>(d.block_cols) +
                    static_cast<std::size_t>(bx)];
        if (flag)
            continue;  // drawn before: both coordinates anew, x first
        flag = 1;
        --d.left;
        x = bx;
        y = by;
        return true;
    }
}
