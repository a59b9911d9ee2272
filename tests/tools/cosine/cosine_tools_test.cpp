// The six cosine-transform tools run on real images: the embedding key stands
// out in every detector column, unmarked round trips, the response table,
// statuses for non-square images, refused walks, bad sizes and failed
// writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testkit.h"

namespace {

// Runs the embedders and detectors by name, with options and an image on standard input, and
// judges them by exit status, output bytes and error text. The main path feeds an embedder's
// marked image to the detector of the same pair, then reads the printed table back as numbers, one
// row per key from 1 to 1000. Helpers check the format of what they parse with non-fatal
// expectations, so a test that indexes a result asserts its size first. Refusals go through
// run_refusal with the exact message, and failed writes need a shell for the redirection.
std::string camera() { return read_file(data_path("images/camera.pgm")); }

// A raw PGM of maxval 255 with a textured pattern.
std::string make_pgm(int cols, int rows)
{
    // The remainder keeps samples within 0..255: column 2, row 3 gives 111 + 182 + 78 = 371,
    // stored as 115. The product term keeps rows from being mere shifted copies of each other.
    return pgm_of(cols, rows, [](int c, int r) { return (r * 37 + c * 91 + r * c * 13) % 256; });
}

// The samples of a raw PGM the tools wrote: the header must be exactly the
// one the tools write for a cols x rows image.
std::vector<int> samples_of(const std::string& pgm, int cols, int rows)
{
    const std::string header = pgm_header(cols, rows);
    // An output shorter than the header gives a shorter substring, so the comparison fails instead
    // of reading past the end. EXPECT is needed here because ASSERT cannot return from a function
    // with a value.
    EXPECT_EQ(pgm.substr(0, header.size()), header);
    EXPECT_EQ(pgm.size(), header.size() + static_cast<std::size_t>(cols) * rows);
    return parse_pgm(pgm).samples;
}

// The detector table: 1000 lines "k\t..." with `fields` values after the key.
std::vector<std::vector<double>> response_table(const std::string& out, int fields)
{
    std::vector<std::vector<double>> table;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<double> row;
        std::istringstream cells(line);
        std::string cell;
        // std::stod throws on a cell that does not start with a number, which ends the test as a
        // failure.
        while (std::getline(cells, cell, '\t'))
            row.push_back(std::stod(cell));
        EXPECT_EQ(row.size(), static_cast<std::size_t>(fields + 1)) << line;
        // The row is not stored yet, so size() + 1 is its 1-based position: the first line must
        // carry key 1. A blank line counts as 0 and can match no position.
        EXPECT_EQ(row.empty() ? 0.0 : row[0], static_cast<double>(table.size() + 1)) << line;
        table.push_back(row);
    }
    EXPECT_EQ(table.size(), 1000u);
    return table;
}

// Decodes the wait status of std::system into the exit code 0..255. The result is -1 when there
// was no normal exit, a value no expected exit code can equal.
int shell_status(const std::string& command)
{
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The key must lie in 1..1000, the range of the detector's rows, and fields is the number of
// response columns after the key.
struct tool_pair {
    const char* embed;
    const char* detect;
    int fields;
    int key;
};
const tool_pair pairs[] = {
    {"haar_fct_embed", "haar_fct_detect", 5, 77},
    {"fct_embed", "fct_detect", 1, 500},
    {"hartley_embed", "hartley_detect", 1, 321},
};

const char* const all_tools[] = {"haar_fct_embed", "haar_fct_detect", "fct_embed",
                                 "fct_detect",     "hartley_embed",   "hartley_detect"};

} // namespace

TEST(CosineTools, EmbeddingKeyStandsOutInEveryColumn)
{
    for (const tool_pair& p : pairs) {
        // Both tools keep their default options apart from the key, so the detector reads the
        // coefficients that were marked.
        const tool_result marked = run_tool(p.embed, {"-k", std::to_string(p.key)}, camera());
        ASSERT_EQ(marked.status, 0) << p.embed << ": " << marked.err;
        // Called for its header and size checks; the samples themselves are not needed.
        samples_of(marked.out, 512, 512);
        const tool_result found = run_tool(p.detect, {}, marked.out);
        ASSERT_EQ(found.status, 0) << p.detect << ": " << found.err;
        const auto table = response_table(found.out, p.fields);
        // The size check inside response_table does not stop the test, and the indexing below
        // needs all 1000 rows.
        ASSERT_EQ(table.size(), 1000u);
        for (int col = 1; col <= p.fields; ++col) {
            const double at_key = table[p.key - 1][col];
            // The low start lets negative responses take part in the maximum.
            double best = -1e300, sum = 0, squares = 0;
            for (int k = 1; k <= 1000; ++k)
                if (k != p.key) {
                    const double v = table[k - 1][col];
                    best = std::max(best, v);
                    sum += v;
                    squares += v * v;
                }
            // The embedded key is left out, hence 999 values. The deviation is the root of the
            // mean square less the squared mean: responses 1 and 3 give mean 2, mean square 5 and
            // deviation 1, so the key would have to exceed 2 + 5 = 7.
            const double mean = sum / 999, sd = std::sqrt(squares / 999 - mean * mean);
            EXPECT_GT(at_key, 1.5 * best) << p.detect << " column " << col;
            EXPECT_GT(at_key, mean + 5 * sd) << p.detect << " column " << col;
        }
    }
}

TEST(CosineTools, SameKeySameImageDifferentKeyAnother)
{
    const tool_result a = run_tool("fct_embed", {"-k", "9"}, camera());
    const tool_result b = run_tool("fct_embed", {"-k", "9"}, camera());
    const tool_result c = run_tool("fct_embed", {}, camera());
    const tool_result d = run_tool("fct_embed", {"-k", "100"}, camera());
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
    EXPECT_EQ(c.out, d.out); // the default key is 100
}

TEST(CosineTools, UnmarkedRoundTripKeepsTheImage)
{
    // A count of 0 alone would not leave the image unmarked: the diagonal walk ends after a whole
    // anti-diagonal, so from skip 0 it still visits 2 positions. Skipping those 2 leaves none.
    const std::string in = camera();
    // Both positions of anti-diagonal 1 are skipped and nothing is marked.
    const tool_result haar = run_tool("haar_fct_embed", {"-l", "0", "-s", "2", "-m", "0", "-t", "2"}, in);
    ASSERT_EQ(haar.status, 0) << haar.err;
    EXPECT_EQ(haar.out, in);
    const tool_result fct = run_tool("fct_embed", {"-l", "0", "-s", "2"}, in);
    ASSERT_EQ(fct.status, 0) << fct.err;
    EXPECT_EQ(fct.out, in);

    // The Hartley pair truncates after two transforms: samples may drop by 1.
    const tool_result hartley = run_tool("hartley_embed", {"-s", "262144"}, in);
    // The skip of 262144 is 512 x 512, the whole array, so the raster walk has no position left to
    // mark.
    ASSERT_EQ(hartley.status, 0) << hartley.err;
    const std::vector<int> before = samples_of(in, 512, 512), after = samples_of(hartley.out, 512, 512);
    ASSERT_EQ(after.size(), before.size());
    int dropped = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The difference is before minus after, so a sample that rises gives a negative value and
        // fails.
        const int diff = before[i] - after[i];
        ASSERT_TRUE(diff == 0 || diff == 1) << "sample " << i << " changed by " << diff;
        dropped += diff;
    }
    // Each difference is 0 or 1, so the sum counts the lowered samples; an image darkened
    // throughout fails.
    EXPECT_LT(dropped, static_cast<int>(before.size()));
}

TEST(CosineTools, DetectorsPrintAThousandLinesWhateverTheOptions)
{
    const std::string in = make_pgm(64, 64);
    struct detect_case {
        const char* tool;
        std::vector<std::string> args;
        int fields;
    };
    // Raster walks stop at the end of the array instead of being refused. Of the 4096 positions in
    // a 64 x 64 image, skipping 4000 leaves 96 of the 5000 requested, and skipping 99999 leaves
    // none.
    const detect_case table[] = {
        {"haar_fct_detect", {"-l", "20", "-s", "0", "-m", "5", "-t", "7", "-a", "3", "-b", "4"}, 5},
        {"fct_detect", {"-l", "100", "-s", "50", "-a", "9"}, 1},
        {"hartley_detect", {"-l", "5000", "-s", "4000"}, 1},
        {"hartley_detect", {"-s", "99999"}, 1},
    };
    for (const detect_case& d : table) {
        const tool_result r = run_tool(d.tool, d.args, in);
        ASSERT_EQ(r.status, 0) << d.tool << ": " << r.err;
        EXPECT_EQ(r.err, "");
        const auto rows = response_table(r.out, d.fields);
        // The table check compares numbers and would accept a key printed as 1.0; this one
        // compares the text.
        EXPECT_EQ(rows.empty() ? "" : r.out.substr(0, r.out.find('\t')), "1");
    }
    // A letter outside the option string gets getopt's message and is ignored.
    const tool_result unknown = run_tool("fct_detect", {"-k", "-l", "10", "-s", "0"}, in);
    EXPECT_EQ(unknown.status, 0);
    EXPECT_EQ(unknown.err, "fct_detect: invalid option -- 'k'\n");
    response_table(unknown.out, 1);

    // A Hartley walk that marks nothing responds 0 to every key.
    const tool_result none = run_tool("hartley_detect", {"-s", "99999"}, in);
    EXPECT_EQ(none.out.substr(0, 11), "1\t0.000000\n");
}

// An exit status keeps the low 8 bits, so -11 arrives as 256 - 11 = 245.
TEST(CosineTools, NonSquareImageEndsWithStatusMinusEleven)
{
    for (const char* tool : all_tools)
        run_refusal({.program = tool,
                     .message = "Cannot Proccess non-square images!\n",
                     .input = make_pgm(8, 4),
                     .status = 245,
                     .form = message_form::bare});
}

TEST(CosineTools, WalksBeyondTheArrayAreRefusedBeforeAnyOutput)
{
    struct walk_refusal {
        const char* tool;
        int side;
        std::vector<std::string> args;
        const char* message;
    };
    // Anti-diagonals 1 to 127 hold 2 + 3 + ... + 128 = 8255 positions, fewer than the skip and
    // count together. The Haar tools walk a band of half the side, so 256 meets the same limit,
    // and a second walk that fits does not save the first. A 1 x 1 array has no anti-diagonal and
    // is refused even for a count of 0.
    const walk_refusal table[] = {
        {"fct_embed", 128, {}, "cannot mark 10000 coefficients after skipping 5000: the "
                               "anti-diagonals of a 128 x 128 array hold 8255 positions\n"},
        {"fct_detect", 128, {}, "cannot mark 10000 coefficients after skipping 5000: the "
                                "anti-diagonals of a 128 x 128 array hold 8255 positions\n"},
        {"haar_fct_embed", 256, {}, "cannot mark 10000 coefficients after skipping 3000: the "
                                    "anti-diagonals of a 128 x 128 array hold 8255 positions\n"},
        {"haar_fct_detect", 256, {"-m", "5", "-t", "0"},
         "cannot mark 10000 coefficients after skipping 3000: the anti-diagonals of a 128 x 128 "
         "array hold 8255 positions\n"},
        {"fct_embed", 1, {"-l", "0"}, "cannot mark 0 coefficients after skipping 5000: the "
                                      "anti-diagonals of a 1 x 1 array hold 0 positions\n"},
    };
    for (const walk_refusal& f : table)
        run_refusal({.program = f.tool,
                     .args = f.args,
                     .message = f.message,
                     .input = make_pgm(f.side, f.side)});
    // The largest request that fits a 128 x 128 image is taken.
    const tool_result fits = run_tool("fct_detect", {"-s", "5000", "-l", "3255"}, make_pgm(128, 128));
    // 5000 + 3255 uses exactly the 8255 positions.
    EXPECT_EQ(fits.status, 0) << fits.err;
}

TEST(CosineTools, TransformSizesTheLibraryRefuses)
{
    struct size_case {
        const char* tool;
        int side;
        const char* message;
    };
    // The Haar tools transform bands of half the side, rounded down: 12 gives 6, 601 gives 300 and
    // 1 gives 0.
    const size_case table[] = {
        {"fct_embed", 6, "ERROR in FCT-- length 6 not a power of 2\n"},
        {"fct_detect", 6, "ERROR in FCT-- length 6 not a power of 2\n"},
        {"haar_fct_embed", 12, "ERROR in FCT-- length 6 not a power of 2\n"},
        {"haar_fct_detect", 601, "ERROR in FCT-- length 300 not a power of 2\n"},
        {"haar_fct_embed", 1, "FCT2D -- ncols=0 or nrows=0 is <=0\n"},
        {"haar_fct_detect", 1, "FCT2D -- ncols=0 or nrows=0 is <=0\n"},
    };
    for (const size_case& s : table) {
        // Searching from position 0 alone makes this a prefix test. The one-coefficient walk fits
        // bands of side 6 and 300, so there the length is the sole reason to refuse.
        const bool haar = std::string(s.tool).rfind("haar", 0) == 0;
        const std::vector<std::string> small_walk =
            haar ? std::vector<std::string>{"-l", "1", "-s", "0", "-m", "1", "-t", "0"}
                 : std::vector<std::string>{"-l", "1", "-s", "0"};
        run_refusal({.what = std::to_string(s.side),
                     .program = s.tool,
                     .args = small_walk,
                     .message = s.message,
                     .input = make_pgm(s.side, s.side),
                     .form = message_form::bare});
    }
}

TEST(CosineTools, OddSideKeepsTheLastRowAndColumn)
{
    // Four 2 x 2 blocks cover indices 0 to 7, so index 8 belongs to no block and must come through
    // unchanged.
    const int side = 9; // band side 4
    const std::string in = make_pgm(side, side);
    const tool_result r = run_tool("haar_fct_embed",
                                   {"-l", "1", "-s", "0", "-m", "1", "-t", "0", "-a", "0.9", "-b", "0.9"}, in);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int> before = samples_of(in, side, side), after = samples_of(r.out, side, side);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < side; ++i) {
        EXPECT_EQ(after[(side - 1) * side + i], before[(side - 1) * side + i]) << "last row " << i;
        EXPECT_EQ(after[i * side + side - 1], before[i * side + side - 1]) << "last column " << i;
    }
    // Without this, a tool that merely copied its input would pass.
    EXPECT_NE(after, before);
}

TEST(CosineTools, StrongMarksAreClippedIntoTheSampleRange)
{
    const tool_result r = run_tool("fct_embed", {"-a", "1000"}, camera());
    ASSERT_EQ(r.status, 0) << r.err;
    // Samples are single bytes, so an overflow could not show as a value out of range; the test
    // looks for both ends of the range instead.
    const std::vector<int> s = samples_of(r.out, 512, 512);
    EXPECT_NE(std::find(s.begin(), s.end(), 0), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), 255), s.end());
}

// The generator works on the key XOR 123459876. The first key becomes 0 and the second 2147483647,
// the modulus itself, so multiplying either yields 0 for good and each uniform deviate is 0.
TEST(CosineTools, DegenerateKeysAreRefused)
{
    for (const char* tool : {"haar_fct_embed", "fct_embed", "hartley_embed"})
        for (const std::string key : {"123459876", "2024023771"})
            run_refusal({.program = tool,
                         .args = {"-k", key},
                         .message = "watermark key " + key + " gives no random deviates, choose another key\n",
                         .input = camera()});
}

TEST(CosineTools, FailedWriteToStandardOutputIsNotSuccess)
{
    // Writes to /dev/full fail for lack of space, but buffered output meets that error at a flush
    // or close, so the close has to be checked too. Status 255 is -1 in 8 bits.
    scratch_dir dir;
    const std::string tiny = dir.file("tiny.pgm"), small = dir.file("small.pgm");
    write_file(tiny, make_pgm(2, 2));
    write_file(small, make_pgm(64, 64));
    // Small outputs stay in the stream buffer until the final close.
    EXPECT_EQ(shell_status(tool_path("hartley_embed") + " < " + tiny + " > /dev/full 2>/dev/null"), 255);
    // The short walk is needed: a 64 x 64 array holds 63 * 66 / 2 = 2079 positions, and the
    // default walk would be refused before any write.
    EXPECT_EQ(shell_status(tool_path("fct_detect") + " -l 10 -s 0 < " + small + " > /dev/full 2>/dev/null"), 255);
    EXPECT_EQ(shell_status(tool_path("hartley_detect") + " < " + small + " > /dev/full 2>/dev/null"), 255);
    EXPECT_EQ(shell_status(tool_path("haar_fct_detect") + " -l 2 -s 0 -m 2 -t 0 < " + small +
                           " > /dev/full 2>/dev/null"), 255);
}
