// Prints draws of the toolkit generator for the oracle test:
//   rng_dump SEED COUNT [STATE_BYTES]
// With STATE_BYTES the generator runs on a state array of that size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "rng.h"

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const int seed = static_cast<int>(std::strtoll(argv[1], nullptr, 10));
    const long count = std::strtol(argv[2], nullptr, 10);
    std::vector<std::uint32_t> state;
    std::uint32_t* previous = nullptr;
    if (argc > 3) {
        const unsigned bytes = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
        state.resize(bytes / 4 + 1);
        previous = rng_init_state(seed, state.data(), bytes);
        if (!previous)
            return 3;
    } else {
        rng_seed(seed);
    }
    for (long i = 0; i < count; ++i)
        std::printf("%d\n", rng_next());
    if (previous)
        rng_set_state(previous);
    return 0;
}
