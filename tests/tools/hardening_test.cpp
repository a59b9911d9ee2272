// Bad input end to end, across the program families: command-line errors
// end with status 1, reals that are NaN or infinite and header values that
// fail their option's test are refused, images deeper than 8 bits are
// refused (embedders take maxval 255 only), and an -o file that is also an
// input is refused before anything is lost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/wait.h>

#include "testkit.h"

namespace {

// Objects at namespace scope in one source file are initialised in the order they are defined, and
// the case tables below copy this path into their arguments while they are being built. It
// therefore has to stay above them, as do two_values and the image constants; a table built
// earlier would read a string that does not exist yet.
const std::string camera = data_path("images/camera.pgm");

// ---- command-line errors ------------------------------------------------------

// Every program with a usage text, and one call of each kind of error.
const std::vector<std::string> usage_programs = {
    "ki_embed",    "ki_extract",  "xa_embed",      "xa_extract",     "zh_embed",   "zh_extract",
    "dg_embed",    "dg_extract",  "xe_embed",      "xe_extract",     "xa_compare", "zh_compare",
    "kc_embed",    "kc_extract",  "br_embed",      "br_extract",     "fr2_embed",  "fr2_extract",
    "ki_compare",  "dg_compare",  "wg_compare",    "cx_compare",     "cv_compare", "xe_compare",
    "kc_compare",  "br_compare",  "fr2_compare",   "pixel_diff",     "wavelet_diff",
    "dct_diff",    "block_dct_diff", "ki_sig_gen", "xa_sig_gen",     "zh_sig_gen", "dg_sig_gen",
    "wg_sig_gen",  "cx_sig_gen",  "cv_sig_gen",    "xe_sig_gen",     "kc_sig_gen", "br_sig_gen",
    "fr2_sig_gen"};

// For each program the text printed by -h serves as the reference: it is fetched once, then the -?
// call and the four faulty calls are compared with it. The test so needs no copy of a usage text,
// only the rule that it begins with "usage: " and the program's name.
TEST(hardening, usage_errors_end_with_status_1)
{
    for (const std::string& program : usage_programs) {
        // Adds the program's name to a failure message from this pass; without it a failed status
        // would not tell which of the programs in the list was running.
        SCOPED_TRACE(program);
        const tool_result help = run_tool(program, {"-h"});
        EXPECT_EQ(help.status, 0);
        // Searching backwards from position 0 can match only at index 0, so a result of 0 means
        // that the text starts with these words. ASSERT leaves the whole test function: the
        // programs after a failing one are then not tried.
        ASSERT_EQ(help.err.rfind("usage: " + program, 0), 0u) << help.err;
        const tool_result question = run_tool(program, {"-?"});
        // Asking for help is no error, so -? ends with 0 while the unknown letter -Z below ends
        // with 1. A getopt parser returns '?' for an unknown letter as well, so a program built on
        // it has to tell the two apart.
        EXPECT_EQ(question.status, 0);
        EXPECT_EQ(question.err, help.err);
        // an unknown letter, a missing argument (-o takes one everywhere),
        // and operands beyond those allowed (the generators of real values
        // take none, the others one)
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"-Z"}, {"-o"}, {"a", "b"}, {"a", "b", "c"}}) {
            // No files a, b or c are created here. The usage text at the end of the error output
            // shows that the run ended over the number of operands and not over a file that could
            // not be opened.
            const tool_result r = run_tool(program, args);
            EXPECT_EQ(r.status, 1) << args[0];
            EXPECT_EQ(r.out, "");
            // Guards the subtraction in the next check: the sizes are unsigned, so an error text
            // shorter than the help text would wrap round to a huge position and substr would
            // throw.
            ASSERT_GE(r.err.size(), help.err.size());
            // Only the tail is compared. Whatever a program prints before the usage text, such as
            // the name of the faulty option, may differ between programs and is left open.
            EXPECT_EQ(r.err.substr(r.err.size() - help.err.size()), help.err) << args[0];
        }
    }
}

// A surplus operand leaves no output behind: nothing was written to -o.
TEST(hardening, surplus_operand_writes_nothing)
{
    scratch_dir dir;
    const std::string out = dir.file("out.sig");
    // The file needs known content before the run. If it were missing or empty, a program that
    // opened and truncated it before counting its operands would look the same as one that never
    // touched it.
    write_file(out, "kept\n");
    // The -o option comes first and is valid by itself, so the program has already seen the output
    // name when it meets the surplus operand. Opening the file while the options are still being
    // parsed would make the last check fail.
    const tool_result r = run_tool("cx_sig_gen", {"-o", out, "extra"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(out), "kept\n");  // not emptied: the run ended before
}

// ---- reals and header values ---------------------------------------------------

std::string two_values = "0.500000\n-0.500000\n";

// Builds a KISG field set that differs from a usable one in whatever the callback changes. A plain
// function pointer is enough because the lambdas in the table capture nothing; a lambda with
// captures would not convert to it.
kisg_fields ki_with(void (*set)(kisg_fields&))
{
    // The count n = 2 agrees with the two lines in two_values, and fields not named here keep the
    // defaults of kisg_fields. A refusal can then be put down to the field that the callback sets
    // next.
    kisg_fields f{.n = 2, .values = two_values};
    set(f);
    // Returned by value, so each table row owns its fields and no change made for one row reaches
    // another.
    return f;
}

// The rows show two ways of refusing a header value. A finite one outside its range gets the
// message of the matching option: alpha "-1" is reported as "alpha factor -1.000000 out of range",
// with six decimals. One that is NaN or infinite makes the whole file invalid. The same text given
// as an option is reported by name instead, "alpha factor nan out of range". An argument starting
// with @ stands for the scratch file of that name listed under files.
const std::vector<refusal> value_refusals = {
    // the KISG header: method, alpha, values
    {.what = "ki_method_word",
     .program = "ki_embed",
     .args = {"-s", "@s.sig", camera},
     .message = "wavelet filtering method -1 out of range\n",
     .files = {{"s.sig", kisg(ki_with([](kisg_fields& f) { f.method = -1; }))}}},
    {.what = "ki_alpha_negative",
     .program = "ki_embed",
     .args = {"-s", "@s.sig", camera},
     .message = "alpha factor -1.000000 out of range\n",
     .files = {{"s.sig", kisg(ki_with([](kisg_fields& f) { f.alpha = "-1"; }))}}},
    {.what = "ki_alpha_nan",
     .program = "ki_embed",
     .args = {"-s", "@s.sig", camera},
     .message = "invalid signature file @s.sig\n",
     .files = {{"s.sig", kisg(ki_with([](kisg_fields& f) { f.alpha = "nan"; }))}}},
    {.what = "ki_approx_alpha_negative_extract",
     .program = "ki_extract",
     .args = {"-s", "@s.sig", "-i", camera, camera},
     .message = "alpha factor -0.500000 out of range\n",
     .files = {{"s.sig", kisg(ki_with([](kisg_fields& f) { f.alpha_approx = "-0.5"; }))}}},
    {.what = "ki_value_inf",
     .program = "ki_embed",
     .args = {"-s", "@s.sig", camera},
     .message = "invalid signature file @s.sig\n",
     .files = {{"s.sig", kisg({.n = 2, .values = "0.5\ninf\n"})}}},
    {.what = "ki_option_nan",
     .program = "ki_embed",
     .args = {"-a", "nan", "-s", "@s.sig", camera},
     .message = "alpha factor nan out of range\n",
     .files = {{"s.sig", kisg({.n = 2, .values = two_values})}}},
    {.what = "ki_option_approx_inf",
     .program = "ki_extract",
     .args = {"-A", "inf"},
     .message = "alpha factor inf out of range\n"},
    // DG: alpha and the program's own threshold
    {.what = "dg_alpha_negative",
     .program = "dg_embed",
     .args = {"-s", "@s.sig", camera},
     .message = "alpha factor -1.000000 out of range\n",
     .files = {{"s.sig", dgsg({.n = 2, .alpha = "-1", .values = two_values})}}},
    {.what = "dg_cast_threshold_negative",
     .program = "dg_embed",
     .args = {"-s", "@s.sig", camera},
     .message = "casting threshold -5.000000 out of range\n",
     .files = {{"s.sig", dgsg({.n = 2, .cast_threshold = "-5", .values = two_values})}}},
    {.what = "dg_detect_threshold_negative",
     .program = "dg_extract",
     .args = {"-s", "@s.sig", camera},
     .message = "detection threshold -5.000000 out of range\n",
     .files = {{"s.sig", dgsg({.n = 2, .detect_threshold = "-5", .values = two_values})}}},
    {.what = "dg_option_threshold_nan",
     .program = "dg_embed",
     .args = {"-t", "nan"},
     .message = "casting threshold nan out of range\n"},
    // XE, KC, BR, FR2
    {.what = "xe_strength_inf",
     .program = "xe_embed",
     .args = {"-s", "@s.sig", camera},
     .message = "invalid signature file @s.sig\n",
     .files = {{"s.sig", xesg({.n = 8, .strength = "inf", .bits = "U"})}}},
    {.what = "kc_strength_inf",
     .program = "kc_embed",
     .args = {"-s", "@s.sig", camera},
     .message = "invalid signature file @s.sig\n",
     .files = {{"s.sig", kcsg({.n = 8, .strength = "inf", .bits = "U"})}}},
    {.what = "kc_option_nan",
     .program = "kc_embed",
     .args = {"-l", "nan"},
     .message = "signature strength factor nan out of range\n"},
    {.what = "kc_extract_option_inf",
     .program = "kc_extract",
     .args = {"-l", "inf"},
     .message = "signature strength factor inf out of range\n"},
    {.what = "br_option_nan",
     .program = "br_embed",
     .args = {"-t", "nan"},
     .message = "noise threshold nan out of range\n"},
    {.what = "br_threshold_nan",
     .program = "br_embed",
     .args = {"-s", "@s.sig", camera},
     .message = "invalid signature file @s.sig\n",
     .files = {{"s.sig", brsg({.n = 8, .slope_threshold = "nan", .bits = "U"})}}},
    {.what = "fr2_option_gamma_inf",
     .program = "fr2_embed",
     .args = {"-g", "inf"},
     .message = "gamma factor inf out of range\n"},
    {.what = "fr2_option_beta_nan",
     .program = "fr2_extract",
     .args = {"-b", "nan"},
     .message = "beta factor nan out of range\n"},
    // the cosine tools take any finite strength
    {.what = "fct_strength_nan", .program = "fct_embed", .args = {"-a", "nan"}, .message = "strength nan out of range\n"},
    {.what = "hartley_strength_inf",
     .program = "hartley_embed",
     .args = {"-a", "-inf"},
     .message = "strength -inf out of range\n"},
    {.what = "haar_band_strength_nan",
     .program = "haar_fct_embed",
     .args = {"-b", "nan"},
     .message = "strength nan out of range\n"},
    // generators
    {.what = "gen_alpha_nan", .program = "ki_sig_gen", .args = {"-a", "nan"}, .message = "alpha factor nan out of range\n"},
    {.what = "gen_mean_inf", .program = "cx_sig_gen", .args = {"-m", "inf"}, .message = "mean value inf out of range\n"},
    {.what = "gen_deviation_nan", .program = "wg_sig_gen", .args = {"-d", "nan"}, .message = "deviation nan out of range\n"},
    {.what = "gen_warned_threshold_nan",
     .program = "br_sig_gen",
     .args = {"-T", "nan"},
     .message = "slope threshold nan out of range\n"},
    // comparators: values of both files
    {.what = "compare_watermark_nan",
     .program = "ki_compare",
     .args = {"-s", "@s.sig", "@w.wm"},
     .message = "watermark file @w.wm invalid\n",
     .files = {{"s.sig", kisg({.n = 2, .values = two_values})}, {"w.wm", kiwm(2, "0.5\nnan\n")}}},
    {.what = "compare_signature_inf",
     .program = "cx_compare",
     .args = {"-s", "@s.sig", "@w.wm"},
     .message = "original signature file @s.sig invalid\n",
     .files = {{"s.sig", cxsg({.n = 2, .values = "0.5\n-inf\n"})}, {"w.wm", "CXWM\n2\n0.5\n0.5\n"}}},
};

// An empty fixture that only carries the parameter type. GoogleTest ties a table to a suite by the
// fixture's name, so value_refusal and depth_refusal need separate classes although their tests
// have the same body.
class value_refusal : public ::testing::TestWithParam<refusal> {};

// The row holds everything the check needs, so a new refusal is added as a row in value_refusals
// and not as another test body.
TEST_P(value_refusal, one_message_status_1) { run_refusal(GetParam()); }

// The last argument makes the test names. GoogleTest accepts only letters, digits and underscores
// there and wants each name once per suite, so the what text of a new row has to keep to both
// rules.
INSTANTIATE_TEST_SUITE_P(hardening, value_refusal, ::testing::ValuesIn(value_refusals), case_name{});

// Finite values keep their behaviour: a small finite strength is taken.
TEST(hardening, finite_values_pass)
{
    scratch_dir dir;
    // The counterpart of the refusals above: a test for NaN and infinity must not also catch small
    // or negative numbers. Here 1e-3 is a valid alpha and -7.5 a valid mean, and the leading minus
    // sign must not make the argument look like another option.
    EXPECT_EQ(run_tool("ki_sig_gen", {"-S", "1", "-n", "2", "-a", "1e-3", "-m", "-7.5"}).status, 0);
    // The third argument is what the program reads on standard input, where the cosine tools
    // expect their image. The strength -0.1 is negative on purpose: the ki programs refuse a
    // negative alpha, this tool does not refuse a negative strength.
    const tool_result r = run_tool("fct_embed", {"-a", "-0.1"}, read_file(camera));
    EXPECT_EQ(r.status, 0) << r.err;
}

// ---- sample depth ----------------------------------------------------------------

const std::string deep = pgm_bytes(8, 8, std::vector<int>(64, 30000), 65535);
// With maxval 1 this image passes a test for "at most 255" and fails one for "exactly 255", which
// is the difference between the measuring tools and the embedders. The deep image, with maxval
// 65535, fails both.
const std::string shallow = pgm_bytes(8, 8, std::vector<int>(64, 1), 1);

// Builds the message for a maxval over 255. The first argument is the role of the image, "input"
// or "original", so a row also checks which of two images is blamed. above("input", "(stdin)",
// 65535) begins "input image (stdin) has maxval 65535, above 255".
std::string above(const std::string& what, const std::string& name, int maxval)
{
    return what + " image " + name + " has maxval " + std::to_string(maxval) +
           ", above 255: convert it with pamdepth 255\n";
}

// Builds the embedders' message for a maxval below 255. They use the other wording when it is
// above, so the pair must stay distinct: ki_embed answers 65535 with "above 255" and 1 with "not
// 255". The role is fixed because the rows that use it concern the input image.
std::string not_255(const std::string& name, int maxval)
{
    return "input image " + name + " has maxval " + std::to_string(maxval) +
           ", not 255: convert it with pamdepth 255\n";
}

// Where a program reads two images, the choice of files shows which one is tested. The ki_extract
// row pairs a shallow input with a deep original, so only the original can be at fault. In the
// pixel_diff row both are deep and the message names the input, which fixes the order of the two
// tests. Rows with .input send the image through standard input, and the message then calls it
// "(stdin)".
const std::vector<refusal> depth_refusals = {
    // embedders: maxval 255 only
    {.what = "ki_embed_16bit",
     .program = "ki_embed",
     .args = {"-o", "@out.pgm", "-s", "@s.sig", "@in.pgm"},
     .message = above("input", "@in.pgm", 65535),
     .files = {{"s.sig", kisg({.n = 2, .values = two_values})}, {"in.pgm", deep}}},
    {.what = "ki_embed_maxval_1",
     .program = "ki_embed",
     .args = {"-s", "@s.sig", "@in.pgm"},
     .message = not_255("@in.pgm", 1),
     .files = {{"s.sig", kisg({.n = 2, .values = two_values})}, {"in.pgm", shallow}}},
    {.what = "dg_embed_maxval_1",
     .program = "dg_embed",
     .args = {"-s", "@s.sig", "@in.pgm"},
     .message = not_255("@in.pgm", 1),
     .files = {{"s.sig", dgsg({.n = 2, .values = two_values})}, {"in.pgm", shallow}}},
    {.what = "xa_embed_maxval_1",
     .program = "xa_embed",
     .args = {"-s", "@s.sig", "@in.pgm"},
     .message = not_255("@in.pgm", 1),
     .files = {{"s.sig", xasg({.n = 2, .values = two_values})}, {"in.pgm", shallow}}},
    {.what = "zh_embed_16bit",
     .program = "zh_embed",
     .args = {"-s", "@s.sig", "@in.pgm"},
     .message = above("input", "@in.pgm", 65535),
     .files = {{"s.sig", zhsg({.n = 2, .values = two_values})}, {"in.pgm", deep}}},
    {.what = "xe_embed_maxval_1",
     .program = "xe_embed",
     .args = {"-s", "@s.sig", "@in.pgm"},
     .message = not_255("@in.pgm", 1),
     .files = {{"s.sig", xesg({.n = 8, .bits = "U"})}, {"in.pgm", shallow}}},
    {.what = "kc_embed_maxval_1",
     .program = "kc_embed",
     .args = {"-o", "@out.pgm", "-s", "@s.sig", "@in.pgm"},
     .message = not_255("@in.pgm", 1),
     .files = {{"s.sig", kcsg({.n = 1, .bits = "\x01"})}, {"in.pgm", shallow}}},
    {.what = "br_embed_16bit",
     .program = "br_embed",
     .args = {"-s", "@s.sig", "@in.pgm"},
     .message = above("input", "@in.pgm", 65535),
     .files = {{"s.sig", brsg({.n = 1, .bits = "\x01"})}, {"in.pgm", deep}}},
    {.what = "fr2_embed_maxval_1",
     .program = "fr2_embed",
     .args = {"-s", "@s.sig", "@in.pgm"},
     .message = not_255("@in.pgm", 1),
     .files = {{"s.sig", fr2sg({.n = 8, .bits = "U"})}, {"in.pgm", shallow}}},
    {.what = "fct_embed_maxval_1", .program = "fct_embed", .message = not_255("(stdin)", 1), .input = shallow},
    {.what = "haar_fct_embed_16bit",
     .program = "haar_fct_embed",
     .message = above("input", "(stdin)", 65535),
     .input = deep},
    // measuring tools: up to 255
    {.what = "ki_extract_16bit_original",
     .program = "ki_extract",
     .args = {"-s", "@s.sig", "-i", "@orig.pgm", "@in.pgm"},
     .message = above("original", "@orig.pgm", 65535),
     .files = {{"s.sig", kisg({.n = 2})}, {"in.pgm", shallow}, {"orig.pgm", deep}}},
    {.what = "xe_extract_16bit",
     .program = "xe_extract",
     .args = {"-s", "@s.sig", "@in.pgm"},
     .message = above("input", "@in.pgm", 65535),
     .files = {{"s.sig", xesg({.n = 8, .bits = "U"})}, {"in.pgm", deep}}},
    {.what = "kc_extract_16bit",
     .program = "kc_extract",
     .args = {"-s", "@s.sig", "@in.pgm"},
     .message = above("input", "@in.pgm", 65535),
     .files = {{"s.sig", kcsg({.n = 1, .bits = "\x01"})}, {"in.pgm", deep}}},
    {.what = "pixel_diff_16bit",
     .program = "pixel_diff",
     .args = {"-i", "@orig.pgm", "@in.pgm"},
     .message = above("input", "@in.pgm", 65535),
     .files = {{"in.pgm", deep}, {"orig.pgm", deep}}},
    {.what = "wavelet_diff_16bit_original",
     .program = "wavelet_diff",
     .args = {"-i", "@orig.pgm", "@in.pgm"},
     .message = above("original", "@orig.pgm", 65535),
     .files = {{"in.pgm", shallow}, {"orig.pgm", deep}}},
    {.what = "block_dct_diff_16bit",
     .program = "block_dct_diff",
     .args = {"-i", "@orig.pgm", "@in.pgm"},
     .message = above("input", "@in.pgm", 65535),
     .files = {{"in.pgm", deep}, {"orig.pgm", deep}}},
    {.what = "fct_detect_16bit", .program = "fct_detect", .message = above("input", "(stdin)", 65535), .input = deep},
};

// Kept apart from value_refusal so that the depth rows have their own suite and can be selected by
// name with a test filter.
class depth_refusal : public ::testing::TestWithParam<refusal> {};

TEST_P(depth_refusal, one_message_status_1) { run_refusal(GetParam()); }

INSTANTIATE_TEST_SUITE_P(hardening, depth_refusal, ::testing::ValuesIn(depth_refusals), case_name{});

// The measuring tools keep any maxval up to 255.
TEST(hardening, measuring_tools_take_shallow_images)
{
    // Every sample is 90 in a and 100 in b, so each pixel differs by the same amount and the
    // expected figures can be worked out by hand.
    const std::string a = pgm_bytes(8, 8, std::vector<int>(64, 90), 100);
    const std::string b = pgm_bytes(8, 8, std::vector<int>(64, 100), 100);
    // Input minus original is 90 - 100 = -10 everywhere, which gives dmin = dmax = -10, MSE 100
    // and RMSE 10. The PSNR is 10 * log10(255 * 255 / 100) = 28.130804, so the peak is 255
    // although both files declare maxval 100; a peak of 100 would give 20 dB. The samples are not
    // rescaled either, or the difference would not stay at 10.
    run_case({.program = "pixel_diff",
              .args = {"-P", "-i", "@b.pgm", "@a.pgm"},
              .files = {{"a.pgm", a}, {"b.pgm", b}},
              .out = "PSNR: 28.130804 dB\nRMSE: 10.000000\nMSE: 100.000000\ndmin, dmax: -10, -10\n"});
    scratch_dir dir;
    write_file(dir.file("s.sig"), kcsg({.n = 1, .bits = "\x01"}));
    write_file(dir.file("a.pgm"), a);
    const tool_result r = run_tool("kc_extract", {"-s", dir.file("s.sig"), dir.file("a.pgm")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Checks only the beginning of the output, the format word and the count 1 taken from the
    // signature. The extracted bits that follow are not judged, since the flat image carries no
    // embedded watermark.
    EXPECT_EQ(r.out.rfind("KCWM\n1\n", 0), 0u);
}

// ---- an output that is also an input ----------------------------------------------

struct same_file_case {
    // The table below fills this struct by position and not by field name, so the order of the
    // fields is part of its use. Swapping two strings here would still compile and would silently
    // change what each row means.
    std::string what;
    std::string program;
    std::vector<std::string> args;  // @-names as in the kit
    // Given without the @, because it is compared with the plain names in chain_files. It must
    // match one of them, or the test has no bytes to compare with.
    std::string kept;               // the input that -o names, which must stay intact
    std::string message;            // after "<program>: "
};

// GoogleTest finds this function by argument-dependent lookup, so it has to live in the same
// namespace as the struct. Without it a failing case would be shown as a dump of the object's raw
// bytes.
void PrintTo(const same_file_case& c, std::ostream* os) { *os << c.what; }

// The flat image serves two purposes: it is an input for the programs, and its bytes are the
// reference that shows whether a refused run has changed the file.
const std::string image = pgm_bytes(8, 8, std::vector<int>(64, 77));

// One set of files for all the rows, whichever of them a row uses. Some rows pass a signature of
// another family, such as ki.sig to dg_embed or kc.sig to fr2_extract, and filter.dat is no filter
// file at all. The expected message still concerns the output name, so the clash has to be found
// before such contents are rejected.
std::vector<scratch_file> chain_files()
{
    return {{"in.pgm", image},
            {"orig.pgm", image},
            {"ki.sig", kisg({.n = 2, .values = two_values})},
            {"kc.sig", kcsg({.n = 1, .bits = "\x01"})},
            {"w.wm", kiwm(2, "0.5\n0.5\n")},
            {"bits", "AB"},
            {"filter.dat", "not a filter file\n"}};
}

// The order of the options varies on purpose. In wavelet_signature_after_o the -o option comes
// before -s, in block_signature after it, and an operand follows both. A program that compared
// names only when it met -o would miss the inputs given later, so the test has to wait until all
// the names are known.
const std::vector<same_file_case> same_file_cases = {
    {"wavelet_operand", "ki_embed", {"-o", "@in.pgm", "-s", "@ki.sig", "@in.pgm"}, "in.pgm",
     "output file @in.pgm is also the input file @in.pgm\n"},
    {"wavelet_signature_after_o", "ki_embed", {"-o", "@ki.sig", "-s", "@ki.sig", "@in.pgm"}, "ki.sig",
     "output file @ki.sig is also the signature file @ki.sig\n"},
    {"wavelet_original", "ki_extract", {"-s", "@ki.sig", "-i", "@orig.pgm", "-o", "@orig.pgm", "@in.pgm"},
     "orig.pgm", "output file @orig.pgm is also the original image file @orig.pgm\n"},
    {"wavelet_filter_file", "dg_embed", {"-F", "@filter.dat", "-o", "@filter.dat", "-s", "@ki.sig", "@in.pgm"},
     "filter.dat", "output file @filter.dat is also the filter definition file @filter.dat\n"},
    {"block_signature", "kc_embed", {"-s", "@kc.sig", "-o", "@kc.sig", "@in.pgm"}, "kc.sig",
     "output file @kc.sig is also the signature file @kc.sig\n"},
    {"block_operand", "fr2_extract", {"-o", "@in.pgm", "-s", "@kc.sig", "@in.pgm"}, "in.pgm",
     "output file @in.pgm is also the input file @in.pgm\n"},
    {"diff_original", "pixel_diff", {"-i", "@orig.pgm", "-o", "@orig.pgm", "@in.pgm"}, "orig.pgm",
     "output file @orig.pgm is also the original image file @orig.pgm\n"},
    {"diff_operand", "wavelet_diff", {"-o", "@in.pgm", "-i", "@orig.pgm", "@in.pgm"}, "in.pgm",
     "output file @in.pgm is also the input file @in.pgm\n"},
    {"compare_watermark", "ki_compare", {"-o", "@w.wm", "-s", "@ki.sig", "@w.wm"}, "w.wm",
     "output file @w.wm is also the input file @w.wm\n"},
    {"compare_signature", "kc_compare", {"-s", "@kc.sig", "-o", "@kc.sig", "@w.wm"}, "kc.sig",
     "output file @kc.sig is also the signature file @kc.sig\n"},
    {"gauss_takeover", "ki_sig_gen", {"-o", "@ki.sig", "-s", "@ki.sig"}, "ki.sig",
     "output file @ki.sig is also the signature file @ki.sig\n"},
    {"bits_operand", "kc_sig_gen", {"-o", "@bits", "@bits"}, "bits",
     "output file @bits is also the input file @bits\n"},
    {"bits_takeover", "xe_sig_gen", {"-s", "@kc.sig", "-o", "@kc.sig", "@bits"}, "kc.sig",
     "output file @kc.sig is also the signature file @kc.sig\n"},
};

class same_file : public ::testing::TestWithParam<same_file_case> {};

// Writes the whole file set, runs the program with one file as both input and output, and then
// checks the message and that file's bytes. A right message alone would not do: the file could
// have been emptied before the clash was noticed.
TEST_P(same_file, input_stays_intact)
{
    const same_file_case& c = GetParam();
    scratch_dir dir;
    const std::vector<scratch_file> files = chain_files();
    // Stays empty when no file has the name in kept, so a misspelt row would not be compared with
    // the bytes meant for it.
    std::string before;
    for (const scratch_file& f : files)
        if (f.name == c.kept)
            before = f.bytes;
    std::vector<std::string> args;
    for (const scratch_file& f : files)
        write_file(dir.file(f.name), f.bytes);
    // Turns each @-name into a path inside this run's directory; other arguments, such as -o, are
    // handed on as they are needed by the program.
    for (const std::string& arg : c.args)
        args.push_back(expand_scratch(arg, dir));
    const tool_result r = run_tool(c.program, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The message goes through the same expansion as the arguments, so its names become the very
    // paths that the program was given. Comparing the whole text also rules out a second message
    // after the first.
    EXPECT_EQ(r.err, c.program + ": " + expand_scratch(c.message, dir));
    EXPECT_EQ(read_file(dir.file(c.kept)), before);
}

INSTANTIATE_TEST_SUITE_P(hardening, same_file, ::testing::ValuesIn(same_file_cases), case_name{});

// The same file under another name (a symbolic link), and standard input.
TEST(hardening, same_file_under_another_name)
{
    scratch_dir dir;
    write_file(dir.file("in.pgm"), image);
    // The two paths differ as text but lead to one file. Comparing the names would therefore not
    // find the clash; the program has to compare the files that they resolve to.
    std::filesystem::create_symlink(dir.file("in.pgm"), dir.file("link.pgm"));
    write_file(dir.file("ki.sig"), kisg({.n = 2, .values = two_values}));
    const tool_result r =
        run_tool("ki_embed", {"-o", dir.file("link.pgm"), "-s", dir.file("ki.sig"), dir.file("in.pgm")});
    EXPECT_EQ(r.status, 1);
    // Both names appear as they were typed: the output as link.pgm and not as the file behind the
    // link.
    EXPECT_EQ(r.err, "ki_embed: output file " + dir.file("link.pgm") + " is also the input file " +
                         dir.file("in.pgm") + "\n");
    EXPECT_EQ(read_file(dir.file("in.pgm")), image);
    // standard input redirected from the file that -o names
    const std::string cmd = tool_path("ki_embed") + " -o " + dir.file("in.pgm") + " -s " +
                            dir.file("ki.sig") + " < " + dir.file("in.pgm") + " 2> " +
                            dir.file("err");
    // A shell is used because its < redirection opens the file itself, and the program gets only
    // an open descriptor and no input name. It must recognise the file from that descriptor. The
    // error output goes to a file so that it can be read back afterwards.
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status and not the exit code. WEXITSTATUS has a meaning only if
    // the process ended normally, so WIFEXITED has to be tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    // Here the message starts with the full path, since that is how the shell command called the
    // program; in the run_tool cases it starts with the bare name.
    EXPECT_EQ(read_file(dir.file("err")), tool_path("ki_embed") + ": output file " +
                                              dir.file("in.pgm") + " is also the input file (stdin)\n");
    EXPECT_EQ(read_file(dir.file("in.pgm")), image);
}

// An -o file that is no input is still emptied before it is written.
TEST(hardening, other_output_is_emptied)
{
    scratch_dir dir;
    const std::string out = dir.file("out.sig");
    // The old content is far longer than a signature of two values. If the program wrote over it
    // without truncating, a tail of x characters would remain and the comparison would fail.
    write_file(out, std::string(100000, 'x'));
    const tool_result r = run_tool("ki_sig_gen", {"-S", "1", "-n", "2", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // The second run has no -o and so writes to standard output. The comparison relies on the
    // fixed seed -S 1, which must give the same bytes in both runs.
    EXPECT_EQ(read_file(out), run_tool("ki_sig_gen", {"-S", "1", "-n", "2"}).out);
}

}  // namespace
