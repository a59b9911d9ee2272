// dg_compare on hand-written DGWM files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit.h"

namespace {

// A DGWM file: magic, L, alpha, then the band lines as written.
std::string dgwm(const std::string& levels, const std::string& alpha, const std::string& bands,
                 const std::string& magic = "DGWM")
{
    // The header fields get their newlines here, while bands is appended unchanged. Callers
    // therefore end each band line themselves and can drop or garble lines to build a malformed
    // file.
    return magic + "\n" + levels + "\n" + alpha + "\n" + bands;
}

// Each line is M, z, S, for L = 1. The middle band has M = 0, so every run on these bands also
// meets the case without coefficients, which leaves 2 as the denominator of the printed count
// instead of 3.
const std::string worked_bands = "10 20.0 30.0\n0 0.0 0.0\n4 1.0 4.0\n";

// A row has no field for status or standard error, so the defaults of run_case apply to both.
struct dg_compare_case {
    const char* what;
    std::string file;
    std::vector<std::string> options;
    std::string out;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failing row would be shown as a dump of the object's bytes.
void PrintTo(const dg_compare_case& c, std::ostream* os) { *os << c.what; }

class dg_compare_values : public ::testing::TestWithParam<dg_compare_case> {};

TEST_P(dg_compare_values, prints_band_lines_summary_and_ratio)
{
    const dg_compare_case& c = GetParam();
    std::vector<std::string> args = c.options;
    // The operand follows the row's options. The leading @ refers to the scratch file of the same
    // name in the files list.
    args.push_back("@w.dgwm");
    run_case({.what = c.what, .program = "dg_compare", .args = args, .files = {{"w.dgwm", c.file}}, .out = c.out});
}

// By hand: band 1 z/M = 2, alpha S/M = 1.5, detects, adds 0.5; band 2 has
// no coefficient and leaves the total; band 3 0.25 < 0.5, adds -0.25.
INSTANTIATE_TEST_SUITE_P(
    table, dg_compare_values,
    ::testing::Values(
        dg_compare_case{"worked example at verbosity 1", dgwm("1", "0.5", worked_bands), {"-v", "1"},
                        "2.000000 1.500000\n0.0 0.0\n0.250000 0.500000\n1/2, diff 0.250000\n"
                        "0.500000\n"},
        dg_compare_case{"no band lines at verbosity 0", dgwm("1", "0.5", worked_bands), {},
                        "1/2, diff 0.250000\n0.500000\n"},
        dg_compare_case{"-C with -v 1: the ratio line alone", dgwm("1", "0.5", worked_bands),
                        {"-C", "-v", "1"}, "0.500000\n"},
        // z = alpha S exactly (0.5 * 30 = 15): neither detects nor adds
        dg_compare_case{"z equal to alpha S", dgwm("1", "0.5", "10 15.0 30.0\n4 1.0 4.0\n4 1.0 4.0\n"),
                        {}, "0/3, diff -0.500000\n0.000000\n"},
        // (10 - 4)/5 + (4 - 1.6)/2 + (1 - 0.2)/1
        dg_compare_case{"all three detecting",
                        dgwm("1", "0.200000", "5 10.0 20.0\n2 4.0 8.0\n1 1.0 1.0\n"), {},
                        "3/3, diff 3.200000\n1.000000\n"},
        // an undefined ratio prints the comparators' shared "nan"
        dg_compare_case{"every M 0", dgwm("1", "0.2", "0 0.0 0.0\n0 0.000000 0.000000\n0 0 0\n"),
                        {"-v", "1"}, "0.0 0.0\n0.0 0.0\n0.0 0.0\n0/0, diff 0.000000\nnan\n"},
        dg_compare_case{"L 0", dgwm("0", "0.2", ""), {}, "0/0, diff 0.000000\nnan\n"},
        // 3 x (1 - 0.2) + 3 x (0 - 0.2)
        dg_compare_case{"two levels, lines beyond 3L unread",
                        dgwm("2", "0.2",
                             "1 1.0 1.0\n1 1.0 1.0\n1 1.0 1.0\n1 0.0 1.0\n1 0.0 1.0\n1 0.0 1.0\n"
                             "junk\n"),
                        {}, "3/6, diff 1.800000\n0.500000\n"},
        dg_compare_case{"-s takes a name that does not exist", dgwm("1", "0.5", worked_bands),
                        {"-s", "/nonexistent/signature.dgsg", "-C"}, "0.500000\n"},
        dg_compare_case{"magic by the span test", dgwm("1", "0.5", worked_bands, "GDWMX"), {"-C"},
                        "0.500000\n"}));

// Refused files: one message naming the file, status 1, an -o file left empty.
TEST(dg_compare, refuses_files_outside_the_format)
{
    // Most rows damage one part of a valid file. In the row whose alpha line holds a band, four
    // band lines follow L, so three are left after one is taken as alpha and the refusal can't
    // come from a missing line. The huge L row holds three band lines, so reading has to stop at
    // the fourth; 3L would not fit a 32-bit int there.
    const std::pair<const char*, std::string> cases[] = {
        {"bad magic", dgwm("1", "0.5", worked_bands, "DGSG")},
        {"negative L", dgwm("-1", "0.5", "")},
        {"L not a number", dgwm("x", "0.5", worked_bands)},
        {"truncated: two of three band lines", dgwm("1", "0.5", "10 20.0 30.0\n0 0.0 0.0\n")},
        {"huge L, first missing line", dgwm("2147483647", "0.5", worked_bands)},
        {"missing alpha line", "DGWM\n1\n"},
        {"alpha line holds a band", "DGWM\n1\n10 20.0 30.0\n0 0.0 0.0\n4 1.0 4.0\n1 1.0 1.0\n"},
        {"band line with two numbers", dgwm("1", "0.5", "10 20.0\n0 0.0 0.0\n4 1.0 4.0\n")},
        {"band line with a real count", dgwm("1", "0.5", "1.5 20.0 30.0\n0 0.0 0.0\n4 1.0 4.0\n")},
        {"empty file", ""},
    };
    // With -v 1, a program that printed bands while reading would leave the two good lines of the
    // truncated row in out.txt. The empty file shows that output waits until the whole input is
    // accepted.
    for (const auto& [what, text] : cases)
        run_refusal({.what = what,
                     .program = "dg_compare",
                     .args = {"-v", "1", "-o", "@out.txt", "@w.dgwm"},
                     .message = "watermark file @w.dgwm invalid\n",
                     .files = {{"w.dgwm", text}},
                     .output_created = true});
    // Without an operand the input is standard input, and the message names it (stdin) in place of
    // a path. The text ends before alpha.
    const tool_result r = run_tool("dg_compare", {}, "DGWM\n1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dg_compare: watermark file (stdin) invalid\n");
}

TEST(dg_compare, command_line)
{
    // Shared by two checks: -h expects this text alone, a missing argument expects it after
    // getopt's own line.
    const std::string usage =
        "usage: dg_compare [-h] [-s file] [-C] [-o file] [-v] file\n\n"
        "\t-C\t\toutput correlation only\n"
        "\t-h\t\tprint usage\n"
        "\t-o file\t\toutput file\n"
        "\t-s file\t\tignored\n";
    tool_result r = run_tool("dg_compare", {"-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, usage);
    r = run_tool("dg_compare", {"-s"});  // -s takes an argument
    EXPECT_EQ(r.status, 1);
    // The first line is worded by glibc's getopt, quotes included, so this exact comparison
    // depends on the C library.
    EXPECT_EQ(r.err, "dg_compare: option requires an argument -- 's'\n" + usage);
    // getopt hands the next word to -v even though it starts with a dash, so -1 reaches the range
    // test and is not read as an option.
    r = run_tool("dg_compare", {"-v", "-1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dg_compare: verbosity level -1 out of range\n");
    // no signature needed: standard input alone
    r = run_tool("dg_compare", {"-C"}, dgwm("1", "0.5", worked_bands));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0.500000\n");
}

}  // namespace
