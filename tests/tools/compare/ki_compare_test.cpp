// ki_compare on hand-written KISG and KIWM files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit.h"

namespace {

const char* const usage_text =
    "ki_compare: usage: ki_compare [-h] [-C] [-o file] [-v n] -s file file\n\n"
    "\t-C\t\toutput correlation only\n"
    "\t-h\t\tprint usage\n"
    "\t-o file\t\toutput file\n"
    "\t-v n\t\tverbosity level\n"
    "\t-s file\t\toriginal signature file\n";

struct ki_compare_case {
    const char* what;
    std::string signature;
    std::string watermark;
    std::vector<std::string> extra;
    std::string out;
};

void PrintTo(const ki_compare_case& c, std::ostream* os) { *os << c.what; }

class ki_compare_values : public ::testing::TestWithParam<ki_compare_case> {};

TEST_P(ki_compare_values, prints_the_correlation)
{
    const ki_compare_case& c = GetParam();
    std::vector<std::string> args = {"-s", "@s.sig", "@w.wm"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    run_case({.what = c.what,
              .program = "ki_compare",
              .args = args,
              .files = {{"s.sig", c.signature}, {"w.wm", c.watermark}},
              .out = c.out});
}

// Expected values by hand: s = [1, 2] repeated over the m positions.
INSTANTIATE_TEST_SUITE_P(
    cases, ki_compare_values,
    ::testing::Values(
        ki_compare_case{"m_2n_repeats", kisg({.n = 2, .values = "1.0\n2.0\n"}), kiwm(4, "1\n2\n1\n2\n"), {},
                        "ki_compare: correlation: 1.000000\n"},
        // 11 / sqrt(21 * 6): the signature energy is that of 1, 2, 1
        ki_compare_case{"m_odd", kisg({.n = 2, .values = "1.0\n2.0\n"}), kiwm(3, "2\n4\n1\n"), {},
                        "ki_compare: correlation: 0.979958\n"},
        ki_compare_case{"correlation_only", kisg({.n = 2, .values = "1.0\n2.0\n"}), kiwm(3, "2\n4\n1\n"), {"-C"},
                        "0.979958\n"},
        ki_compare_case{"negated", kisg({.n = 3, .values = "1\n-2\n0.5\n"}), kiwm(3, "-2\n4\n-1\n"), {"-v", "3"},
                        "ki_compare: correlation: -1.000000\n"},
        // An empty filter name line is one header line, not skipped with the next
        ki_compare_case{"empty_filter_name", kisg({.n = 2, .filter_file = "", .values = "1.0\n2.0\n"}), kiwm(3, "2\n4\n1\n"), {"-C"},
                        "0.979958\n"},
        ki_compare_case{"magic_span", kisg({.magic = "GSIK", .n = 2, .values = "1\n2\n"}),
                        kiwm(2, "1\n2\n", "KIWMX"), {"-C"}, "1.000000\n"},
        // Undefined correlations: received image equal to the original, no value
        ki_compare_case{"all_zero", kisg({.n = 2, .values = "1\n2\n"}), kiwm(3, "0\n0\n0\n"), {},
                        "ki_compare: correlation: nan\n"},
        ki_compare_case{"empty_watermark", kisg({.n = 2, .values = "1\n2\n"}), kiwm(0, ""), {"-C"}, "nan\n"},
        ki_compare_case{"longest_signature",
                        kisg({.n = 32000, .values = [] {
                            std::string v;
                            for (int i = 0; i < 32000; ++i)
                                v += i % 2 ? "1\n" : "-1\n";
                            return v;
                        }()}),
                        kiwm(2, "-3\n3\n"), {"-C"}, "1.000000\n"}),
    [](const auto& info) { return std::string(info.param.what); });

struct ki_refusal {
    const char* what;
    std::string signature;
    std::string watermark;
    std::string err;  // after "ki_compare: "
};

void PrintTo(const ki_refusal& c, std::ostream* os) { *os << c.what; }

class ki_compare_refusals : public ::testing::TestWithParam<ki_refusal> {};

TEST_P(ki_compare_refusals, one_message_status_1_empty_output)
{
    const ki_refusal& c = GetParam();
    run_refusal({.what = c.what,
                 .program = "ki_compare",
                 .args = {"-o", "@out.txt", "-s", "@s.sig", "@w.wm"},
                 .message = c.err,
                 .files = {{"s.sig", c.signature}, {"w.wm", c.watermark}},
                 .output_created = true});
}

INSTANTIATE_TEST_SUITE_P(
    cases, ki_compare_refusals,
    ::testing::Values(
        ki_refusal{"signature_magic", kisg({.magic = "KIS", .n = 2, .filter_file = "f", .values = "1\n2\n"}), kiwm(2, "1\n2\n"),
                   "original signature file @s.sig invalid\n"},
        ki_refusal{"signature_is_a_watermark", kiwm(2, "1\n2\n"), kiwm(2, "1\n2\n"),
                   "original signature file @s.sig invalid\n"},
        // Both magic lines are tested before the length
        ki_refusal{"watermark_magic", kisg({.n = 0}), kiwm(2, "1\n2\n", "KISG"),
                   "watermark file @w.wm invalid\n"},
        ki_refusal{"length_0", kisg({.n = 0}), kiwm(2, "1\n2\n"), "invalid original watermark length 0\n"},
        ki_refusal{"length_negative", kisg({.n = -5}), kiwm(2, "1\n2\n"),
                   "invalid original watermark length -5\n"},
        ki_refusal{"length_too_large", kisg({.n = 32001}), kiwm(2, "1\n2\n"),
                   "invalid original watermark length 32001\n"},
        ki_refusal{"signature_short", kisg({.n = 3, .values = "1\n2\n"}), kiwm(2, "1\n2\n"),
                   "original signature file @s.sig invalid\n"},
        ki_refusal{"watermark_count_negative", kisg({.n = 2, .values = "1\n2\n"}), kiwm(-1, ""),
                   "watermark file @w.wm invalid\n"},
        ki_refusal{"watermark_count_missing", kisg({.n = 2, .values = "1\n2\n"}), "KIWM\n",
                   "watermark file @w.wm invalid\n"},
        ki_refusal{"watermark_short", kisg({.n = 2, .values = "1\n2\n"}), kiwm(3, "1\n2\n"),
                   "watermark file @w.wm invalid\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ki_compare, frame_messages)
{
    const std::vector<scratch_file> files = {{"s.sig", kisg({.n = 2, .values = "1\n2\n"})},
                                             {"w.wm", kiwm(2, "1\n2\n")}};
    const std::vector<refusal> rows = {
        {.program = "ki_compare",
         .args = {"@w.wm"},
         .message = "original signature file not specified, use -s file option\n"},
        // the operand is opened before the missing -s is reported
        {.program = "ki_compare", .args = {"@missing"}, .message = "unable to open input file @missing\n"},
        {.program = "ki_compare",
         .args = {"-s", "@missing", "@w.wm"},
         .message = "unable to open signature file @missing\n"},
        {.program = "ki_compare",
         .args = {"-o", "@no/such/out", "-s", "@missing"},
         .message = "unable to open output file @no/such/out\n"},
        {.program = "ki_compare",
         .args = {"-v", "-1", "-s", "@s.sig", "@w.wm"},
         .message = "verbosity level -1 out of range\n"},
    };
    for (refusal r : rows) {
        r.files = files;
        run_refusal(r);
    }
}

TEST(ki_compare, usage_text)
{
    scratch_dir dir;
    write_file(dir.file("w.wm"), kiwm(2, "1\n2\n"));
    // -h, -?, an unknown letter, a missing argument, two operands (even without -s)
    const std::vector<std::vector<std::string>> calls = {
        {"-h"}, {"-?"}, {dir.file("w.wm"), dir.file("w.wm")}};
    for (const auto& args : calls) {
        const tool_result r = run_tool("ki_compare", args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, usage_text + 12);  // the text without the "ki_compare: " prefix
        EXPECT_EQ(r.out, "");
    }
    for (const auto& args : std::vector<std::vector<std::string>>{{"-x"}, {"-s"}}) {
        const tool_result r = run_tool("ki_compare", args);
        EXPECT_EQ(r.status, 0);
        // getopt's own line first, then the usage text
        ASSERT_GT(r.err.size(), std::string(usage_text + 12).size());
        EXPECT_EQ(r.err.substr(r.err.size() - std::string(usage_text + 12).size()), usage_text + 12);
    }
}

TEST(ki_compare, options_after_operand_standard_input_and_output_file)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), kisg({.n = 2, .values = "1.0\n2.0\n"}));
    const std::string wm = kiwm(3, "2\n4\n1\n");
    write_file(dir.file("w.wm"), wm);
    tool_result r = run_tool("ki_compare", {dir.file("w.wm"), "-C", "-s", dir.file("s.sig")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0.979958\n");

    r = run_tool("ki_compare", {"-s", dir.file("s.sig"), "-o", dir.file("o1"), "-o", dir.file("o2"), "-"},
                 wm);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.file("o1")), "");  // created, then replaced by the last -o
    EXPECT_EQ(read_file(dir.file("o2")), "ki_compare: correlation: 0.979958\n");

    // a watermark on standard input is named "(stdin)" when refused
    run_refusal({.what = "watermark_on_standard_input",
                 .program = "ki_compare",
                 .args = {"-s", dir.file("s.sig")},
                 .message = "watermark file (stdin) invalid\n",
                 .input = "KIWX\n1\n1\n"});
}

}  // namespace
