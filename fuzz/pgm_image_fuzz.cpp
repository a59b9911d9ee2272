// The Netpbm image path of the programs: byte 0 picks one image
// (read_gray_image, as the cosine tools read standard input), a header then
// its rows (read_pgm_header, read_gray_rows, as the block tools do) or an
// image pair (read_image_pair, as the extractors and pixel_diff do); bytes
// 1-2 cut the rest into the input and the original.
#include <cstdint>

#include "fuzz_input.h"
#include "pgm_image.h"

namespace {

// Touches every sample, so a row that was not filled would show.
unsigned sample_sum(const gray_image& img)
{
    unsigned sum = 0;
    for (int r = 0; r < img.rows(); ++r)
        for (int c = 0; c < img.cols(); ++c)
            sum += img[r][c];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init_harness("pgm_image_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::split_input in = fuzz::split(data, size);
    fuzz::memory_file input(in.first);
    fuzz::memory_file original(in.second);
    fuzz::refusable([&] {
        switch (in.selector % 3) {
        case 0: (void)sample_sum(read_gray_image(input.get())); break;
        case 1: {
            const pgm_header h = read_pgm_header(input.get());
            (void)sample_sum(read_gray_rows(input.get(), h));
            break;
        }
        case 2: {
            const gray_image_pair pair =
                read_image_pair(input.get(), "input.pgm", original.get(), "original.pgm");
            (void)(sample_sum(pair.input) + sample_sum(pair.original));
            break;
        }
        }
    });
    return 0;
}
