/*
 * Builds raw or plain PGM files in memory and parses such bytes back into an image for tests. The
 * parser moves one offset through header and samples, sharing header_number between the header and
 * plain samples. Malformed input is recorded as a test failure, and what was read up to then is
 * returned.
 */
#include "pgm_bytes.h"

#include <cctype>
#include <gtest/gtest.h>

std::string pgm_header(int cols, int rows, int maxval, pgm_format format)
{
    return std::string(format == pgm_format::raw ? "P5" : "P2") + "\n" + std::to_string(cols) + " " +
           std::to_string(rows) + "\n" + std::to_string(maxval) + "\n";
}

std::string pgm_bytes(int cols, int rows, const std::vector<int>& samples, int maxval, pgm_format format)
{
    std::string s = pgm_header(cols, rows, maxval, format);
    if (format == pgm_format::plain) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            s += std::to_string(samples[i]);
            // A line ends after each full row and after the last sample: 4 samples with cols 3 are
            // followed by space, space, newline, newline. The cols > 0 test prevents a remainder
            // by zero.
            const bool row_end = cols > 0 && (i + 1) % static_cast<std::size_t>(cols) == 0;
            s += row_end || i + 1 == samples.size() ? "\n" : " ";
        }
        return s;
    }
    for (const int v : samples) {
        // Above 255 a sample takes two bytes, high byte first: 300 is written as 1, 44.
        if (maxval > 255)
            s.push_back(static_cast<char>(v >> 8));
        s.push_back(static_cast<char>(v & 0xff));
    }
    return s;
}

std::string flat_pgm(int cols, int rows, int value)
{
    return pgm_bytes(cols, rows, std::vector<int>(static_cast<std::size_t>(cols) * rows, value));
}

std::string texture_pgm(int cols, int rows)
{
    // The x * y term changes the step between columns from row to row. At (3, 2) the sum 111 + 182
    // + 42 = 335 gives 79.
    return pgm_of(cols, rows, [](int x, int y) { return (x * 37 + y * 91 + x * y * 7) % 256; });
}

namespace {

// Reads the header's white space and comments, then a decimal number.
bool header_number(const std::string& b, std::size_t& at, int& value)
{
    while (at < b.size() && (std::isspace(static_cast<unsigned char>(b[at])) || b[at] == '#')) {
        if (b[at] == '#')
            while (at < b.size() && b[at] != '\n')
                ++at;
        else
            ++at;
    }
    if (at >= b.size() || !std::isdigit(static_cast<unsigned char>(b[at])))
        return false;
    long long v = 0;
    // The limit is tested before each digit, so v cannot pass 10000000009, which fits a long long;
    // a value accepted below fits an int.
    while (at < b.size() && std::isdigit(static_cast<unsigned char>(b[at])) && v <= 1000000000)
        v = v * 10 + (b[at++] - '0');
    if (v > 1000000000)
        return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

pgm_image parse_pgm(const std::string& b)
{
    pgm_image img;
    if (b.size() < 2 || b[0] != 'P' || (b[1] != '2' && b[1] != '5')) {
        ADD_FAILURE() << "not a PGM file: " << b.substr(0, 16);
        return img;
    }
    img.format = b[1] == '5' ? pgm_format::raw : pgm_format::plain;
    std::size_t at = 2;
    if (!header_number(b, at, img.cols) || !header_number(b, at, img.rows) ||
        !header_number(b, at, img.maxval) || img.maxval < 1 || img.maxval > 65535) {
        ADD_FAILURE() << "malformed PGM header: " << b.substr(0, 32);
        return img;
    }
    // This count comes from the header alone, so no memory is reserved from it; the loops below
    // also stop when the bytes run out.
    const std::size_t count = static_cast<std::size_t>(img.cols) * static_cast<std::size_t>(img.rows);
    if (img.format == pgm_format::raw) {
        if (at >= b.size() || !std::isspace(static_cast<unsigned char>(b[at]))) {
            ADD_FAILURE() << "no white space after the PGM header";
            return img;
        }
        // Just one white space byte is skipped, because a raw sample may itself have the value 10
        // or 32.
        ++at;
        const std::size_t width = img.maxval > 255 ? 2 : 1;
        // Half of a two-byte sample at the end is left unread, so both checks at the end fail.
        for (std::size_t i = 0; i < count && at + width <= b.size(); ++i, at += width) {
            int v = static_cast<unsigned char>(b[at]);
            if (width == 2)
                v = v << 8 | static_cast<unsigned char>(b[at + 1]);
            img.samples.push_back(v);
        }
    } else {
        int v = 0;
        while (img.samples.size() < count && header_number(b, at, v))
            img.samples.push_back(v);
        // A comment after the last plain sample is not skipped and counts as surplus bytes.
        while (at < b.size() && std::isspace(static_cast<unsigned char>(b[at])))
            ++at;
    }
    EXPECT_EQ(img.samples.size(), count) << "short PGM file";
    EXPECT_EQ(at, b.size()) << "bytes after the last PGM sample";
    return img;
}
