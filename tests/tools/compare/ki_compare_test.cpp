// ki_compare on hand-written KISG and KIWM files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit.h"

namespace {

// Runs ki_compare on small signature and watermark texts built in place and checks exit status,
// standard output, standard error and output files. Table rows go to run_case when a correlation
// is expected and to run_refusal when one message and status 1 are expected. Runs that do not fit
// a table call run_tool themselves with paths from their own scratch_dir, while table rows write
// scratch files as @name. The expected correlation is the dot product over the square root of both
// energies, with the signature repeated to the watermark's length, so scaling the watermark leaves
// the result alone and negating it flips the sign.
const char* const usage_text =
    "ki_compare: usage: ki_compare [-h] [-C] [-o file] [-v n] -s file file\n\n"
    "\t-C\t\toutput correlation only\n"
    "\t-h\t\tprint usage\n"
    "\t-o file\t\toutput file\n"
    "\t-v n\t\tverbosity level\n"
    "\t-s file\t\toriginal signature file\n";

// Carries one table row per test; the class needs no state of its own, since a row holds both file
// texts, the extra options and the expected output.
class ki_compare_values : public ::testing::TestWithParam<tool_case> {};

TEST_P(ki_compare_values, prints_the_correlation) { run_case(GetParam()); }

// Expected values by hand: s = [1, 2] repeated over the m positions.
INSTANTIATE_TEST_SUITE_P(
    cases, ki_compare_values,
    ::testing::Values(comparison("m_2n_repeats", "ki_compare", kisg({.n = 2, .values = "1.0\n2.0\n"}),
                                 kiwm(4, "1\n2\n1\n2\n"), {}, "ki_compare: correlation: 1.000000\n"),
                      // 11 / sqrt(21 * 6): the signature energy is that of 1, 2, 1
                      comparison("m_odd", "ki_compare", kisg({.n = 2, .values = "1.0\n2.0\n"}),
                                 kiwm(3, "2\n4\n1\n"), {}, "ki_compare: correlation: 0.979958\n"),
                      comparison("correlation_only", "ki_compare", kisg({.n = 2, .values = "1.0\n2.0\n"}),
                                 kiwm(3, "2\n4\n1\n"), {"-C"}, "0.979958\n"),
                      comparison("negated", "ki_compare", kisg({.n = 3, .values = "1\n-2\n0.5\n"}),
                                 kiwm(3, "-2\n4\n-1\n"), {"-v", "3"}, "ki_compare: correlation: -1.000000\n"),
                      // An empty filter name line is one header line, not skipped with the next
                      comparison("empty_filter_name", "ki_compare",
                                 kisg({.n = 2, .filter_file = "", .values = "1.0\n2.0\n"}),
                                 kiwm(3, "2\n4\n1\n"), {"-C"}, "0.979958\n"),
                      comparison("magic_span", "ki_compare",
                                 kisg({.magic = "GSIK", .n = 2, .values = "1\n2\n"}),
                                 kiwm(2, "1\n2\n", "KIWMX"), {"-C"}, "1.000000\n"),
                      // Undefined correlations: received image equal to the original, no value
                      comparison("all_zero", "ki_compare", kisg({.n = 2, .values = "1\n2\n"}),
                                 kiwm(3, "0\n0\n0\n"), {}, "ki_compare: correlation: nan\n"),
                      comparison("empty_watermark", "ki_compare", kisg({.n = 2, .values = "1\n2\n"}),
                                 kiwm(0, ""), {"-C"}, "nan\n"),
                      comparison("longest_signature", "ki_compare",
                                 kisg({.n = 32000,
                                       .values =
                                           [] {
                                               // Builds the signature -1, 1, -1, 1 and so on with
                                               // 32000 values, the largest length taken: the row
                                               // length_too_large below refuses 32001. The
                                               // watermark -3, 3 meets only the first two values,
                                               // so the result is (3 + 3) / sqrt(2 * 18) = 1.
                                               std::string v;
                                               // Even positions get -1, so the signature starts
                                               // with -1 and has the same sign as the watermark's
                                               // first value -3. Swapping the two strings would
                                               // turn the expected result into -1.
                                               for (int i = 0; i < 32000; ++i)
                                                   v += i % 2 ? "1\n" : "-1\n";
                                               return v;
                                           }()}),
                                 kiwm(2, "-3\n3\n"), {"-C"}, "1.000000\n")),
    case_name());

// Kept apart from ki_compare_values because its rows are of type refusal and go through a
// different runner.
class ki_compare_refusals : public ::testing::TestWithParam<refusal> {};

TEST_P(ki_compare_refusals, one_message_status_1_empty_output) { run_refusal(GetParam()); }

// Where a row holds two defects, the expected message shows which test comes first. For example,
// watermark_magic pairs length 0 with a wrong watermark magic and expects the complaint about the
// watermark, so moving the length test forward would fail here.
INSTANTIATE_TEST_SUITE_P(
    cases, ki_compare_refusals,
    ::testing::Values(
        comparison_refusal("signature_magic", "ki_compare",
                           kisg({.magic = "KIS", .n = 2, .filter_file = "f", .values = "1\n2\n"}),
                           kiwm(2, "1\n2\n"), "original signature file @s.sig invalid\n"),
        comparison_refusal("signature_is_a_watermark", "ki_compare", kiwm(2, "1\n2\n"), kiwm(2, "1\n2\n"),
                           "original signature file @s.sig invalid\n"),
        // Both magic lines are tested before the length
        comparison_refusal("watermark_magic", "ki_compare", kisg({.n = 0}), kiwm(2, "1\n2\n", "KISG"),
                           "watermark file @w.wm invalid\n"),
        comparison_refusal("length_0", "ki_compare", kisg({.n = 0}), kiwm(2, "1\n2\n"),
                           "invalid original watermark length 0\n"),
        comparison_refusal("length_negative", "ki_compare", kisg({.n = -5}), kiwm(2, "1\n2\n"),
                           "invalid original watermark length -5\n"),
        // the length is tested before the rest of the header is read
        comparison_refusal("length_0_before_a_long_name", "ki_compare",
                           kisg({.n = 0, .filter_file = std::string(300, 'f')}), kiwm(2, "1\n2\n"),
                           "invalid original watermark length 0\n"),
        comparison_refusal("long_name_after_a_good_length", "ki_compare",
                           kisg({.n = 2, .filter_file = std::string(300, 'f'), .values = "1\n2\n"}),
                           kiwm(2, "1\n2\n"),
                           "file name in @s.sig too long (more than 255 characters)\n"),
        comparison_refusal("length_too_large", "ki_compare", kisg({.n = 32001}), kiwm(2, "1\n2\n"),
                           "invalid original watermark length 32001\n"),
        comparison_refusal("signature_short", "ki_compare", kisg({.n = 3, .values = "1\n2\n"}),
                           kiwm(2, "1\n2\n"), "original signature file @s.sig invalid\n"),
        comparison_refusal("watermark_count_negative", "ki_compare", kisg({.n = 2, .values = "1\n2\n"}),
                           kiwm(-1, ""), "watermark file @w.wm invalid\n"),
        comparison_refusal("watermark_count_missing", "ki_compare", kisg({.n = 2, .values = "1\n2\n"}),
                           "KIWM\n", "watermark file @w.wm invalid\n"),
        comparison_refusal("watermark_short", "ki_compare", kisg({.n = 2, .values = "1\n2\n"}),
                           kiwm(3, "1\n2\n"), "watermark file @w.wm invalid\n")),
    case_name());

TEST(ki_compare, frame_messages)
{
    // Both files are good, so a row that names them can fail only through its options. @missing
    // and @no/such/out are deliberately absent from this list.
    const std::vector<scratch_file> files = {{"s.sig", kisg({.n = 2, .values = "1\n2\n"})},
                                             {"w.wm", kiwm(2, "1\n2\n")}};
    // The third and fourth rows both name a missing signature, but the fourth also has an output
    // path that cannot be opened and expects only that message. This fixes the order: the output
    // file is opened before the signature file.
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
    // Takes a copy of each row, because the rows are const and the shared files still have to be
    // filled in.
    for (refusal r : rows) {
        r.files = files;
        run_refusal(r);
    }
}

TEST(ki_compare, usage_text)
{
    scratch_dir dir;
    // The two-operand call names an existing file twice, so its refusal comes from the number of
    // operands and not from a file that fails to open.
    write_file(dir.file("w.wm"), kiwm(2, "1\n2\n"));
    // -h, -?, an unknown letter, a missing argument, two operands (even without -s)
    const std::vector<std::vector<std::string>> calls = {
        {"-h"}, {"-?"}, {dir.file("w.wm"), dir.file("w.wm")}};
    for (const auto& args : calls) {
        const tool_result r = run_tool("ki_compare", args);
        // Help that was asked for is a success with status 0; the same text after a wrong call
        // goes with status 1.
        EXPECT_EQ(r.status, (args[0] == "-h" || args[0] == "-?" ? 0 : 1));
        // The prefix is ten characters of program name, a colon and a space, so the offset 12 has
        // to change if the name in usage_text does.
        EXPECT_EQ(r.err, usage_text + 12);  // the text without the "ki_compare: " prefix
        // The usage text goes to standard error even for -h, so a caller that captures standard
        // output gets nothing.
        EXPECT_EQ(r.out, "");
    }
    // An unknown letter and an option without its argument are both detected by getopt, which
    // prints a line of its own. They are tested apart from the calls above, where standard error
    // must equal the usage text exactly.
    for (const auto& args : std::vector<std::vector<std::string>>{{"-x"}, {"-s"}}) {
        const tool_result r = run_tool("ki_compare", args);
        EXPECT_EQ(r.status, 1);
        // getopt's own line first, then the usage text
        ASSERT_GT(r.err.size(), std::string(usage_text + 12).size());
        // Compares only the tail, since the wording of getopt's line belongs to the C library. The
        // size assertion before it must stay first: with a shorter text the unsigned subtraction
        // would wrap and substr would throw.
        EXPECT_EQ(r.err.substr(r.err.size() - std::string(usage_text + 12).size()), usage_text + 12);
    }
}

TEST(ki_compare, options_after_operand_standard_input_and_output_file)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), kisg({.n = 2, .values = "1.0\n2.0\n"}));
    // Kept in a variable because the same bytes serve first as a file and then as standard input,
    // and both runs must give 11 / sqrt(21 * 6) = 0.979958.
    const std::string wm = kiwm(3, "2\n4\n1\n");
    write_file(dir.file("w.wm"), wm);
    // The operand stands before -C and -s, so this fails if option parsing stops at the first
    // operand.
    tool_result r = run_tool("ki_compare", {dir.file("w.wm"), "-C", "-s", dir.file("s.sig")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0.979958\n");

    // The operand - selects standard input, which receives the watermark text. Two -o options are
    // given to show that the last one gets the report.
    r = run_tool("ki_compare", {"-s", dir.file("s.sig"), "-o", dir.file("o1"), "-o", dir.file("o2"), "-"},
                 wm);
    EXPECT_EQ(r.status, 0) << r.err;
    // With -o in effect the report goes to the file alone and is not repeated on standard output.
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
