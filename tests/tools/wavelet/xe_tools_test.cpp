// xe_embed and xe_extract on real images: bit counts and the XEWM layout,
// progress lines, the triples that used to stop the walk, refusals, and the
// whole chain with xe_sig_gen, JPEG compression and xe_compare.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit.h"

namespace {

const std::string filter_file = PGM_WATERMARK_FILTER_FILE;
const std::string camera = data_path("images/camera.pgm");
const std::string astronaut = data_path("images/astronaut.pgm");
const std::string grass = data_path("images/grass.pgm");
const std::string rocket = data_path("images/rocket.pgm");  // 640 x 427

// n bytes from a fixed seed: the signature bits of the tests.
std::string random_bytes(int n, unsigned seed = 1)
{
    std::mt19937 gen(seed);
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back(static_cast<char>(gen() & 0xff));
    return s;
}

// The tests' XESG fields: 1000 bits from random_bytes, filter.dat named by
// its path, the generator's other defaults.
xesg_fields xe_fields() { return {.n = 1000, .filter_file = filter_file, .bits = random_bytes(125)}; }

xesg_fields with_level(int level)
{
    xesg_fields f = xe_fields();
    f.level = level;
    return f;
}

class xe_run : public ::testing::Test {
protected:
    scratch_dir dir;
    std::string sig = dir.file("s.xesg");
    int files = 0;

    void SetUp() override { write_file(sig, xesg(xe_fields())); }

    std::string next(const std::string& ext) { return dir.file("f" + std::to_string(++files) + ext); }

    // Marks the image; returns the marked file.
    std::string embed(const std::string& image, const std::vector<std::string>& extra = {},
                      const std::string& signature = "")
    {
        const std::string out = next(".pgm");
        std::vector<std::string> args = {"-s", signature.empty() ? sig : signature, "-o", out};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(image);
        const tool_result r = run_tool("xe_embed", args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        return out;
    }
    // Extracts from the image; returns the XEWM file.
    std::string extract(const std::string& image, const std::vector<std::string>& extra = {},
                        const std::string& signature = "")
    {
        const std::string out = next(".xewm");
        std::vector<std::string> args = {"-s", signature.empty() ? sig : signature, "-o", out};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(image);
        const tool_result r = run_tool("xe_extract", args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        return out;
    }
    std::string jpeg(const std::string& in, int quality) { return jpeg_copy(in, quality, next(".pgm")); }
    std::string crop(const std::string& image, int w, int h) { return crop_copy(image, w, h, next(".pgm")); }
    // camera.pgm repeated 2 x 2: its level-1 approximation band is 512 x 512.
    std::string tiled_camera()
    {
        const pgm_image c = parse_pgm(read_file(camera));
        const std::string path = next(".pgm");
        write_file(path, pgm_of(2 * c.cols, 2 * c.rows, [&c](int x, int y) {
                       return c.samples[static_cast<std::size_t>((y % c.rows) * c.cols + x % c.cols)];
                   }));
        return path;
    }
    double correlation(const std::string& signature, const std::string& wm)
    {
        const tool_result r = run_tool("xe_compare", {"-C", "-s", signature, wm});
        EXPECT_EQ(r.status, 0) << r.err;
        return std::strtod(r.out.c_str(), nullptr);
    }
};

// m = H x ceil((W - 3)/3) bits of the level-L band of a 512 x 512 image
// (W = H = 512 / 2^L), and ceil(m/8) payload bytes.
TEST_F(xe_run, one_bit_per_triple_of_the_level_band)
{
    const int cases[][2] = {{1, 21760}, {3, 1344}, {5, 80}};
    for (const auto& [level, m] : cases) {
        const packed_file w = packed_watermark(read_file(extract(camera, {"-l", std::to_string(level)})), "XEWM");
        EXPECT_EQ(w.count, m) << level;
        EXPECT_EQ(w.bits.size(), static_cast<std::size_t>(m / 8)) << level;
    }
}

// The narrowest band a level leaves, 4 wide (level 1 of 8 x 16), holds one
// triple per row: 8 bits in one byte.
TEST_F(xe_run, a_band_of_width_4_has_one_triple_per_row)
{
    write_file(sig, xesg(with_level(1)));
    const std::string narrow = crop(camera, 8, 16);
    const packed_file w = packed_watermark(read_file(extract(narrow)), "XEWM");
    EXPECT_EQ(w.count, 8);
    EXPECT_EQ(w.bits.size(), 1u);
    EXPECT_EQ(read_file(embed(narrow)).substr(0, 12), "P5\n8 16\n255\n");
}

// 12 triples (a 4 x 12 band: level 1 of 8 x 24 samples) fill one byte and a
// half: the four unused bits of the second byte keep the signature's payload
// bits, or 0 where the payload did not reach.
TEST_F(xe_run, unused_bits_of_the_last_byte_keep_the_signatures)
{
    const std::string small = crop(camera, 8, 24);
    const std::pair<int, int> cases[] = {{16, 0xf}, {8, 0}};
    for (auto [n, padding] : cases) {
        xesg_fields f = with_level(1);
        f.n = n;
        f.bits = std::string(static_cast<std::size_t>(n / 8), '\xff');
        write_file(sig, xesg(f));
        const packed_file w = packed_watermark(read_file(extract(small)), "XEWM");
        ASSERT_EQ(w.count, 12);
        EXPECT_EQ(static_cast<unsigned char>(w.bits[1]) >> 4, padding) << n;
    }
}

struct embed_line {
    int k, b, c, r;
    double lo, old_mid, new_mid, hi;
};

std::vector<embed_line> embed_lines(const std::string& err)
{
    std::vector<embed_line> out;
    for (const std::string& line : lines_of(err)) {
        embed_line e;
        if (std::sscanf(line.c_str(), "xe_embed: embedding #%d (= %d) at (%d/%d); %lf < %lf -> %lf < %lf",
                        &e.k, &e.b, &e.c, &e.r, &e.lo, &e.old_mid, &e.new_mid, &e.hi) == 8)
            out.push_back(e);
    }
    return out;
}

// Bit shown by each "extracting #k (= b)" line, in order.
std::vector<std::pair<int, int>> extract_lines(const std::string& err)
{
    std::vector<std::pair<int, int>> out;
    for (const std::string& line : lines_of(err)) {
        int k, b;
        if (std::sscanf(line.c_str(), "xe_extract: extracting #%d (= %d)", &k, &b) == 2)
            out.emplace_back(k, b);
    }
    return out;
}

// One line per triple; each embedder line puts the new value on a lattice
// point whose index counted from lo has the bit's parity.
TEST_F(xe_run, embedder_progress_lines)
{
    xesg_fields f = with_level(3);
    f.n = 4;
    f.bits = "\x06";  // bits 0 1 1 0
    write_file(sig, xesg(f));
    const std::string out = dir.file("m.pgm");
    const tool_result r = run_tool("xe_embed", {"-v", "2", "-s", sig, "-o", out, grass});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find("xe_embed: embedding #")),
              "xe_embed: embedding 4 bits with strength 0.500000 in\n"
              "  512 x 512 host image, decomposition level 3\n");
    const std::vector<embed_line> lines = embed_lines(r.err);
    ASSERT_EQ(lines.size(), 1344u);
    EXPECT_EQ(lines_of(r.err).size(), 1344u + 2);
    int checked = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const embed_line& e = lines[i];
        ASSERT_EQ(e.k, static_cast<int>(i));
        EXPECT_EQ(e.b, "0110"[i % 4] - '0');
        EXPECT_EQ(e.c, static_cast<int>(i % 21) * 3);
        EXPECT_EQ(e.r, static_cast<int>(i / 21));
        const double d = 0.5 * (std::fabs(e.hi) - std::fabs(e.lo)) * 0.5;
        if (d <= 0.01 || e.old_mid - e.lo > 65536 * d)
            continue;
        const double index = (e.new_mid - e.lo) / d;
        EXPECT_NEAR(index, std::round(index), 1e-3) << e.k;
        EXPECT_EQ(static_cast<long>(std::round(index)) % 2, e.b) << e.k;
        EXPECT_LT(std::fabs(e.new_mid - e.old_mid), d + 1e-5) << e.k;  // the nearest point
        ++checked;
    }
    EXPECT_GT(checked, 1300);
}

// The extractor's line for triple k shows the bit stored for triple k mod n
// (triple 5 shows triple 1's with n = 4); with n = 0 its own.
TEST_F(xe_run, extractor_progress_lines_show_bit_k_mod_n)
{
    for (int n : {4, 0}) {
        xesg_fields f = xe_fields();
        f.n = n;
        f.bits = n ? "\x06" : "";
        write_file(sig, xesg(f));
        const std::string out = dir.file("w.xewm");
        const tool_result r =
            run_tool("xe_extract", {"-v", "2", "-a", "0.25", "-s", sig, "-o", out, camera});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.substr(0, r.err.find("xe_extract: extracting #")),
                  "xe_extract: embedding " + std::to_string(n) +
                      " bits with strength 0.250000 in\n  512 x 512 host image, decomposition level 5\n");
        const packed_file w = packed_watermark(read_file(out), "XEWM");
        const auto lines = extract_lines(r.err);
        ASSERT_EQ(lines.size(), 80u);
        ASSERT_EQ(w.count, 80);
        for (int k = 0; k < 80; ++k) {
            EXPECT_EQ(lines[k].first, k);
            EXPECT_EQ(lines[k].second, bit_of(w.bits, n ? k % n : k)) << n << " " << k;
        }
    }
}

// Triples whose lattice cannot be walked (D below 0 beside dark areas, D
// lost in rounding, millions of steps) are left as they are and read 0: both
// programs end. astronaut.pgm with the generator's defaults has two at
// triples 49 and 78.
TEST_F(xe_run, degenerate_triples_end_the_walk)
{
    const std::string bits = dir.file("bits");
    write_file(bits, random_bytes(125));
    const std::string defaults = dir.file("defaults.xesg");
    const tool_result g = run_tool("xe_sig_gen", {"-S", "1", "-n", "1000", "-F", filter_file, "-o", defaults, bits});
    ASSERT_EQ(g.status, 0) << g.err;
    const tool_result r =
        run_tool("xe_embed", {"-v", "2", "-s", defaults, "-o", dir.file("m.pgm"), astronaut});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<embed_line> lines = embed_lines(r.err);
    ASSERT_EQ(lines.size(), 80u);
    for (int k : {49, 78}) {
        EXPECT_LT(std::fabs(lines[k].hi), std::fabs(lines[k].lo)) << k;
        EXPECT_GT(lines[k].old_mid, lines[k].lo) << k;
        EXPECT_EQ(lines[k].new_mid, lines[k].old_mid) << k;
    }
    extract(dir.file("m.pgm"), {}, defaults);

    // other banks and levels with such triples; Haar at level 1 on camera.pgm
    // has one whose D = 1.4e-14 is lost beside 269.5
    const std::vector<std::vector<std::string>> settings = {
        {"-l", "1"}, {"-l", "3"}, {"-f", "2"}, {"-f", "4"},
        {"-f", "2", "-l", "1"}, {"-f", "3", "-l", "1"}, {"-f", "4", "-l", "1"},
    };
    for (const auto& s : settings)
        extract(embed(astronaut, s, defaults), s, defaults);
    const std::vector<std::string> haar = {"-f", "5", "-l", "1"};
    extract(camera, haar, defaults);
    extract(embed(camera, haar, defaults), haar, defaults);
}

// An alpha that is not a number is refused by -a.
TEST_F(xe_run, alpha_not_a_number_is_refused)
{
    for (const std::string prog : {"xe_embed", "xe_extract"}) {
        const tool_result r = run_tool(prog, {"-a", "nan", camera});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, prog + ": embedding strength factor nan out of range\n");
    }
}

// The XE chain: 1000 seeded bits, bank 1, method 2, alpha 0.5.
class xe_chain : public xe_run {
protected:
    std::string signature(int level)
    {
        const std::string bits = dir.file("bits");
        write_file(bits, random_bytes(125, 7));
        const std::string out = dir.file("chain" + std::to_string(level) + ".xesg");
        const tool_result g = run_tool("xe_sig_gen", {"-S", "1", "-n", "1000", "-l", std::to_string(level),
                                                      "-F", filter_file, "-o", out, bits});
        EXPECT_EQ(g.status, 0) << g.err;
        return out;
    }
};

TEST_F(xe_chain, level_3_survives_jpeg)
{
    const std::string s = signature(3);
    const std::string marked = embed(grass, {}, s);
    EXPECT_EQ(packed_watermark(read_file(extract(marked, {}, s)), "XEWM").count, 1344);
    EXPECT_GE(correlation(s, extract(marked, {}, s)), 0.98);
    EXPECT_GE(correlation(s, extract(jpeg(marked, 90), {}, s)), 0.98);
    EXPECT_GE(correlation(s, extract(jpeg(marked, 75), {}, s)), 0.95);
    for (const std::string& host : {camera, astronaut, grass})
        EXPECT_LE(std::fabs(correlation(s, extract(host, {}, s))), 0.15) << host;
}

TEST_F(xe_chain, level_5_on_every_square_image)
{
    const std::string s = signature(5);
    for (const std::string& host : {camera, astronaut, grass}) {
        const std::string marked = embed(host, {}, s);
        EXPECT_GE(correlation(s, extract(marked, {}, s)), 0.85) << host;
        EXPECT_GE(correlation(s, extract(jpeg(marked, 90), {}, s)), 0.85) << host;
        EXPECT_LE(std::fabs(correlation(s, extract(host, {}, s))), 0.4) << host;
    }
}

// More triples than bit buffer 1 holds (a 512 x 512 band: level 1 of
// 1024 x 1024): the first 32768 bits are written, with one warning, and
// every signature bit is still compared.
TEST_F(xe_run, more_than_32768_triples)
{
    write_file(sig, xesg(with_level(1)));
    const std::string marked = embed(tiled_camera());
    const std::string out = dir.file("w.xewm");
    const tool_result r = run_tool("xe_extract", {"-s", sig, "-o", out, marked});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "xe_extract: 87040 triples, only the first 32768 bits written\n");
    const packed_file w = packed_watermark(read_file(out), "XEWM");
    EXPECT_EQ(w.count, 32768);
    const tool_result c = run_tool("xe_compare", {"-s", sig, out});
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out.rfind("bit matches: ", 0), 0u) << c.out;
    EXPECT_NE(c.out.find("/32768\n"), std::string::npos) << c.out;
    EXPECT_GT(correlation(sig, out), 0.1);
}

// The extractor measures any size; the embedder needs sides that halve
// exactly at every level.
TEST_F(xe_run, odd_sizes)
{
    write_file(sig, xesg(with_level(1)));
    EXPECT_EQ(read_file(extract(rocket)).substr(0, 5), "XEWM\n");
    const tool_result r = run_tool("xe_embed", {"-s", sig, rocket});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "xe_embed: image size 640 x 427 is not a multiple of 2, needed for 1 levels\n");
    EXPECT_EQ(r.out, "");
}

// Standard streams: the same marked image and watermark as with files.
TEST_F(xe_run, standard_streams)
{
    const std::string marked = embed(camera);
    const tool_result e = run_tool("xe_embed", {"-s", sig, "-"}, read_file(camera));
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.out, read_file(marked));
    const tool_result x = run_tool("xe_extract", {"-s", sig}, e.out);
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(x.out, read_file(extract(marked)));
}

const char* const embed_usage =
    "usage: xe_embed [-a n] [-e n] [-f n] [-F n] [-h] [-l n] [-o file] [-v n] -s file file\n\n"
    "\t-a n\t\tembedding strength (default 0.05)\n"
    "\t-e n\t\twavelet filtering method\n"
    "\t-f n\t\tfilter number\n"
    "\t-F file\t\tfilter definition file\n"
    "\t-l n\t\tembedding level\n"
    "\t-h\t\tprint usage\n"
    "\t-o file\t\toutput (watermarked) file\n"
    "\t-s file\t\tsignature to embed in input image\n"
    "\t-v n\t\tverbosity level\n";

const char* const extract_usage =
    "usage: xe_extract [-a n] [-e n] [-f n] [-F n] [-h] [-l n] [-o file] [-v n] -s file file\n\n"
    "\t-a n\t\tembedding strength (default 0.05)\n"
    "\t-e n\t\twavelet filtering method\n"
    "\t-f n\t\tfilter number\n"
    "\t-F file\t\tfilter definition file\n"
    "\t-l n\t\tembedding level\n"
    "\t-h\t\tprint usage\n"
    "\t-o file\t\textracted signature file\n"
    "\t-s file\t\tsignature to embed in input image\n"
    "\t-v n\t\tverbosity level\n";

TEST(xe_tools, usage_texts)
{
    for (const auto& [prog, usage] : {std::pair{"xe_embed", embed_usage}, std::pair{"xe_extract", extract_usage}})
        check_usage(prog, usage, {{"-h"}, {"-?"}, {"a", "b"}}, {{"-q"}});  // -q: getopt's line, then the usage
}

// A refusal: the arguments after "-o @out" with s.xesg and small.pgm (camera
// cut to 64 x 64) in the scratch folder, the message after "<prog>: " that
// ends standard error (the library may print its own line first).
struct xe_refusal {
    const char* what;
    const char* prog;
    std::vector<std::string> args;
    std::string err;
    xesg_fields sig = xe_fields();  // of s.xesg
};

void PrintTo(const xe_refusal& c, std::ostream* os) { *os << c.what; }

class xe_refusals : public ::testing::TestWithParam<xe_refusal> {};

TEST_P(xe_refusals, one_message_status_1_and_an_empty_output_file)
{
    const xe_refusal& c = GetParam();
    scratch_dir dir;
    crop_copy(camera, 64, 64, dir.file("small.pgm"));
    ASSERT_FALSE(HasFailure());
    run_refusal(output_refusal(c.what, c.prog, c.args, c.err, {{"s.xesg", xesg(c.sig)}}), dir);
}

xesg_fields with(void (*edit)(xesg_fields&))
{
    xesg_fields f = xe_fields();
    edit(f);
    return f;
}

xe_refusal method_case(const char* what, const char* prog, int method)
{
    xesg_fields f = xe_fields();
    f.method = method;
    return {what, prog, {"-s", "@s.xesg", camera},
            "wavelet filtering method " + std::to_string(method) + " out of range\n", f};
}

INSTANTIATE_TEST_SUITE_P(
    cases, xe_refusals,
    ::testing::Values(
        xe_refusal{"missing_s", "xe_embed", {camera}, "signature file not specified, use -s file option\n"},
        xe_refusal{"input_missing", "xe_extract", {"-s", "@s.xesg", "@none.pgm"},
                "unable to open input file @none.pgm\n"},
        xe_refusal{"signature_missing", "xe_embed", {"-s", "@none", camera},
                "unable to open signature file @none\n"},
        xe_refusal{"magic_three_letters", "xe_extract", {"-s", "@s.xesg", camera}, "invalid signature file @s.xesg\n",
                with([](xesg_fields& f) { f.magic = "XES:"; })},
        xe_refusal{"alpha_option", "xe_embed", {"-a", "0", "-s", "@s.xesg", camera},
                "embedding strength factor 0.000000 out of range\n"},
        xe_refusal{"level_option", "xe_extract", {"-l", "0", "-s", "@s.xesg", camera}, "embedding level out of range\n"},
        xe_refusal{"method_option", "xe_embed", {"-e", "-1", "-s", "@s.xesg", camera},
                "wavelet filtering method -1 out of range\n"},
        xe_refusal{"filter_option", "xe_extract", {"-f", "0", "-s", "@s.xesg", camera}, "filter number 0 out of range\n"},
        xe_refusal{"verbosity_option", "xe_embed", {"-v", "-1", "-s", "@s.xesg", camera},
                "verbosity level -1 out of range\n"},
        // header values the programs cannot use
        xe_refusal{"length_0_embed", "xe_embed", {"-s", "@s.xesg", camera}, "watermark length 0 out of range\n",
                with([](xesg_fields& f) { f.n = 0; f.bits = ""; })},
        xe_refusal{"length_negative_embed", "xe_embed", {"-s", "@s.xesg", camera}, "watermark length -8 out of range\n",
                with([](xesg_fields& f) { f.n = -8; })},
        xe_refusal{"count_above_32768", "xe_extract", {"-s", "@s.xesg", camera}, "invalid signature file @s.xesg\n",
                with([](xesg_fields& f) { f.n = 32769; f.bits = std::string(4097, 'x'); })},
        xe_refusal{"count_above_32768_embed", "xe_embed", {"-s", "@s.xesg", camera}, "invalid signature file @s.xesg\n",
                with([](xesg_fields& f) { f.n = 40000; })},
        xe_refusal{"short_payload", "xe_embed", {"-s", "@s.xesg", camera}, "invalid signature file @s.xesg\n",
                with([](xesg_fields& f) { f.bits.resize(100); })},
        xe_refusal{"short_payload_extract", "xe_extract", {"-s", "@s.xesg", camera}, "invalid signature file @s.xesg\n",
                with([](xesg_fields& f) { f.n = 2000; })},
        xe_refusal{"alpha_0_in_file", "xe_extract", {"-s", "@s.xesg", camera},
                "embedding strength factor 0.000000 out of range\n",
                with([](xesg_fields& f) { f.strength = "0.000000"; })},
        xe_refusal{"alpha_negative_in_file", "xe_embed", {"-s", "@s.xesg", camera},
                "embedding strength factor -0.500000 out of range\n",
                with([](xesg_fields& f) { f.strength = "-0.500000"; })},
        xe_refusal{"level_negative_in_file", "xe_embed", {"-s", "@s.xesg", camera}, "embedding level out of range\n",
                with([](xesg_fields& f) { f.level = -1; })},
        method_case("method_minus_1", "xe_embed", -1), method_case("method_1", "xe_extract", 1),
        method_case("method_3", "xe_embed", 3), method_case("method_5", "xe_extract", 5),
        method_case("method_6", "xe_embed", 6),
        // sizes
        xe_refusal{"levels_beyond_the_tree", "xe_extract", {"-s", "@s.xesg", "@small.pgm"},
                "decomposition level 5 not possible (max. 4), image size is 64 x 64\n"},
        xe_refusal{"levels_beyond_the_tree_embed", "xe_embed", {"-s", "@s.xesg", "@small.pgm"},
                "decomposition level 5 not possible (max. 4), image size is 64 x 64\n"},
        xe_refusal{"odd_size_embed", "xe_embed", {"-l", "1", "-s", "@s.xesg", rocket},
                "image size 640 x 427 is not a multiple of 2, needed for 1 levels\n"},
        xe_refusal{"filter_file_missing", "xe_extract", {"-F", "@none.dat", "-s", "@s.xesg", camera},
                "wavelet transform not set up (filter definition file @none.dat, filter number 1)\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// The magic test takes the letters of "XESG" in any order; -a given on the
// command line wins over the file's alpha.
TEST_F(xe_run, magic_letters_and_option_precedence)
{
    xesg_fields f = xe_fields();
    f.magic = "SEXG";
    write_file(sig, xesg(f));
    const std::string marked = embed(camera, {"-a", "0.3"});
    write_file(sig, xesg(xe_fields()));
    EXPECT_NE(read_file(marked), read_file(embed(camera)));
    f = xe_fields();
    f.strength = "0.300000";
    write_file(sig, xesg(f));
    EXPECT_EQ(read_file(marked), read_file(embed(camera)));
}

}  // namespace
