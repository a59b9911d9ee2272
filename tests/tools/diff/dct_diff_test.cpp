// dct_diff and block_dct_diff on bundled and hand-made images: Parseval
// against pixel_diff and pnmpsnr (both transforms orthonormal), the zero
// image, the edge cases and refusals with their statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "testkit.h"

namespace {

// Runs the two transform-domain difference tools as separate programs and checks their exit
// status, standard output and standard error. The numeric checks rest on one fact: an orthonormal
// transform keeps the sum of squares, so the error over coefficients must equal the error over
// pixels that pixel_diff reports. The other tests build small images whose results can be worked
// out by hand, or compare whole messages. Each test that writes files does so in its own scratch
// folder, and the bundled images are only read.
const std::string camera = data_path("images/camera.pgm");
const std::string rocket = data_path("images/rocket.pgm");

// The transform is linear, so the difference of two coefficient arrays is the transform of the
// pixel difference, and its mean square is the same whether one transform covers the image or each
// 8x8 block has its own.
TEST(dct_diff_tools, parseval_on_a_marked_copy)
{
    scratch_dir dir;
    const std::string marked = marked_camera(dir);
    for (const std::string& other : {marked, data_path("images/astronaut.pgm")}) {
        const tool_result p = run_tool("pixel_diff", {"-P", "-i", camera, other});
        const double pixel_mse = stat_value(p.out, "MSE");
        // The tolerances below are multiples of this value, so an MSE of zero would leave them no
        // width, and the PSNR would be inf instead of a number.
        ASSERT_GT(pixel_mse, 0);
        for (const char* tool : {"dct_diff", "block_dct_diff"}) {
            SCOPED_TRACE(tool);
            const tool_result r = run_tool(tool, {"-P", "-i", camera, other});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_NEAR(stat_value(r.out, "MSE"), pixel_mse, 1e-8 * pixel_mse);
            EXPECT_NEAR(stat_value(r.out, "RMS"), stat_value(p.out, "RMSE"), 1e-8 * pixel_mse);
            EXPECT_EQ(two_decimals(stat_value(r.out, "PSNR")), pnmpsnr(other, camera));
            // three lines, no range line
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
        }
    }
}

// dct_diff without an original: the warning, then the image against black;
// "-i -" silently. block_dct_diff has no zero image.
TEST(dct_diff_tools, zero_image_only_in_dct_diff)
{
    scratch_dir dir;
    // The black image has camera's 512 x 512 size, so pixel_diff gives the mean square of camera's
    // own samples. A zero image has only zero coefficients, so dct_diff must reach the same figure
    // without reading an original.
    const std::string black = dir.file("black.pgm");
    ASSERT_EQ(run_shell("pgmmake 0 512 512 > " + black), 0);
    const tool_result p = run_tool("pixel_diff", {"-P", "-i", black, camera});
    const double pixel_mse = stat_value(p.out, "MSE");
    const tool_result none = run_tool("dct_diff", {"-P", camera});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "dct_diff: original image file not specified, using zero image\n");
    EXPECT_NEAR(stat_value(none.out, "MSE"), pixel_mse, 1e-8 * pixel_mse);
    const tool_result dash = run_tool("dct_diff", {"-P", "-i", "-", camera});
    EXPECT_EQ(dash.status, 0);
    EXPECT_EQ(dash.err, "");
    // Both ways of asking for the zero image must print the same bytes; only the warning on
    // standard error tells them apart.
    EXPECT_EQ(dash.out, none.out);

    const tool_result b = run_tool("block_dct_diff", {"-P", camera});
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.err, "block_dct_diff: original image file not specified, use -i file option\n");
    // "-i -" names a file there
    const tool_result bd = run_tool("block_dct_diff", {"-P", "-i", "-", camera}, "", dir.path());
    // The test creates only black.pgm in the scratch folder, so opening a file called - there has
    // to fail.
    EXPECT_EQ(bd.status, 1);
    EXPECT_EQ(bd.err, "block_dct_diff: unable to open original image file -\n");
}

// Equal inputs give an MSE of 0, for which PSNR is printed as inf. The two options differ in where
// the figures go: -P puts them on standard output in place of the image, while -p sends them to
// standard error because the image takes standard output.
TEST(dct_diff_tools, identical_images)
{
    for (const char* tool : {"dct_diff", "block_dct_diff"}) {
        SCOPED_TRACE(tool);
        const tool_result s = run_tool(tool, {"-P", "-i", camera, camera});
        EXPECT_EQ(s.status, 0);
        EXPECT_EQ(s.out, "PSNR: inf\nRMS: 0.000000\nMSE: 0.000000\n");
        const tool_result r = run_tool(tool, {"-p", "-i", camera, camera});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, s.out);
        EXPECT_EQ(r.out, flat_pgm(512, 512, 0));
    }
}

// +8 in one 8x8 block: only that block's DC coefficient differs (by 64),
// 64 x 16 clipped to 255 at the block's top-left sample.
TEST(dct_diff_tools, one_brighter_block)
{
    // The sides 32 and 24 are multiples of 8 but neither equal nor both powers of two, which the
    // block tool accepts and dct_diff would refuse.
    std::vector<int> orig(32 * 24), in;
    for (std::size_t i = 0; i < orig.size(); ++i)
        orig[i] = static_cast<int>((i * 37) % 200);
    in = orig;
    // Rows 8 to 15 and columns 16 to 23 are exactly one block, the second down and third across.
    // Shifting this square by even one sample would spread the change over several blocks and
    // their other coefficients.
    for (int r = 8; r < 16; ++r)
        for (int c = 16; c < 24; ++c)
            in[static_cast<std::size_t>(r) * 32 + c] += 8;
    scratch_dir dir;
    write_file(dir.file("in.pgm"), pgm_bytes(32, 24, in));
    write_file(dir.file("orig.pgm"), pgm_bytes(32, 24, orig));
    // (with -m 1 the sample would be 63 or 64: the DC difference is 64 up to rounding)
    const tool_result r = run_tool("block_dct_diff", {"-i", dir.file("orig.pgm"), dir.file("in.pgm")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> want(32 * 24, 0);
    // The orthonormal 8x8 DC coefficient is the block's sum over 8, so it grows by 64 * 8 / 8 =
    // 64, and 64 * 16 = 1024 clips to 255. Rounding noise in the other coefficients is far below
    // 1/16 and truncates to 0.
    want[8 * 32 + 16] = 255;
    EXPECT_EQ(r.out, pgm_bytes(32, 24, want));
    const tool_result s = run_tool("block_dct_diff", {"-P", "-i", dir.file("orig.pgm"), dir.file("in.pgm")});
    // one coefficient differs by 64: MSE 64^2 / (32 x 24)
    EXPECT_EQ(s.out, "PSNR: 40.860816 dB\nRMS: 2.309401\nMSE: 5.333333\n");
}

TEST(dct_diff_tools, stats_only_to_the_output_file)
{
    scratch_dir dir;
    const std::string out = dir.file("out");
    for (const char* tool : {"dct_diff", "block_dct_diff"}) {
        // With -P there is no image to write, so -o redirects the figures themselves and standard
        // output must stay empty.
        const tool_result r = run_tool(tool, {"-P", "-o", out, "-i", camera, camera});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(out), "PSNR: inf\nRMS: 0.000000\nMSE: 0.000000\n") << tool;
    }
}

TEST(dct_diff_tools, usage_text)
{
    for (const std::string tool : {"dct_diff", "block_dct_diff"}) {
        const std::string usage = "usage: " + tool +
                                  " [-h] [-m n] [-o file] [-pP] -i file file\n\n"
                                  "\t-h\t\tprint usage\n"
                                  "\t-i file\t\toriginal image file\n"
                                  "\t-m n\t\tmultiplication factor (default 16)\n"
                                  "\t-o file\t\toutput file\n"
                                  "\t-p\t\tprint PSNR, RMS and MSE\n"
                                  "\t-P\t\tonly print PSNR, RMS and MSE, no difference image\n";
        // Asking for help succeeds with status 0; two file names without -i, or an unknown option,
        // print the same text but fail with status 1.
        for (const auto& args : std::vector<std::vector<std::string>>{{"-h"}, {"-?"}, {"a", "b"}, {"-x"}}) {
            const tool_result r = run_tool(tool, args);
            EXPECT_EQ(r.status, (args[0] == "-h" || args[0] == "-?" ? 0 : 1));
            // Only the end of standard error is compared, since a complaint may come before the
            // usage text. The size test keeps the unsigned subtraction from wrapping, which would
            // make substr throw; a short output is compared whole and fails readably.
            EXPECT_EQ(r.err.substr(r.err.size() < usage.size() ? 0 : r.err.size() - usage.size()), usage);
            EXPECT_EQ(r.out, "");
        }
    }
}

// A refusal: the program, its arguments with the scratch folder's images
// ("@512x256.pgm", ...), the whole standard error, status 1, nothing out.
struct tool_refusal {
    // Also becomes the last part of the test's name, so it must be unique among the cases and use
    // only letters, digits and underscores.
    const char* what;
    const char* tool;
    std::vector<std::string> args;
    // An owning string, because some messages are joined with camera's path at run time.
    std::string err;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// tool_refusal. Without it a failing case would be shown as raw bytes.
void PrintTo(const tool_refusal& r, std::ostream* os) { *os << r.what; }

class dct_diff_refusals : public ::testing::TestWithParam<tool_refusal> {};

TEST_P(dct_diff_refusals, message_and_status)
{
    const tool_refusal& c = GetParam();
    // Every case gets the same four flat images, since only their sizes matter. Names absent from
    // this list, such as none.pgm and the folder no, are how the cases provoke failures to open a
    // file.
    run_case({.what = c.what,
              .program = c.tool,
              .args = c.args,
              .files = {{"512x256.pgm", flat_pgm(512, 256, 3)},
                        {"100x64.pgm", flat_pgm(100, 64, 3)},
                        {"64x100.pgm", flat_pgm(64, 100, 3)},
                        {"100x100.pgm", flat_pgm(100, 100, 3)}},
              .status = 1,
              .err = c.err});
}

// Several cases fix the order of the checks. A 512 x 256 image passes the power-of-two test and so
// reaches the square test, while 100 x 100 breaks both block rules and must be reported by its
// width. Passing - as the original leaves the input as the only image dct_diff can refuse.
INSTANTIATE_TEST_SUITE_P(
    cases, dct_diff_refusals,
    ::testing::Values(
        tool_refusal{"rocket_not_power_of_2", "dct_diff", {"-P", "-i", rocket, rocket}, "dct_NxN: 640 not a power of 2\n"},
        tool_refusal{"not_square", "dct_diff", {"-P", "-i", "-", "@512x256.pgm"}, "dct_diff: image 512 x 256 is not square\n"},
        // the power-of-two test comes first
        tool_refusal{"100_square", "dct_diff", {"-P", "-i", "-", "@100x100.pgm"}, "dct_NxN: 100 not a power of 2\n"},
        tool_refusal{"width_100", "block_dct_diff", {"-i", "@100x64.pgm", "@100x64.pgm"},
                     "block_dct_diff: image width 100 not a multiple of 8\n"},
        tool_refusal{"height_100", "block_dct_diff", {"-i", "@64x100.pgm", "@64x100.pgm"},
                     "block_dct_diff: image height 100 not a multiple of 8\n"},
        tool_refusal{"width_before_height", "block_dct_diff", {"-i", "@100x100.pgm", "@100x100.pgm"},
                     "block_dct_diff: image width 100 not a multiple of 8\n"},
        tool_refusal{"dct_factor_0", "dct_diff", {"-m", "0", "-i", camera, camera},
                     "dct_diff: multiplication factor 0 out of range\n"},
        tool_refusal{"block_factor_negative", "block_dct_diff", {"-m", "-1", "-i", camera, camera},
                     "block_dct_diff: multiplication factor -1 out of range\n"},
        tool_refusal{"dct_sizes_differ", "dct_diff", {"-i", camera, "@512x256.pgm"},
                     "dct_diff: input image @512x256.pgm does not match dimensions of original image " + camera + "\n"},
        tool_refusal{"block_sizes_differ", "block_dct_diff", {"-i", camera, "@100x64.pgm"},
                     "block_dct_diff: input image @100x64.pgm does not match dimensions of original image " + camera + "\n"},
        tool_refusal{"dct_original_missing", "dct_diff", {"-i", "@none.pgm", camera},
                     "dct_diff: unable to open original image file @none.pgm\n"},
        tool_refusal{"block_input_missing", "block_dct_diff", {"-i", camera, "@none.pgm"},
                     "block_dct_diff: unable to open input file @none.pgm\n"},
        tool_refusal{"dct_output_unwritable", "dct_diff", {"-o", "@no/out.pgm", "-i", camera, camera},
                     "dct_diff: unable to open output file @no/out.pgm\n"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
