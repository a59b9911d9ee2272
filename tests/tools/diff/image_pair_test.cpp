// An image and its original are read row by row in turn (input row i, then
// original row i), so the file that ends first is the one reported, in
// pixel_diff and in ki_extract alike.
//
// Netpbm's read error does not name the file, but it differs by format: a
// raw file that ends within a row gives "Error reading row.  Short read of
// <k> bytes instead of <cols>", a plain file "EOF / read error reading a
// byte". Each case gives the two files different formats, so the message
// shows whose read failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit.h"

namespace {

// 4 x 4 images that end within row `row`: the raw one after 2 bytes of it,
// the plain one after 1 sample.
std::string raw_ending_in_row(int row)
{
    return "P5\n4 4\n255\n" + std::string(4 * row + 2, 'x');
}

std::string plain_ending_in_row(int row)
{
    std::string s = "P2\n4 4\n255\n";
    for (int i = 0; i < 4 * row + 1; ++i)
        s += "7\n";
    return s;
}

const std::string raw_short = "Error reading row.  Short read of 2 bytes instead of 4\n";
const std::string plain_short = "EOF / read error reading a byte\n";

struct pair_case {
    const char* what;
    std::string input, original;
    std::string err;  // after "<program>: "
};

const std::vector<pair_case> cases = {
    // Reading all input rows first would report the input's row 2.
    {"original_ends_first", raw_ending_in_row(2), plain_ending_in_row(1), plain_short},
    {"input_ends_first", plain_ending_in_row(1), raw_ending_in_row(2), plain_short},
    // The same row: the input's row is read first.
    {"same_row_input_first", raw_ending_in_row(1), plain_ending_in_row(1), raw_short},
    {"same_row_input_first_plain", plain_ending_in_row(1), raw_ending_in_row(1), plain_short},
    {"input_complete", std::string("P5\n4 4\n255\n") + std::string(16, 'x'), plain_ending_in_row(3),
     plain_short},
};

// A KISG signature whose fields pass every test made before the images are
// read.
const std::string signature = kisg({.n = 2, .level = 1, .values = "0.5\n-0.5\n"});

TEST(image_pair, rows_are_read_in_turn)
{
    for (const pair_case& c : cases) {
        const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
            {"pixel_diff", {"-i", "@orig.pgm", "@in.pgm"}},
            {"pixel_diff", {"-i", "@orig.pgm"}},  // the input on standard input
            {"ki_extract", {"-s", "@sig.kisg", "-i", "@orig.pgm", "@in.pgm"}},
        };
        for (const auto& [tool, args] : runs) {
            const bool from_stdin = args.size() == 2;
            run_refusal({.what = c.what,
                         .program = tool,
                         .args = args,
                         .message = c.err,
                         .files = {{"in.pgm", c.input}, {"orig.pgm", c.original}, {"sig.kisg", signature}},
                         .input = from_stdin ? c.input : ""});
        }
    }
}

}  // namespace
