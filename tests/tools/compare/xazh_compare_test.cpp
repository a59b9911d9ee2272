// xa_compare and zh_compare on hand-written signature and watermark files:
// report lines, -C, verbosity, undefined correlations and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sig_files.h"
#include "tool_run.h"

namespace {

// XASG and ZHSG share their fields: n, alpha, level, method, filter, file.
std::string signature(const std::string& magic, const std::string& n, const std::string& values)
{
    // The values start on the eighth line and bring their own line ends. The length n is a string
    // and is not checked against the values, so a row can ask for "-5", or announce 2 values and
    // supply one.
    return magic + "\n" + n + "\n0.200000\n2\n2\n1\nfilter.dat\n" + values;
}

// A watermark file: magic, length, block count, then blocks of "%f" lines.
std::string watermark(const std::string& magic, const std::string& m, const std::vector<std::vector<double>>& blocks,
                      const std::string& count = "")
{
    // An empty count means the true number of blocks. An explicit one makes the count line
    // disagree with the blocks that follow, as in "2" with one block, "1" with two, or "-1".
    std::string s = magic + "\n" + m + "\n" + (count.empty() ? std::to_string(blocks.size()) : count) + "\n";
    for (const auto& b : blocks) {
        s += std::to_string(b.size()) + "\n";
        for (double v : b) {
            char line[64];
            std::snprintf(line, sizeof line, "%f\n", v);
            s += line;
        }
    }
    return s;
}

// Holds a signature and a watermark file on disk for one run. The member order matters: members
// are initialized in the order of declaration, and both paths are made from dir, so dir has to
// come first.
struct files {
    scratch_dir dir;
    std::string sig = dir.file("s");
    std::string wm = dir.file("w");
    files(const std::string& s, const std::string& w)
    {
        write_file(sig, s);
        write_file(wm, w);
    }
};

// Runs a comparator on two file contents given as text and returns its result. The extra options
// go between -s and the watermark operand, which stays last.
tool_result compare(const std::string& prog, const std::string& s, const std::string& w,
                    const std::vector<std::string>& extra = {})
{
    // Has to stay a local of this function, so that the directory object lives until run_tool has
    // returned.
    files f(s, w);
    std::vector<std::string> args = {"-s", f.sig};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(f.wm);
    return run_tool(prog, args);
}

const std::string xa_sig = signature("XASG", "2", "1.000000\n-1.000000\n");
// Against the signature (1, -1) repeated, the first block gives 6 / sqrt(12 * 3) = 1 and the
// second -1. The position means are (2 + 2 - 1) / 3 = 1 and -2, so the cumulative value is 3 /
// sqrt(5 * 2) = 0.948683.
const std::string xa_wm = watermark("XAWM", "2", {{2, -2, 2}, {-1}});
const std::string zh_sig = signature("ZHSG", "3", "1.000000\n2.000000\n3.000000\n");
// The blocks have different lengths, so position 2 has a value only in the second one. The
// position means are (2, 2, 1), and against (1, 2, 3) they give 9 / sqrt(9 * 14) = 0.801784.
const std::string zh_wm = watermark("ZHWM", "3", {{1, 2}, {3, 2, 1}});

TEST(xa_compare, block_cumulative_and_maximum_lines)
{
    const tool_result r = compare("xa_compare", xa_sig, xa_wm);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "xa_compare: correlation subband 0: 1.000000\n"
              "xa_compare: correlation subband 1: -1.000000\n"
              "xa_compare: cumultative correlation: 0.948683\n"
              "xa_compare: max. correlation: 1.000000\n");
    EXPECT_EQ(r.err, "");
}

// The block lines say "level" here where xa_compare says "subband"; the rest of the report has the
// same form.
TEST(zh_compare, block_cumulative_and_maximum_lines)
{
    const tool_result r = compare("zh_compare", zh_sig, zh_wm);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "zh_compare: correlation level 0: 1.000000\n"
              "zh_compare: correlation level 1: 0.714286\n"
              "zh_compare: cumultative correlation: 0.801784\n"
              "zh_compare: max. correlation: 1.000000\n");
}

TEST(block_comparators, correlation_only_prints_the_maximum)
{
    // The one number printed is the maximum, not the cumulative correlation, which would be
    // 0.948683 for these files.
    EXPECT_EQ(compare("xa_compare", xa_sig, xa_wm, {"-C"}).out, "1.000000\n");
    EXPECT_EQ(compare("zh_compare", zh_sig, zh_wm, {"-C"}).out, "1.000000\n");
}

// Above 2, one line per value on standard error, the block's values before
// its correlation line; level 2 prints none.
TEST(block_comparators, verbosity_three_prints_every_value_pair)
{
    // The third line pairs input 2 with orig 1 again, because position 2 wraps to 0 for a
    // signature of length 2. In the second block the position starts again at 0.
    const tool_result r = compare("xa_compare", xa_sig, xa_wm, {"-v", "3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "xa_compare: level 0; orig 1.000000 input 2.000000\n"
              "xa_compare: level 0; orig -1.000000 input -2.000000\n"
              "xa_compare: level 0; orig 1.000000 input 2.000000\n"
              "xa_compare: level 1; orig 1.000000 input -1.000000\n");
    EXPECT_EQ(compare("xa_compare", xa_sig, xa_wm, {"-v", "2"}).err, "");
    const tool_result c = compare("zh_compare", zh_sig, zh_wm, {"-C", "-v", "3"});
    EXPECT_EQ(c.out, "1.000000\n");
    // Checks the first line only, its line end included. If standard error were empty, find would
    // return npos, npos + 1 would be 0, and the comparison would fail on an empty string without
    // an exception.
    EXPECT_EQ(c.err.substr(0, c.err.find('\n') + 1), "zh_compare: level 0; orig 1.000000 input 1.000000\n");
}

TEST(block_comparators, undefined_correlations_print_nan_and_leave_the_maximum)
{
    // an all-zero block: "nan", and the maximum comes from the other block
    const tool_result r = compare("zh_compare", zh_sig, watermark("ZHWM", "3", {{0, 0}, {3, 2, 1}}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "zh_compare: correlation level 0: nan\n"
              "zh_compare: correlation level 1: 0.714286\n"
              "zh_compare: cumultative correlation: 0.842665\n"  // means (1.5, 1, 1)
              "zh_compare: max. correlation: 0.842665\n");
    // no block at all: no block line, an undefined cumulative, the start value
    const tool_result none = compare("xa_compare", xa_sig, watermark("XAWM", "2", {}));
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out,
              "xa_compare: cumultative correlation: nan\n"
              "xa_compare: max. correlation: -10000.000000\n");
    // A zero block and an empty block leave the cumulative value undefined too, so -C prints the
    // start value of the maximum and not nan.
    EXPECT_EQ(compare("xa_compare", xa_sig, watermark("XAWM", "2", {{0}, {}}), {"-C"}).out,
              "-10000.000000\n");
}

// A ZHWM file holds as many blocks as the decomposition has levels; the
// comparator reads the first L (line 3).
TEST(zh_compare, reads_the_first_l_blocks)
{
    // The file holds two blocks but announces one. The second is left unread and is no error; if
    // it were read, a line with 0.714286 would appear and the cumulative value would change.
    std::string w = watermark("ZHWM", "3", {{1, 2}, {3, 2, 1}}, "1");
    const tool_result r = compare("zh_compare", zh_sig, w);
    EXPECT_EQ(r.out,
              "zh_compare: correlation level 0: 1.000000\n"
              "zh_compare: cumultative correlation: 1.000000\n"
              "zh_compare: max. correlation: 1.000000\n");
}

// One refused run. The sig and wm members hold file contents, not names; the names exist only once
// the test has written the files, which is why err uses placeholders.
struct refusal {
    // Becomes part of the test's name, so it has to be unique in the table and consist of letters,
    // digits and underscores.
    const char* what;
    const char* prog;
    std::string sig, wm;
    std::string err;  // after "<prog>: "; @S signature name, @W watermark name
};

// GoogleTest finds this overload by argument type and shows the row's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const refusal& c, std::ostream* os) { *os << c.what; }

class block_refusals : public ::testing::TestWithParam<refusal> {};

TEST_P(block_refusals, one_message_status_1_nothing_written)
{
    const refusal& c = GetParam();
    files f(c.sig, c.wm);
    const std::string out = f.dir.file("out");
    const tool_result r = run_tool(c.prog, {"-o", out, "-s", f.sig, f.wm});
    std::string want = std::string(c.prog) + ": " + c.err;
    // Puts the real paths into the expected message. Each search starts again at the front of the
    // string, so the loop relies on paths that do not themselves contain @S or @W.
    for (auto [key, value] : {std::pair{"@S", f.sig}, std::pair{"@W", f.wm}})
        for (auto p = want.find(key); p != std::string::npos; p = want.find(key))
            want.replace(p, 2, value);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, want);
    EXPECT_EQ(r.out, "");
    // No partial report may remain. In the row missing_block the first block is complete and the
    // second is absent, yet not even the first block's line may have been written.
    EXPECT_EQ(read_file(out), "");
}

// The rows for a length out of range give both files the same bad length, such as "-5" twice. With
// different lengths the mismatch message would come first and the range test would not be reached.
INSTANTIATE_TEST_SUITE_P(
    cases, block_refusals,
    ::testing::Values(
        refusal{"signature_magic", "xa_compare", signature("ZHSG", "2", "1\n-1\n"), xa_wm,
                "original signature file @S invalid\n"},
        refusal{"watermark_magic", "zh_compare", zh_sig, watermark("XAWM", "3", {{1}}),
                "watermark file @W invalid\n"},
        // the mismatch is tested before the range of n
        refusal{"mismatch_before_range", "xa_compare", signature("XASG", "0", ""),
                watermark("XAWM", "5", {{1}}), "watermark length mismatch (original 0, input 5)\n"},
        refusal{"mismatch", "zh_compare", zh_sig, watermark("ZHWM", "4", {{1}}),
                "watermark length mismatch (original 3, input 4)\n"},
        refusal{"length_0", "zh_compare", signature("ZHSG", "0", ""), watermark("ZHWM", "0", {}),
                "invalid original watermark length 0\n"},
        // both lengths are tested before the rest of the header is read
        refusal{"length_0_before_a_long_name", "xa_compare",
                xasg({.n = 0, .filter_file = std::string(300, 'f')}), watermark("XAWM", "0", {}),
                "invalid original watermark length 0\n"},
        refusal{"mismatch_before_a_long_name", "zh_compare",
                zhsg({.n = 3, .filter_file = std::string(300, 'f')}), watermark("ZHWM", "2", {}),
                "watermark length mismatch (original 3, input 2)\n"},
        refusal{"length_negative", "xa_compare", signature("XASG", "-5", ""),
                watermark("XAWM", "-5", {}), "invalid original watermark length -5\n"},
        refusal{"length_above_32000", "xa_compare", signature("XASG", "32001", ""),
                watermark("XAWM", "32001", {}), "invalid original watermark length 32001\n"},
        refusal{"signature_short", "xa_compare", signature("XASG", "2", "1\n"), xa_wm,
                "original signature file @S invalid\n"},
        // a ZH block holds at most n values: n + 1 would read past s
        refusal{"zh_block_of_n_plus_1", "zh_compare", zh_sig, watermark("ZHWM", "3", {{1, 2, 3, 4}}),
                "watermark file @W invalid\n"},
        refusal{"negative_block_count", "xa_compare", xa_sig, watermark("XAWM", "2", {}, "-1"),
                "watermark file @W invalid\n"},
        refusal{"negative_block_length", "zh_compare", zh_sig, "ZHWM\n3\n1\n-2\n",
                "watermark file @W invalid\n"},
        refusal{"file_shorter_than_its_count", "xa_compare", xa_sig, "XAWM\n2\n2\n3\n1.0\n2.0\n",
                "watermark file @W invalid\n"},
        refusal{"missing_block", "zh_compare", zh_sig, watermark("ZHWM", "3", {{1}}, "2"),
                "watermark file @W invalid\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(block_comparators, usage_and_missing_signature)
{
    // The text after the program's name is the same for both comparators, so the loop puts the
    // name in front.
    const std::string usage_tail =
        " [-h] [-C] [-o file] [-v n] -s file file\n\n"
        "\t-C\t\toutput correlation only\n"
        "\t-h\t\tprint usage\n"
        "\t-o file\t\toutput file\n"
        "\t-v n\t\tverbosity level\n"
        "\t-s file\t\toriginal signature file\n";
    for (const std::string prog : {"xa_compare", "zh_compare"}) {
        // The operands a and b need not exist: two operands lead to the usage text, not to a
        // message about opening a file.
        for (const auto& args : std::vector<std::vector<std::string>>{{"-h"}, {"a", "b"}}) {
            const tool_result r = run_tool(prog, args);
            EXPECT_EQ(r.status, args[0] == "-h" ? 0 : 1);
            EXPECT_EQ(r.err, "usage: " + prog + usage_tail);
        }
        // The input stops after its magic line, and for zh_compare even the magic is wrong. The
        // message is still about the missing -s, so that is reported before the watermark's
        // content is judged.
        const tool_result r = run_tool(prog, {}, "XAWM\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, prog + ": original signature file not specified, use -s file option\n");
    }
}

// The watermark may come on standard input, and options may follow it.
TEST(block_comparators, standard_input_and_options_after_the_operand)
{
    scratch_dir dir;
    write_file(dir.file("s"), xa_sig);
    const tool_result r = run_tool("xa_compare", {"-", "-C", "-s", dir.file("s")}, xa_wm);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1.000000\n");
    // Without any operand the watermark also comes from standard input. The x stands where the
    // block count belongs, and the message uses (stdin) in place of a file name.
    const tool_result bad = run_tool("xa_compare", {"-s", dir.file("s")}, "XAWM\n2\nx\n");
    EXPECT_EQ(bad.err, "xa_compare: watermark file (stdin) invalid\n");
}

}  // namespace
