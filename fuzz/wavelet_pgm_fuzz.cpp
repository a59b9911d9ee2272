// The wavelet library's own PGM reader: the input is the whole file, read
// as integers and as doubles.
#include <cstdint>

#include "fuzz_input.h"
#include "image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init_harness("wavelet_pgm_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* path = fuzz::file_with({reinterpret_cast<const char*>(data), size});
    const int_image_ptr image = read_pgm_int(path);
    if (image) {
        if (image->data.size() != static_cast<std::size_t>(image->width) * image->height)
            __builtin_trap();
        const double_image_ptr d = int_to_double_image(*image);
        if (d) {
            image_stats stats;
            double_image_stats(*d, stats);
        }
    }
    return 0;
}
