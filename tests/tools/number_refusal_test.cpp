// Numbers across the program families: an option's argument and a header
// line are taken only when they are wholly a number of their kind; a value
// a header gives passes the test of the option that sets it; the cosine
// tools, which read standard input, take no operand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit.h"

namespace {

// Has to be defined before the tables and run lists below, which copy it during initialisation.
// The unnamed namespace keeps it separate from constants of the same name in other test files.
const std::string camera = data_path("images/camera.pgm");
// Two lines, to go with the n = 2 of the signatures built from it. Changing the number of lines
// means changing n there too.
const std::string two_values = "0.500000\n-0.500000\n";

// ---- option arguments ----------------------------------------------------------

refusal option_case(const std::string& program, const std::string& letter, const std::string& text,
                    const std::string& words, const std::vector<std::string>& rest = {"-s", "@none"})
{
    // Puts the option under test first and the rest after it. The default rest names a signature
    // file that is not there, so a program that opened its files before it had checked the number
    // would report the file instead and fail the case.
    std::vector<std::string> args = {letter, text};
    args.insert(args.end(), rest.begin(), rest.end());
    // The test name holds the length of the text and not the text itself, which may contain
    // characters such as % or a dot that GoogleTest does not allow in names. Option -n with "1e3"
    // for ki_sig_gen gives "ki_sig_gen_n_3". Two rows with the same program, letter and text
    // length would therefore clash.
    return {.what = program + "_" + letter.substr(1) + "_" + std::to_string(text.size()),
            .program = program,
            .args = args,
            .message = "invalid " + words + " '" + text + "'\n"};
}

// One option of each kind in each family; the argument is refused before
// any file is looked at (@none does not exist).
const std::vector<refusal> option_refusals = {
    option_case("ki_sig_gen", "-n", "1e3", "watermark length", {}),
    option_case("ki_sig_gen", "-S", "12abc", "seed", {}),
    option_case("ki_sig_gen", "-a", "0.1x", "alpha factor", {}),
    option_case("cx_sig_gen", "-m", "0x1p3", "mean value", {}),
    option_case("dg_sig_gen", "-T", "5O", "detection threshold", {}),
    option_case("cv_sig_gen", "-s", "seven", "seed", {}),
    option_case("xe_sig_gen", "-l", "5.0", "embedding level", {}),
    option_case("xe_sig_gen", "-e", "0x2", "wavelet filtering method", {}),
    option_case("br_sig_gen", "-p", "1.0", "pattern type", {}),
    option_case("br_sig_gen", "-t", "ten", "noise threshold", {}),
    option_case("kc_sig_gen", "-q", "90%", "quantization factor", {}),
    option_case("kc_sig_gen", "-n", "99999999999", "watermark length", {}),
    option_case("ki_embed", "-a", "0.1x", "alpha factor"),
    option_case("ki_embed", "-l", "x", "decomposition level"),
    option_case("ki_extract", "-f", "", "filter number"),
    option_case("xa_embed", "-e", "2 2", "wavelet filtering method"),
    option_case("xe_embed", "-a", "1,5", "embedding strength factor"),
    option_case("xe_extract", "-l", "two", "embedding level"),
    option_case("dg_embed", "-t", "40..0", "casting threshold"),
    option_case("dg_extract", "-n", "2147483648", "watermark length"),
    option_case("zh_extract", "-v", "1.5", "verbosity level"),
    option_case("kc_embed", "-l", "abc", "signature strength factor"),
    option_case("br_embed", "-n", "8k", "signature length"),
    option_case("br_extract", "-q", "q", "quality factor"),
    option_case("fr2_embed", "-g", ".5.", "gamma factor"),
    option_case("fr2_extract", "-n", "1024x", "normalisation factor"),
    option_case("ki_compare", "-v", "-", "verbosity level"),
    option_case("pixel_diff", "-m", "4x", "multiplication factor", {}),
    option_case("wavelet_diff", "-l", "x", "decomposition level", {}),
    option_case("fct_embed", "-k", "abc", "key", {}),
    option_case("fct_embed", "-s", "1e3", "number of positions skipped", {}),
    option_case("hartley_detect", "-l", "10k", "number of coefficients marked", {}),
    option_case("haar_fct_embed", "-a", "0.1.", "strength", {}),
    option_case("haar_fct_detect", "-t", "3000+", "number of positions skipped in each other band", {}),
};

// The texts in the table are chosen to get past a loose conversion. strtod would read "0.1x" as
// 0.1 and stop, and would take "0x1p3" whole as 8, yet both are refused. "2147483648" is one more
// than a 32-bit int can hold, and the empty text has no digits at all.
class option_refusal : public ::testing::TestWithParam<refusal> {};

// The message quotes the text unchanged between single quotes, so the row for an empty argument
// expects "invalid filter number ''".
TEST_P(option_refusal, names_the_option_and_the_text) { run_refusal(GetParam()); }

INSTANTIATE_TEST_SUITE_P(numbers, option_refusal, ::testing::ValuesIn(option_refusals), case_name{});

// Well-formed numbers keep their value: white space around them, a sign,
// leading zeros and the exponent form of a real give the same bytes.
TEST(numbers, well_formed_spellings_give_the_same_bytes)
{
    // The plain spelling sets the reference. Seed and length are given explicitly, so the output
    // depends on nothing but the numbers, and any number read differently in the second run would
    // change the bytes.
    const tool_result plain = run_tool("ki_sig_gen", {"-S", "1", "-n", "5", "-a", "0.1", "-l", "3"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Each argument is the same number in another form: "+1" for 1, " 005 " for 5, "1e-1" for 0.1
    // and "3" with a tab after it.
    const tool_result spelled =
        run_tool("ki_sig_gen", {"-S", "+1", "-n", " 005 ", "-a", "1e-1", "-l", "3\t"});
    EXPECT_EQ(spelled.status, 0) << spelled.err;
    EXPECT_EQ(spelled.out, plain.out);

    const std::string image = read_file(camera);
    const tool_result a = run_tool("fct_embed", {"-k", "7", "-s", "100", "-l", "500"}, image);
    ASSERT_EQ(a.status, 0) << a.err;
    // The odd spellings of -k and -s are valid ones, as the third run shows by using them again,
    // so the status 1 comes from -l alone.
    const tool_result b = run_tool("fct_embed", {"-k", "+7", "-s", " 100", "-l", "5e2"}, image);
    EXPECT_EQ(b.status, 1);  // -l is an integer: 5e2 is not one
    // The leading zero must not switch to octal: 0500 read that way would be 320, fewer
    // coefficients would be marked and the image would differ from the one made with 500.
    const tool_result c = run_tool("fct_embed", {"-k", "+7", "-s", " 100", "-l", "0500"}, image);
    EXPECT_EQ(c.status, 0) << c.err;
    // Compared inside EXPECT_TRUE, so a mismatch is reported without printing two whole binary
    // images.
    EXPECT_TRUE(c.out == a.out);
}

// ---- header lines ------------------------------------------------------------

// A signature with one line replaced.
std::string edited(const std::string& sig, int line, const std::string& value)
{
    return with_line(sig, line, value);
}

// These valid signatures are the starting point for the edited ones. As each is sound before the
// edit, a refusal can be traced to the one line that was replaced.
const std::string ki_sig = kisg({.n = 2, .values = two_values});
const std::string dg_sig = dgsg({.n = 2, .values = two_values});
// In the bit families n counts bits: the single byte "U" supplies the 8 that are announced.
const std::string xe_sig = xesg({.n = 8, .bits = "U"});
const std::string kc_sig = kcsg({.n = 8, .bits = "U"});
const std::string br_sig = brsg({.n = 8, .bits = "U"});

// Makes a row with a single scratch file, s.sig. The defaults suit an embedder, which needs the
// signature and one image; extractors that also want the original, and generators, pass their own
// arguments. Rows with a second file or another message are written out in the table.
refusal invalid_file(const std::string& what, const std::string& program, const std::string& sig,
                     std::vector<std::string> args = {"-s", "@s.sig", camera},
                     const std::string& message = "invalid signature file @s.sig\n")
{
    return {.what = what, .program = program, .args = args, .message = message, .files = {{"s.sig", sig}}};
}

// A line that is not wholly a number of its field's kind refuses the file,
// whether the reader stores the field or drops it (an option set it, the
// program does not use it, a comparator skips it).
const std::vector<refusal> header_refusals = {
    invalid_file("count_with_a_tail", "ki_embed", edited(ki_sig, 2, "2x")),
    invalid_file("real_with_a_tail", "ki_embed", edited(ki_sig, 3, "0.1x")),
    invalid_file("real_dropped_for_the_option", "ki_embed", edited(ki_sig, 3, "abc"),
                 {"-a", "0.1", "-s", "@s.sig", camera}),
    invalid_file("integer_as_a_real", "xa_embed", edited(xasg({.n = 2, .values = two_values}), 4, "2.0")),
    invalid_file("hexadecimal_method", "zh_extract", edited(zhsg({.n = 2}), 5, "0x2"),
                 {"-s", "@s.sig", "-i", camera, camera}),
    invalid_file("empty_filter_line", "ki_extract", edited(ki_sig, 7, ""),
                 {"-s", "@s.sig", "-i", camera, camera}),
    invalid_file("beyond_int", "dg_embed", edited(dg_sig, 8, "4294967297")),
    invalid_file("unused_threshold", "dg_embed", edited(dg_sig, 6, "fifty")),
    invalid_file("nan_dropped_for_the_option", "dg_extract", edited(dg_sig, 6, "nan"),
                 {"-t", "50", "-s", "@s.sig", camera}),
    invalid_file("seed_in_exponent_form", "xe_extract", edited(xe_sig, 8, "1e3")),
    invalid_file("quality_with_a_sign_after", "kc_embed", edited(kc_sig, 4, "90-")),
    invalid_file("skip_flag_as_a_real", "br_extract", edited(br_sig, 3, "1.5")),
    invalid_file("gamma_in_hexadecimal", "fr2_extract", edited(fr2sg({.n = 8, .bits = "U"}), 4, "0x1p0")),
    invalid_file("value_with_a_tail", "ki_embed", kisg({.n = 2, .values = "0.5\n0.5x\n"})),
    invalid_file("value_in_hexadecimal", "xa_embed", xasg({.n = 2, .values = "0.5\n0x10\n"})),
    // a generator's take-over and a comparator's skip
    invalid_file("takeover_method", "ki_sig_gen", edited(ki_sig, 6, "two"), {"-s", "@s.sig"}),
    invalid_file("takeover_count", "kc_sig_gen", edited(kc_sig, 2, "8 bits"), {"-s", "@s.sig", "@s.sig"}),
    {.what = "skipped_strength",
     .program = "xe_compare",
     .args = {"-s", "@s.sig", "@w.wm"},
     .message = "invalid signature file @s.sig\n",
     .files = {{"s.sig", edited(xe_sig, 3, "strong")}, {"w.wm", xewm(8, "U")}}},
    {.what = "skipped_level",
     .program = "ki_compare",
     .args = {"-s", "@s.sig", "@w.wm"},
     .message = "original signature file @s.sig invalid\n",
     .files = {{"s.sig", edited(ki_sig, 5, "4.5")}, {"w.wm", kiwm(2, two_values)}}},
    // watermark files: count lines and band lines
    {.what = "watermark_count",
     .program = "ki_compare",
     .args = {"-s", "@s.sig", "@w.wm"},
     .message = "watermark file @w.wm invalid\n",
     .files = {{"s.sig", ki_sig}, {"w.wm", "KIWM\n2.0\n0.5\n0.5\n"}}},
    {.what = "dg_band_line",
     .program = "dg_compare",
     .args = {"@w.wm"},
     .message = "watermark file @w.wm invalid\n",
     .files = {{"w.wm", "DGWM\n1\n0.200000\n3 1.5x 2.0\n3 1.0 2.0\n3 1.0 2.0\n"}}},
};

// Some rows aim at shortcuts in a reader. 4294967297 is 2 to the power 32 plus 1 and would become
// 1 if it were cut to 32 bits, an ordinary filter number. In nan_dropped_for_the_option, -t 50
// replaces the threshold of the header, yet the line must still be checked: a reader that skipped
// it would accept the file.
class header_refusal : public ::testing::TestWithParam<refusal> {};

// The refusal has to cover the whole file, so no row expects the program to go on with a default
// for the bad line.
TEST_P(header_refusal, refuses_the_file) { run_refusal(GetParam()); }

INSTANTIATE_TEST_SUITE_P(numbers, header_refusal, ::testing::ValuesIn(header_refusals), case_name{});

// White space around a header number is no fault: the same bytes.
TEST(numbers, header_numbers_with_white_space_around_them)
{
    scratch_dir dir;
    write_file(dir.file("a.sig"), ki_sig);
    // Changes two lines, the count to " 2 " and the alpha to "0.1" with a tab. The equality below
    // holds only as long as the default alpha that kisg writes is 0.1 too; if that default
    // changes, this text has to follow.
    write_file(dir.file("b.sig"), edited(edited(ki_sig, 2, " 2 "), 3, "0.1\t"));
    const tool_result a = run_tool("ki_embed", {"-s", dir.file("a.sig"), camera});
    // The reference run must succeed, or two failed runs with empty output would count as equal.
    ASSERT_EQ(a.status, 0) << a.err;
    const tool_result b = run_tool("ki_embed", {"-s", dir.file("b.sig"), camera});
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(b.out == a.out);
}

// ---- header values against the options' tests -----------------------------------

// A header field and the value its option refuses, with the option's message.
struct field_value {
    int line;
    std::string value;
    // The full message after the program's name, including the final newline.
    std::string message;
};

// Each entry in runs is combined with each entry in fields, so a field may be listed only if all
// the programs in runs test it. A field that one program ignores needs a family of its own with
// only the other program.
struct field_family {
    std::string signature;
    std::vector<std::vector<std::string>> runs;  // program and arguments, signature @s.sig
    std::vector<field_value> fields;
};

// The first element is the program and the others are its arguments; field_refusals splits them
// that way.
const std::vector<std::string> ki_embed_run = {"ki_embed", "-s", "@s.sig", camera};
// The same image serves as original and input. That is enough here, because the header is refused
// before a comparison of the two could matter.
const std::vector<std::string> ki_extract_run = {"ki_extract", "-s", "@s.sig", "-i", camera, camera};

// Messages shared by several families. A real is printed with six decimals, so the header text
// "-1" comes back as -1.000000, while an integer such as the level 0 is printed as it is.
const char* const alpha_message = "alpha factor -1.000000 out of range\n";
const char* const level_message = "decomposition level 0 out of range\n";
const char* const method_message = "wavelet filtering method -1 out of range\n";
const char* const filter_message = "filter number 0 out of range\n";
const char* const length_message = "watermark length 0 out of range\n";

const std::vector<field_family> field_families = {
    {ki_sig,
     {ki_embed_run, ki_extract_run},
     {{2, "0", length_message},
      {3, "-1", alpha_message},
      {4, "-1", alpha_message},
      {5, "0", level_message},
      {6, "-1", method_message},
      {7, "0", filter_message}}},
    {xasg({.n = 2, .values = two_values}),
     {{"xa_embed", "-s", "@s.sig", camera}, {"xa_extract", "-s", "@s.sig", "-i", camera, camera}},
     {{2, "0", length_message},
      {3, "-1", alpha_message},
      {4, "0", level_message},
      {5, "-1", method_message},
      {6, "0", filter_message}}},
    {zhsg({.n = 2, .values = two_values}),
     {{"zh_embed", "-s", "@s.sig", camera}, {"zh_extract", "-s", "@s.sig", "-i", camera, camera}},
     {{2, "0", length_message},
      {2, "-1", "watermark length -1 out of range\n"},
      {3, "-1", alpha_message},
      {3, "0", "alpha factor 0.000000 out of range\n"},
      {4, "0", level_message},
      {5, "-1", method_message},
      {6, "0", filter_message}}},
    {dg_sig,
     {{"dg_embed", "-s", "@s.sig", camera}, {"dg_extract", "-s", "@s.sig", camera}},
     {{2, "0", length_message},
      {3, "0", level_message},
      {4, "-1", alpha_message},
      {7, "-1", method_message},
      {8, "0", filter_message}}},
    {dg_sig, {{"dg_embed", "-s", "@s.sig", camera}}, {{5, "-1", "casting threshold -1.000000 out of range\n"}}},
    {dg_sig, {{"dg_extract", "-s", "@s.sig", camera}}, {{6, "0", "detection threshold 0.000000 out of range\n"}}},
    {xe_sig,
     {{"xe_embed", "-s", "@s.sig", camera}, {"xe_extract", "-s", "@s.sig", camera}},
     {{3, "-1", "embedding strength factor -1.000000 out of range\n"},
      {4, "-1", method_message},
      {5, "0", filter_message},
      {7, "0", "embedding level out of range\n"}}},
    {xe_sig, {{"xe_embed", "-s", "@s.sig", camera}}, {{2, "0", length_message}}},
    {kc_sig,
     {{"kc_embed", "-s", "@s.sig", camera}, {"kc_extract", "-s", "@s.sig", camera}},
     {{2, "0", length_message},
      {3, "-1", "signature strength factor -1.000000 out of range\n"},
      {4, "0", "quantization factor 0 out of range\n"}}},
    {fr2sg({.n = 8, .bits = "U"}),
     {{"fr2_embed", "-s", "@s.sig", camera}, {"fr2_extract", "-s", "@s.sig", camera}},
     {{2, "0", length_message}, {3, "-1", alpha_message}}},
    {fr2sg({.n = 8, .bits = "U"}), {{"fr2_embed", "-s", "@s.sig", camera}}, {{4, "-1", "gamma factor -1.000000 out of range\n"}}},
    {br_sig,
     {{"br_embed", "-s", "@s.sig", camera}, {"br_extract", "-s", "@s.sig", camera}},
     {{2, "0", "invalid signature length 0\n"},
      {2, "40000", "invalid signature length 40000\n"},
      {4, "4", "invalid pattern type specified\n"},
      {5, "0", "invalid pattern type specified\n"}}},
};

// Expands the families into one case for each pair of run and field. The KI family, with 2 runs
// and 6 fields, gives 12 cases.
std::vector<refusal> field_refusals()
{
    std::vector<refusal> cases;
    for (const field_family& family : field_families)
        for (const std::vector<std::string>& run : family.runs)
            for (const field_value& f : family.fields) {
                // A copy for the test name only, in which a minus sign becomes m because
                // GoogleTest does not allow it: "-1" turns into "m1". The signature below still
                // gets the unchanged f.value.
                std::string value = f.value;
                for (char& c : value)
                    if (c == '-')
                        c = 'm';
                // The name joins program, line and value, as in "zh_embed_line2_0" and
                // "zh_embed_line2_m1", and the value is needed to keep those two apart. A field
                // repeated for the same program with the same value would give a duplicate name.
                cases.push_back({.what = run[0] + "_line" + std::to_string(f.line) + "_" + value,
                                 .program = run[0],
                                 .args = std::vector<std::string>(run.begin() + 1, run.end()),
                                 .message = f.message,
                                 .files = {{"s.sig", with_line(family.signature, f.line, f.value)}}});
            }
    return cases;
}

// Separate from header_refusal because the lines here are well-formed numbers: they pass the
// reader and fail only the range test, so the message names the quantity and not the file.
class field_refusal : public ::testing::TestWithParam<refusal> {};

TEST_P(field_refusal, with_the_options_message) { run_refusal(GetParam()); }

INSTANTIATE_TEST_SUITE_P(numbers, field_refusal, ::testing::ValuesIn(field_refusals()), case_name{});

// ---- the cosine tools' operands ------------------------------------------------

class cosine_operand : public ::testing::TestWithParam<const char*> {};

TEST_P(cosine_operand, is_refused_before_the_input_is_read)
{
    // The three lists cover a lone operand, the "-" that many tools take to mean standard input
    // but which is refused here, and two operands after a valid option.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"image.pgm"}, {"-s", "10", "-"}, {"-l", "5", "a", "b"}}) {
        // A complete image is supplied on standard input, so the run would have something to work
        // on; the refusal can only be due to the operand.
        const tool_result r = run_tool(GetParam(), args, read_file(camera));
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_TRUE(r.out.empty());
        // Only the third list has four elements. Its last one is "b", but the message names the
        // first operand, "a"; in the other two lists the operand is the last element.
        const std::string operand = args.size() == 4 ? "a" : args.back();
        EXPECT_EQ(r.err, std::string(GetParam()) + ": operand " + operand +
                             " not taken: the image is read from standard input\n");
    }
}

// No naming function is given, so the cases are numbered from 0 in this order. Each of the six
// tools goes through all three argument lists in a single test.
INSTANTIATE_TEST_SUITE_P(numbers, cosine_operand,
                         ::testing::Values("haar_fct_embed", "haar_fct_detect", "fct_embed", "fct_detect",
                                           "hartley_embed", "hartley_detect"));

}  // namespace
