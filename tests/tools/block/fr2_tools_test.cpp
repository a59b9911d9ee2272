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

#include "tool_run.h"

namespace {

// An FR2SG file: magic, n, alpha, gamma, seed, packed bytes, newline.
std::string fr2sg(int n, const std::string& alpha, const std::string& gamma, int seed,
                  const std::string& payload, const std::string& magic = "FR2SG")
{
    return magic + "\n" + std::to_string(n) + "\n" + alpha + "\n" + gamma + "\n" +
           std::to_string(seed) + "\n" + payload + "\n";
}

// Pseudo-random payload bytes (fixed).
std::string payload_bytes(int count, unsigned seed)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s.push_back(static_cast<char>(seed >> 24));
    }
    return s;
}

// A raw PGM of maxval 255 whose sample (x, y) is f(x, y).
template <typename F>
std::string pgm(int cols, int rows, F f)
{
    std::string s = "P5\n" + std::to_string(cols) + " " + std::to_string(rows) + "\n255\n";
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            s.push_back(static_cast<char>(f(x, y)));
    return s;
}

std::string texture_pgm(int cols, int rows)
{
    return pgm(cols, rows, [](int x, int y) { return (x * 37 + y * 91 + x * y * 7) % 256; });
}

// The samples of a raw PGM written as above or by Netpbm (no comments).
std::string pgm_samples(const std::string& file)
{
    std::istringstream in(file);
    std::string magic;
    int cols = 0, rows = 0, maxval = 0;
    in >> magic >> cols >> rows >> maxval;
    in.get();
    return file.substr(static_cast<std::size_t>(in.tellg()));
}

double psnr(const std::string& a, const std::string& b)
{
    const std::string x = pgm_samples(a), y = pgm_samples(b);
    EXPECT_EQ(x.size(), y.size());
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = static_cast<unsigned char>(x[i]) - static_cast<unsigned char>(y[i]);
        sum += d * d;
    }
    return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(x.size())));
}

int bit_of(const std::string& bytes, int i) { return (bytes[i / 8] >> (i % 8)) & 1; }

// The two bit sets of an FR2WM file with n bits each, its layout checked.
struct fr2wm {
    std::string low, med;
};

fr2wm parse_fr2wm(const std::string& file, int n)
{
    const std::size_t bytes = static_cast<std::size_t>((n + 7) / 8);
    const std::string count = std::to_string(n) + "\n";
    fr2wm w;
    EXPECT_EQ(file.size(), 6 + 2 * (count.size() + bytes + 1));
    if (file.size() != 6 + 2 * (count.size() + bytes + 1))
        return w;
    EXPECT_EQ(file.substr(0, 6), "FR2WM\n");
    EXPECT_EQ(file.substr(6, count.size()), count);
    w.low = file.substr(6 + count.size(), bytes);
    const std::size_t second = 6 + count.size() + bytes;
    EXPECT_EQ(file.substr(second, 1 + count.size()), "\n" + count);
    w.med = file.substr(second + 1 + count.size(), bytes);
    EXPECT_EQ(file.back(), '\n');
    return w;
}

int matching_bits(const std::string& a, const std::string& b, int n)
{
    int same = 0;
    for (int i = 0; i < n; ++i)
        same += bit_of(a, i) == bit_of(b, i);
    return same;
}

std::string jpeg75(const scratch_dir& dir, const std::string& image)
{
    const std::string cmd = "pnmtojpeg -quality=75 " + image + " 2>/dev/null | jpegtopnm > " +
                            dir.file("attacked.pgm") + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return dir.file("attacked.pgm");
}

const std::string embed_usage =
    "usage: fr2_embed [-a n] [-g n] [-n n] [-h] [-o file] [-v n] -s file file\n\n"
    "\t-a n\t\talpha factor low freq. embedding strength\n"
    "\t-g n\t\tgamma factor med freq. embedding strength\n"
    "\t-h\t\tprint usage\n"
    "\t-n n\t\tnormalisation factor (default 1024.0)\n"
    "\t-o file\t\toutput (watermarked) file\n"
    "\t-s file\t\tsignature to embed in input image\n"
    "\t-v n\t\tverbosity level\n";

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
        EXPECT_EQ(r.status, c.args[0] == "-h" || c.args[0] == "-?" ? 0 : 1) << c.tool;
        EXPECT_TRUE(r.err.ends_with(*c.text)) << c.tool << " " << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(fr2_tools, refusals)
{
    scratch_dir dir;
    const std::string good = dir.file("good.sig");
    write_file(good, fr2sg(8, "0.250000", "1.000000", 1, "\x5a"));
    const auto sig = [&](const std::string& name, const std::string& bytes) {
        write_file(dir.file(name), bytes);
        return dir.file(name);
    };
    const std::string image = dir.file("t.pgm");
    write_file(image, texture_pgm(64, 64));
    const std::string flat = dir.file("flat.pgm");
    write_file(flat, pgm(16, 16, [](int, int) { return 77; }));
    const std::string one_row = dir.file("row.pgm");
    write_file(one_row, texture_pgm(64, 1));
    const std::string side100 = dir.file("side100.pgm");
    write_file(side100, texture_pgm(100, 100));
    const std::string header100 = dir.file("header100.pgm");
    write_file(header100, "P5\n100 100\n255\n");  // no rows: the embedder must stop first

    const std::string n0 = sig("n0", fr2sg(0, "0.250000", "1.000000", 1, ""));
    const std::string n40000 = sig("n40000", fr2sg(40000, "0.250000", "1.000000", 1, "x"));
    const std::string alpha0 = sig("a0", fr2sg(8, "0.000000", "1.000000", 1, "\x5a"));
    const std::string alpha1 = sig("a1", fr2sg(8, "1.000000", "1.000000", 1, "\x5a"));
    const std::string gamma0 = sig("g0", fr2sg(8, "0.250000", "0.000000", 1, "\x5a"));
    const std::string gamma_neg = sig("gneg", fr2sg(8, "0.250000", "-2.000000", 1, "\x5a"));
    const std::string short_payload = sig("short", "FR2SG\n24\n0.25\n1.0\n1\nab");
    const std::string no_seed = sig("noseed", "FR2SG\n8\n0.25\n1.0\n");
    const std::string four_letters = sig("fr2s", "FR2S\n8\n0.25\n1.0\n1\nZ\n");

    struct refusal {
        std::string tool;
        std::vector<std::string> args;
        std::string message;  // after "<tool>: "
    };
    const std::vector<refusal> cases = {
        {"fr2_embed", {image}, "signature file not specified, use -s file option\n"},
        {"fr2_embed", {"-s", four_letters, image}, "invalid signature file " + four_letters + "\n"},
        {"fr2_embed", {"-s", n0, image}, "watermark length 0 out of range\n"},
        {"fr2_embed", {"-s", n40000, image}, "watermark length 40000 out of range\n"},
        {"fr2_embed", {"-s", alpha0, image}, "alpha factor 0.000000 out of range\n"},
        {"fr2_embed", {"-s", alpha1, image}, "alpha factor 1.000000 out of range\n"},
        {"fr2_embed", {"-s", gamma0, image}, "gamma factor 0.000000 out of range\n"},
        {"fr2_embed", {"-s", gamma_neg, image}, "gamma factor -2.000000 out of range\n"},
        {"fr2_embed", {"-s", short_payload, image}, "invalid signature file " + short_payload + "\n"},
        {"fr2_embed", {"-s", no_seed, image}, "invalid signature file " + no_seed + "\n"},
        {"fr2_embed", {"-a", "0", "-s", good, image}, "alpha factor 0.000000 out of range\n"},
        {"fr2_embed", {"-a", "nan", "-s", good, image}, "alpha factor nan out of range\n"},
        {"fr2_embed", {"-a", "1.5", "-s", good, image}, "alpha factor 1.500000 out of range\n"},
        {"fr2_embed", {"-g", "0", "-s", good, image}, "gamma factor 0.000000 out of range\n"},
        {"fr2_embed", {"-g", "nan", "-s", good, image}, "gamma factor nan out of range\n"},
        {"fr2_embed", {"-n", "-1", "-s", good, image}, "normalisation factor -1.000000 out of range\n"},
        {"fr2_embed", {"-n", "nan", "-s", good, image}, "normalisation factor nan out of range\n"},
        {"fr2_embed", {"-v", "-1", "-s", good, image}, "verbosity level -1 out of range\n"},
        {"fr2_embed", {"-s", dir.file("missing"), image},
         "unable to open signature file " + dir.file("missing") + "\n"},
        {"fr2_embed", {"-s", good, dir.file("none.pgm")},
         "unable to open input file " + dir.file("none.pgm") + "\n"},
        {"fr2_embed", {"-s", good, flat}, "all samples of the image are equal, no deviation to normalise\n"},
        {"fr2_embed", {"-s", good, one_row}, "image height 1 too small, at least 2 rows needed\n"},
        {"fr2_extract", {image}, "signature file not specified, use -s file option\n"},
        {"fr2_extract", {"-s", n0, image}, "watermark length 0 out of range\n"},
        {"fr2_extract", {"-s", n40000, image}, "watermark length 40000 out of range\n"},
        {"fr2_extract", {"-s", alpha0, image}, "alpha factor 0.000000 out of range\n"},
        {"fr2_extract", {"-s", short_payload, image}, "invalid signature file " + short_payload + "\n"},
        {"fr2_extract", {"-a", "nan", "-s", good, image}, "alpha factor nan out of range\n"},
        {"fr2_extract", {"-b", "0", "-s", good, image}, "beta factor 0.000000 out of range\n"},
        {"fr2_extract", {"-n", "nan", "-s", good, image}, "normalisation factor nan out of range\n"},
        {"fr2_extract", {"-s", good, flat}, "all samples of the image are equal, no deviation to normalise\n"},
        {"fr2_extract", {"-s", good, one_row}, "image height 1 too small, at least 2 rows needed\n"},
    };
    for (const refusal& c : cases) {
        const tool_result r = run_tool(c.tool, c.args);
        EXPECT_EQ(r.status, 1) << c.tool << " " << c.message;
        EXPECT_EQ(r.err, c.tool + ": " + c.message);
        EXPECT_EQ(r.out, "") << c.message;
    }

    // A side that is not a power of two: the transform's own message; the
    // embedder stops before the rows are read, the extractor after them.
    tool_result r = run_tool("fr2_embed", {"-s", good, header100});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dct_NxN: 100 not a power of 2\n");
    r = run_tool("fr2_extract", {"-v", "6", "-s", good, side100});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("fr2_extract: mean ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("dct_NxN: 100 not a power of 2\n")) << r.err;
    EXPECT_EQ(r.out, "");

    // The extractor does not use gamma: a file's 0 passes.
    r = run_tool("fr2_extract", {"-s", gamma0, image});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(fr2_tools, too_few_coefficients_for_the_low_bits)
{
    scratch_dir dir;
    const std::string sig = dir.file("s.sig");
    write_file(sig, fr2sg(100, "0.250000", "1.000000", 1, payload_bytes(13, 3)));
    const std::string image = dir.file("t.pgm");
    write_file(image, texture_pgm(8, 8));  // 63 positions for 100 bits

    tool_result r = run_tool("fr2_embed", {"-s", sig, "-o", dir.file("m.pgm"), image});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fr2_embed: not enough coefficients above 1 to embed 100 bits\n");
    EXPECT_EQ(read_file(dir.file("m.pgm")), "");

    r = run_tool("fr2_extract", {"-v", "3", "-s", sig, image});
    EXPECT_EQ(r.status, 0);
    int found = -1;
    ASSERT_EQ(std::sscanf(r.err.c_str(),
                          "fr2_extract: not enough coefficients above 1 to detect 100 bits, %d found\n",
                          &found),
              1)
        << r.err;
    EXPECT_GT(found, 30);
    EXPECT_LT(found, 64);
    EXPECT_NE(r.err.find("\nlow_freq correlation: "), std::string::npos);
    EXPECT_NE(r.err.find("\nmed_freq correlation: "), std::string::npos);
    const fr2wm w = parse_fr2wm(r.out, 100);
    for (int i = found; i < 104; ++i)
        EXPECT_EQ(bit_of(w.low, i), 0) << i;  // never found, and the padding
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
    EXPECT_EQ(r.out, "FR2WM\n100\n" + std::string(13, '\0') + "\n100\n" + std::string(13, '\0') +
                         "\n");
}

TEST(fr2_tools, verbosity_lines)
{
    scratch_dir dir;
    const std::string sig = dir.file("s.sig");
    write_file(sig, fr2sg(8, "0.250000", "1.000000", 5, "\xa7"));
    const std::string image_bytes = texture_pgm(32, 32);
    const std::string image = dir.file("t.pgm");
    write_file(image, image_bytes);

    // Mean and sample deviation of the image, computed here.
    const std::string s = pgm_samples(image_bytes);
    double mean = 0, squares = 0;
    for (unsigned char c : s)
        mean += c;
    mean /= static_cast<double>(s.size());
    for (unsigned char c : s)
        squares += (c - mean) * (c - mean);
    const double deviation = std::sqrt(squares / static_cast<double>(s.size() - 1));
    char line[200];
    std::snprintf(line, sizeof line, "fr2_embed: mean %f, derivation %f, mult_factor %f\n", mean,
                  deviation, 1024.0 / (deviation * 32.0));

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
    EXPECT_NE(r.err.find("\nlow_freq correlation: 1.000000\nmed_freq correlation: "),
              std::string::npos)
        << r.err;
    r = run_tool("fr2_extract", {"-v", "2", "-s", sig, dir.file("m.pgm")});
    EXPECT_EQ(r.err, "");
}

struct image_case {
    const char* name;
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
        write_file(sig, fr2sg(100, "0.250000", "1.000000", c.seed, payload));
        const std::string original = data_path(std::string("images/") + c.name + ".pgm");
        const std::string marked = dir.file("m.pgm");
        ASSERT_EQ(run_tool("fr2_embed", {"-s", sig, "-o", marked, original}).status, 0);
        EXPECT_GT(psnr(read_file(original), read_file(marked)), 15.0);

        tool_result r = run_tool("fr2_extract", {"-s", sig, marked});
        ASSERT_EQ(r.status, 0) << r.err;
        fr2wm w = parse_fr2wm(r.out, 100);
        EXPECT_EQ(matching_bits(payload, w.med, 100), 100);
        EXPECT_GE(matching_bits(payload, w.low, 100), c.min_low);

        // Metamorphic: another factor scales every coefficient alike; the
        // medium decisions compare two sums over the same coefficients.
        r = run_tool("fr2_extract", {"-n", "2048", "-s", sig, marked});
        EXPECT_EQ(parse_fr2wm(r.out, 100).med, w.med);

        r = run_tool("fr2_extract", {"-s", sig, jpeg75(dir, marked)});
        w = parse_fr2wm(r.out, 100);
        EXPECT_EQ(matching_bits(payload, w.med, 100), 100);

        r = run_tool("fr2_extract", {"-s", sig, original});
        w = parse_fr2wm(r.out, 100);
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
    write_file(dir.file("zero.sig"), fr2sg(100, "0.250000", "1.000000", 1, std::string(13, '\0')));
    tool_result r = run_tool("fr2_embed", {"-v", "4", "-s", dir.file("zero.sig"), original});
    ASSERT_EQ(r.status, 0);
    std::string payload = payload_bytes(13, 99);
    std::istringstream lines(r.err);
    std::string line;
    int cell1 = 0, marked_lines = 0;
    while (std::getline(lines, line)) {
        int j = 0, b = 0, x = 0, y = 0;
        double v = 0, v2 = 0;
        if (std::sscanf(line.c_str(), "fr2_embed: embedding bit #%d (= %d) at (%d/%d): %lf -> %lf",
                        &j, &b, &x, &y, &v, &v2) != 6)
            continue;
        ++marked_lines;
        if (std::fabs(v) <= 5.0 / 3) {
            payload[static_cast<std::size_t>(j / 8)] &= static_cast<char>(~(1 << (j % 8)));
            ++cell1;
        }
    }
    EXPECT_EQ(marked_lines, 100);
    EXPECT_GT(cell1, 0);  // the case is not trivial

    const std::string sig = dir.file("s.sig");
    write_file(sig, fr2sg(100, "0.250000", "1.000000", 1, payload));
    const std::string marked = dir.file("m.pgm");
    ASSERT_EQ(run_tool("fr2_embed", {"-s", sig, "-o", marked, original}).status, 0);
    r = run_tool("fr2_extract", {"-v", "3", "-s", sig, marked});
    EXPECT_NE(r.err.find("low_freq correlation: 1.000000\n"), std::string::npos) << r.err;
    fr2wm w = parse_fr2wm(r.out, 100);
    EXPECT_EQ(matching_bits(payload, w.low, 100), 100);
    EXPECT_EQ(matching_bits(payload, w.med, 100), 100);

    r = run_tool("fr2_extract", {"-s", sig, jpeg75(dir, marked)});
    w = parse_fr2wm(r.out, 100);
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
    write_file(sig, fr2sg(100, "0.250000", "1.000000", 17, payload));
    const std::string original = data_path("images/rocket.pgm");
    const std::string marked = dir.file("m.pgm");
    tool_result r = run_tool("fr2_embed", {"-s", sig, "-o", marked, original});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(read_file(marked).starts_with("P5\n640 427\n255\n"));
    r = run_tool("fr2_extract", {"-s", sig, marked});
    ASSERT_EQ(r.status, 0) << r.err;
    const fr2wm w = parse_fr2wm(r.out, 100);
    EXPECT_EQ(matching_bits(payload, w.med, 100), 100);
    EXPECT_GE(matching_bits(payload, w.low, 100), 50);
}

// -a and -g replace the file's values for the run; the extractor needs the
// same -a to read the cells.
TEST(fr2_tools, command_line_wins_over_the_file)
{
    scratch_dir dir;
    const std::string payload = payload_bytes(2, 4);
    write_file(dir.file("s.sig"), fr2sg(16, "0.250000", "1.000000", 3, payload));
    write_file(dir.file("t.pgm"), texture_pgm(64, 64));
    const std::string sig = dir.file("s.sig");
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
        const double k = std::log(std::fabs(v2) / 2) / std::log(3.0);
        EXPECT_NEAR(k, std::round(k), 1e-5) << line;
    }
    tool_result g = run_tool("fr2_embed", {"-g", "3", "-s", sig, dir.file("t.pgm")});
    tool_result d = run_tool("fr2_embed", {"-s", sig, dir.file("t.pgm")});
    EXPECT_NE(g.out, d.out);
}

}  // namespace
