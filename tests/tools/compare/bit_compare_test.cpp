// kc_compare, br_compare and xe_compare on hand-written signature and
// watermark files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit.h"

namespace {

// Each case expects a ratio of equal bits and a correlation that follows from it as (2 * matches -
// total) / total. 8 of 12 gives 4/12 = 0.333333, 0 of 8 gives -1, and 0 of 0 has no quotient, so
// "nan" is printed. The total is the watermark's count m, not the signature's n, and extracted bit
// i is held against signature bit i mod n.
class bit_comparators : public ::testing::TestWithParam<tool_case> {};

// Wrap-around can be checked by hand in the case with n = 3 and m = 10. Signature 0x05 is 1 0 1,
// which repeated over ten bits is 1 0 1 1 0 1 1 0 and then 1 1, so the bytes are 0x6d and 0x03 and
// all ten bits match. Bits of the last byte above the count must not affect the result, which is
// why 0xfa passes when m is 12.
TEST_P(bit_comparators, print_matches_and_correlation) { run_case(GetParam()); }

// Expected values by hand; bit i is bit i mod 8 of byte i / 8, LSB first.
INSTANTIATE_TEST_SUITE_P(
    cases, bit_comparators,
    ::testing::Values(
        comparison("identical", "kc_compare", kcsg({.n = 8, .bits = byte_string({0x5a})}),
                   kcwm(8, byte_string({0x5a})), {}, "bit matches: 8/8\ncorrelation: 1.000000\n"),
        comparison("inverted", "kc_compare", kcsg({.n = 8, .bits = byte_string({0x5a})}),
                   kcwm(8, byte_string({0xa5})), {}, "bit matches: 0/8\ncorrelation: -1.000000\n"),
        // first payload bytes that look like white space stay payload
        comparison("m_is_2n_line_feed", "kc_compare", kcsg({.n = 8, .bits = byte_string({0x0a})}),
                   kcwm(16, byte_string({0x0a, 0x0a})), {}, "bit matches: 16/16\ncorrelation: 1.000000\n"),
        comparison("m_12_n_8_repeats", "kc_compare", kcsg({.n = 8, .bits = byte_string({0x0a})}),
                   kcwm(12, byte_string({0x0a, 0xfa})), {}, "bit matches: 12/12\ncorrelation: 1.000000\n"),
        // bits 8..11 are 1 0 1 0 against signature bits 0..3, 0 1 0 1
        comparison("m_12_n_8_mismatch", "kc_compare", kcsg({.n = 8, .bits = byte_string({0x0a})}),
                   kcwm(12, byte_string({0x0a, 0x05})), {}, "bit matches: 8/12\ncorrelation: 0.333333\n"),
        comparison("n_9_two_bytes", "kc_compare", kcsg({.n = 9, .bits = byte_string({0x20, 0x01})}),
                   kcwm(9, byte_string({0x20, 0x00})), {}, "bit matches: 8/9\ncorrelation: 0.777778\n"),
        comparison("bits_above_count_ignored", "kc_compare", kcsg({.n = 4, .bits = byte_string({0xf5})}),
                   kcwm(4, byte_string({0x05})), {}, "bit matches: 4/4\ncorrelation: 1.000000\n"),
        comparison("correlation_only", "kc_compare", kcsg({.n = 8, .bits = byte_string({0x0f})}),
                   kcwm(8, byte_string({0x0e})), {"-C"}, "0.750000\n"),
        comparison("magic_span", "kc_compare", kcsg({.magic = "GSCK", .n = 8, .bits = byte_string({0x5a})}),
                   kcwm(8, byte_string({0x5a}), "KCWMX"), {"-C"}, "1.000000\n"),
        comparison("no_extracted_bits", "kc_compare", kcsg({.n = 8, .bits = byte_string({0x5a})}),
                   kcwm(0, ""), {}, "bit matches: 0/0\ncorrelation: nan\n"),
        comparison("no_bits_at_all", "kc_compare", kcsg({.n = 0}), kcwm(0, ""), {"-C"}, "nan\n"),
        comparison("br_no_final_newline", "br_compare", brsg({.n = 9, .bits = byte_string({0x20, 0x01})}),
                   brwm(9, byte_string({0x20, 0x01})), {}, "bit matches: 9/9\ncorrelation: 1.000000\n"),
        comparison("br_line_feed_last_byte", "br_compare", brsg({.n = 16, .bits = byte_string({0x0d, 0x0a})}),
                   brwm(16, byte_string({0x0d, 0x0b})), {}, "bit matches: 15/16\ncorrelation: 0.875000\n"),
        comparison("xe_more_bits_than_signature", "xe_compare", xesg({.n = 3, .bits = byte_string({0x05})}),
                   xewm(10, byte_string({0x6d, 0x03})), {}, "bit matches: 10/10\ncorrelation: 1.000000\n"),
        // an empty filter name is one header line
        comparison("xe_empty_filter_name", "xe_compare",
                   xesg({.n = 8, .filter_file = "", .bits = byte_string({0x09})}),
                   xewm(8, byte_string({0x08})), {}, "bit matches: 7/8\ncorrelation: 0.750000\n")));

// These cases pair one bad file with one that is acceptable by itself, so the expected message can
// only come from the file it names. Keep that when adding a case, or the order in which the tool
// checks its files starts to matter.
class bit_comparator_refusals : public ::testing::TestWithParam<refusal> {};

TEST_P(bit_comparator_refusals, name_the_file) { run_refusal(GetParam()); }

// Counts are refused below 0 and above 32768, and when fewer bytes follow than the count needs: 24
// bits take 3 bytes, so "ab" is short. A signature of zero bits is refused here because 3
// extracted bits have nothing to be compared with; the same empty signature with an empty
// watermark is accepted above and yields nan.
INSTANTIATE_TEST_SUITE_P(
    cases, bit_comparator_refusals,
    ::testing::Values(
        comparison_refusal("signature_magic", "kc_compare", kcsg({.magic = "KCSx", .n = 8, .bits = "x"}),
                           kcwm(8, "x"), "invalid signature file @s.sig\n"),
        comparison_refusal("signature_of_other_method", "br_compare", kcsg({.n = 8, .bits = "x"}),
                           brwm(8, "x"), "invalid signature file @s.sig\n"),
        // the watermark's own letters in the signature's place
        comparison_refusal("watermark_magic_kcsg", "kc_compare", kcsg({.n = 8, .bits = "x"}),
                           kcwm(8, "x", "KCSG"), "invalid watermark file @w.wm\n"),
        comparison_refusal("signature_count_too_large", "kc_compare", kcsg({.n = 32769}), kcwm(8, "x"),
                           "invalid signature file @s.sig\n"),
        comparison_refusal("signature_count_negative", "xe_compare", xesg({.n = -1}), xewm(8, "x"),
                           "invalid signature file @s.sig\n"),
        comparison_refusal("signature_short", "kc_compare", kcsg({.n = 24, .bits = "x"}), kcwm(8, "x"),
                           "invalid signature file @s.sig\n"),
        comparison_refusal("watermark_count_too_large", "kc_compare", kcsg({.n = 8, .bits = "x"}),
                           kcwm(32769, ""), "invalid watermark file @w.wm\n"),
        comparison_refusal("watermark_count_negative", "br_compare", brsg({.n = 8, .bits = "x"}),
                           brwm(-8, ""), "invalid watermark file @w.wm\n"),
        comparison_refusal("watermark_short", "br_compare", brsg({.n = 8, .bits = "x"}), brwm(24, "ab"),
                           "invalid watermark file @w.wm\n"),
        comparison_refusal("watermark_count_missing", "xe_compare", xesg({.n = 8, .bits = "x"}), "XEWM\n",
                           "invalid watermark file @w.wm\n"),
        // no signature bit to compare the extracted bits with
        comparison_refusal("empty_signature", "xe_compare", xesg({.n = 0}), xewm(3, "x"),
                           "invalid signature file @s.sig\n")));

// A plain TEST takes no parameter and runs under the bare suite name, while the table cases run as
// cases/bit_comparators, so a filter of bit_comparators.* selects this test but not those.
TEST(bit_comparators, largest_counts_fit)
{
    scratch_dir dir;
    // 32768 bits fill exactly 4096 bytes. This is the accepted side of the limit whose other side,
    // 32769, is among the refusals, so a change of the limit has to touch both places.
    write_file(dir.file("s.sig"), kcsg({.n = 32768, .bits = std::string(4096, '\x33')}));
    write_file(dir.file("w.wm"), kcwm(32768, std::string(4096, '\x33')));
    const tool_result r = run_tool("kc_compare", {"-s", dir.file("s.sig"), dir.file("w.wm")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "bit matches: 32768/32768\ncorrelation: 1.000000\n");
}

TEST(bit_comparators, verbosity_lines_and_standard_input)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), brsg({.n = 8, .bits = byte_string({0x0a})}));
    // No watermark operand is given, so the watermark text is passed as standard input. Bits 8 to
    // 11 come from the second 0x0a and wrap to signature bits 0 to 3, both 0 1 0 1, hence the full
    // correlation.
    const tool_result r = run_tool("br_compare", {"-C", "-v", "1", "-s", dir.file("s.sig")},
                                   brwm(12, byte_string({0x0a, 0x0a})));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1.000000\n");
    // The lengths belong on standard error, so that with -C standard output stays a single number
    // even when verbosity is raised.
    EXPECT_EQ(r.err, "signature length: 8\nwatermark length: 12\n");

    // An explicit "-" also means standard input, and the message then says (stdin) in place of a
    // path. The signature file is the good one from above, so the refusal comes from the signature
    // letters BRSG at the start of the input.
    run_refusal({.what = "watermark_on_standard_input",
                 .program = "br_compare",
                 .args = {"-s", dir.file("s.sig"), "-"},
                 .message = "invalid watermark file (stdin)\n",
                 .input = "BRSG\n8\nx"});
}

TEST(bit_comparators, frame_messages_and_usage)
{
    const std::string usage =
        "usage: %s [-h] [-C] [-o file] [-v n] -s file file\n\n"
        "\t-C\t\toutput correlation only\n"
        "\t-h\t\tprint usage\n"
        "\t-o file\t\toutput file\n"
        "\t-s file\t\toriginal signature file\n"
        "\t-v n\t\tverbosity level\n";
    scratch_dir dir;
    write_file(dir.file("w.wm"), kcwm(8, "x"));
    // The usage text is the same for the three tools except for the name, so each pass fills the
    // %s in a fresh copy and leaves the template intact for the next tool.
    for (const std::string tool : {"kc_compare", "br_compare", "xe_compare"}) {
        std::string text = usage;
        text.replace(text.find("%s"), 2, tool);
        const tool_result h = run_tool(tool, {"-h"});
        EXPECT_EQ(h.status, 0);
        EXPECT_EQ(h.err, text);
        // Two operands are one too many, and this outranks the missing -s: the tool prints the
        // usage text with status 1, where -h prints the same text with status 0.
        const tool_result two = run_tool(tool, {dir.file("w.wm"), dir.file("w.wm")});
        EXPECT_EQ(two.status, 1);
        EXPECT_EQ(two.err, text);
        run_refusal({.what = "no_signature",
                     .program = tool,
                     .args = {dir.file("w.wm")},
                     .message = "original signature file not specified, use -s file option\n"});
        // The file given to -s holds a watermark and would be refused as a signature, so expecting
        // the verbosity message also pins down that the level is checked first.
        run_refusal({.what = "verbosity",
                     .program = tool,
                     .args = {"-v", "-2", "-s", dir.file("w.wm"), dir.file("w.wm")},
                     .message = "verbosity level -2 out of range\n"});
    }
}

}  // namespace
