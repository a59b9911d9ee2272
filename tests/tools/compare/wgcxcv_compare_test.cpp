// wg_compare, cx_compare and cv_compare on hand-written signature and
// watermark files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit.h"

namespace {

// The signature files of the tables: the method's header fields at fixed
// values, then the value lines as given.
std::string wg_sig(int n, const std::string& values, const std::string& filter = "filter.dat",
                   const std::string& magic = "WGSG")
{
    // n is written as given and never counted from values, so a row can declare 3 over two lines,
    // or a negative length. The filter name and the magic are parameters because some rows leave
    // the name empty or alter the magic.
    return wgsg({.magic = magic, .n = n, .alpha = "0.100000", .beta = "0.200000", .filter_file = filter,
                 .values = values});
}

// There is no filter name to pass here, so the rows with an empty name exist for wg and cv only.
std::string cx_sig(int n, const std::string& values) { return cxsg({.n = n, .alpha = "0.100000", .values = values}); }

std::string cv_sig(int n, const std::string& values, const std::string& filter = "filter.dat")
{
    // The magic can't be chosen here; the row that needs a wrong one for cv writes its file out by
    // hand.
    return cvsg({.n = n, .filter_file = filter, .values = values});
}

// Picks the format for the tests that loop over the programs. Any name other than the first two
// falls through to the cv format, so a new entry in programs needs its own branch here and in
// watermark_magic.
std::string signature(const std::string& program, int n, const std::string& values)
{
    if (program == "wg_compare")
        return wg_sig(n, values);
    if (program == "cx_compare")
        return cx_sig(n, values);
    return cv_sig(n, values);
}

std::string watermark_magic(const std::string& program)
{
    // The last case is also the fallback: an unknown program name gets CVWM without complaint.
    return program == "wg_compare" ? "WGWM" : program == "cx_compare" ? "CXWM" : "CVWM";
}

std::string watermark(const std::string& program, int n, const std::string& values)
{
    // The watermark files of these programs are built with the KIWM layout, a count and then the
    // values, so the same builder serves once its magic is replaced.
    return kiwm(n, values, watermark_magic(program));
}

// n values "1.000000\n" .. alternating in sign.
std::string alternating(int n)
{
    // Even positions get 1.000000 and odd ones -1.500000, so alternating(3) is 1, -1.5, 1. The
    // accepted long rows use the same text for signature and watermark, which gives exactly 1 at
    // any length and leaves only the length limit under test.
    std::string v;
    for (int i = 0; i < n; ++i)
        v += i % 2 ? "-1.500000\n" : "1.000000\n";
    return v;
}

// The names do double duty: they start the program, and they select the file formats in signature
// and watermark as well as the option order in usage_text.
const std::vector<std::string> programs = {"wg_compare", "cx_compare", "cv_compare"};

// A run with s.sig, w.wm and "-o @out.txt": status, standard error, and
// what the output file holds; nothing on standard output.
struct pair_case {
    // Also becomes the test name through the lambda at the end of each table, so it must be unique
    // within its table and consist of letters, digits and underscores.
    const char* what;
    std::string program;
    // Any text may stand here, not just a signature; some refusals put a watermark in its place.
    std::string signature;
    std::string watermark;
    // Added behind the operand, not before it.
    std::vector<std::string> extra;
    int status;
    std::string out;  // of out.txt
    // The complete standard error in order: the verbosity lines of the pairs first, then a refusal
    // message if there is one.
    std::string err;
};

// Keeps failure output to the row's label.
void PrintTo(const pair_case& c, std::ostream* os) { *os << c.what; }

class value_pair_runs : public ::testing::TestWithParam<pair_case> {};

TEST_P(value_pair_runs, output_messages_and_status)
{
    const pair_case& c = GetParam();
    // Created here and handed to run_case, so that out.txt can still be read once the program has
    // ended.
    const scratch_dir dir;
    std::vector<std::string> args = {"-o", "@out.txt", "-s", "@s.sig", "@w.wm"};
    // The extra words land after @w.wm, so each row with -C or -v also checks that options are
    // recognised behind an operand.
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    run_case({.what = c.what,
              .program = c.program,
              .args = args,
              .files = {{"s.sig", c.signature}, {"w.wm", c.watermark}},
              .status = c.status,
              .err = c.err},
             dir);
    // A refused row has an empty out, so no part of a result may have reached the file before the
    // refusal.
    EXPECT_EQ(read_file(dir.file("out.txt")), c.out);
}

// Its energy is 1 + 1 + 4 + 0.25 = 6.25. The mixed signs matter for the cv ratio, which looks at
// signs and not at sizes.
const std::string s4 = "1\n-1\n2\n0.5\n";
// The products with s4 are 3, 1, 0 and 1, sum 5, and the energy is 9 + 1 + 0 + 4 = 14, so the
// correlation is 5 / sqrt(14 * 6.25) = 0.534522. The zero adds nothing to the products, yet the 2
// it meets still counts in the energy of s4, and the cv ratio takes it as a disagreement: (3 - 1)
// / 4 = 0.5.
const std::string w4 = "3\n-1\n0\n2\n";

// Both files must declare the same length; the signature is not repeated over a longer watermark.
// -C changes what cv prints, the ratio alone, while wg and cx print the same single number either
// way. In wg_verbose the value is (2 - 0.125) / sqrt(1.0625 * 4.25) = 0.882353. In cv_all_zero
// both signs disagree, so the ratio is -2 / 2 = -1 although the correlation is undefined. The
// watermark of wg_empty_filter_name is w4 in other spellings, two values sharing a line, so values
// are separated by any white space.
INSTANTIATE_TEST_SUITE_P(
    results, value_pair_runs,
    ::testing::Values(
        pair_case{"wg_identical", "wg_compare", wg_sig(4, s4), watermark("wg_compare", 4, s4), {}, 0,
                 "1.000000\n", ""},
        pair_case{"cx_identical", "cx_compare", cx_sig(4, s4), watermark("cx_compare", 4, s4), {}, 0,
                 "1.000000\n", ""},
        pair_case{"cv_identical", "cv_compare", cv_sig(4, s4), watermark("cv_compare", 4, s4), {}, 0,
                 "cv_compare: correlation 1.000000, hamming distance 1.000000\n", ""},
        pair_case{"wg_minus_twice", "wg_compare", wg_sig(4, s4),
                 watermark("wg_compare", 4, "-2\n2\n-4\n-1\n"), {}, 0, "-1.000000\n", ""},
        pair_case{"cx_minus_twice", "cx_compare", cx_sig(4, s4),
                 watermark("cx_compare", 4, "-2\n2\n-4\n-1\n"), {}, 0, "-1.000000\n", ""},
        pair_case{"cv_minus_twice", "cv_compare", cv_sig(4, s4),
                 watermark("cv_compare", 4, "-2\n2\n-4\n-1\n"), {}, 0,
                 "cv_compare: correlation -1.000000, hamming distance -1.000000\n", ""},
        // 7 / sqrt(14 * 6.25); signs agree, agree, 0 (counts -1), agree: 2 / 4
        pair_case{"cv_mixed", "cv_compare", cv_sig(4, s4), watermark("cv_compare", 4, w4), {}, 0,
                 "cv_compare: correlation 0.534522, hamming distance 0.500000\n", ""},
        pair_case{"cv_mixed_ratio_only", "cv_compare", cv_sig(4, s4), watermark("cv_compare", 4, w4),
                 {"-C"}, 0, "0.500000\n", ""},
        pair_case{"wg_mixed", "wg_compare", wg_sig(4, s4), watermark("wg_compare", 4, w4), {}, 0,
                 "0.534522\n", ""},
        pair_case{"wg_C_same_line", "wg_compare", wg_sig(4, s4), watermark("wg_compare", 4, w4), {"-C"},
                 0, "0.534522\n", ""},
        pair_case{"cx_C_same_line", "cx_compare", cx_sig(4, s4), watermark("cx_compare", 4, w4), {"-C"},
                 0, "0.534522\n", ""},
        // Undefined correlations print the project's "nan"; the ratio stays defined
        pair_case{"wg_all_zero", "wg_compare", wg_sig(2, "1\n2\n"), watermark("wg_compare", 2, "0\n0\n"),
                 {}, 0, "nan\n", ""},
        pair_case{"cx_signature_zero", "cx_compare", cx_sig(2, "0\n0\n"),
                 watermark("cx_compare", 2, "1\n2\n"), {}, 0, "nan\n", ""},
        pair_case{"cv_all_zero", "cv_compare", cv_sig(2, "1\n2\n"), watermark("cv_compare", 2, "0\n0\n"),
                 {}, 0, "cv_compare: correlation nan, hamming distance -1.000000\n", ""},
        // An empty filter name is one header line; values may take any real-number text
        pair_case{"wg_empty_filter_name", "wg_compare", wg_sig(4, s4, ""),
                 watermark("wg_compare", 4, "  3e0\n-1.0E+00 0\n+2\n"), {"-C"}, 0, "0.534522\n", ""},
        pair_case{"cv_empty_filter_name", "cv_compare", cv_sig(4, s4, ""), watermark("cv_compare", 4, w4),
                 {"-C"}, 0, "0.500000\n", ""},
        pair_case{"magic_span", "wg_compare", wg_sig(2, "1\n2\n", "f", "GSWG"),
                 "WGWMX\n2\n1\n2\n", {}, 0, "1.000000\n", ""},
        // Verbosity lines on standard error, one per pair, also with -C
        pair_case{"wg_verbose", "wg_compare", wg_sig(2, "1\n-0.25\n"), watermark("wg_compare", 2, "2\n0.5\n"),
                 {"-v", "1"}, 0, "0.882353\n",
                 "orig 1.000000 input 2.000000\norig -0.250000 input 0.500000\n"},
        pair_case{"cx_verbose", "cx_compare", cx_sig(1, "1\n"), watermark("cx_compare", 1, "2\n"),
                 {"-v", "3", "-C"}, 0, "1.000000\n", "orig 1.000000 input 2.000000\n"},
        pair_case{"cv_verbose_ratio", "cv_compare", cv_sig(1, "-1\n"), watermark("cv_compare", 1, "2\n"),
                 {"-C", "-v", "2"}, 0, "-1.000000\n", "orig -1.000000 input 2.000000\n"},
        pair_case{"cv_quiet_at_0", "cv_compare", cv_sig(1, "-1\n"), watermark("cv_compare", 1, "2\n"),
                 {"-C", "-v", "0"}, 0, "-1.000000\n", ""},
        // Lengths: cv takes at most 1000, wg and cx 32000
        pair_case{"cv_1000", "cv_compare", cv_sig(1000, alternating(1000)),
                 watermark("cv_compare", 1000, alternating(1000)), {"-C"}, 0, "1.000000\n", ""},
        pair_case{"cv_1001", "cv_compare", cv_sig(1001, alternating(1001)),
                 watermark("cv_compare", 1001, alternating(1001)), {}, 1, "",
                 "cv_compare: invalid original watermark length 1001\n"},
        pair_case{"wg_1001", "wg_compare", wg_sig(1001, alternating(1001)),
                 watermark("wg_compare", 1001, alternating(1001)), {}, 0, "1.000000\n", ""},
        pair_case{"cx_32000", "cx_compare", cx_sig(32000, alternating(32000)),
                 watermark("cx_compare", 32000, alternating(32000)), {}, 0, "1.000000\n", ""},
        pair_case{"cx_32001", "cx_compare", cx_sig(32001, ""), watermark("cx_compare", 32001, ""), {}, 1,
                 "", "cx_compare: invalid original watermark length 32001\n"},
        // The mismatch comes before the range, for any integer
        pair_case{"mismatch_first", "cv_compare", cv_sig(0, ""), watermark("cv_compare", 3, "1\n2\n3\n"),
                 {}, 1, "", "cv_compare: watermark length mismatch (original 0, input 3)\n"},
        pair_case{"mismatch_negative", "wg_compare", wg_sig(-1, ""), watermark("wg_compare", 3, ""), {}, 1,
                 "", "wg_compare: watermark length mismatch (original -1, input 3)\n"},
        pair_case{"length_0", "wg_compare", wg_sig(0, ""), watermark("wg_compare", 0, ""), {}, 1, "",
                 "wg_compare: invalid original watermark length 0\n"},
        pair_case{"length_negative", "cx_compare", cx_sig(-7, ""), watermark("cx_compare", -7, ""), {}, 1,
                 "", "cx_compare: invalid original watermark length -7\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// Each row expects one message, which shows which check comes first. In cv_watermark_magic the
// length 5000 is above the limit of 1000 and differs from the watermark's 2, yet the magic is what
// gets reported. In short_after_verbose_pairs the signature declares 2 values and holds 1: the
// first pair is printed, then the second signature value is missing. The files are thus read in
// step, a pair at a time, and a short file is noticed only when its turn comes.
INSTANTIATE_TEST_SUITE_P(
    refusals, value_pair_runs,
    ::testing::Values(
        pair_case{"wg_signature_magic", "wg_compare", wg_sig(2, "1\n2\n", "f", "WGS"),
                 watermark("wg_compare", 2, "1\n2\n"), {}, 1, "",
                 "wg_compare: original signature file @s.sig invalid\n"},
        pair_case{"cx_signature_is_a_watermark", "cx_compare", watermark("cx_compare", 2, "1\n2\n"),
                 watermark("cx_compare", 2, "1\n2\n"), {}, 1, "",
                 "cx_compare: original signature file @s.sig invalid\n"},
        pair_case{"wg_watermark_magic", "wg_compare", wg_sig(2, "1\n2\n"), "WGXM\n2\n1\n2\n", {}, 1, "",
                 "wg_compare: watermark file @w.wm invalid\n"},
        pair_case{"cx_watermark_magic", "cx_compare", cx_sig(2, "1\n2\n"), cx_sig(2, "1\n2\n"), {}, 1, "",
                 "cx_compare: watermark file @w.wm invalid\n"},
        // cv names a bad watermark magic "signature file"; both magics come before the lengths
        pair_case{"cv_watermark_magic", "cv_compare", cv_sig(5000, ""), "CVSG\n2\n1\n2\n", {}, 1, "",
                 "cv_compare: signature file @w.wm invalid\n"},
        pair_case{"cv_signature_magic", "cv_compare", "CVWM\n2\n1\n2\n", "CVWM\n2\n1\n2\n", {}, 1, "",
                 "cv_compare: original signature file @s.sig invalid\n"},
        pair_case{"watermark_length_missing", "wg_compare", wg_sig(2, "1\n2\n"), "WGWM\n", {}, 1, "",
                 "wg_compare: watermark file @w.wm invalid\n"},
        pair_case{"cv_watermark_length_not_a_number", "cv_compare", cv_sig(2, "1\n2\n"),
                 "CVWM\ntwo\n1\n2\n", {}, 1, "",
                 "cv_compare: signature file @w.wm invalid\n"},
        pair_case{"signature_length_not_a_number", "cx_compare", "CXSG\nx\n0.100000\n0.000000\n1.000000\n1\n2\n",
                 watermark("cx_compare", 2, "1\n2\n"), {}, 1, "",
                 "cx_compare: original signature file @s.sig invalid\n"},
        pair_case{"signature_short", "wg_compare", wg_sig(3, "1\n2\n"), watermark("wg_compare", 3, "1\n2\n3\n"),
                 {}, 1, "", "wg_compare: original signature file @s.sig invalid\n"},
        pair_case{"watermark_short", "cx_compare", cx_sig(3, "1\n2\n3\n"), watermark("cx_compare", 3, "1\n2\n"),
                 {}, 1, "", "cx_compare: watermark file @w.wm invalid\n"},
        pair_case{"cv_watermark_value_not_a_number", "cv_compare", cv_sig(3, "1\n2\n3\n"),
                 watermark("cv_compare", 3, "1\nnone\n3\n"), {}, 1, "",
                 "cv_compare: signature file @w.wm invalid\n"},
        // The verbosity lines of the pairs read before a refusal have been printed
        pair_case{"short_after_verbose_pairs", "wg_compare", wg_sig(2, "1\n"), watermark("wg_compare", 2, "1\n2\n"),
                 {"-v", "1"}, 1, "",
                 "orig 1.000000 input 1.000000\nwg_compare: original signature file @s.sig invalid\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// wg and cv list -v before -s, cx lists -s before -v. The rest of the text differs only in the
// program name, so one function serves the three exact comparisons.
std::string usage_text(const std::string& program)
{
    const std::string v = "\t-v n\t\tverbosity level\n";
    const std::string s = "\t-s file\t\toriginal signature file\n";
    return "usage: " + program + " [-h] [-C] [-o file] [-v n] -s file file\n\n" +
           "\t-C\t\toutput correlation only\n\t-h\t\tprint usage\n\t-o file\t\toutput file\n" +
           (program == "cx_compare" ? s + v : v + s);
}

TEST(value_pair_compare, usage_orders)
{
    scratch_dir dir;
    // One file with a WG magic serves all three programs, because a call with two operands has to
    // stop at their number before any content is read.
    write_file(dir.file("w.wm"), "WGWM\n1\n1\n");
    for (const std::string& program : programs) {
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"-h"}, {"-?"}, {dir.file("w.wm"), dir.file("w.wm")}}) {
            const tool_result r = run_tool(program, args);
            // The program name is streamed into the message because the same line runs for three
            // programs and the line number alone would not tell which one failed.
            EXPECT_EQ(r.status, (args[0] == "-h" || args[0] == "-?" ? 0 : 1)) << program;
            EXPECT_EQ(r.err, usage_text(program)) << program;
            EXPECT_EQ(r.out, "");
        }
        // getopt's own line first, then the usage text
        const tool_result r = run_tool(program, {"-s"});
        EXPECT_EQ(r.status, 1);
        const std::string usage = usage_text(program);
        // Must end the test when it fails: the subtraction in the next line is unsigned, and a
        // text shorter than the usage would turn it into a huge start position.
        ASSERT_GT(r.err.size(), usage.size());
        EXPECT_EQ(r.err.substr(r.err.size() - usage.size()), usage) << program;
    }
}

TEST(value_pair_compare, frame_and_standard_input)
{
    scratch_dir dir;
    for (const std::string& program : programs) {
        // The files are overwritten in each round with the formats of the current program.
        write_file(dir.file("s.sig"), signature(program, 2, "1\n2\n"));
        // Twice the signature (1, 2): the correlation is (2 + 8) / sqrt(5 * 20) = 1, and both
        // signs agree, so the cv ratio is 1 as well. That is why the run with -C can expect the
        // same line from all three programs.
        const std::string wm = watermark(program, 2, "2\n4\n");
        write_file(dir.file("w.wm"), wm);
        // Both files are in place, but the signature isn't named: the program has to ask for it
        // and not fall back on a default.
        tool_result r = run_tool(program, {dir.file("w.wm")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, program + ": original signature file not specified, use -s file option\n");

        // Options after the operand; the watermark on standard input
        r = run_tool(program, {dir.file("w.wm"), "-C", "-s", dir.file("s.sig")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "1.000000\n");
        // The dash names standard input explicitly; the last run leaves the operand out and reads
        // the same stream.
        r = run_tool(program, {"-s", dir.file("s.sig"), "-"}, wm);
        EXPECT_EQ(r.status, 0) << r.err;
        // Without -C, cv puts its name and labels around two numbers, while wg and cx still print
        // the bare correlation.
        EXPECT_EQ(r.out, program == "cv_compare"
                             ? "cv_compare: correlation 1.000000, hamming distance 1.000000\n"
                             : "1.000000\n");
        // The letter Q occurs in none of the three watermark magics, so one bad text serves every
        // program. The signature is valid, which leaves the watermark as the reason for the
        // refusal.
        r = run_tool(program, {"-s", dir.file("s.sig")}, "QQQQ\n2\n2\n4\n");
        EXPECT_EQ(r.status, 1);
        // cv uses the words signature file for a bad watermark too, so with standard input just
        // (stdin) shows which of the two inputs is meant.
        EXPECT_EQ(r.err, program + (program == "cv_compare" ? ": signature file (stdin) invalid\n"
                                                            : ": watermark file (stdin) invalid\n"));
    }
}

}  // namespace
