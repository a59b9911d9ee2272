// xa_embed, xa_extract, zh_embed and zh_extract on real images: block
// counts, the XAWM and ZHWM files, the whole chains with the generators,
// JPEG compression and the comparators, usage texts and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

const std::string filter_file = PGM_WATERMARK_FILTER_FILE;
const std::string camera = data_path("images/camera.pgm");
const std::string rocket = data_path("images/rocket.pgm");  // 640 x 427: odd height

// A hand-written XASG or ZHSG file (the fields both formats share).
struct sig_fields {
    std::string magic = "XASG";
    // The length and alpha are kept as text so that a case can write a number in its own form:
    // alpha "-0.5" in the file comes back as -0.500000 in the message.
    std::string n = "1000";
    std::string alpha = "0.200000";
    int level = 2;
    int method = 2;
    int filter = 1;
    std::string filter_name = filter_file;
    // Independent of n: 999 values under n = 1000 make a file that ends too early, and 0 values
    // leave the bare header, which is enough for the extractors.
    int values = 1000;  // value lines written
};

std::string signature(const sig_fields& f)
{
    std::ostringstream s;
    s << f.magic << "\n" << f.n << "\n" << f.alpha << "\n" << f.level << "\n" << f.method << "\n"
      << f.filter << "\n" << f.filter_name << "\n";
    // A fixed pattern needs no generator run: i = 0, 3, 6 and so on give 1.25 and the two lines
    // between give -0.5, so 1000 values hold 334 of the first and 666 of the second.
    for (int i = 0; i < f.values; ++i)
        s << (i % 3 ? "-0.500000\n" : "1.250000\n");
    return s.str();
}

// The shared defaults with the other magic and with level 7, the deepest that a 512 x 512 image
// allows; XASG files keep level 2.
sig_fields zh(int level = 7)
{
    sig_fields f;
    f.magic = "ZHSG";
    f.level = level;
    return f;
}

// An XAWM or ZHWM file: magic, n, line 3, then the blocks.
struct block_file {
    std::string magic;
    int n = 0, third = 0;
    std::vector<std::vector<double>> blocks;
};

block_file read_blocks(const std::string& text)
{
    std::istringstream in(text);
    block_file f;
    in >> f.magic >> f.n >> f.third;
    int c;
    while (in >> c) {
        // A negative count becomes an empty block instead of a huge size. The vector starts as
        // zeros and has the declared length, so a file cut short inside a block still yields that
        // block, padded with 0.
        std::vector<double> b(static_cast<std::size_t>(std::max(c, 0)));
        for (double& v : b)
            in >> v;
        f.blocks.push_back(b);
    }
    return f;
}

std::vector<int> counts(const block_file& f)
{
    std::vector<int> c;
    for (const auto& b : f.blocks)
        c.push_back(static_cast<int>(b.size()));
    return c;
}

// Takes a copy because nth_element reorders it. The vector must hold at least one value; for an
// even size the upper of the two middle values is returned, so 1, -2, 3, -4 gives 3.
double median_magnitude(std::vector<double> v)
{
    for (double& x : v)
        x = std::abs(x);
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The counts of the "embedded %d coeffs." / "extracted %d coeffs." lines.
std::vector<int> verbose_counts(const std::string& err, const std::string& word)
{
    std::vector<int> c;
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line)) {
        // The offset skips "; ", the word and one blank: for "; embedded 3098 coeffs." that is 8 +
        // 3 = 11 characters, and atoi then stops at the blank after 3098. Lines without the phrase
        // add nothing, so the result keeps the order of the progress lines.
        const auto p = line.find("; " + word + " ");
        if (p != std::string::npos)
            c.push_back(std::atoi(line.c_str() + p + word.size() + 3));
    }
    return c;
}

class xazh : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the folder and the counter below
    // start afresh and no test sees another's files.
    scratch_dir dir;
    int files = 0;

    // The running number keeps names apart when the same suffix is asked for again: two calls with
    // ".xasg" give 1.xasg and 2.xasg.
    std::string file(const std::string& name) { return dir.file(std::to_string(++files) + name); }
    std::string write_sig(const sig_fields& f)
    {
        const std::string p = file(f.magic == "XASG" ? ".xasg" : ".zhsg");
        write_file(p, signature(f));
        return p;
    }
    // prog on the host; returns the marked image's path
    std::string embed(const std::string& prog, const std::string& sig, const std::string& host,
                      const std::vector<std::string>& extra = {})
    {
        // The checks here are EXPECT because ASSERT can only be used in functions returning void.
        // After a failed run the path is still returned, and the later steps fail on that file in
        // turn.
        const std::string out = file(".pgm");
        std::vector<std::string> args = {"-s", sig, "-o", out};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(host);
        const tool_result r = run_tool(prog, args);
        EXPECT_EQ(r.status, 0) << r.err;
        return out;
    }
    // The caller gets the parsed blocks, and through wm the path of the raw file, which the
    // comparators need as their input. Since -o is given, standard output has to stay empty.
    block_file extract(const std::string& prog, const std::string& sig, const std::string& original,
                       const std::string& received, const std::vector<std::string>& extra = {},
                       std::string* wm = nullptr)
    {
        const std::string out = file(".wm");
        std::vector<std::string> args = {"-s", sig, "-i", original, "-o", out};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(received);
        const tool_result r = run_tool(prog, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        if (wm)
            *wm = out;
        return read_blocks(read_file(out));
    }
    std::string jpeg75(const std::string& in)
    {
        // Needs pnmtojpeg and jpegtopnm on the search path. The shell reports the status of the
        // last program in a pipe, so the 0 checked below is that of jpegtopnm.
        const std::string out = file("q75.pgm");
        EXPECT_EQ(std::system(("pnmtojpeg -quality=75 " + in + " 2>/dev/null | jpegtopnm > " + out +
                               " 2>/dev/null").c_str()),
                  0);
        return out;
    }
};

// camera.pgm, L 2, bank 1: the XAWM block counts are xa_embed's -v 4 counts
// and xa_extract's, band by band.
TEST_F(xazh, xawm_blocks_are_the_marked_bands)
{
    const std::string sig = write_sig({});
    const tool_result e = run_tool("xa_embed", {"-v", "4", "-s", sig, "-o", dir.file("m.pgm"), camera});
    ASSERT_EQ(e.status, 0) << e.err;
    // Three bands for each of the two levels, from LH1 to HH2. The counts may exceed n = 1000
    // because the signature repeats within a band as w[k mod n]: the 3098 coefficients of LH1 use
    // it three times in full and then its first 98 values.
    const std::vector<int> want = {3098, 4642, 1269, 2255, 2257, 1131};
    EXPECT_EQ(verbose_counts(e.err, "embedded"), want);
    EXPECT_EQ(e.err.substr(0, e.err.find('\n') + 1),
              "xa_embed: watermarking LH1, size 256 x 256; embedded 3098 coeffs.\n");
    const tool_result x = run_tool("xa_extract", {"-v", "4", "-s", sig, "-i", camera, "-o",
                                                  dir.file("m.xawm"), dir.file("m.pgm")});
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(verbose_counts(x.err, "extracted"), want);
    // rfind picks the last progress line, as the substr above picks the first, so both ends of the
    // band order are pinned down.
    EXPECT_EQ(x.err.substr(x.err.rfind("xa_extract:")),
              "xa_extract: extracting HH2, size 128 x 128; extracted 1131 coeffs.\n");
    const block_file f = read_blocks(read_file(dir.file("m.xawm")));
    EXPECT_EQ(f.magic, "XAWM");
    EXPECT_EQ(f.n, 1000);
    EXPECT_EQ(f.third, 6);
    EXPECT_EQ(counts(f), want);

    // no progress line below 4; L 1 gives 3 blocks, the same first three
    const tool_result quiet = run_tool("xa_embed", {"-v", "3", "-s", sig, "-o", dir.file("q.pgm"), camera});
    EXPECT_EQ(quiet.err, "");
    // The image was marked at level 2 but is read at level 1. The coefficients are chosen from the
    // original alone and a deeper decomposition leaves the level 1 detail bands as they are, so
    // the first three counts do not change.
    const block_file one = extract("xa_extract", sig, camera, dir.file("m.pgm"), {"-l", "1", "-v", "3"});
    EXPECT_EQ(one.third, 3);
    EXPECT_EQ(counts(one), std::vector<int>(want.begin(), want.begin() + 3));
}

// The received image equal to the original: zeros, the counts unchanged.
TEST_F(xazh, original_as_received_gives_zero_blocks)
{
    const std::string xa = write_sig({});
    const block_file a = extract("xa_extract", xa, camera, camera);
    EXPECT_EQ(counts(a), (std::vector<int>{3098, 4642, 1269, 2255, 2257, 1131}));
    const std::string zs = write_sig(zh());
    const block_file z = extract("zh_extract", zs, camera, camera);
    // A level's three bands give at most one value less than they hold, as the minimum itself is
    // left out, and at most n. Level 5 has 3 x 16 x 16 = 768 values and gives 767, level 6 gives
    // 191 and level 7 gives 47; level 4 has 3072, so n = 1000 is the limit there.
    EXPECT_EQ(counts(z), (std::vector<int>{1000, 1000, 1000, 1000, 767, 191, 47}));
    // Both images pass through the same arithmetic, so the differences are exactly 0 and no
    // tolerance is needed.
    for (const block_file* f : {&a, &z})
        for (const auto& b : f->blocks)
            for (double v : b)
                ASSERT_EQ(v, 0.0);
}

// zh_sig_gen's defaults on camera.pgm: 7 blocks; the levels of 16 x 16,
// 8 x 8 and 4 x 4 bands mark every value above the level minimum.
TEST_F(xazh, zhwm_of_the_generator_defaults)
{
    const std::string sig = file(".zhsg");
    ASSERT_EQ(run_tool("zh_sig_gen", {"-S", "1", "-o", sig}).status, 0);
    const std::string marked = embed("zh_embed", sig, camera);
    std::string wm;
    const block_file f = extract("zh_extract", sig, camera, marked, {}, &wm);
    // 13 characters: the three header lines take 5 + 5 + 2, and the last one is the first digit of
    // the count 1000 that opens the first block.
    EXPECT_EQ(read_file(wm).substr(0, 13), "ZHWM\n1000\n7\n1");
    EXPECT_EQ(counts(f), (std::vector<int>{1000, 1000, 1000, 1000, 767, 191, 47}));

    // -l 4 in both: still 7 blocks, line 3 is 4, levels 5 to 7 unmarked
    const std::string marked4 = embed("zh_embed", sig, camera, {"-l", "4"});
    const block_file g = extract("zh_extract", sig, camera, marked4, {"-l", "4"});
    EXPECT_EQ(g.third, 4);
    EXPECT_EQ(counts(g), counts(f));
    for (std::size_t l = 0; l < 7; ++l) {
        // Block l belongs to level l + 1, so l < 4 means the marked levels 1 to 4. The other
        // blocks are compared with a small bound and not with 0, because the marked image is
        // stored in whole grey values and the rounding reaches the unmarked levels too.
        if (l < 4)
            EXPECT_GT(median_magnitude(g.blocks[l]), 0.3) << l;
        else
            EXPECT_LT(median_magnitude(g.blocks[l]), 0.1) << l;
    }
    // The watermark goes in through standard input, named by "-", and an option may still follow
    // it. The report counts levels from 0, so level 6 is the seventh and last block.
    const tool_result c = run_tool("zh_compare", {"-s", sig, "-", "-v", "0"}, read_file(wm));
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_NE(c.out.find("zh_compare: correlation level 6: "), std::string::npos);
}

// A huge n from the file costs zh_extract no memory (0 and below are
// refused as the generators' -n refuses them).
TEST_F(xazh, zh_watermark_length_beyond_the_values)
{
    sig_fields f = zh();
    // The number still fits a 32-bit int (at most 2147483647). The blocks are then limited only by
    // the coefficients there are: level 1 gives 3 x 256 x 256 - 1 = 196607.
    f.n = "2000000000";
    f.values = 0;
    const block_file b = extract("zh_extract", write_sig(f), camera, camera);
    EXPECT_EQ(counts(b), (std::vector<int>{196607, 49151, 12287, 3071, 767, 191, 47}));
}

// The -v option of the ZH programs is tested and prints nothing.
TEST_F(xazh, zh_programs_print_no_progress_lines)
{
    const std::string sig = write_sig(zh());
    const tool_result e = run_tool("zh_embed", {"-v", "9", "-s", sig, "-o", dir.file("m.pgm"), camera});
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.err, "");
    // Without -o the watermark file goes to standard output, where its 12 header characters are
    // checked below.
    const tool_result x = run_tool("zh_extract", {"-v", "9", "-s", sig, "-i", camera, dir.file("m.pgm")});
    EXPECT_EQ(x.status, 0);
    EXPECT_EQ(x.err, "");
    EXPECT_EQ(x.out.substr(0, 12), "ZHWM\n1000\n7\n");
}

// The extractors read no values: a long header does not stop them.
TEST_F(xazh, extractors_take_a_long_signature_header)
{
    sig_fields f;
    f.n = "40000";
    f.values = 0;
    EXPECT_EQ(extract("xa_extract", write_sig(f), camera, camera).n, 40000);
}

// With -C the comparator's output starts with the number itself, so no label has to be searched
// for.
double max_correlation(const std::string& prog, const std::string& sig, const std::string& wm)
{
    const tool_result r = run_tool(prog, {"-C", "-s", sig, wm});
    EXPECT_EQ(r.status, 0) << r.err;
    return std::strtod(r.out.c_str(), nullptr);
}

// One line "prog: <what>: value" of a comparator report.
double report_value(const std::string& report, const std::string& what)
{
    const auto p = report.find(": " + what + ": ");
    EXPECT_NE(p, std::string::npos) << what;
    // The 4 is for the ": " on each side of the label. A missing label gives NAN, and as any
    // ordered comparison with NAN is false, the caller's bound fails as well, whether it is a
    // lower or an upper one.
    return p == std::string::npos ? NAN : std::strtod(report.c_str() + p + what.size() + 4, nullptr);
}

// Only the parameter interface is added, because xazh already derives from ::testing::Test;
// TestWithParam would bring in that base a second time and make it ambiguous.
class chains : public xazh, public ::testing::WithParamInterface<const char*> {};

// 1000 values, the generators' defaults (XA alpha 0.2, L 2; ZH alpha 0.2,
// L 7; bank 1, method 2), seed 7 (the wrong signature: seed 8), with bounds
// below the figures measured on the three photographs. The ZH figures vary
// with the seed: marked samples clipped to 0..255 in the dark and bright
// areas blur the largest coefficients (seed 1 gives an unattacked maximum
// of 0.92 on astronaut.pgm; the same image at half contrast 0.998).
TEST_P(chains, xa_chain)
{
    const std::string host = data_path(std::string("images/") + GetParam());
    const std::string sig = file(".xasg"), wrong = file(".xasg");
    ASSERT_EQ(run_tool("xa_sig_gen", {"-S", "7", "-o", sig}).status, 0);
    ASSERT_EQ(run_tool("xa_sig_gen", {"-S", "8", "-o", wrong}).status, 0);
    const std::string marked = embed("xa_embed", sig, host);
    std::string wm, wm_jpeg, wm_unmarked;
    extract("xa_extract", sig, host, marked, {}, &wm);
    extract("xa_extract", sig, host, jpeg75(marked), {}, &wm_jpeg);
    // The control case: the host is compressed in the same way but was never marked, so what is
    // extracted must not resemble the signature.
    extract("xa_extract", sig, host, jpeg75(host), {}, &wm_unmarked);

    const tool_result r = run_tool("xa_compare", {"-s", sig, wm});
    ASSERT_EQ(r.status, 0) << r.err;
    // Six subbands because the default level 2 has three for each level.
    for (int b = 0; b < 6; ++b)
        EXPECT_GE(report_value(r.out, "correlation subband " + std::to_string(b)), 0.9) << b;
    // The label is spelled as the program prints it; it has to match letter by letter to be found.
    EXPECT_GE(report_value(r.out, "cumultative correlation"), 0.98);
    const tool_result j = run_tool("xa_compare", {"-s", sig, wm_jpeg});
    EXPECT_GE(report_value(j.out, "cumultative correlation"), 0.9);
    // Correct extraction, wrong signature: a correlation has to come from the values themselves
    // and not merely from an image that carries some mark.
    EXPECT_LE(max_correlation("xa_compare", wrong, wm), 0.2);
    EXPECT_LE(max_correlation("xa_compare", sig, wm_unmarked), 0.2);
}

TEST_P(chains, zh_chain)
{
    const std::string host = data_path(std::string("images/") + GetParam());
    const std::string sig = file(".zhsg"), wrong = file(".zhsg");
    ASSERT_EQ(run_tool("zh_sig_gen", {"-S", "7", "-o", sig}).status, 0);
    ASSERT_EQ(run_tool("zh_sig_gen", {"-S", "8", "-o", wrong}).status, 0);
    const std::string marked = embed("zh_embed", sig, host);
    std::string wm, wm_jpeg, wm_unmarked;
    extract("zh_extract", sig, host, marked, {}, &wm);
    extract("zh_extract", sig, host, jpeg75(marked), {}, &wm_jpeg);
    extract("zh_extract", sig, host, jpeg75(host), {}, &wm_unmarked);

    const tool_result r = run_tool("zh_compare", {"-s", sig, wm});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the first four levels are held to a bound of their own. On camera.pgm they have 1000
    // values each, while the deeper ones have 767, 191 and 47, where a few disturbed values weigh
    // much more.
    for (int l = 0; l < 4; ++l)
        EXPECT_GE(report_value(r.out, "correlation level " + std::to_string(l)), 0.85) << l;
    EXPECT_GE(report_value(r.out, "max. correlation"), 0.95);
    EXPECT_GE(max_correlation("zh_compare", sig, wm_jpeg), 0.9);
    // The bound is wider than the 0.2 of the XA chain because short blocks correlate more by
    // chance: for k unrelated values the spread is about 1 / sqrt(k), so 0.15 for 47 values
    // against 0.03 for the 1131 of the smallest XA block on camera.pgm.
    EXPECT_LE(max_correlation("zh_compare", wrong, wm), 0.5);
    EXPECT_LE(max_correlation("zh_compare", sig, wm_unmarked), 0.5);
}

INSTANTIATE_TEST_SUITE_P(photographs, chains,
                         ::testing::Values("camera.pgm", "astronaut.pgm", "grass.pgm"),
                         [](const auto& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // suffix from the dot on is dropped: "camera.pgm" becomes "camera".
                             const std::string s = info.param;
                             return s.substr(0, s.find('.'));
                         });

// The text after "usage: " and the program's name, shared by both embedders. It is compared as a
// whole, so a change to an option line in the programs has to be repeated here to the character.
const char* const embed_usage =
    " [-a n] [-e n] [-f n] [-F n] [-h] [-l n] [-o file] [-v n] -s file file\n\n"
    "\t-a n\t\talpha factor/embedding strength\n"
    "\t-e n\t\twavelet filtering method\n"
    "\t-f n\t\tfilter number\n"
    "\t-F file\t\tfilter definition file\n"
    "\t-h\t\tprint usage\n"
    "\t-l n\t\tdecomposition level\n"
    "\t-o file\t\toutput (watermarked) file\n"
    "\t-s file\t\tsignature to embed in input image\n"
    "\t-v n\t\tverbosity level\n";

const char* const xa_extract_usage =
    " [-a n] [-e n] [-f n] [-F file] [-h] [-l n] [-o file] [-v n] -s file -i file file\n\n"
    "\t-a n\t\talpha factor\n"
    "\t-e n\t\twavelet filtering method\n"
    "\t-f n\t\tfilter number\n"
    "\t-F file\t\tfilter definition file\n"
    "\t-h\t\tprint usage\n"
    "\t-i file\t\toriginal image file\n"
    "\t-l n\t\tdecomposition level\n"
    "\t-o file\t\tfile for extracted watermark\n"
    "\t-s file\t\toriginal signature file\n"
    "\t-v n\t\tverbosity level\n";

// Differs from the xa_extract text only by the -b line; the synopsis is the same.
const char* const zh_extract_usage =
    " [-a n] [-e n] [-f n] [-F file] [-h] [-l n] [-o file] [-v n] -s file -i file file\n\n"
    "\t-a n\t\talpha factor\n"
    "\t-b n\t\tbeta factor\n"
    "\t-e n\t\twavelet filtering method\n"
    "\t-f n\t\tfilter number\n"
    "\t-F file\t\tfilter definition file\n"
    "\t-h\t\tprint usage\n"
    "\t-i file\t\toriginal image file\n"
    "\t-l n\t\tdecomposition level\n"
    "\t-o file\t\tfile for extracted watermark\n"
    "\t-s file\t\toriginal signature file\n"
    "\t-v n\t\tverbosity level\n";

TEST(xazh_tools, usage_texts)
{
    const std::pair<std::string, const char*> cases[] = {
        {"xa_embed", embed_usage}, {"zh_embed", embed_usage},
        {"xa_extract", xa_extract_usage}, {"zh_extract", zh_extract_usage}};
    for (const auto& [prog, tail] : cases) {
        const std::string usage = "usage: " + prog + tail;
        // Asking for help ends with status 0, a wrong number of file names with 1; the text and
        // the stream, standard error, are the same in both cases.
        for (const auto& args : std::vector<std::vector<std::string>>{{"-h"}, {"-?"}, {"a", "b"}}) {
            const tool_result r = run_tool(prog, args);
            EXPECT_EQ(r.status, (args[0] == "-h" || args[0] == "-?" ? 0 : 1)) << prog;
            EXPECT_EQ(r.err, usage) << prog;
            EXPECT_EQ(r.out, "");
        }
    }
    // -b is listed but unknown: getopt's line, then the usage text
    const tool_result r = run_tool("zh_extract", {"-b", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("invalid option"), std::string::npos);
    // Compared from "usage: " on, because the line before it is worded by the C library's getopt.
    EXPECT_EQ(r.err.substr(r.err.find("usage: ")), std::string("usage: zh_extract") + zh_extract_usage);
}

struct refusal {
    const char* what;
    const char* prog;
    std::vector<std::string> args;  // @S signature, @D scratch folder, @C camera, @R rocket
    std::string err;                // after "<prog>: "
    // The signature written to @S. A case that leaves it out gets the XASG defaults with level 2.
    sig_fields sig{};
};

// Without this, GoogleTest would show a failing parameter as raw bytes.
void PrintTo(const refusal& c, std::ostream* os) { *os << c.what; }

class refusals : public ::testing::TestWithParam<refusal> {};

// Used on the arguments and on the expected message alike, so both name the same paths: "@D/none"
// becomes the scratch folder followed by "/none". Each search starts again at the front, so an
// inserted path must not contain a key itself, or the replacing would not end.
std::string expand(std::string s, const scratch_dir& dir)
{
    for (auto [key, value] : {std::pair{"@S", dir.file("s")}, std::pair{"@D", dir.path()},
                              std::pair{"@C", camera}, std::pair{"@R", rocket}})
        for (auto p = s.find(key); p != std::string::npos; p = s.find(key))
            s.replace(p, 2, value);
    return s;
}

TEST_P(refusals, one_message_status_1_and_an_empty_output_file)
{
    const refusal& c = GetParam();
    scratch_dir dir;
    // Written even for the cases that pass no -s: there the refusal is about the missing option
    // and not about a missing file.
    write_file(dir.file("s"), signature(c.sig));
    std::vector<std::string> args = {"-o", dir.file("out")};
    for (const std::string& a : c.args)
        args.push_back(expand(a, dir));
    const tool_result r = run_tool(c.prog, args);
    EXPECT_EQ(r.status, 1);
    // the library may print its own line first; the program's line ends the output
    const std::string want = std::string(c.prog) + ": " + expand(c.err, dir);
    // Stops before the subtraction below, which would wrap around for an output shorter than the
    // expected line.
    ASSERT_GE(r.err.size(), want.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - want.size()), want);
    // rfind with position 0 tests how the message begins. Where the wavelet transform cannot be
    // set up, the library's own line comes first and makes two; the other refusals must consist of
    // a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.err.rfind("wavelet transform", 0) == 0 ? 2 : 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.file("out")), "");
}

// Starts from the defaults and changes only what the case is about; a lambda without captures
// converts to the function pointer. The level stays 2 even for ZHSG, unlike in zh(), which
// camera.pgm allows, so the level is not what gets refused unless the edit changes it.
sig_fields with(const char* magic, void (*edit)(sig_fields&))
{
    sig_fields f;
    f.magic = magic;
    edit(f);
    return f;
}

// Has to stand after filter_file, whose value it copies: objects at namespace scope are
// initialised in the order of their definitions within one source file.
const sig_fields zh7 = zh();

// The first field becomes the test name, so it must be unique and free of blanks and dashes. A
// magic refusal is made by handing a program the other format's file: xa_magic gets zh7, and
// zh_magic gets the XASG defaults by giving no signature. In the level cases, 512 halved seven
// times leaves 4 x 4 bands, the smallest allowed, so 8 is refused.
INSTANTIATE_TEST_SUITE_P(
    cases, refusals,
    ::testing::Values(
        // extractors divide by alpha: 0 from the file is refused after the header
        refusal{"xa_alpha_0_in_the_file", "xa_extract", {"-s", "@S", "-i", "@C", "@C"},
                "alpha factor 0.000000 out of range\n",
                with("XASG", [](sig_fields& f) { f.alpha = "0.000000"; })},
        refusal{"zh_alpha_negative_in_the_file", "zh_extract", {"-s", "@S", "-i", "@C", "@C"},
                "alpha factor -0.500000 out of range\n",
                with("ZHSG", [](sig_fields& f) { f.alpha = "-0.5"; })},
        // watermark lengths: XA needs w[k mod n]; the Gaussian formats' limit
        refusal{"xa_embed_length_0", "xa_embed", {"-s", "@S", "@C"}, "watermark length 0 out of range\n",
                with("XASG", [](sig_fields& f) { f.n = "0"; })},
        refusal{"xa_embed_length_32001", "xa_embed", {"-s", "@S", "@C"},
                "watermark length 32001 out of range\n",
                with("XASG", [](sig_fields& f) { f.n = "32001"; })},
        refusal{"xa_extract_length_negative", "xa_extract", {"-s", "@S", "-i", "@C", "@C"},
                "watermark length -1 out of range\n", with("XASG", [](sig_fields& f) { f.n = "-1"; })},
        refusal{"zh_embed_length_32001", "zh_embed", {"-s", "@S", "@C"},
                "watermark length 32001 out of range\n",
                with("ZHSG", [](sig_fields& f) { f.n = "32001"; })},
        refusal{"xa_embed_values_missing", "xa_embed", {"-s", "@S", "@C"}, "invalid signature file @S\n",
                with("XASG", [](sig_fields& f) { f.values = 999; })},
        // level not possible: max + 1 (512 x 512: 7), an odd image (max -2)
        refusal{"xa_level_8", "xa_embed", {"-s", "@S", "-l", "8", "@C"},
                "decomposition level 8 not possible (max. 7), image size is 512 x 512\n"},
        refusal{"zh_level_8", "zh_extract", {"-s", "@S", "-l", "8", "-i", "@C", "@C"},
                "decomposition level 8 not possible (max. 7), image size is 512 x 512\n", zh7},
        refusal{"zh_odd_image", "zh_embed", {"-s", "@S", "@R"},
                "decomposition level 7 not possible (max. -2), image size is 640 x 427\n", zh7},
        refusal{"xa_odd_image", "xa_extract", {"-s", "@S", "-i", "@R", "@R"},
                "decomposition level 2 not possible (max. -2), image size is 640 x 427\n"},
        refusal{"xa_size_mismatch", "xa_extract", {"-s", "@S", "-i", "@R", "@C"},
                "input image @C does not match dimensions of original image @R\n"},
        refusal{"zh_size_mismatch", "zh_extract", {"-s", "@S", "-i", "@C", "@R"},
                "input image @R does not match dimensions of original image @C\n", zh7},
        // the missing original is reported before the missing signature
        refusal{"xa_missing_i_before_s", "xa_extract", {"@C"},
                "original image file not specified, use -i file option\n"},
        refusal{"zh_missing_i_before_s", "zh_extract", {"@C"},
                "original image file not specified, use -i file option\n"},
        refusal{"zh_missing_s", "zh_extract", {"-i", "@C", "@C"},
                "signature file not specified, use -s file option\n"},
        refusal{"zh_embed_missing_s", "zh_embed", {"@C"}, "signature file not specified, use -s file option\n"},
        refusal{"xa_magic", "xa_embed", {"-s", "@S", "@C"}, "invalid signature file @S\n", zh7},
        refusal{"zh_magic", "zh_extract", {"-s", "@S", "-i", "@C", "@C"}, "invalid signature file @S\n"},
        refusal{"zh_original_missing", "zh_extract", {"-i", "@D/none", "-s", "@S", "@C"},
                "unable to open original image file @D/none\n", zh7},
        refusal{"xa_input_missing", "xa_embed", {"-s", "@S", "@D/none.pgm"},
                "unable to open input file @D/none.pgm\n"},
        refusal{"zh_alpha_option", "zh_embed", {"-a", "0", "-s", "@S", "@C"},
                "alpha factor 0.000000 out of range\n", zh7},
        refusal{"xa_level_option", "xa_extract", {"-l", "0", "-s", "@S", "-i", "@C", "@C"},
                "decomposition level 0 out of range\n"},
        refusal{"zh_filter_option", "zh_extract", {"-f", "0", "-s", "@S", "-i", "@C", "@C"},
                "filter number 0 out of range\n", zh7},
        refusal{"xa_method_option", "xa_embed", {"-e", "-2", "-s", "@S", "@C"},
                "wavelet filtering method -2 out of range\n"},
        refusal{"zh_verbosity_option", "zh_embed", {"-v", "-1", "-s", "@S", "@C"},
                "verbosity level -1 out of range\n", zh7},
        refusal{"zh_level_negative_in_the_file", "zh_embed", {"-s", "@S", "@C"},
                "decomposition level -2 out of range\n",
                with("ZHSG", [](sig_fields& f) { f.level = -2; })},
        refusal{"xa_filter_file_missing", "xa_embed", {"-s", "@S", "-F", "@D/none.dat", "@C"},
                "wavelet transform not set up (filter definition file @D/none.dat, filter number 1)\n"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
