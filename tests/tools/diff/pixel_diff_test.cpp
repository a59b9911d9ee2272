// pixel_diff on hand-made images (exact values) and on real images against
// Netpbm's pnmpsnr and ImageMagick's compare.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testkit.h"

namespace {

// One run of pixel_diff: the two images, the options put before the file arguments, and the exact
// text expected on each output stream. The stream matters as much as the text, because -p leaves
// the image on standard output and sends the statistics to standard error, while -P prints the
// statistics on standard output and no image.
struct diff_case {
    const char* what;
    std::string input, original;
    std::vector<std::string> options;
    std::string out, err;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of diff_case. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const diff_case& c, std::ostream* os) { *os << c.what; }

class pixel_diff_cases : public ::testing::TestWithParam<diff_case> {};

TEST_P(pixel_diff_cases, output_and_statistics)
{
    const diff_case& c = GetParam();
    std::vector<std::string> args = c.options;
    // The difference is input minus original, so swapping these two files would flip the sign of d
    // and change every signed expectation below.
    args.insert(args.end(), {"-i", "@orig.pgm", "@in.pgm"});
    run_case({.what = c.what,
              .program = "pixel_diff",
              .args = args,
              .files = {{"in.pgm", c.input}, {"orig.pgm", c.original}},
              .out = c.out,
              .err = c.err});
}

const std::vector<int> flat(9, 100);
const std::vector<int> ramp = {97, 98, 99, 100, 101, 102, 103, 104, 105};  // d = -3..5
// Nine differences of 10 sum to 900 when squared, so the MSE is 900 / 9 = 100. The range is
// printed as integers here because pixel differences are whole numbers.
const std::string ten_brighter_stats =
    "PSNR: 28.130804 dB\nRMSE: 10.000000\nMSE: 100.000000\ndmin, dmax: 10, 10\n";

// Three rules show in the values. Equal images give "inf" in the statistics but 100.000000 under
// -C. The automatic scale maps dmin to 0, so a constant difference has no range and comes out
// black, even when it is 10 everywhere. With -m the signed difference is multiplied and then
// clipped: against 100 with factor 4, 90 gives -40 and so 0, 170 gives 280 and so 255, and 105
// gives 20. The what strings become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, pixel_diff_cases,
    ::testing::Values(
        diff_case{"identical_stats", pgm_bytes(3, 3, ramp), pgm_bytes(3, 3, ramp), {"-P"},
                  "PSNR: inf\nRMSE: 0.000000\nMSE: 0.000000\ndmin, dmax: 0, 0\n", ""},
        diff_case{"identical_psnr_only", pgm_bytes(3, 3, ramp), pgm_bytes(3, 3, ramp), {"-C"},
                  "100.000000\n", ""},
        diff_case{"identical_image", pgm_bytes(3, 3, ramp), pgm_bytes(3, 3, ramp), {},
                  pgm_bytes(3, 3, std::vector<int>(9, 0)), ""},
        diff_case{"ten_brighter_auto_is_flat", pgm_bytes(3, 3, std::vector<int>(9, 110)), pgm_bytes(3, 3, flat),
                  {"-p"}, pgm_bytes(3, 3, std::vector<int>(9, 0)), ten_brighter_stats},
        diff_case{"ten_brighter_factor", pgm_bytes(3, 3, std::vector<int>(9, 110)), pgm_bytes(3, 3, flat),
                  {"-m", "2"}, pgm_bytes(3, 3, std::vector<int>(9, 20)), ""},
        diff_case{"ten_brighter_p_and_P", pgm_bytes(3, 3, std::vector<int>(9, 110)), pgm_bytes(3, 3, flat),
                  {"-p", "-P"}, ten_brighter_stats, ""},
        // (d + 3) / 8 * 255 truncated
        diff_case{"auto_scale_signed_range", pgm_bytes(3, 3, ramp), pgm_bytes(3, 3, flat), {},
                  pgm_bytes(3, 3, {0, 31, 63, 95, 127, 159, 191, 223, 255}), ""},
        // the input's maxval tops the automatic scale and goes to the header
        diff_case{"auto_scale_maxval_200", pgm_bytes(3, 3, ramp, 200), pgm_bytes(3, 3, flat, 200), {},
                  pgm_bytes(3, 3, {0, 25, 50, 75, 100, 125, 150, 175, 200}, 200), ""},
        diff_case{"factor_clips", pgm_bytes(4, 1, {90, 170, 105, 100}), pgm_bytes(4, 1, {100, 100, 100, 100}),
                  {"-m", "4"}, pgm_bytes(4, 1, {0, 255, 20, 0}), ""},
        // a huge factor saturates
        diff_case{"huge_factor", pgm_bytes(2, 1, {255, 0}), pgm_bytes(2, 1, {0, 255}), {"-m", "2000000000"},
                  pgm_bytes(2, 1, {255, 0}), ""}),
    [](const auto& info) { return std::string(info.param.what); });

// 16-bit samples are refused, with the conversion named.
TEST(pixel_diff, sixteen_bit_image_is_refused)
{
    // Both images have maxval 65535, yet the message names the input.
    run_case({.program = "pixel_diff",
              .args = {"-m", "1", "-i", "@orig.pgm", "@in.pgm"},
              .files = {{"in.pgm", pgm_bytes(2, 1, {60000, 3}, 65535)},
                        {"orig.pgm", pgm_bytes(2, 1, {0, 0}, 65535)}},
              .status = 1,
              .err = "pixel_diff: input image @in.pgm has maxval 65535, above 255: convert it with "
                     "pamdepth 255\n"});
}

TEST(pixel_diff, refusals)
{
    // The widths differ (3 and 2), so every row below that opens both images also carries a size
    // mismatch. A row expecting another message therefore shows that its check comes before the
    // size comparison: the factor's range and the opening of the output file do.
    const std::vector<scratch_file> files = {{"in.pgm", pgm_bytes(3, 3, ramp)},
                                             {"orig.pgm", pgm_bytes(2, 3, {1, 2, 3, 4, 5, 6})}};
    const std::vector<refusal> rows = {
        {.args = {"-o", "@out.pgm", "@in.pgm"},
         .message = "original image file not specified, use -i file option\n"},
        // the operand is opened before the missing -i is reported
        {.args = {"-o", "@out.pgm", "@missing.pgm"}, .message = "unable to open input file @missing.pgm\n"},
        {.args = {"-o", "@out.pgm", "-i", "@missing.pgm", "@in.pgm"},
         .message = "unable to open original image file @missing.pgm\n"},
        {.args = {"-o", "@out.pgm", "-m", "0", "-i", "@orig.pgm", "@in.pgm"},
         .message = "multiplication factor 0 out of range\n"},
        {.args = {"-o", "@out.pgm", "-m", "-3", "-i", "@orig.pgm", "@in.pgm"},
         .message = "multiplication factor -3 out of range\n"},
        {.args = {"-o", "@out.pgm", "-i", "@orig.pgm", "@in.pgm"},
         .message = "input image @in.pgm does not match dimensions of original image @orig.pgm\n"},
        {.args = {"-o", "@no/dir/out.pgm", "-i", "@orig.pgm", "@in.pgm"},
         .message = "unable to open output file @no/dir/out.pgm\n"},
        // standard input is "(stdin)" in messages
        {.args = {"-i", "@orig.pgm"},
         .message = "input image (stdin) does not match dimensions of original image @orig.pgm\n",
         .input = pgm_bytes(3, 3, ramp)},
    };
    // Taken by value because the rows are const and the loop fills in the program and files they
    // share.
    for (refusal r : rows) {
        r.program = "pixel_diff";
        r.files = files;
        run_refusal(r);
    }
}

// The sizes are compared on the two headers, before any row is read: a
// short file or a header promising a huge image still gets the mismatch
// message, not a read error.
TEST(pixel_diff, size_mismatch_reported_before_rows_are_read)
{
    const std::string short_4x4 = "P5\n4 4\n255\nab";
    // 60000 x 60000 is 3.6e9 samples, more than a 32-bit int can count, with only two bytes behind
    // the header.
    const std::string huge_header = "P5\n60000 60000\n255\nab";
    const std::string full_2x2 = pgm_bytes(2, 2, {1, 2, 3, 4});
    struct row {
        std::string input, original;
    };
    // The truncated image takes each role once, so the result can't depend on which file is read
    // first.
    const std::vector<row> rows = {
        {short_4x4, full_2x2},
        {full_2x2, short_4x4},
        {pgm_bytes(4, 4, std::vector<int>(16, 7)), huge_header},
    };
    for (const row& r : rows)
        run_refusal({.program = "pixel_diff",
                     .args = {"-P", "-i", "@orig.pgm", "@in.pgm"},
                     .message = "input image @in.pgm does not match dimensions of original image @orig.pgm\n",
                     .files = {{"in.pgm", r.input}, {"orig.pgm", r.original}}});
}

TEST(pixel_diff, usage_text)
{
    const std::string usage =
        "usage: pixel_diff [-C] [-h] [-m n] [-o file] [-pP] -i file file\n\n"
        "\t-C\t\tprint PSNR value only\n"
        "\t-h\t\tprint usage\n"
        "\t-i file\t\toriginal image file\n"
        "\t-m n\t\tmultiplication factor (default auto)\n"
        "\t-o file\t\toutput file for difference image\n"
        "\t-p\t\tprint PSNR, RMS and MSE\n"
        "\t-P\t\tonly print PSNR, RMS and MSE, no difference image\n";
    // "a b" is one operand more than the usage line allows, and the lone -i lacks its file name.
    check_usage("pixel_diff", usage, {{"-h"}, {"-?"}, {"a", "b"}}, {{"-i"}});
}

// Real images: a JPEG-compressed camera and a different photograph against
// camera; PSNR agrees with pnmpsnr (two decimals) and compare (peak 255).
TEST(pixel_diff, psnr_matches_netpbm_and_imagemagick)
{
    scratch_dir dir;
    const std::string camera = data_path("images/camera.pgm");
    const std::string jpeg = dir.file("camera_q75.pgm");
    jpeg_copy(camera, 75, jpeg);
    // A fatal assertion inside a helper returns from that helper only, so the test has to stop
    // here itself if the JPEG copy failed.
    ASSERT_FALSE(HasFailure());
    for (const std::string& in : {jpeg, data_path("images/astronaut.pgm")}) {
        const tool_result r = run_tool("pixel_diff", {"-C", "-i", camera, in});
        ASSERT_EQ(r.status, 0) << r.err;
        const double ours = std::strtod(r.out.c_str(), nullptr);

        // Compared as text, so both sides must round to the same two decimals.
        const std::string netpbm = pnmpsnr(in, camera);
        ASSERT_FALSE(netpbm.empty());
        EXPECT_EQ(two_decimals(ours), netpbm) << in;

        // compare writes the metric to standard error, hence 2>&1, and null: discards its
        // difference image. The 12 digits are needed for the 1e-6 tolerance below, as the default
        // of six significant digits would leave only about four decimals.
        const std::string magick =
            shell_output("compare -precision 12 -metric PSNR " + in + " " + camera + " null: 2>&1");
        // strtod turns empty text into 0, so without this check a compare that printed nothing
        // would look like a wrong PSNR.
        ASSERT_FALSE(magick.empty());
        EXPECT_NEAR(ours, std::strtod(magick.c_str(), nullptr), 1e-6) << in;
    }
}

}  // namespace
