// The key-driven deviates of the cosine-transform tools: one generator state
// per walk, set to the key before the walk starts.
#pragma once

#include <cstddef>
#include <cstdint>

// Uniform deviate in (0, 1]: the minimal standard multiplicative generator
// (16807 modulo 2^31 - 1) on a state kept XOR the mask 123459876.
float uniform_deviate(std::int32_t& state);
// Standard normal deviate from two uniform steps (cosine branch only).
float gauss_deviate(std::int32_t& state);
// out[j * n + i] = the next n gauss_deviate(states[j]) for j < nkeys, bit
// for bit, each state left as those calls leave it; the keys' deviates are
// drawn side by side.
void gauss_deviates_of_keys(std::int32_t* states, int nkeys, std::size_t n, float* out);

// True for the keys whose generator state is stuck at 0, so that every
// uniform deviate is 0 and every Gaussian deviate infinite.
bool key_is_degenerate(std::int32_t key);
