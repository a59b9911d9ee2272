#include "fct_deviates.h"

#include <cmath>

namespace {

constexpr std::int32_t deviate_mask = 123459876;
constexpr double two_pi = 6.283185307179586;

} // namespace

// Schrage's form keeps 16807 s mod (2^31 - 1) within 32 bits for every state.
float uniform_deviate(std::int32_t& state)
{
    std::int32_t s = state ^ deviate_mask;
    const std::int32_t k = s / 127773;
    s = 16807 * (s - k * 127773) - 2836 * k;
    if (s < 0)
        s += 2147483647;
    const auto r = static_cast<float>(s * 4.656612875245797e-10);
    state = s ^ deviate_mask;
    return r;
}

float gauss_deviate(std::int32_t& state)
{
    const float u1 = uniform_deviate(state);
    const auto q = static_cast<float>(std::sqrt(-2 * std::log(static_cast<double>(u1))));
    const float u2 = uniform_deviate(state);
    return static_cast<float>(std::cos(two_pi * static_cast<double>(u2)) * static_cast<double>(q));
}

bool key_is_degenerate(std::int32_t key)
{
    std::int32_t state = key;
    return uniform_deviate(state) == 0.0f;
}
