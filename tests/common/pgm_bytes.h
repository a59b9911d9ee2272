// PGM files for the tests, built byte by byte and parsed back into samples,
// independently of the toolkit's own image code.
#pragma once

#include <string>
#include <vector>

enum class pgm_format { plain, raw };  // P2, P5

struct pgm_image {
    int cols = 0, rows = 0, maxval = 255;
    pgm_format format = pgm_format::raw;
    std::vector<int> samples;  // row by row
};

// "P5\n<cols> <rows>\n<maxval>\n" ("P2" for plain): the header the programs write.
std::string pgm_header(int cols, int rows, int maxval = 255, pgm_format format = pgm_format::raw);

// A whole file: the header, then the samples in row order. Raw samples take
// one byte, or two (most significant first) when maxval is above 255; plain
// samples are decimal numbers, one image row to a line. The samples are
// written as given, so a test can also build a file that lies about its size.
std::string pgm_bytes(int cols, int rows, const std::vector<int>& samples, int maxval = 255,
                      pgm_format format = pgm_format::raw);

// A raw file whose sample (x, y) is f(x, y).
template <typename F>
std::string pgm_of(int cols, int rows, F f, int maxval = 255)
{
    std::vector<int> samples;
    samples.reserve(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            samples.push_back(f(x, y));
    return pgm_bytes(cols, rows, samples, maxval);
}

// A raw file of maxval 255 with every sample `value`.
std::string flat_pgm(int cols, int rows, int value);

// A textured raw file, (x * 37 + y * 91 + x * y * 7) mod 256: no two
// neighbouring blocks alike, every 8 x 8 block a spread step with texture.
std::string texture_pgm(int cols, int rows);

// The samples of a P2 or P5 file (comments and any white space in the
// header; one white-space character before raw samples). A malformed or
// short file, or bytes after the last sample, fail the current test; the
// samples read so far are returned.
pgm_image parse_pgm(const std::string& bytes);
