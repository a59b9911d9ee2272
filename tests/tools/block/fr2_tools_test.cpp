// fr2_embed and fr2_extract on hand-built signature files, small fixtures
// and the real images of the data folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testkit.h"

namespace {

// Drives fr2_embed and fr2_extract through run_tool and judges them by exit status, message text
// and the bytes they write. The central path is a round trip: fr2sg builds a signature file, the
// embedder marks an image with it, the extractor reads the marked image with the same signature,
// and fr2wm_sets splits the result into a low and a medium bit set that matching_bits counts
// against the payload. Files live in a scratch_dir owned by the running test, and an extraction
// means something only after the embedding run before it has succeeded.
double psnr(const std::string& a, const std::string& b)
{
    const std::vector<int> x = parse_pgm(a).samples, y = parse_pgm(b).samples;
    EXPECT_EQ(x.size(), y.size());
    double sum = 0;
    // The size check above does not end the function, so the loop stops at the shorter image and
    // cannot read past either vector. The mean below divides by the size of the first image. Equal
    // images leave sum at 0 and give infinity, which exceeds any finite bound.
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        const double d = x[i] - y[i];
        sum += d * d;
    }
    return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(x.size())));
}

// The recompressed image goes into the caller's scratch folder under one fixed name, so a second
// call on the same folder names the same file. The result is handed to the extractor as its input
// path.
std::string jpeg75(const scratch_dir& dir, const std::string& image)
{
    return jpeg_copy(image, 75, dir.file("attacked.pgm"));
}

// Compared byte for byte with the tail of the error stream, tabs and the blank line included, so a
// change to the embedder's options has to be repeated here. There is no -b entry, because that
// letter is an error for this tool.
const std::string embed_usage =
    "usage: fr2_embed [-a n] [-g n] [-n n] [-h] [-o file] [-v n] -s file file\n\n"
    "\t-a n\t\talpha factor low freq. embedding strength\n"
    "\t-g n\t\tgamma factor med freq. embedding strength\n"
    "\t-h\t\tprint usage\n"
    "\t-n n\t\tnormalisation factor (default 1024.0)\n"
    "\t-o file\t\toutput (watermarked) file\n"
    "\t-s file\t\tsignature to embed in input image\n"
    "\t-v n\t\tverbosity level\n";

// Unlike the embedder's text this one has -b for the correlation and no -g, and it describes the
// -s and -o files from the reader's side.
const std::string extract_usage =
    "usage: fr2_extract [-a n] [-h] [-b n] [-n n] [-o file] [-v n] -s file file\n\n"
    "\t-a n\t\talpha factor low freq. embedding strength\n"
    "\t-b n\t\tbeta factor for weighted correlation (default 0)\n"
    "\t-h\t\tprint usage\n"
    "\t-n n\t\tnormalisation factor (default 1024.0)\n"
    "\t-o file\t\tfile for extracted watermark information\n"
    "\t-s file\t\toriginal signature file\n"
    "\t-v n\t\tverbosity level\n";

TEST(fr2_tools, usage_texts)
{
    const struct {
        std::string tool;
        std::vector<std::string> args;
        // A pointer is enough, because both texts are constants at namespace scope and outlive the
        // table.
        const std::string* text;
    } cases[] = {
        {"fr2_embed", {"-h"}, &embed_usage},
        {"fr2_embed", {"-?"}, &embed_usage},
        {"fr2_embed", {"-b", "1"}, &embed_usage},   // the extractor's letter
        {"fr2_embed", {"a", "b"}, &embed_usage},    // two operands
        {"fr2_extract", {"-h"}, &extract_usage},
        {"fr2_extract", {"-g", "1"}, &extract_usage},  // the embedder's letter
    };
    for (const auto& c : cases) {
        const tool_result r = run_tool(c.tool, c.args);
        // Asking for help counts as success, while a foreign letter or a second operand is an
        // error; both kinds print the same text to the error stream and nothing to standard
        // output.
        EXPECT_EQ(r.status, c.args[0] == "-h" || c.args[0] == "-?" ? 0 : 1) << c.tool;
        // Only the end is compared, which leaves room for a complaint about the option in front of
        // the usage text.
        EXPECT_TRUE(r.err.ends_with(*c.text)) << c.tool << " " << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(fr2_tools, refusals)
{
    const std::string good = fr2sg({.n = 8, .bits = "\x5a"});
    // The cases below refer to these files with a leading @; @missing and @none.pgm have no entry
    // here, so opening them must fail. The fields of a signature come in the order magic, length,
    // alpha, gamma, seed, bits. "short" announces 24 bits, which take 3 bytes, but holds 2;
    // "noseed" ends after gamma; "fr2s" lacks the last letter of the magic.
    const std::vector<scratch_file> files = {
        {"good.sig", good},
        {"t.pgm", texture_pgm(64, 64)},
        {"flat.pgm", flat_pgm(16, 16, 77)},
        {"row.pgm", texture_pgm(64, 1)},
        {"n0", fr2sg({.n = 0})},
        {"n40000", fr2sg({.n = 40000, .bits = "x"})},
        {"a0", fr2sg({.n = 8, .alpha = "0.000000", .bits = "\x5a"})},
        {"a1", fr2sg({.n = 8, .alpha = "1.000000", .bits = "\x5a"})},
        {"g0", fr2sg({.n = 8, .gamma = "0.000000", .bits = "\x5a"})},
        {"gneg", fr2sg({.n = 8, .gamma = "-2.000000", .bits = "\x5a"})},
        {"short", "FR2SG\n24\n0.25\n1.0\n1\nab"},
        {"noseed", "FR2SG\n8\n0.25\n1.0\n"},
        {"fr2s", "FR2S\n8\n0.25\n1.0\n1\nZ\n"},
    };
    // n40000 holds a single payload byte, yet the expected message is about the length, so the
    // range test has to come before the payload is read. The nan rows matter because nan compares
    // false with everything: a test written as "too small or too large" would let it through. A
    // flat image has deviation 0, by which the normalisation would divide. A factor of 0 for -n is
    // missing here since it is accepted, as a later test shows.
    const std::vector<refusal> cases = {
        {.program = "fr2_embed", .args = {"@t.pgm"}, .message = "signature file not specified, use -s file option\n"},
        {.program = "fr2_embed", .args = {"-s", "@fr2s", "@t.pgm"}, .message = "invalid signature file @fr2s\n"},
        {.program = "fr2_embed", .args = {"-s", "@n0", "@t.pgm"}, .message = "watermark length 0 out of range\n"},
        {.program = "fr2_embed", .args = {"-s", "@n40000", "@t.pgm"},
         .message = "watermark length 40000 out of range\n"},
        {.program = "fr2_embed", .args = {"-s", "@a0", "@t.pgm"}, .message = "alpha factor 0.000000 out of range\n"},
        {.program = "fr2_embed", .args = {"-s", "@a1", "@t.pgm"}, .message = "alpha factor 1.000000 out of range\n"},
        {.program = "fr2_embed", .args = {"-s", "@g0", "@t.pgm"}, .message = "gamma factor 0.000000 out of range\n"},
        {.program = "fr2_embed", .args = {"-s", "@gneg", "@t.pgm"},
         .message = "gamma factor -2.000000 out of range\n"},
        {.program = "fr2_embed", .args = {"-s", "@short", "@t.pgm"}, .message = "invalid signature file @short\n"},
        {.program = "fr2_embed", .args = {"-s", "@noseed", "@t.pgm"}, .message = "invalid signature file @noseed\n"},
        {.program = "fr2_embed", .args = {"-a", "0", "-s", "@good.sig", "@t.pgm"},
         .message = "alpha factor 0.000000 out of range\n"},
        {.program = "fr2_embed", .args = {"-a", "nan", "-s", "@good.sig", "@t.pgm"},
         .message = "alpha factor nan out of range\n"},
        {.program = "fr2_embed", .args = {"-a", "1.5", "-s", "@good.sig", "@t.pgm"},
         .message = "alpha factor 1.500000 out of range\n"},
        {.program = "fr2_embed", .args = {"-g", "0", "-s", "@good.sig", "@t.pgm"},
         .message = "gamma factor 0.000000 out of range\n"},
        {.program = "fr2_embed", .args = {"-g", "nan", "-s", "@good.sig", "@t.pgm"},
         .message = "gamma factor nan out of range\n"},
        {.program = "fr2_embed", .args = {"-n", "-1", "-s", "@good.sig", "@t.pgm"},
         .message = "normalisation factor -1.000000 out of range\n"},
        {.program = "fr2_embed", .args = {"-n", "nan", "-s", "@good.sig", "@t.pgm"},
         .message = "normalisation factor nan out of range\n"},
        {.program = "fr2_embed", .args = {"-v", "-1", "-s", "@good.sig", "@t.pgm"},
         .message = "verbosity level -1 out of range\n"},
        {.program = "fr2_embed", .args = {"-s", "@missing", "@t.pgm"},
         .message = "unable to open signature file @missing\n"},
        {.program = "fr2_embed", .args = {"-s", "@good.sig", "@none.pgm"},
         .message = "unable to open input file @none.pgm\n"},
        {.program = "fr2_embed", .args = {"-s", "@good.sig", "@flat.pgm"},
         .message = "all samples of the image are equal, no deviation to normalise\n"},
        {.program = "fr2_embed", .args = {"-s", "@good.sig", "@row.pgm"},
         .message = "image height 1 too small, at least 2 rows needed\n"},
        {.program = "fr2_extract", .args = {"@t.pgm"}, .message = "signature file not specified, use -s file option\n"},
        {.program = "fr2_extract", .args = {"-s", "@n0", "@t.pgm"}, .message = "watermark length 0 out of range\n"},
        {.program = "fr2_extract", .args = {"-s", "@n40000", "@t.pgm"},
         .message = "watermark length 40000 out of range\n"},
        {.program = "fr2_extract", .args = {"-s", "@a0", "@t.pgm"}, .message = "alpha factor 0.000000 out of range\n"},
        {.program = "fr2_extract", .args = {"-s", "@short", "@t.pgm"}, .message = "invalid signature file @short\n"},
        {.program = "fr2_extract", .args = {"-a", "nan", "-s", "@good.sig", "@t.pgm"},
         .message = "alpha factor nan out of range\n"},
        {.program = "fr2_extract", .args = {"-b", "0", "-s", "@good.sig", "@t.pgm"},
         .message = "beta factor 0.000000 out of range\n"},
        {.program = "fr2_extract", .args = {"-n", "nan", "-s", "@good.sig", "@t.pgm"},
         .message = "normalisation factor nan out of range\n"},
        {.program = "fr2_extract", .args = {"-s", "@good.sig", "@flat.pgm"},
         .message = "all samples of the image are equal, no deviation to normalise\n"},
        {.program = "fr2_extract", .args = {"-s", "@good.sig", "@row.pgm"},
         .message = "image height 1 too small, at least 2 rows needed\n"},
    };
    // The loop takes a copy because the table is const and the shared file list is attached here
    // instead of being repeated in each row.
    for (refusal c : cases) {
        c.files = files;
        run_refusal(c);
    }

    // The runs from here on do not fit run_refusal: the transform's message carries its own prefix
    // instead of the program's name, one run prints a further line before it, and the last one
    // succeeds.
    scratch_dir dir;
    const std::string sig = dir.file("good.sig");
    write_file(sig, good);
    const std::string image = dir.file("t.pgm");
    write_file(image, texture_pgm(64, 64));
    const std::string side100 = dir.file("side100.pgm");
    write_file(side100, texture_pgm(100, 100));
    const std::string header100 = dir.file("header100.pgm");
    write_file(header100, "P5\n100 100\n255\n");  // no rows: the embedder must stop first
    // The same gamma of 0 that the embedder refuses in the table above.
    const std::string gamma0 = dir.file("g0");
    write_file(gamma0, fr2sg({.n = 8, .gamma = "0.000000", .bits = "\x5a"}));

    // A side that is not a power of two: the transform's own message; the
    // embedder stops before the rows are read, the extractor after them.
    tool_result r = run_tool("fr2_embed", {"-s", sig, header100});
    EXPECT_EQ(r.status, 1);
    // The whole error stream is compared, so a complaint about the absent rows, before or after
    // this message, would fail the test.
    EXPECT_EQ(r.err, "dct_NxN: 100 not a power of 2\n");
    r = run_tool("fr2_extract", {"-v", "6", "-s", sig, side100});
    EXPECT_EQ(r.status, 1);
    // The mean can be computed only from samples, so this line at verbosity 6 shows that the rows
    // were read before the transform refused the side of 100.
    EXPECT_TRUE(r.err.starts_with("fr2_extract: mean ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("dct_NxN: 100 not a power of 2\n")) << r.err;
    EXPECT_EQ(r.out, "");

    // The extractor does not use gamma: a file's 0 passes.
    r = run_tool("fr2_extract", {"-s", gamma0, image});
    EXPECT_EQ(r.status, 0) << r.err;
}

// The two programs treat a shortage of usable coefficients differently. The embedder fails, since
// a part of the signature would be lost; the extractor reports how many it found, leaves the
// remaining low bits at 0 and still ends with status 0.
TEST(fr2_tools, too_few_coefficients_for_the_low_bits)
{
    scratch_dir dir;
    const std::string sig = dir.file("s.sig");
    // 100 bits take 13 bytes, which hold 104, so bits 100 to 103 are padding.
    write_file(sig, fr2sg({.n = 100, .bits = payload_bytes(13, 3)}));
    const std::string image = dir.file("t.pgm");
    write_file(image, texture_pgm(8, 8));  // 63 positions for 100 bits

    tool_result r = run_tool("fr2_embed", {"-s", sig, "-o", dir.file("m.pgm"), image});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fr2_embed: not enough coefficients above 1 to embed 100 bits\n");
    EXPECT_EQ(read_file(dir.file("m.pgm")), "");

    r = run_tool("fr2_extract", {"-v", "3", "-s", sig, image});
    EXPECT_EQ(r.status, 0);
    // The count has to be parsed before going on, because it is the start of the loop over the low
    // bits further down.
    int found = -1;
    ASSERT_EQ(std::sscanf(r.err.c_str(),
                          "fr2_extract: not enough coefficients above 1 to detect 100 bits, %d found\n",
                          &found),
              1)
        << r.err;
    EXPECT_GT(found, 30);
    // An 8 x 8 block has 64 coefficients and one of them is not a position for a bit, so 63 is the
    // most that can be found.
    EXPECT_LT(found, 64);
    EXPECT_NE(r.err.find("\nlow_freq correlation: "), std::string::npos);
    EXPECT_NE(r.err.find("\nmed_freq correlation: "), std::string::npos);
    const fr2_sets w = fr2wm_sets(r.out, 100);
    for (int i = found; i < 104; ++i)
        EXPECT_EQ(bit_of(w.low, i), 0) << i;  // never found, and the padding
    // For the medium set just the padding is checked, because its bits are not left at 0 when the
    // low positions run out.
    for (int i = 100; i < 104; ++i)
        EXPECT_EQ(bit_of(w.med, i), 0) << i;

    // A factor of 0 leaves no coefficient above 1 at all.
    r = run_tool("fr2_embed", {"-n", "0", "-s", sig, image});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fr2_embed: not enough coefficients above 1 to embed 100 bits\n");
    r = run_tool("fr2_extract", {"-n", "0", "-v", "3", "-s", sig, image});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "fr2_extract: not enough coefficients above 1 to detect 100 bits, 0 found\n"
              "low_freq correlation: nan\n"
              "med_freq correlation: nan\n");  // every medium bit a tie: 0
    // The result holds the magic, then for the low and the medium set in turn the length, 13 bytes
    // and a line feed. The zero bytes are built with a count, as a literal would end at the first
    // of them.
    EXPECT_EQ(r.out, "FR2WM\n100\n" + std::string(13, '\0') + "\n100\n" + std::string(13, '\0') +
                         "\n");
}

TEST(fr2_tools, verbosity_lines)
{
    scratch_dir dir;
    const std::string sig = dir.file("s.sig");
    // Bits are numbered from the lowest of a byte: 0xa7 gives 1 1 1 0 0 1 0 1 for bits 0 to 7,
    // hence the "= 1" expected for bits #7 and #0 below.
    write_file(sig, fr2sg({.n = 8, .seed = 5, .bits = "\xa7"}));
    const std::string image_bytes = texture_pgm(32, 32);
    const std::string image = dir.file("t.pgm");
    write_file(image, image_bytes);

    // Mean and sample deviation of the image, computed here.
    const std::vector<int> s = parse_pgm(image_bytes).samples;
    double mean = 0, squares = 0;
    for (const int c : s)
        mean += c;
    mean /= static_cast<double>(s.size());
    for (const int c : s)
        squares += (c - mean) * (c - mean);
    // The divisor is the number of samples less one, 1023 for this image; dividing by 1024 would
    // change the printed digits and the comparison would fail.
    const double deviation = std::sqrt(squares / static_cast<double>(s.size() - 1));
    char line[200];
    // 1024.0 is the default normalisation factor and 32.0 the side of the image. A deviation of 64
    // would give 1024 / (64 * 32) = 0.5.
    std::snprintf(line, sizeof line, "fr2_embed: mean %f, derivation %f, mult_factor %f\n", mean,
                  deviation, 1024.0 / (deviation * 32.0));

    // Walks down the levels of the embedder: 6 adds the statistics line, 5 no longer has it, and 3
    // is silent. This first run also writes m.pgm, which both extractor runs below read.
    tool_result r = run_tool("fr2_embed", {"-v", "6", "-s", sig, "-o", dir.file("m.pgm"), image});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.starts_with(line)) << r.err;
    EXPECT_NE(r.err.find("fr2_embed: embedding bit #7 (= 1) at ("), std::string::npos);
    r = run_tool("fr2_embed", {"-v", "5", "-s", sig, image});
    EXPECT_EQ(r.err.find("mean"), std::string::npos);
    r = run_tool("fr2_embed", {"-v", "3", "-s", sig, image});
    EXPECT_EQ(r.err, "");

    r = run_tool("fr2_extract", {"-v", "4", "-s", sig, dir.file("m.pgm")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("fr2_extract: detected bit #0 (= 1) at (0/1): "), std::string::npos)
        << r.err;
    // A correlation of exactly 1 says that all 8 low bits came back. The medium value is left open
    // here.
    EXPECT_NE(r.err.find("\nlow_freq correlation: 1.000000\nmed_freq correlation: "),
              std::string::npos)
        << r.err;
    r = run_tool("fr2_extract", {"-v", "2", "-s", sig, dir.file("m.pgm")});
    EXPECT_EQ(r.err, "");
}

struct image_case {
    const char* name;
    // Goes into the signature file and also starts the payload generator, so two seeds for one
    // image differ in their bits as well.
    int seed;
    int min_low;  // the low set loses bits behind every cell-1 coefficient moved below 1
};

// The defaults (n 100, alpha 0.25, gamma 1.0, factor 1024) on the bundled
// square images: the marked image stays usable, the medium set comes back
// whole, also after JPEG at quality 75, and about half of it on the unmarked
// image.
TEST(fr2_tools, real_images_at_the_defaults)
{
    const image_case cases[] = {
        {"camera", 1, 50},   {"camera", 424242, 50},   {"astronaut", 1, 50},
        {"astronaut", 424242, 50}, {"grass", 1, 60}, {"grass", 424242, 60},
    };
    for (const image_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(c.seed));
        scratch_dir dir;
        const std::string payload = payload_bytes(13, static_cast<unsigned>(c.seed));
        const std::string sig = dir.file("s.sig");
        write_file(sig, fr2sg({.n = 100, .seed = c.seed, .bits = payload}));
        const std::string original = data_path(std::string("images/") + c.name + ".pgm");
        const std::string marked = dir.file("m.pgm");
        // An ASSERT leaves the whole test, so a failed embedding also drops the images still to
        // come.
        ASSERT_EQ(run_tool("fr2_embed", {"-s", sig, "-o", marked, original}).status, 0);
        // 15 dB corresponds to a mean squared error of about 2056, or roughly 45 grey levels root
        // mean square, since 65025 / 2056 is about 31.6 and ten times its logarithm is 15.
        EXPECT_GT(psnr(read_file(original), read_file(marked)), 15.0);

        tool_result r = run_tool("fr2_extract", {"-s", sig, marked});
        ASSERT_EQ(r.status, 0) << r.err;
        fr2_sets w = fr2wm_sets(r.out, 100);
        EXPECT_EQ(matching_bits(payload, w.med, 100), 100);
        EXPECT_GE(matching_bits(payload, w.low, 100), c.min_low);

        // Metamorphic: another factor scales every coefficient alike; the
        // medium decisions compare two sums over the same coefficients.
        r = run_tool("fr2_extract", {"-n", "2048", "-s", sig, marked});
        EXPECT_EQ(fr2wm_sets(r.out, 100).med, w.med);

        r = run_tool("fr2_extract", {"-s", sig, jpeg75(dir, marked)});
        w = fr2wm_sets(r.out, 100);
        EXPECT_EQ(matching_bits(payload, w.med, 100), 100);

        r = run_tool("fr2_extract", {"-s", sig, original});
        w = fr2wm_sets(r.out, 100);
        // The control run: without a mark the 100 bits agree by chance, about 50 of them with a
        // standard deviation of 5, so 30 to 70 allows four deviations to either side.
        EXPECT_GE(matching_bits(payload, w.med, 100), 30);
        EXPECT_LE(matching_bits(payload, w.med, 100), 70);
    }
}

// Where no coefficient that carries a low bit lies in cell 1 with the wrong
// parity, no later bit shifts and the low set comes back whole. The cell-1
// coefficients of grass.pgm are found with an all-0 signature (0 is cell 1's
// own parity, so nothing moves below 1 and the walk is the undisturbed one);
// the signature then carries 0 there.
TEST(fr2_tools, low_set_whole_without_cell_1_moves)
{
    scratch_dir dir;
    const std::string original = data_path("images/grass.pgm");
    write_file(dir.file("zero.sig"), fr2sg({.n = 100, .bits = std::string(13, '\0')}));
    // Verbosity 4 prints one line for each embedded bit. The marked image itself goes to standard
    // output and is not needed.
    tool_result r = run_tool("fr2_embed", {"-v", "4", "-s", dir.file("zero.sig"), original});
    ASSERT_EQ(r.status, 0);
    std::string payload = payload_bytes(13, 99);
    std::istringstream lines(r.err);
    std::string line;
    int cell1 = 0, marked_lines = 0;
    while (std::getline(lines, line)) {
        int j = 0, b = 0, x = 0, y = 0;
        double v = 0, v2 = 0;
        // Lines that do not yield all six values are not about a bit and are skipped.
        if (std::sscanf(line.c_str(), "fr2_embed: embedding bit #%d (= %d) at (%d/%d): %lf -> %lf",
                        &j, &b, &x, &y, &v, &v2) != 6)
            continue;
        ++marked_lines;
        // Cells grow by the ratio q = (1 + alpha) / (1 - alpha), which is 1.25 / 0.75 = 5/3 at the
        // default alpha of 0.25, so cell 1 ends at 5/3.
        if (std::fabs(v) <= 5.0 / 3) {
            // Clears bit j in place. For j = 10 this is byte 1 and the mask ~(1 << 2), which keeps
            // the other seven bits.
            payload[static_cast<std::size_t>(j / 8)] &= static_cast<char>(~(1 << (j % 8)));
            ++cell1;
        }
    }
    // One line per bit; fewer would mean that the pattern no longer fits the tool's output and
    // that cell-1 positions were missed.
    EXPECT_EQ(marked_lines, 100);
    EXPECT_GT(cell1, 0);  // the case is not trivial

    const std::string sig = dir.file("s.sig");
    // Only the bits differ from zero.sig, all other fields stay at the same defaults, so the
    // positions found in the first run hold for this one.
    write_file(sig, fr2sg({.n = 100, .bits = payload}));
    const std::string marked = dir.file("m.pgm");
    ASSERT_EQ(run_tool("fr2_embed", {"-s", sig, "-o", marked, original}).status, 0);
    r = run_tool("fr2_extract", {"-v", "3", "-s", sig, marked});
    EXPECT_NE(r.err.find("low_freq correlation: 1.000000\n"), std::string::npos) << r.err;
    fr2_sets w = fr2wm_sets(r.out, 100);
    EXPECT_EQ(matching_bits(payload, w.low, 100), 100);
    EXPECT_EQ(matching_bits(payload, w.med, 100), 100);

    r = run_tool("fr2_extract", {"-s", sig, jpeg75(dir, marked)});
    w = fr2wm_sets(r.out, 100);
    EXPECT_EQ(matching_bits(payload, w.low, 100), 100);
    EXPECT_EQ(matching_bits(payload, w.med, 100), 100);
}

// A non-square image takes no transform: the bits go into the normalised
// samples along the walk (427 rows: the walk skips positions).
TEST(fr2_tools, non_square_image)
{
    scratch_dir dir;
    const std::string payload = payload_bytes(13, 17);
    const std::string sig = dir.file("s.sig");
    write_file(sig, fr2sg({.n = 100, .seed = 17, .bits = payload}));
    const std::string original = data_path("images/rocket.pgm");
    const std::string marked = dir.file("m.pgm");
    tool_result r = run_tool("fr2_embed", {"-s", sig, "-o", marked, original});
    ASSERT_EQ(r.status, 0) << r.err;
    // The header must keep the original size, 640 columns and 427 rows.
    EXPECT_TRUE(read_file(marked).starts_with("P5\n640 427\n255\n"));
    r = run_tool("fr2_extract", {"-s", sig, marked});
    ASSERT_EQ(r.status, 0) << r.err;
    const fr2_sets w = fr2wm_sets(r.out, 100);
    EXPECT_EQ(matching_bits(payload, w.med, 100), 100);
    EXPECT_GE(matching_bits(payload, w.low, 100), 50);
}

// -a and -g replace the file's values for the run; the extractor needs the
// same -a to read the cells.
TEST(fr2_tools, command_line_wins_over_the_file)
{
    scratch_dir dir;
    const std::string payload = payload_bytes(2, 4);
    write_file(dir.file("s.sig"), fr2sg({.n = 16, .seed = 3, .bits = payload}));
    write_file(dir.file("t.pgm"), texture_pgm(64, 64));
    const std::string sig = dir.file("s.sig");
    // Both runs use the same signature and image and differ in -a alone, so a difference in their
    // lines comes from the option.
    tool_result a = run_tool("fr2_embed", {"-v", "4", "-a", "0.5", "-s", sig, dir.file("t.pgm")});
    tool_result b = run_tool("fr2_embed", {"-v", "4", "-s", sig, dir.file("t.pgm")});
    ASSERT_EQ(a.status, 0);
    EXPECT_NE(a.err, b.err);
    // alpha 0.5: every marked value is the middle of a cell of q = 3 (2 x 3^(k-1)).
    std::istringstream lines(a.err);
    std::string line;
    while (std::getline(lines, line)) {
        double v = 0, v2 = 0;
        int j, bit, x, y;
        if (std::sscanf(line.c_str(), "fr2_embed: embedding bit #%d (= %d) at (%d/%d): %lf -> %lf",
                        &j, &bit, &x, &y, &v, &v2) != 6)
            continue;
        // Undoes 2 x 3^(k-1), the result being k - 1: the values 2, 6 and 18 give 0, 1 and 2. A
        // whole number therefore means the middle of a cell; the tolerance covers the limited
        // digits of the printed value.
        const double k = std::log(std::fabs(v2) / 2) / std::log(3.0);
        EXPECT_NEAR(k, std::round(k), 1e-5) << line;
    }
    tool_result g = run_tool("fr2_embed", {"-g", "3", "-s", sig, dir.file("t.pgm")});
    tool_result d = run_tool("fr2_embed", {"-s", sig, dir.file("t.pgm")});
    // Gamma is checked on the marked images themselves, not on the lines about the bits.
    EXPECT_NE(g.out, d.out);
}

}  // namespace
