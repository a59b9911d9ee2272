// The Netpbm image path of the programs: byte 0 picks a path (byte 0 mod 6)
// and a variant (byte 0 / 6); bytes 1-2 cut the rest into the input and the
// original.
//  0. one image (read_gray_image, as the cosine tools read standard input);
//  1. a header then its rows (read_pgm_header, read_gray_rows);
//  2. an image pair (read_image_pair, as the extractors and pixel_diff do);
//  3. the difference frame: read_diff_headers, then read_diff_rows, against
//     the original or (variant bit 0) the zero image;
//  4. the difference frame's headers, then strips of 8 rows read row by row
//     with read_gray_row, as block_dct_diff reads them;
//  5. the block frame: read_block_image with a header check (the block grid,
//     side 1 + variant / 2 mod 16), for a measuring tool or (variant bit 0)
//     an embedder.
#include <cstdint>

#include "block_frame.h"
#include "diff_frame.h"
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

// The frames close their inputs once read; after a refusal the harness does.
struct diff_inputs {
    diff_run run;
    ~diff_inputs() { close_diff_inputs(run); }
};

struct block_input {
    block_run run;
    ~block_input()
    {
        if (run.in)
            std::fclose(run.in);
    }
};

void open_diff_inputs(diff_run& run, fuzz::memory_file& input, fuzz::memory_file& original,
                      bool zero)
{
    run.input = input.release();
    run.input_name = "input.pgm";
    run.zero_original = zero;
    if (zero) {
        run.original_name = "(zero)";
    } else {
        run.original = original.release();
        run.original_name = "original.pgm";
    }
}

void read_diff(fuzz::memory_file& input, fuzz::memory_file& original, bool zero)
{
    diff_inputs d;
    open_diff_inputs(d.run, input, original, zero);
    read_diff_headers(d.run);
    read_diff_rows(d.run);
    (void)(sample_sum(d.run.image) + sample_sum(d.run.original_image));
}

void read_diff_strips(fuzz::memory_file& input, fuzz::memory_file& original)
{
    constexpr int strip = 8;
    diff_inputs d;
    open_diff_inputs(d.run, input, original, false);
    read_diff_headers(d.run);
    const pgm_header& h = d.run.input_header;
    check_block_grid(h, strip);
    gray_image in_rows = gray_image::unfilled(h.cols, strip, h.maxval);
    gray_image orig_rows = gray_image::unfilled(h.cols, strip, d.run.original_header.maxval);
    for (int y = 0; y < h.rows; y += strip) {
        for (int r = 0; r < strip; ++r) {
            read_gray_row(d.run.input, d.run.input_header, in_rows[r]);
            read_gray_row(d.run.original, d.run.original_header, orig_rows[r]);
        }
        (void)(sample_sum(in_rows) + sample_sum(orig_rows));
    }
}

void read_block(fuzz::memory_file& input, unsigned variant)
{
    block_input b;
    b.run.in = input.release();
    b.run.in_name = "input.pgm";
    b.run.samples = variant & 1 ? sample_use::mark : sample_use::measure;
    const int side = 1 + static_cast<int>(variant >> 1) % 16;
    const gray_image img =
        read_block_image(b.run, [side](const pgm_header& h) { check_block_grid(h, side); });
    (void)sample_sum(img);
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
    const unsigned variant = in.selector / 6;
    fuzz::refusable([&] {
        switch (in.selector % 6) {
        case 0: (void)sample_sum(read_gray_image(input.get(), "input.pgm")); break;
        case 1: {
            const pgm_header h = read_pgm_header(input.get(), "input.pgm");
            (void)sample_sum(read_gray_rows(input.get(), h));
            break;
        }
        case 2: {
            const gray_image_pair pair =
                read_image_pair(input.get(), "input.pgm", original.get(), "original.pgm");
            (void)(sample_sum(pair.input) + sample_sum(pair.original));
            break;
        }
        case 3: read_diff(input, original, variant & 1); break;
        case 4: read_diff_strips(input, original); break;
        case 5: read_block(input, variant); break;
        }
    });
    return 0;
}
