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
// out[0..n-1] = n successive gauss_deviate(state), bit for bit, computed in
// batches (much faster for long runs).
void gauss_deviates(std::int32_t& state, float* out, std::size_t n);

// The Gaussian deviates of one walk, drawn in batches: next() returns the
// same sequence as gauss_deviate on a state set to the key.
class gauss_stream {
public:
    explicit gauss_stream(std::int32_t key) : state_(key) {}
    float next()
    {
        if (used_ == size) {
            gauss_deviates(state_, deviates_, size);
            used_ = 0;
        }
        return deviates_[used_++];
    }

private:
    static constexpr int size = 128;
    std::int32_t state_;
    float deviates_[size];
    int used_ = size;
};

// True for the keys whose generator state is stuck at 0, so that every
// uniform deviate is 0 and every Gaussian deviate infinite.
bool key_is_degenerate(std::int32_t key);
