// ki_compare on hand-written KISG and KIWM files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_run.h"

namespace {

// A KISG file: magic, n, alpha, approximation alpha, level, method, filter
// number, filter file name, then the values as written.
std::string kisg(int n, const std::string& values, const std::string& filter_name = "filter.dat",
                 const std::string& magic = "KISG")
{
    return magic + "\n" + std::to_string(n) + "\n0.100000\n0.000000\n3\n2\n1\n" + filter_name +
           "\n" + values;
}

std::string kiwm(int m, const std::string& values, const std::string& magic = "KIWM")
{
    return magic + "\n" + std::to_string(m) + "\n" + values;
}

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
    scratch_dir dir;
    write_file(dir.file("s.sig"), c.signature);
    write_file(dir.file("w.wm"), c.watermark);
    std::vector<std::string> args = {"-s", dir.file("s.sig"), dir.file("w.wm")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const tool_result r = run_tool("ki_compare", args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
}

// Expected values by hand: s = [1, 2] repeated over the m positions.
INSTANTIATE_TEST_SUITE_P(
    cases, ki_compare_values,
    ::testing::Values(
        ki_compare_case{"m_2n_repeats", kisg(2, "1.0\n2.0\n"), kiwm(4, "1\n2\n1\n2\n"), {},
                        "ki_compare: correlation: 1.000000\n"},
        // 11 / sqrt(21 * 6): the signature energy is that of 1, 2, 1
        ki_compare_case{"m_odd", kisg(2, "1.0\n2.0\n"), kiwm(3, "2\n4\n1\n"), {},
                        "ki_compare: correlation: 0.979958\n"},
        ki_compare_case{"correlation_only", kisg(2, "1.0\n2.0\n"), kiwm(3, "2\n4\n1\n"), {"-C"},
                        "0.979958\n"},
        ki_compare_case{"negated", kisg(3, "1\n-2\n0.5\n"), kiwm(3, "-2\n4\n-1\n"), {"-v", "3"},
                        "ki_compare: correlation: -1.000000\n"},
        // An empty filter name line is one header line, not skipped with the next
        ki_compare_case{"empty_filter_name", kisg(2, "1.0\n2.0\n", ""), kiwm(3, "2\n4\n1\n"), {"-C"},
                        "0.979958\n"},
        ki_compare_case{"magic_span", kisg(2, "1\n2\n", "filter.dat", "GSIK"),
                        kiwm(2, "1\n2\n", "KIWMX"), {"-C"}, "1.000000\n"},
        // Undefined correlations: received image equal to the original, no value
        ki_compare_case{"all_zero", kisg(2, "1\n2\n"), kiwm(3, "0\n0\n0\n"), {},
                        "ki_compare: correlation: nan\n"},
        ki_compare_case{"empty_watermark", kisg(2, "1\n2\n"), kiwm(0, ""), {"-C"}, "nan\n"},
        ki_compare_case{"longest_signature",
                        kisg(32000, [] {
                            std::string v;
                            for (int i = 0; i < 32000; ++i)
                                v += i % 2 ? "1\n" : "-1\n";
                            return v;
                        }()),
                        kiwm(2, "-3\n3\n"), {"-C"}, "1.000000\n"}),
    [](const auto& info) { return std::string(info.param.what); });

struct ki_refusal {
    const char* what;
    std::string signature;
    std::string watermark;
    std::string err;  // after "ki_compare: "; @S and @W stand for the file names
};

void PrintTo(const ki_refusal& c, std::ostream* os) { *os << c.what; }

class ki_compare_refusals : public ::testing::TestWithParam<ki_refusal> {};

TEST_P(ki_compare_refusals, one_message_status_1_empty_output)
{
    const ki_refusal& c = GetParam();
    scratch_dir dir;
    write_file(dir.file("s.sig"), c.signature);
    write_file(dir.file("w.wm"), c.watermark);
    const tool_result r = run_tool("ki_compare", {"-o", dir.file("out.txt"), "-s", dir.file("s.sig"),
                                                  dir.file("w.wm")});
    std::string err = c.err;
    for (auto [key, name] : {std::pair{"@S", dir.file("s.sig")}, std::pair{"@W", dir.file("w.wm")}})
        if (auto p = err.find(key); p != std::string::npos)
            err.replace(p, 2, name);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ki_compare: " + err);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(file_exists(dir.file("out.txt")));
    EXPECT_EQ(read_file(dir.file("out.txt")), "");
}

INSTANTIATE_TEST_SUITE_P(
    cases, ki_compare_refusals,
    ::testing::Values(
        ki_refusal{"signature_magic", kisg(2, "1\n2\n", "f", "KIS"), kiwm(2, "1\n2\n"),
                   "original signature file @S invalid\n"},
        ki_refusal{"signature_is_a_watermark", kiwm(2, "1\n2\n"), kiwm(2, "1\n2\n"),
                   "original signature file @S invalid\n"},
        // Both magic lines are tested before the length
        ki_refusal{"watermark_magic", kisg(0, ""), kiwm(2, "1\n2\n", "KISG"),
                   "watermark file @W invalid\n"},
        ki_refusal{"length_0", kisg(0, ""), kiwm(2, "1\n2\n"), "invalid original watermark length 0\n"},
        ki_refusal{"length_negative", kisg(-5, ""), kiwm(2, "1\n2\n"),
                   "invalid original watermark length -5\n"},
        ki_refusal{"length_too_large", kisg(32001, ""), kiwm(2, "1\n2\n"),
                   "invalid original watermark length 32001\n"},
        ki_refusal{"signature_short", kisg(3, "1\n2\n"), kiwm(2, "1\n2\n"),
                   "original signature file @S invalid\n"},
        ki_refusal{"watermark_count_negative", kisg(2, "1\n2\n"), kiwm(-1, ""),
                   "watermark file @W invalid\n"},
        ki_refusal{"watermark_count_missing", kisg(2, "1\n2\n"), "KIWM\n",
                   "watermark file @W invalid\n"},
        ki_refusal{"watermark_short", kisg(2, "1\n2\n"), kiwm(3, "1\n2\n"),
                   "watermark file @W invalid\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ki_compare, frame_messages)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), kisg(2, "1\n2\n"));
    write_file(dir.file("w.wm"), kiwm(2, "1\n2\n"));
    const std::string missing = dir.file("missing");
    struct row {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<row> rows = {
        {{dir.file("w.wm")}, "ki_compare: original signature file not specified, use -s file option\n"},
        // the operand is opened before the missing -s is reported
        {{missing}, "ki_compare: unable to open input file " + missing + "\n"},
        {{"-s", missing, dir.file("w.wm")}, "ki_compare: unable to open signature file " + missing + "\n"},
        {{"-o", dir.file("no/such/out"), "-s", missing},
         "ki_compare: unable to open output file " + dir.file("no/such/out") + "\n"},
        {{"-v", "-1", "-s", dir.file("s.sig"), dir.file("w.wm")},
         "ki_compare: verbosity level -1 out of range\n"},
    };
    for (const row& r : rows) {
        const tool_result res = run_tool("ki_compare", r.args);
        EXPECT_EQ(res.status, 1) << r.err;
        EXPECT_EQ(res.err, r.err);
        EXPECT_EQ(res.out, "");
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
    write_file(dir.file("s.sig"), kisg(2, "1.0\n2.0\n"));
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
    r = run_tool("ki_compare", {"-s", dir.file("s.sig")}, "KIWX\n1\n1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ki_compare: watermark file (stdin) invalid\n");
}

}  // namespace
