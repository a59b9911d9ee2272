// The filter definition file reader: the input is the whole file; every
// bank it accepts is walked (taps, indices, energy centre).
#include <cstdint>

#include "filter.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init_harness("filter_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* path = fuzz::file_with({reinterpret_cast<const char*>(data), size});
    const std::unique_ptr<filter_bank_list> list = read_filter_file(path);
    if (!list)
        return 0;
    double sum = 0;
    for (const auto& bank : list->banks)
        for (const wavelet_filter& f : bank->filter) {
            // The reader's own invariant for the filters it read (an
            // orthogonal bank leaves slots 2 and 3 empty).
            if (f.taps.size() != static_cast<std::size_t>(f.length) ||
                (f.length > 0 && f.end - f.start + 1 != f.length))
                __builtin_trap();
            sum += filter_energy_centre(&f);
        }
    (void)sum;
    return 0;
}
