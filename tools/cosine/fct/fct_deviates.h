// The key-driven deviates of the cosine-transform tools: one generator state
// per walk, set to the key before the walk starts.
#pragma once

#include <cstdint>

// Uniform deviate in (0, 1]: the minimal standard multiplicative generator
// (16807 modulo 2^31 - 1) on a state kept XOR the mask 123459876.
float uniform_deviate(std::int32_t& state);
// Standard normal deviate from two uniform steps (cosine branch only).
float gauss_deviate(std::int32_t& state);
// True for the keys whose generator state is stuck at 0, so that every
// uniform deviate is 0 and every Gaussian deviate infinite.
bool key_is_degenerate(std::int32_t key);
