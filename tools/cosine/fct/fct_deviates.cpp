#include "fct_deviates.h"
#include "vector_clones.h"

#include <bit>
#include <cmath>

namespace {

constexpr std::int32_t deviate_mask = 123459876;
constexpr double two_pi = 6.283185307179586;

// The two halves of gauss_deviate, each with its one rounding to float.
float gauss_radius(float u1)
{
    return static_cast<float>(std::sqrt(-2 * std::log(static_cast<double>(u1))));
}

float gauss_from(float u2, float q)
{
    return static_cast<float>(std::cos(two_pi * static_cast<double>(u2)) * static_cast<double>(q));
}

// ---- Deviates in batches ---------------------------------------------------
//
// The detectors draw millions of deviates, and the library's log and cos take
// most of that time. A batch computes both with short polynomials that the
// compiler runs in vector lanes, and keeps the bits through one argument:
// each result is rounded to float, and a double that lies within a known
// distance of the value computed through the library rounds to the same
// float as that value unless a point halfway between two floats lies within
// that distance. Such values, and every special one (0, 1, infinities, tiny
// results), go to gauss_radius and gauss_from themselves.
//
// The distances: over every float u in [2^-32, 1] (the uniform deviates lie
// above 4.6e-10) the polynomials differ from the system's log by at most
// 2.3e-16 relative and from its cos by at most 1.2e-16 absolute (one ulp);
// the bounds below leave a margin of more than ten times that, so that any
// library within a few ulps of the exact values keeps them. The cosine's
// bound is absolute, so results near a zero of the cosine, where floats lie
// densely, fall back.
constexpr double log_error = 4e-15;
constexpr double cos_error = 2e-15;
constexpr float smallest_fast_uniform = 0x1p-32f;
constexpr double smallest_fast_result = 1e-30;

// Whether the positive double v rounds to the float f = (float)v however it
// moves by up to `error`: v lies farther than that from both points halfway
// to f's neighbours.
inline bool rounds_surely(double v, float f, double error)
{
    const std::uint32_t b = std::bit_cast<std::uint32_t>(f);
    const double below = 0.5 * (static_cast<double>(f) + static_cast<double>(std::bit_cast<float>(b - 1)));
    const double above = 0.5 * (static_cast<double>(f) + static_cast<double>(std::bit_cast<float>(b + 1)));
    return (v - below > error) & (above - v > error);
}

// log u for a normal float u in (0, 1]: u = 2^e m with m in [sqrt(1/2),
// sqrt(2)), log u = e log 2 + log(1 + f), f = m - 1 (exact), and
// log(1 + f) = 2 atanh(s), s = f / (2 + f), |s| < 0.172, as the odd series
// 2 s (1 + s^2/3 + s^4/5 + ... + s^24/25); log 2 in two parts.
inline double fast_log(float u)
{
    const std::uint32_t b = std::bit_cast<std::uint32_t>(u);
    int e = static_cast<int>(b >> 23) - 127;
    double m = static_cast<double>(std::bit_cast<float>((b & 0x7fffffu) | 0x3f800000u));
    const bool high = m > 1.4142135623730951;
    m = high ? 0.5 * m : m;
    e = high ? e + 1 : e;
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    double p = 1.0 / 25;
    p = p * z + 1.0 / 23;
    p = p * z + 1.0 / 21;
    p = p * z + 1.0 / 19;
    p = p * z + 1.0 / 17;
    p = p * z + 1.0 / 15;
    p = p * z + 1.0 / 13;
    p = p * z + 1.0 / 11;
    p = p * z + 1.0 / 9;
    p = p * z + 1.0 / 7;
    p = p * z + 1.0 / 5;
    p = p * z + 1.0 / 3;
    const double log1pf = 2.0 * s + 2.0 * s * (z * p);
    const double de = static_cast<double>(e);
    return de * 6.93147180369123816490e-01 + (de * 1.90821492927058770002e-10 + log1pf);
}

// cos x for x in [0, 2 pi]: x = n pi/2 + r with n the nearest integer
// (0..4) and |r| <= pi/4 (pi/2 in three parts, n times the first two exact),
// then cos x = cos r, -sin r, -cos r, sin r by n mod 4, from the Taylor
// series to r^16 and r^17.
inline double fast_cos(double x)
{
    constexpr double shifter = 0x1.8p52;
    const double n = (x * 6.36619772367581382433e-01 + shifter) - shifter;
    const double r = ((x - n * 1.57079632673412561417e+00) - n * 6.07710050630396597660e-11) -
                     n * 2.02226624879595063154e-21;
    const double z = r * r;
    double c = 1.0 / 20922789888000.0;
    c = c * z - 1.0 / 87178291200.0;
    c = c * z + 1.0 / 479001600.0;
    c = c * z - 1.0 / 3628800.0;
    c = c * z + 1.0 / 40320.0;
    c = c * z - 1.0 / 720.0;
    c = c * z + 1.0 / 24.0;
    c = c * z - 0.5;
    c = c * z + 1.0;
    double s = 1.0 / 355687428096000.0;
    s = s * z - 1.0 / 1307674368000.0;
    s = s * z + 1.0 / 6227020800.0;
    s = s * z - 1.0 / 39916800.0;
    s = s * z + 1.0 / 362880.0;
    s = s * z - 1.0 / 5040.0;
    s = s * z + 1.0 / 120.0;
    s = s * z - 1.0 / 6.0;
    s = r + r * (z * s);
    const int quadrant = static_cast<int>(n);
    const double v = (quadrant & 1) != 0 ? s : c;
    return (((quadrant + 1) >> 1) & 1) != 0 ? -v : v;
}

// q[i] = gauss_radius(u1[i]) where it surely rounds the same, ok[i] telling;
// returns how many are not. The compiler takes as many elements a step as
// the narrowest type fills a vector with, so the type of the flags sets the
// loop's shape (see deviates_avx512).
template <typename Flag>
VECTOR_BODY int fast_radii(const float* __restrict u1, float* __restrict q, Flag* __restrict ok, int n)
{
    int unsure = 0;
    for (int i = 0; i < n; ++i) {
        const bool usable = (u1[i] >= smallest_fast_uniform) & (u1[i] < 1.0f);
        // Outside the usable range the value is meaningless but harmless.
        const double v = std::sqrt(-2.0 * fast_log(u1[i]));
        const auto f = static_cast<float>(v);
        q[i] = f;
        const bool sure = usable & rounds_surely(v, f, log_error * v);
        ok[i] = sure;
        unsure += !sure;
    }
    return unsure;
}

// g[i] = gauss_from(u2[i], q[i]) where it surely rounds the same; returns
// how many are not.
template <typename Flag>
VECTOR_BODY int fast_products(const float* __restrict u2, const float* __restrict q, float* __restrict g,
                              Flag* __restrict ok, int n)
{
    int unsure = 0;
    for (int i = 0; i < n; ++i) {
        const double qi = static_cast<double>(q[i]);
        const double p = fast_cos(two_pi * static_cast<double>(u2[i])) * qi;
        // Rounding to nearest is symmetric: |(float)p| = (float)|p|.
        g[i] = static_cast<float>(p);
        const double a = std::fabs(p);
        const bool sure = (a > smallest_fast_result) & (qi < 1e30) & (u2[i] <= 1.0f) &
                          rounds_surely(a, std::fabs(g[i]), cos_error * qi + 0x1p-51 * a);
        ok[i] = sure;
        unsure += !sure;
    }
    return unsure;
}

// Schrage's form keeps 16807 s mod (2^31 - 1) within 32 bits for every state.
inline float next_uniform(std::int32_t& state)
{
    std::int32_t s = state ^ deviate_mask;
    const std::int32_t k = s / 127773;
    s = 16807 * (s - k * 127773) - 2836 * k;
    s = s < 0 ? s + 2147483647 : s;
    const auto r = static_cast<float>(s * 4.656612875245797e-10);
    state = s ^ deviate_mask;
    return r;
}

// Keys drawn side by side, and positions per round of the key batch.
constexpr int lanes = 16;
constexpr int rounds = 64;

// For `positions` (at most `rounds`) positions, the two uniforms of every
// lane's next deviate, position-major: u1[i * lanes + j] for lane j.
VECTOR_CLONES
void lane_uniforms(std::int32_t* __restrict states, float* __restrict u1, float* __restrict u2, int positions)
{
    std::int32_t s[lanes];
    for (int j = 0; j < lanes; ++j)
        s[j] = states[j];
    for (int i = 0; i < positions; ++i) {
        for (int j = 0; j < lanes; ++j)
            u1[i * lanes + j] = next_uniform(s[j]);
        for (int j = 0; j < lanes; ++j)
            u2[i * lanes + j] = next_uniform(s[j]);
    }
    for (int j = 0; j < lanes; ++j)
        states[j] = s[j];
}

template <typename Flag>
VECTOR_BODY void deviates_of_keys(std::int32_t* states, int nkeys, std::size_t n, float* out)
{
    constexpr int size = rounds * lanes;
    float u1[size], u2[size], q[size], g[size];
    Flag ok[size];
    for (int k0 = 0; k0 < nkeys; k0 += lanes) {
        const int keys = nkeys - k0 < lanes ? nkeys - k0 : lanes;
        std::int32_t lane_states[lanes];
        for (int j = 0; j < lanes; ++j)
            lane_states[j] = states[k0 + (j < keys ? j : 0)];
        for (std::size_t done = 0; done < n; done += rounds) {
            const int positions = n - done < rounds ? static_cast<int>(n - done) : rounds;
            const int used = positions * lanes;
            lane_uniforms(lane_states, u1, u2, positions);
            if (fast_radii(u1, q, ok, used) > 0)
                for (int i = 0; i < used; ++i)
                    if (!ok[i])
                        q[i] = gauss_radius(u1[i]);
            if (fast_products(u2, q, g, ok, used) > 0)
                for (int i = 0; i < used; ++i)
                    if (!ok[i])
                        g[i] = gauss_from(u2[i], q[i]);
            for (int j = 0; j < keys; ++j) {
                float* const row = out + static_cast<std::size_t>(k0 + j) * n + done;
                for (int i = 0; i < positions; ++i)
                    row[i] = g[i * lanes + j];
            }
        }
        for (int j = 0; j < keys; ++j)
            states[k0 + j] = lane_states[j];
    }
}

// The flags' type per variant, the fastest measured: 32-bit flags on
// AVX-512, whose steps of 16 elements keep the polynomials' values in the
// 32 registers; bytes on AVX2 and plain x86-64, whose steps of 32 or 16
// elements spill some values to the stack but overlap more of the long
// chains of divisions, square roots and polynomial terms, which costs less.
VECTOR_TARGET_AVX512
void deviates_avx512(std::int32_t* states, int nkeys, std::size_t n, float* out)
{
    deviates_of_keys<std::int32_t>(states, nkeys, n, out);
}

VECTOR_TARGET_AVX2
void deviates_avx2(std::int32_t* states, int nkeys, std::size_t n, float* out)
{
    deviates_of_keys<unsigned char>(states, nkeys, n, out);
}

void deviates_plain(std::int32_t* states, int nkeys, std::size_t n, float* out)
{
    deviates_of_keys<unsigned char>(states, nkeys, n, out);
}

} // namespace

float uniform_deviate(std::int32_t& state)
{
    return next_uniform(state);
}

float gauss_deviate(std::int32_t& state)
{
    const float u1 = uniform_deviate(state);
    const float q = gauss_radius(u1);
    const float u2 = uniform_deviate(state);
    return gauss_from(u2, q);
}

void gauss_deviates_of_keys(std::int32_t* states, int nkeys, std::size_t n, float* out)
{
    static const auto deviates = vector_pick(deviates_avx512, deviates_avx2, deviates_plain);
    deviates(states, nkeys, n, out);
}

bool key_is_degenerate(std::int32_t key)
{
    std::int32_t state = key;
    return uniform_deviate(state) == 0.0f;
}
