// wavelet_diff on bundled images: Parseval against pixel_diff and pnmpsnr
// (orthonormal bank, periodic method), the band order and headers of -q,
// the edge cases and refusals with their statuses.
#include "diff_tool_test.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace diff_test;

const std::string camera = data_path("images/camera.pgm");
const std::string rocket = data_path("images/rocket.pgm");

// Default bank (Daubechies 4, orthonormal) and method 2: the coefficient
// MSE is the pixel MSE. The taps are read at single precision, so the
// agreement is about 1e-7, not 1e-8.
TEST(wavelet_diff, parseval_on_a_marked_copy)
{
    scratch_dir dir;
    const std::string marked = marked_camera(dir);
    const tool_result p = run_tool("pixel_diff", {"-P", "-i", camera, marked});
    ASSERT_EQ(p.status, 0) << p.err;
    const double pixel_mse = stat_value(p.out, "MSE");
    ASSERT_GT(pixel_mse, 0);
    for (const char* level : {"1", "3", "0"}) {
        SCOPED_TRACE(level);
        const tool_result w = run_tool("wavelet_diff", {"-P", "-l", level, "-i", camera, marked});
        ASSERT_EQ(w.status, 0) << w.err;
        EXPECT_EQ(w.err, "");
        EXPECT_NEAR(stat_value(w.out, "MSE"), pixel_mse, 1e-6 * pixel_mse);
        EXPECT_EQ(two_decimals(stat_value(w.out, "PSNR")), pnmpsnr(marked, camera));
        const double rms = stat_value(w.out, "RMS");
        EXPECT_NEAR(rms * rms, pixel_mse, 1e-6 * pixel_mse);
    }
}

// Without an original: the message, then the image against black, which is
// pixel_diff against pgmmake's black image; "-i -" does the same silently.
TEST(wavelet_diff, zero_image_is_black)
{
    scratch_dir dir;
    const std::string black = dir.file("black.pgm");
    ASSERT_EQ(std::system(("pgmmake 0 512 512 > " + black).c_str()), 0);
    const tool_result p = run_tool("pixel_diff", {"-P", "-i", black, camera});
    const double pixel_mse = stat_value(p.out, "MSE");
    const tool_result none = run_tool("wavelet_diff", {"-P", camera});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "wavelet_diff: original image file not specified, using zero image\n");
    EXPECT_NEAR(stat_value(none.out, "MSE"), pixel_mse, 1e-6 * pixel_mse);
    const tool_result dash = run_tool("wavelet_diff", {"-P", "-i", "-", camera});
    EXPECT_EQ(dash.status, 0);
    EXPECT_EQ(dash.err, "");
    EXPECT_EQ(dash.out, none.out);
}

// Identical images: every measure 0, and a black image whatever the scale
// (-m 0 and -m -1 divide no 0 by 0).
TEST(wavelet_diff, identical_images)
{
    const tool_result s = run_tool("wavelet_diff", {"-P", "-i", camera, camera});
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, "PSNR: inf\nRMS: 0.000000\nMSE: 0.000000\ndmin, dmax: 0.000000, 0.000000\n");
    for (const char* m : {"0", "-1", "4"}) {
        SCOPED_TRACE(m);
        const tool_result r = run_tool("wavelet_diff", {"-m", m, "-i", camera, camera});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, flat_pgm(512, 512, 0));
    }
}

// -q on 512 x 512 at the largest level (7): per band one header and four
// indented lines, finest level first, LL7 last; then the four totals, the
// same as -P prints.
TEST(wavelet_diff, per_band_lines)
{
    scratch_dir dir;
    const std::string marked = marked_camera(dir);
    const tool_result q = run_tool("wavelet_diff", {"-q", "-P", "-i", camera, marked});
    ASSERT_EQ(q.status, 0) << q.err;
    std::vector<std::string> want;
    for (int l = 1; l <= 7; ++l) {
        const int s = 512 >> l;
        const std::string size = " (" + std::to_string(s) + " x " + std::to_string(s) + ") at ";
        want.push_back("LH" + std::to_string(l) + size + std::to_string(s) + " x 0");
        want.push_back("HL" + std::to_string(l) + size + "0 x " + std::to_string(s));
        want.push_back("HH" + std::to_string(l) + size + std::to_string(s) + " x " + std::to_string(s));
    }
    want.push_back("LL7 (4 x 4) at 0 x 0");
    std::istringstream in(q.out);
    std::string line;
    for (const std::string& header : want) {
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, header);
        for (const char* key : {"  PSNR: ", "  RMS: ", "  MSE: ", "  dmin, dmax: "}) {
            ASSERT_TRUE(std::getline(in, line));
            EXPECT_EQ(line.rfind(key, 0), 0u) << line;
        }
    }
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const tool_result p = run_tool("wavelet_diff", {"-P", "-i", camera, marked});
    EXPECT_EQ(rest, p.out);
    // without -P the band lines and totals go to standard error, the image out
    const tool_result e = run_tool("wavelet_diff", {"-q", "-i", camera, marked});
    EXPECT_EQ(e.err, q.out);
    EXPECT_EQ(e.out.substr(0, 15), "P5\n512 512\n255\n");
}

// -P with -o: the file holds the statistics text and no image; -p puts the
// text on standard error and the image in the file.
TEST(wavelet_diff, stats_only_to_the_output_file)
{
    scratch_dir dir;
    const std::string out = dir.file("out");
    const tool_result r = run_tool("wavelet_diff", {"-P", "-o", out, "-i", camera, camera});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(out),
              "PSNR: inf\nRMS: 0.000000\nMSE: 0.000000\ndmin, dmax: 0.000000, 0.000000\n");
    const tool_result p = run_tool("wavelet_diff", {"-p", "-o", out, "-s", "LL3", "-v", "2", "-i", camera, camera});
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.err, "PSNR: inf\nRMS: 0.000000\nMSE: 0.000000\ndmin, dmax: 0.000000, 0.000000\n");
    EXPECT_EQ(read_file(out), flat_pgm(512, 512, 0));
}

TEST(wavelet_diff, usage_text)
{
    const std::string usage =
        "usage: wavelet_diff [-e n] [-f n] [-F file] [-h] [-l n] [-o file] [-pP] [-s name,..] -i file file\n\n"
        "\t-e n\t\twavelet filtering method (default: 2)\n"
        "\t-f n\t\tfilter number (default: 2)\n"
        "\t-F file\t\tfilter definition file (default: filter.dat\n"
        "\t-h\t\tprint usage\n"
        "\t-i file\t\toriginal image file\n"
        "\t-l n\t\tmax. decomposition level (default: 0 = max)\n"
        "\t-m n\t\tmultiplication factor (default: 0 = auto)\n"
        "\t-o file\t\toutput file\n"
        "\t-p\t\tprint PSNR, RMS and MSE\n"
        "\t-P\t\tonly print PSNR, RMS and MSE, no difference image\n"
        "\t-q\t\tprint PSNR, RMS and MSE per subband\n"
        "\t-s name,...\tsubband/level (default: all subbands)\n"
        "\t-v n\t\tverbosity level\n";
    for (const auto& args : std::vector<std::vector<std::string>>{{"-h"}, {"-?"}, {"a", "b"}}) {
        const tool_result r = run_tool("wavelet_diff", args);
        EXPECT_EQ(r.status, (args[0] == "-h" || args[0] == "-?" ? 0 : 1));
        EXPECT_EQ(r.err, usage);
        EXPECT_EQ(r.out, "");
    }
}

// Without -f the bank numbered 1 of the file is used: -f 1 gives the same
// bytes, -f 5 (Haar) others.
TEST(wavelet_diff, default_filter_number_is_1)
{
    scratch_dir dir;
    const std::string marked = marked_camera(dir);
    const tool_result d = run_tool("wavelet_diff", {"-q", "-P", "-l", "2", "-i", camera, marked});
    const tool_result one = run_tool("wavelet_diff", {"-q", "-P", "-l", "2", "-f", "1", "-i", camera, marked});
    const tool_result five = run_tool("wavelet_diff", {"-q", "-P", "-l", "2", "-f", "5", "-i", camera, marked});
    EXPECT_EQ(d.out, one.out);
    EXPECT_NE(d.out, five.out);
}

class wavelet_diff_refusals : public ::testing::TestWithParam<refusal> {};

TEST_P(wavelet_diff_refusals, message_and_status)
{
    const refusal& c = GetParam();
    const tool_result r = run_tool("wavelet_diff", c.args, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
}

const std::string small_12 = flat_pgm(12, 12, 9);  // max level 0
const std::string odd_side = pgm(16, 15, std::vector<int>(240, 9));

INSTANTIATE_TEST_SUITE_P(
    cases, wavelet_diff_refusals,
    ::testing::Values(
        refusal{"level_8_of_512", {"-P", "-l", "8", "-i", camera, camera},
                "wavelet_diff: decomposition level 8 not possible (max. 7), image size is 512 x 512\n"},
        // the automatic level where no level is possible
        refusal{"rocket_odd_height", {"-P", "-i", rocket, rocket},
                "wavelet_diff: decomposition level 1 not possible (max. -2), image size is 640 x 427\n"},
        refusal{"side_not_multiple_of_8", {"-P", "-i", "-"},
                "wavelet_diff: decomposition level 1 not possible (max. 0), image size is 12 x 12\n", small_12},
        refusal{"odd_side_level_1", {"-P", "-l", "1", "-i", "-"},
                "wavelet_diff: decomposition level 1 not possible (max. -2), image size is 16 x 15\n", odd_side},
        refusal{"method_6", {"-e", "6", "-i", camera, camera}, "wavelet_diff: wavelet filtering method 6 out of range\n"},
        refusal{"method_1", {"-e", "1", "-i", camera, camera}, "wavelet_diff: wavelet filtering method 1 out of range\n"},
        refusal{"method_negative", {"-e", "-1", "-i", camera, camera},
                "wavelet_diff: wavelet filtering method -1 out of range\n"},
        refusal{"filter_0", {"-f", "0", "-i", camera, camera}, "wavelet_diff: filter number 0 out of range\n"},
        refusal{"filter_beyond_file", {"-P", "-f", "9", "-i", camera, camera},
                "init_dwt(): unable to open filter definition file " + tool_path("filter.dat") +
                    "\nwavelet_diff: wavelet transform not set up (filter definition file " +
                    tool_path("filter.dat") + ", filter number 9)\n"},
        refusal{"filter_file_missing", {"-P", "-F", "/nonexistent/filter.dat", "-i", camera, camera},
                "init_dwt(): unable to open filter definition file /nonexistent/filter.dat\n"
                "wavelet_diff: wavelet transform not set up (filter definition file "
                "/nonexistent/filter.dat, filter number 1)\n"},
        refusal{"level_negative", {"-l", "-1", "-i", camera, camera}, "wavelet_diff: decomposition level -1 out of range\n"},
        refusal{"factor_below_minus_1", {"-m", "-2", "-i", camera, camera},
                "wavelet_diff: multiplication factor -2 out of range\n"},
        refusal{"verbosity", {"-v", "-1", "-i", camera, camera}, "wavelet_diff: verbosity level -1 out of range\n"},
        refusal{"original_missing", {"-i", "/nonexistent.pgm", camera},
                "wavelet_diff: unable to open original image file /nonexistent.pgm\n"},
        refusal{"input_missing", {"-i", camera, "/nonexistent.pgm"}, "wavelet_diff: unable to open input file /nonexistent.pgm\n"},
        refusal{"sizes_differ", {"-i", camera, rocket},
                "wavelet_diff: input image " + rocket + " does not match dimensions of original image " + camera + "\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// A bare filter file name found neither in the working folder nor beside
// the program: the lookup's message, status 1.
TEST(wavelet_diff, bare_filter_file_name_not_found)
{
    scratch_dir dir;
    const tool_result r = run_tool("wavelet_diff", {"-P", "-F", "missing.dat", "-i", camera, camera}, "", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("wavelet_diff: filter definition file missing.dat found neither", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
