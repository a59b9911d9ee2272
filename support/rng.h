// The toolkit's pseudo-random generator: additive feedback over a table of
// state words (x^31 + x^3 + 1 in the default type 3), the table filled from
// the seed by a linear congruential step with multiplier 1103515145 and 310
// outputs discarded. Signature files that store a seed depend on this exact
// sequence, so no platform generator may stand in for it.
//
// One instance per program (module state); single-threaded.
#pragma once

#include <cstdint>

// Restarts the sequence from seed (taken as a 32-bit pattern).
void rng_seed(int seed);

// The next value, 0..2147483647.
int rng_next();

// Installs a caller-owned state array of size bytes (its first word is the
// header word, the rest the state words), chooses the generator type from the
// size and seeds it. Returns the header word of the previous array, or null
// with errno EINVAL when size is below 8 bytes (the previous array stays).
std::uint32_t* rng_init_state(int seed, std::uint32_t* state, unsigned size);

// Reinstalls an array prepared by rng_init_state, continuing where it stood.
// Returns the header word of the previous array, or null with errno EINVAL
// when the header word is corrupt (the previous array stays).
std::uint32_t* rng_set_state(std::uint32_t* state);

// The generators' default seed: seconds x process id, wrapping to 32 bits.
int time_pid_seed(long long seconds, long long pid);
// time_pid_seed of the current time and this process.
int default_seed();
