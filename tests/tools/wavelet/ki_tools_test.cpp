// ki_embed and ki_extract on real images, alone and in the whole chain with
// ki_sig_gen, JPEG compression and ki_compare.
#include <gtest/gtest.h>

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
const std::string rocket = data_path("images/rocket.pgm");  // 640 x 427

// The chain's signature fields: 1000 values, filter.dat named by its path.
kisg_fields chain_fields() { return {.n = 1000, .filter_file = filter_file}; }

// A KISG file of the given fields with n Gaussian values from a fixed seed.
std::string chain_kisg(kisg_fields f = chain_fields(), unsigned seed = 1)
{
    // Generator and distribution are built anew, so a call with the same fields and seed gives the
    // same text within a run; tests rely on this when they call chain_kisg() again instead of
    // reading the file. The standard fixes the sequence of mt19937 but not the method of
    // normal_distribution, so the values may differ between standard libraries.
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal;
    std::vector<double> values;
    for (int i = 0; i < f.n; ++i)
        values.push_back(normal(gen));
    f.values = value_lines(values);
    return kisg(f);
}

// One band line of a -v 6 run: "<prog>: watermarking LH1, size 256 x 256;
// embedded 84 coeffs. total" or "<prog>: extracted LH1, size 256 x 256; 84
// coeffs. total".
struct band_line {
    std::string band;   // "LH1"
    std::string size;   // "256 x 256"
    std::string total;  // running total
};

std::vector<band_line> band_lines(const std::string& text, const std::string& verb)
{
    std::vector<band_line> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto v = line.find(": " + verb + " ");
        const auto comma = line.find(", size ");
        const auto semi = line.find("; ");
        // Lines that lack the verb, the size or the semicolon are passed over, such as the level
        // lines with threshold and alpha. If nothing matches the result is empty, so a caller has
        // to test the size before it uses front().
        if (v == std::string::npos || comma == std::string::npos || semi == std::string::npos)
            continue;
        // Skips ": ", the verb and one space: in "ki_embed: watermarking LH1" v is 8, the verb has
        // 12 letters, and the name starts at 8 + 12 + 3 = 23.
        const auto start = v + verb.size() + 3;
        std::string rest = line.substr(semi + 2);
        // The embedder's line has a word before the number and the extractor's has not; dropping
        // its 9 characters leaves "84 coeffs. total" for both, which is cut at the first space to
        // "84".
        if (rest.rfind("embedded ", 0) == 0)
            rest = rest.substr(9);
        out.push_back({line.substr(start, comma - start), line.substr(comma + 7, semi - comma - 7),
                       rest.substr(0, rest.find(' '))});
    }
    return out;
}

// Lines of the text equal to the given one.
std::size_t count_lines(const std::string& text, const std::string& want)
{
    std::size_t n = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        n += line == want;
    return n;
}

// strtod turns a text without a leading number into 0, which the bounds for unrelated signatures
// would accept; compare() therefore checks the exit status as well.
double correlation(const std::string& compare_out) { return std::strtod(compare_out.c_str(), nullptr); }

// A test first calls embed(), which writes the marked image, then extract() with a received image
// and camera as the original, then compare() with a signature. embed() and extract() hand back the
// result unchecked, so the test has to look at the status itself. sig and marked are fixed paths:
// another embed() overwrites the image.
class ki_chain : public ::testing::Test {
protected:
    scratch_dir dir;
    std::string sig = dir.file("camera.kisg");
    std::string marked = dir.file("marked.pgm");
    int attacks = 0;

    void SetUp() override { write_file(sig, chain_kisg()); }

    tool_result embed(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {"-s", sig, "-o", marked};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(camera);
        return run_tool("ki_embed", args);
    }
    tool_result extract(const std::string& received, const std::string& out,
                        const std::vector<std::string>& extra = {}, const std::string& signature = "")
    {
        // An empty signature argument stands for the fixture's own file; the received image is the
        // operand, the original goes in with -i.
        std::vector<std::string> args = {"-s", signature.empty() ? sig : signature, "-i", camera, "-o", out};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(received);
        return run_tool("ki_extract", args);
    }
    double compare(const std::string& signature, const std::string& wm)
    {
        // -C prints the bare number. Without it the line starts with the program's name, and
        // strtod would read 0 from it.
        const tool_result r = run_tool("ki_compare", {"-C", "-s", signature, wm});
        EXPECT_EQ(r.status, 0) << r.err;
        return correlation(r.out);
    }
    std::string jpeg75(const std::string& in)
    {
        return jpeg_copy(in, 75, dir.file("q75_" + std::to_string(++attacks) + ".pgm"));
    }
};

// The extractor visits exactly the coefficients the embedder marked: same
// per-band running totals, and the KIWM count is the embedder's total.
TEST_F(ki_chain, extractor_visits_what_the_embedder_marked)
{
    const tool_result e = embed({"-v", "6"});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.out, "");
    const tool_result x = extract(marked, dir.file("marked.kiwm"), {"-v", "6"});
    ASSERT_EQ(x.status, 0) << x.err;

    const auto embedded = band_lines(e.err, "watermarking");
    const auto extracted = band_lines(x.err, "extracted");
    ASSERT_EQ(embedded.size(), 13u);  // 4 levels x 3 detail bands + LL4
    // ASSERT, since the loop indexes both lists by the length of the first.
    ASSERT_EQ(extracted.size(), embedded.size());
    for (std::size_t i = 0; i < embedded.size(); ++i) {
        EXPECT_EQ(embedded[i].band, extracted[i].band);
        EXPECT_EQ(embedded[i].size, extracted[i].size);
        // The totals run on from band to band, so the first band named in a failure is where the
        // two programs part.
        EXPECT_EQ(embedded[i].total, extracted[i].total) << embedded[i].band;
    }
    EXPECT_EQ(embedded.front().band, "LH1");
    EXPECT_EQ(embedded.front().size, "256 x 256");
    EXPECT_EQ(embedded.back().band, "LL4");
    // Four halvings of 512: 256, 128, 64, 32.
    EXPECT_EQ(embedded.back().size, "32 x 32");

    const std::vector<double> v = kiwm_values(read_file(dir.file("marked.kiwm")));
    // The last running total is the grand total, so it must equal the number of values in the KIWM
    // file.
    EXPECT_EQ(std::to_string(v.size()), embedded.back().total);
    EXPECT_GT(v.size(), 1000u);  // more marks than values: the signature repeats
}

TEST_F(ki_chain, correlations_marked_attacked_unmarked_and_wrong_signature)
{
    ASSERT_EQ(embed().status, 0);
    const std::string wm = dir.file("marked.kiwm");
    ASSERT_EQ(extract(marked, wm).status, 0);
    const std::string wm_attacked = dir.file("attacked.kiwm");
    ASSERT_EQ(extract(jpeg75(marked), wm_attacked).status, 0);
    const std::string wm_unmarked = dir.file("unmarked.kiwm");
    // The unmarked image is compressed too: extracted as it is, it would equal the original, give
    // zeros throughout and so no defined correlation.
    ASSERT_EQ(extract(jpeg75(camera), wm_unmarked).status, 0);
    const std::string wrong = dir.file("other.kisg");
    // Same header, other values (seed 2). The watermark already extracted can be compared with it,
    // since extraction does not read the signature's values.
    write_file(wrong, chain_kisg(chain_fields(), 2));

    const double c_marked = compare(sig, wm);
    const double c_attacked = compare(sig, wm_attacked);
    const double c_unmarked = compare(sig, wm_unmarked);
    const double c_wrong = compare(wrong, wm);
    EXPECT_GT(c_marked, 0.95);
    EXPECT_LT(std::abs(c_unmarked), 0.15);
    EXPECT_LT(std::abs(c_wrong), 0.15);
    EXPECT_LT(c_attacked, c_marked);
    // The attacked mark has no fixed bound of its own; it has to stand 0.1 above the larger of the
    // two unrelated correlations, taken without sign. With unrelated results of 0.05 and -0.08 it
    // must exceed 0.18.
    EXPECT_GT(c_attacked, std::max(std::abs(c_unmarked), std::abs(c_wrong)) + 0.1);
}

// PSNR of the marked image: a visible but small change, the same number
// as Netpbm's pnmpsnr gives.
TEST_F(ki_chain, marked_image_psnr)
{
    ASSERT_EQ(embed().status, 0);
    EXPECT_EQ(read_file(marked).substr(0, 15), "P5\n512 512\n255\n");
    const tool_result r = run_tool("pixel_diff", {"-C", "-i", camera, marked});
    ASSERT_EQ(r.status, 0) << r.err;
    const double psnr = std::strtod(r.out.c_str(), nullptr);
    EXPECT_GT(psnr, 30);
    EXPECT_LT(psnr, 60);
    const std::string netpbm = pnmpsnr(marked, camera);
    ASSERT_FALSE(netpbm.empty());
    // Compared as text, so both numbers have to agree after rounding to two decimals.
    EXPECT_EQ(netpbm, two_decimals(psnr));
}

// The received image equal to the original: every value is 0, and the count
// depends on the original only.
TEST_F(ki_chain, unaltered_original_gives_zero_values_of_the_same_count)
{
    ASSERT_EQ(embed().status, 0);
    ASSERT_EQ(extract(marked, dir.file("m.kiwm")).status, 0);
    ASSERT_EQ(extract(camera, dir.file("o.kiwm")).status, 0);
    const std::vector<double> m = kiwm_values(read_file(dir.file("m.kiwm")));
    const std::string text = read_file(dir.file("o.kiwm"));
    const std::vector<double> o = kiwm_values(text);
    EXPECT_EQ(m.size(), o.size());
    // -0.0 compares equal to 0.0, so a negative zero passes here; in the text the two look
    // different and are counted separately below.
    for (double v : o)
        ASSERT_EQ(v, 0.0);
    // KIWM lines: magic, count, then one "%f" line per value (0 / -o is -0.0)
    EXPECT_EQ(text.substr(0, 6 + std::to_string(o.size()).size()), "KIWM\n" + std::to_string(o.size()) + "\n");
    EXPECT_EQ(count_lines(text, "0.000000") + count_lines(text, "-0.000000"), o.size());
    // ki_compare prints the shared "nan" for this undefined correlation
    const tool_result r = run_tool("ki_compare", {"-s", sig, dir.file("o.kiwm")});
    // Values that are all 0 have no spread to correlate with. Without -C the program's name and
    // the label are printed too.
    EXPECT_EQ(r.out, "ki_compare: correlation: nan\n");
}

// The values of the unaltered marked image are the signature's, repeated.
TEST_F(ki_chain, unattacked_values_follow_the_signature)
{
    ASSERT_EQ(embed().status, 0);
    ASSERT_EQ(extract(marked, dir.file("m.kiwm")).status, 0);
    const std::vector<double> v = kiwm_values(read_file(dir.file("m.kiwm")));
    std::istringstream in(chain_kisg());
    std::string line;
    // Passes the eight header lines; the rest of the stream is one value after another until
    // reading fails at the end.
    for (int i = 0; i < 8; ++i)
        std::getline(in, line);
    std::vector<double> w;
    double x;
    while (in >> x)
        w.push_back(x);
    ASSERT_EQ(w.size(), 1000u);
    int close = 0;
    // The signature starts again after its last value: with 1000 values, extracted value 1000 is
    // held against w[0].
    for (std::size_t i = 0; i < v.size(); ++i)
        close += std::abs(v[i] - w[i % w.size()]) < 0.25;
    // Not every value has to match, because the marked image is stored in whole grey levels and
    // rounding shifts the coefficients. The product is taken before the division: 2345 values
    // would need more than 2110 close ones.
    EXPECT_GT(close, static_cast<int>(v.size() * 9 / 10));
}

// Standard input and output: the same marked image; "(stdin)" in messages.
TEST_F(ki_chain, standard_streams)
{
    ASSERT_EQ(embed().status, 0);
    const tool_result r = run_tool("ki_embed", {"-s", sig, "-"}, read_file(camera));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_file(marked));
    // No operand is given here, which reads standard input as "-" does; the message then has
    // (stdin) in place of a file name. The input is 512 x 512 and the original 640 x 427.
    run_refusal({.what = "size_mismatch_on_standard_input",
                 .program = "ki_extract",
                 .args = {"-s", sig, "-i", rocket},
                 .message = "input image (stdin) does not match dimensions of original image " + rocket + "\n",
                 .input = read_file(camera)});
}

// Command-line values win over the header; the header fills the rest.
TEST_F(ki_chain, options_win_over_the_header)
{
    // The header asks for four levels, so three lines show that -l wins. Alpha is halved from
    // level to level: 0.2, 0.1, 0.05. A threshold is half the largest power of two not above the
    // level's maximum, so 64 belongs to a maximum from 128 to just under 256.
    const tool_result r = embed({"-v", "2", "-a", "0.2", "-l", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "ki_embed: level 1, threshold 64.000000, alpha 0.200000\n"
              "ki_embed: level 2, threshold 128.000000, alpha 0.100000\n"
              "ki_embed: level 3, threshold 256.000000, alpha 0.050000\n");
}

// An empty filter-name line is one header field; -F then names the file.
TEST_F(ki_chain, empty_filter_name_line)
{
    kisg_fields f = chain_fields();
    f.filter_file = "";
    write_file(sig, chain_kisg(f));
    const tool_result with_f = embed({"-F", filter_file});
    ASSERT_EQ(with_f.status, 0) << with_f.err;
    // Read now, because the next embed() writes to the same path.
    const std::string first = read_file(marked);
    write_file(sig, chain_kisg());
    ASSERT_EQ(embed().status, 0);
    // If the empty line were skipped, the line after it would be taken as the file name and what
    // follows would shift; equal bytes rule that out.
    EXPECT_EQ(read_file(marked), first);
}

// A non-square image (rocket cut to 512 x 256) runs through both programs at
// three levels and at one (the fewest a signature may ask for).
TEST(ki_tools, non_square_image_at_three_levels_and_one)
{
    scratch_dir dir;
    const std::string host = dir.file("wide.pgm");
    crop_copy(rocket, 512, 256, host);
    // A failed check inside a helper does not stop its caller, so the test ends here if the crop
    // recorded one.
    ASSERT_FALSE(HasFailure());
    for (int level : {3, 1}) {
        kisg_fields f = chain_fields();
        f.level = level;
        write_file(dir.file("s.kisg"), chain_kisg(f));
        const tool_result e = run_tool("ki_embed", {"-v", "6", "-s", dir.file("s.kisg"), "-o",
                                                    dir.file("m.pgm"), host});
        ASSERT_EQ(e.status, 0) << e.err;
        const tool_result x = run_tool("ki_extract", {"-s", dir.file("s.kisg"), "-i", host, "-o",
                                                      dir.file("m.kiwm"), dir.file("m.pgm")});
        ASSERT_EQ(x.status, 0) << x.err;
        if (level == 3) {
            EXPECT_NE(e.err.find("watermarking LH1, size 256 x 128;"), std::string::npos);
        } else {
            // With one level there is no second set of bands, and the approximation band is LL1,
            // as large as LH1.
            EXPECT_EQ(e.err.find("LH2"), std::string::npos);
            EXPECT_NE(e.err.find("watermarking LL1, size 256 x 128;"), std::string::npos);
        }
        // rfind finds the last band's line, whose running total covers the bands before it; 9 is
        // the length of "embedded ".
        const std::string total = e.err.substr(e.err.rfind("embedded ") + 9);
        EXPECT_EQ(std::to_string(kiwm_values(read_file(dir.file("m.kiwm"))).size()),
                  total.substr(0, total.find(' ')));
        const tool_result c = run_tool("ki_compare", {"-C", "-s", dir.file("s.kisg"), dir.file("m.kiwm")});
        EXPECT_GT(correlation(c.out), 0.9) << level;
    }
}

const char* const embed_usage =
    "usage: ki_embed [-a n] [-A n] [-e n] [-f n] [-F n] [-h] [-l n] [-o file] [-v n] -s file file\n\n"
    "\t-a n\t\talpha factor/embedding strength for detail subbands\n"
    "\t-A n\t\talpha factor/embedding strength for approximation subband\n"
    "\t-e n\t\twavelet filtering method\n"
    "\t-f n\t\tfilter number\n"
    "\t-F file\t\tfilter definition file\n"
    "\t-h\t\tprint usage\n"
    "\t-l n\t\tdecomposition level\n"
    "\t-o file\t\toutput (watermarked) file\n"
    "\t-s file\t\tsignature to embed in input image\n"
    "\t-v n\t\tverbosity level\n";

const char* const extract_usage =
    "usage: ki_extract [-a n] [-A n] [-e n] [-f n] [-F file] [-h] [-l n] [-o file] [-v n] -s file "
    "-i file file\n\n"
    "\t-a n\t\talpha factor for detail subband\n"
    "\t-A n\t\talpha factor for approximation image\n"
    "\t-e n\t\twavelet filtering method\n"
    "\t-f n\t\tfilter number\n"
    "\t-F file\t\tfilter definition file\n"
    "\t-h\t\tprint usage\n"
    "\t-i file\t\toriginal image file\n"
    "\t-l n\t\tdecomposition level\n"
    "\t-o file\t\tfile for extracted watermark\n"
    "\t-s file\t\toriginal signature file\n"
    "\t-v n\t\tverbosity level\n";

// The extractor reads no signature values, so a length beyond the embedder's
// 32000 values does not stop it.
TEST(ki_tools, extractor_takes_a_long_signature_header)
{
    scratch_dir dir;
    kisg_fields f = chain_fields();
    // chain_kisg() writes 40000 values as well, so count and values agree and the file is just
    // longer than the embedder takes.
    f.n = 40000;
    write_file(dir.file("s.kisg"), chain_kisg(f));
    const tool_result r =
        run_tool("ki_extract", {"-s", dir.file("s.kisg"), "-i", camera, "-o", dir.file("w"), camera});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("w")).rfind("KIWM\n", 0), 0u);
}

TEST(ki_tools, usage_texts)
{
    for (const auto& [prog, usage] : {std::pair{"ki_embed", embed_usage}, std::pair{"ki_extract", extract_usage}})
        check_usage(prog, usage, {{"-h"}, {"-?"}, {"a", "b"}}, {{"-q"}});  // -q: getopt's line, then the usage
}

struct ki_refusal {
    // Becomes the test's name, so it must be unique and made of letters, digits and underscores.
    const char* what;
    const char* prog;
    std::vector<std::string> args;  // after "-o @out"
    std::string err;                // after "<prog>: "
    // A row that leaves this out gets the usable header; rows that test header values edit it
    // through with().
    kisg_fields sig = chain_fields();  // of s.kisg
};

// gtest finds this overload by the argument's type, so it has to stay in the type's namespace; it
// names a failing case instead of printing its bytes.
void PrintTo(const ki_refusal& c, std::ostream* os) { *os << c.what; }

class ki_refusals : public ::testing::TestWithParam<ki_refusal> {};

// The library may print its own line first; the program's line ends the output.
TEST_P(ki_refusals, one_message_status_1_and_an_empty_output_file)
{
    const ki_refusal& c = GetParam();
    run_refusal(output_refusal(c.what, c.prog, c.args, c.err,
                               {{"s.kisg", chain_kisg(c.sig)},
                                {"bad.kisg", "KIS\n1\n"},
                                {"short.pgm", "P5\n640 427\n255\n"}}));  // a header and no rows
}

// The parameter is a plain function pointer, so the lambdas passed in must not capture. The edit
// works on a fresh set of fields, and those it leaves alone keep the chain's values.
kisg_fields with(void (*edit)(kisg_fields&))
{
    kisg_fields f = chain_fields();
    edit(f);
    return f;
}

// A bad option value is refused before a missing -i is noticed: approx_alpha and verbosity run
// ki_extract without -i and still expect the message about the value. A bad value in the header
// comes to light later, so alpha_zero_extract has to pass -i. With both -i and -s missing, the
// extractor names -i first.
INSTANTIATE_TEST_SUITE_P(
    cases, ki_refusals,
    ::testing::Values(
        ki_refusal{"missing_s", "ki_embed", {camera}, "signature file not specified, use -s file option\n"},
        ki_refusal{"missing_i_before_s", "ki_extract", {camera},
                   "original image file not specified, use -i file option\n"},
        ki_refusal{"missing_s_extract", "ki_extract", {"-i", camera, camera},
                   "signature file not specified, use -s file option\n"},
        ki_refusal{"input_missing", "ki_embed", {"-s", "@s.kisg", "@none.pgm"},
                   "unable to open input file @none.pgm\n"},
        ki_refusal{"signature_missing", "ki_embed", {"-s", "@none", camera},
                   "unable to open signature file @none\n"},
        ki_refusal{"original_missing", "ki_extract", {"-i", "@none", "-s", "@s.kisg", camera},
                   "unable to open original image file @none\n"},
        ki_refusal{"signature_magic", "ki_embed", {"-s", "@bad.kisg", camera},
                   "invalid signature file @bad.kisg\n"},
        ki_refusal{"size_mismatch", "ki_extract", {"-s", "@s.kisg", "-i", rocket, camera},
                   "input image " + camera + " does not match dimensions of original image " + rocket + "\n"},
        // sizes are compared on the headers, before a row is missed
        ki_refusal{"size_mismatch_short_original", "ki_extract", {"-s", "@s.kisg", "-i", "@short.pgm", camera},
                   "input image " + camera + " does not match dimensions of original image @short.pgm\n"},
        ki_refusal{"level_not_possible", "ki_embed", {"-s", "@s.kisg", "-l", "8", camera},
                   "decomposition level 8 not possible (max. 7), image size is 512 x 512\n"},
        ki_refusal{"odd_size", "ki_embed", {"-s", "@s.kisg", "-l", "1", rocket},
                   "decomposition level 1 not possible (max. -2), image size is 640 x 427\n"},
        ki_refusal{"alpha", "ki_embed", {"-a", "0", "-s", "@s.kisg", camera},
                   "alpha factor 0.000000 out of range\n"},
        ki_refusal{"approx_alpha", "ki_extract", {"-A", "-1", "-s", "@s.kisg", camera},
                   "alpha factor -1.000000 out of range\n"},
        ki_refusal{"method", "ki_embed", {"-e", "-1", "-s", "@s.kisg", camera},
                   "wavelet filtering method -1 out of range\n"},
        ki_refusal{"filter", "ki_embed", {"-f", "0", "-s", "@s.kisg", camera},
                   "filter number 0 out of range\n"},
        ki_refusal{"level", "ki_embed", {"-l", "0", "-s", "@s.kisg", camera},
                   "decomposition level 0 out of range\n"},
        ki_refusal{"verbosity", "ki_extract", {"-v", "-2", "-s", "@s.kisg", camera},
                   "verbosity level -2 out of range\n"},
        // values from the header that the programs cannot use
        ki_refusal{"length_0", "ki_embed", {"-s", "@s.kisg", camera}, "watermark length 0 out of range\n",
                   with([](kisg_fields& f) { f.n = 0; })},
        ki_refusal{"level_negative", "ki_embed", {"-s", "@s.kisg", camera},
                   "decomposition level -3 out of range\n", with([](kisg_fields& f) { f.level = -3; })},
        ki_refusal{"alpha_zero_extract", "ki_extract", {"-s", "@s.kisg", "-i", camera, camera},
                   "alpha factor 0.000000 out of range\n",
                   with([](kisg_fields& f) { f.alpha = "0.000000"; })},
        // a failed transform set-up is not a success
        ki_refusal{"filter_file_missing", "ki_embed", {"-s", "@s.kisg", "-F", "@none.dat", camera},
                   "wavelet transform not set up (filter definition file @none.dat, filter number 1)\n"},
        ki_refusal{"filter_number_beyond_file", "ki_extract",
                   {"-f", "99", "-s", "@s.kisg", "-i", camera, camera},
                   "wavelet transform not set up (filter definition file " + filter_file +
                    ", filter number 99)\n"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
