// fr2_compare on hand-written FR2SG and FR2WM files, and at the end of the
// whole FR2 chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit.h"

namespace {

// An FR2SG file of n bits at the default factors and seed -12.
std::string fr2_sig(int n, const std::string& bits, const std::string& magic = "FR2SG")
{
    // n is passed separately from bits, so a row can declare more bits than the payload holds, for
    // example 24 with a single byte. The factors are left to the defaults of fr2sg.
    return fr2sg({.magic = magic, .n = n, .seed = -12, .bits = bits});
}

// Builds the full report in its fixed order: low set, medium set, total. The numbers are passed as
// text so that nan and the six decimals are compared as printed. The labels are part of the exact
// comparison, down to the dots after low and med. Rows with -C don't use this, because only the
// last number is printed there.
std::string five_lines(const char* low_matches, const char* low, const char* med_matches,
                       const char* med, const char* total)
{
    return std::string("bit matches (low freq.): ") + low_matches + "\ncorrelation (low. freq.): " +
           low + "\nbit matches (med. freq.): " + med_matches + "\ncorrelation (med. freq.): " +
           med + "\ntotal correlation: " + total + "\n";
}

// One run with its complete expected result. Successes and refusals share the type: a refusal has
// status 1, empty out and the message in err.
struct compare_case {
    const char* what;
    std::string signature;
    std::string watermark;  // given on standard input
    std::vector<std::string> extra;
    int status;
    std::string out;
    std::string err;
};

// Rows contain raw payload bytes, so a failure shows just the label.
void PrintTo(const compare_case& c, std::ostream* os) { *os << c.what; }

class fr2_compare_cases : public ::testing::TestWithParam<compare_case> {};

TEST_P(fr2_compare_cases, output_message_and_status)
{
    const compare_case& c = GetParam();
    std::vector<std::string> args = c.extra;
    // The signature option goes behind the row's extra words, so in the two-operand row it follows
    // a and b. The watermark is not named here at all; it arrives on standard input, which is why
    // the refusals call it (stdin).
    args.insert(args.end(), {"-s", "@s.sig"});
    run_case({.what = c.what,
              .program = "fr2_compare",
              .args = args,
              .files = {{"s.sig", c.signature}},
              .input = c.watermark,
              .status = c.status,
              .out = c.out,
              .err = c.err});
}

// 0x5a is 01011010, four ones and four zeros. Its complement 0xa5 disagrees in all eight bits, and
// a missing set, whose bits read as 0, agrees in exactly four: that is the 4 in the 4/0 of the row
// with one empty set. As a character it is Z, the payload in the rows written out by hand.
const std::string x5a = byte_string({0x5a});

// A set's correlation is agreements minus disagreements over the set's own count, and the total
// pools both sets before dividing. For the low set shorter than n: low (8 - 8) / 8 = 0, medium 16
// / 16 = 1, total (24 - 8) / (8 + 16) = 0.666667, where an average of the two would give 0.5. A
// count of 0 makes that set's value nan, but its agreements still enter the total: with one empty
// set (12 - 4) / 8 = 1. In the white-space row the ninth bit is the lowest bit of the second byte.
INSTANTIATE_TEST_SUITE_P(
    table, fr2_compare_cases,
    ::testing::Values(
        compare_case{"both sets equal", fr2_sig(8, x5a), fr2wm(8, x5a, 8, x5a), {}, 0,
                     five_lines("8/8", "1.000000", "8/8", "1.000000", "1.000000"), ""},
        compare_case{"medium set inverted", fr2_sig(8, x5a), fr2wm(8, x5a, 8, byte_string({0xa5})), {}, 0,
                     five_lines("8/8", "1.000000", "0/8", "-1.000000", "0.000000"), ""},
        compare_case{"-C: the total alone", fr2_sig(8, x5a), fr2wm(8, x5a, 8, byte_string({0xa5})), {"-C"},
                     0, "0.000000\n", ""},
        // Payloads that begin with a newline or a space are data.
        compare_case{"white-space payloads", fr2_sig(9, byte_string({0x0a, 0x01})),
                     fr2wm(9, byte_string({0x0a, 0x00}), 9, byte_string({0x20, 0x01})), {}, 0,
                     five_lines("8/9", "0.777778", "6/9", "0.333333", "0.555556"), ""},
        // The comparison runs over the signature's n; missing bits read 0
        // and the quotient divides by the set's own count.
        compare_case{"low set shorter than n", fr2_sig(16, byte_string({0xff, 0xff})),
                     fr2wm(8, byte_string({0xff}), 16, byte_string({0xff, 0xff})), {}, 0,
                     five_lines("8/8", "0.000000", "16/16", "1.000000", "0.666667"), ""},
        compare_case{"empty sets", fr2_sig(8, byte_string({0xff})), fr2wm(0, "", 0, ""), {}, 0,
                     five_lines("0/0", "nan", "0/0", "nan", "nan"), ""},
        compare_case{"empty sets, -C", fr2_sig(8, byte_string({0xff})), fr2wm(0, "", 0, ""), {"-C"}, 0,
                     "nan\n", ""},
        compare_case{"one empty set", fr2_sig(8, x5a), fr2wm(0, "", 8, x5a), {}, 0,
                     five_lines("4/0", "nan", "8/8", "1.000000", "1.000000"), ""},
        compare_case{"verbosity lines", fr2_sig(8, x5a), fr2wm(8, x5a, 16, x5a + x5a), {"-C", "-v", "1"},
                     0, "0.666667\n",  // 16 agreements over 8 + 16 bits
                     "signature length: 8\nwatermark length (low. freq.): 8\n"
                     "watermark length (med. freq.): 16\n"},
        compare_case{"magic with more letters", fr2_sig(8, x5a, "FR2SGX"), fr2wm(8, x5a, 8, x5a, "WM2RF"),
                     {"-C"}, 0, "1.000000\n", ""},
        compare_case{"four-letter signature magic", fr2_sig(8, x5a, "FR2S"), fr2wm(8, x5a, 8, x5a), {}, 1,
                     "", "fr2_compare: invalid signature file @s.sig\n"},
        compare_case{"four-letter watermark magic", fr2_sig(8, x5a), fr2wm(8, x5a, 8, x5a, "FR2W"), {}, 1,
                     "", "fr2_compare: invalid watermark file (stdin)\n"},
        compare_case{"signature count too large", fr2_sig(40000, x5a), fr2wm(8, x5a, 8, x5a), {}, 1, "",
                     "fr2_compare: invalid signature file @s.sig\n"},
        compare_case{"signature shorter than its count", fr2_sig(24, x5a), fr2wm(8, x5a, 8, x5a), {}, 1,
                     "", "fr2_compare: invalid signature file @s.sig\n"},
        compare_case{"low count too large", fr2_sig(8, x5a), fr2wm(32769, x5a, 8, x5a), {}, 1, "",
                     "fr2_compare: invalid watermark file (stdin)\n"},
        compare_case{"negative medium count", fr2_sig(8, x5a), fr2wm(8, x5a, -8, x5a), {}, 1, "",
                     "fr2_compare: invalid watermark file (stdin)\n"},
        compare_case{"watermark shorter than its count", fr2_sig(8, x5a), "FR2WM\n8\nZ\n16\nA", {}, 1,
                     "", "fr2_compare: invalid watermark file (stdin)\n"},
        compare_case{"no medium part", fr2_sig(8, x5a), "FR2WM\n8\nZ\n", {}, 1, "",
                     "fr2_compare: invalid watermark file (stdin)\n"},
        compare_case{"two operands: usage", fr2_sig(8, x5a), "", {"a", "b"}, 1, "",
                     "usage: fr2_compare [-h] [-C] [-o file] [-v n] -s file file\n\n"
                     "\t-C\t\toutput correlation only\n"
                     "\t-h\t\tprint usage\n"
                     "\t-o file\t\toutput file\n"
                     "\t-s file\t\toriginal signature file\n"
                     "\t-v n\t\tverbosity level\n"},
        compare_case{"negative verbosity", fr2_sig(8, x5a), "", {"-v", "-2"}, 1, "",
                     "fr2_compare: verbosity level -2 out of range\n"}));

TEST(fr2_compare, missing_signature_and_output_file)
{
    scratch_dir dir;
    // The watermark is valid and waits on standard input, so the absent -s is the sole reason for
    // the refusal.
    tool_result r = run_tool("fr2_compare", {}, fr2wm(8, x5a, 8, x5a));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fr2_compare: original signature file not specified, use -s file option\n");

    write_file(dir.file("s.sig"), fr2_sig(8, x5a));
    write_file(dir.file("w.wm"), fr2wm(8, x5a, 8, byte_string({0xa5})));
    // The operand stands before the options, so this run needs option parsing that continues past
    // operands, as GNU getopt does by reordering the arguments.
    r = run_tool("fr2_compare", {dir.file("w.wm"), "-o", dir.file("out"), "-s", dir.file("s.sig")});
    EXPECT_EQ(r.status, 0);
    // With -o the whole report moves to the file and nothing is echoed.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.file("out")),
              five_lines("8/8", "1.000000", "0/8", "-1.000000", "0.000000"));
}

// The whole chain: generator, embedder, extractor, comparator.
TEST(fr2_compare, end_of_the_chain)
{
    scratch_dir dir;
    // These 14 characters give 112 bits, more than the 100 requested with -n below.
    write_file(dir.file("bits"), std::string("FR2 chain test"));
    const std::string sig = dir.file("s.sig");
    // The steps are assertions because each program reads a file written by the one before; going
    // on after a failure would report only its consequences. The same signature file serves all
    // four programs.
    ASSERT_EQ(run_tool("fr2_sig_gen", {"-S", "1", "-n", "100", "-o", sig, dir.file("bits")}).status, 0);
    ASSERT_EQ(run_tool("fr2_embed", {"-s", sig, "-o", dir.file("m.pgm"),
                                     data_path("images/grass.pgm")})
                  .status,
              0);
    // The extractor gets the marked image and the signature, but not the original image.
    ASSERT_EQ(run_tool("fr2_extract", {"-s", sig, "-o", dir.file("w.wm"), dir.file("m.pgm")}).status,
              0);
    const tool_result r = run_tool("fr2_compare", {"-s", sig, dir.file("w.wm")});
    EXPECT_EQ(r.status, 0);
    // The report is searched rather than compared whole: the medium set must come back without a
    // bit error, while the low set and the total are left open, since embedding in a real image
    // need not return every low bit.
    EXPECT_NE(r.out.find("bit matches (med. freq.): 100/100\ncorrelation (med. freq.): 1.000000\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
