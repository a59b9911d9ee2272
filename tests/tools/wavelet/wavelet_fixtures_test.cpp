// The wavelet-domain programs against outputs stored in fixtures/: each case
// runs a program on small real crops (camera 128 x 128, rocket 96 x 64, a
// dark corner of astronaut 64 x 64) with fixed signatures and compares its output file and standard output byte for
// byte with the stored ones (standard output stays empty). The stored outputs were made by an earlier build,
// so any change to the transform, the kernels or the tools' memory handling
// that moves one bit shows here. Extractors and the difference tool read the
// stored marked images, so every case stands alone.
//
// To make the fixtures again (only when an output is meant to change):
//   wavelet_fixtures_test --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_write*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_run.h"

namespace {

const std::string filter_file = PGM_WATERMARK_FILTER_FILE;

std::string fixture(const std::string& name) { return test_path("tools/wavelet/fixtures/" + name); }

struct fixture_case {
    const char* what;
    const char* program;
    std::vector<std::string> args;  // "%name": fixture file; "-F" gets the filter file
    const char* output;             // fixture of the -o file
    const char* err_fixture;        // fixture of standard error, or "" when it must be empty
};

// The marked images of the embedder cases are the inputs of the extractors.
const std::vector<fixture_case> cases = {
    {"ki_embed_camera_periodic_d4", "ki_embed", {"-s", "%ki.kisg", "%camera128.pgm"},
     "ki_camera_e2f1.pgm", ""},
    {"ki_embed_camera_zero_cdf97", "ki_embed", {"-e", "0", "-f", "2", "-s", "%ki.kisg", "%camera128.pgm"},
     "ki_camera_e0f2.pgm", ""},
    {"ki_embed_camera_symmetric_legall", "ki_embed",
     {"-e", "4", "-f", "3", "-l", "4", "-s", "%ki.kisg", "%camera128.pgm"}, "ki_camera_e4f3.pgm", ""},
    {"ki_embed_rocket_periodic_d8", "ki_embed", {"-f", "4", "-l", "2", "-s", "%ki.kisg", "%rocket96x64.pgm"},
     "ki_rocket_e2f4.pgm", ""},
    {"ki_embed_rocket_symmetric_cdf97", "ki_embed",
     {"-e", "4", "-f", "2", "-s", "%ki.kisg", "%rocket96x64.pgm"}, "ki_rocket_e4f2.pgm", ""},
    {"ki_extract_camera_periodic_d4", "ki_extract",
     {"-s", "%ki.kisg", "-i", "%camera128.pgm", "%ki_camera_e2f1.pgm"}, "ki_camera_e2f1.kiwm", ""},
    {"ki_extract_camera_zero_cdf97", "ki_extract",
     {"-e", "0", "-f", "2", "-s", "%ki.kisg", "-i", "%camera128.pgm", "%ki_camera_e0f2.pgm"},
     "ki_camera_e0f2.kiwm", ""},
    {"ki_extract_camera_symmetric_legall", "ki_extract",
     {"-e", "4", "-f", "3", "-l", "4", "-s", "%ki.kisg", "-i", "%camera128.pgm", "%ki_camera_e4f3.pgm"},
     "ki_camera_e4f3.kiwm", ""},
    {"ki_extract_rocket_periodic_d8", "ki_extract",
     {"-f", "4", "-l", "2", "-s", "%ki.kisg", "-i", "%rocket96x64.pgm", "%ki_rocket_e2f4.pgm"},
     "ki_rocket_e2f4.kiwm", ""},
    {"ki_extract_rocket_symmetric_cdf97", "ki_extract",
     {"-e", "4", "-f", "2", "-s", "%ki.kisg", "-i", "%rocket96x64.pgm", "%ki_rocket_e4f2.pgm"},
     "ki_rocket_e4f2.kiwm", ""},
    {"xe_embed_rocket_periodic_d4", "xe_embed", {"-s", "%xe.xesg", "%rocket96x64.pgm"},
     "xe_rocket_e2f1.pgm", ""},
    {"xe_embed_camera_symmetric_legall", "xe_embed",
     {"-e", "4", "-f", "3", "-s", "%xe.xesg", "%camera128.pgm"}, "xe_camera_e4f3.pgm", ""},
    {"xe_extract_rocket_periodic_d4", "xe_extract", {"-s", "%xe.xesg", "%xe_rocket_e2f1.pgm"},
     "xe_rocket_e2f1.xewm", ""},
    {"xe_extract_camera_symmetric_legall", "xe_extract",
     {"-e", "4", "-f", "3", "-s", "%xe.xesg", "%xe_camera_e4f3.pgm"}, "xe_camera_e4f3.xewm", ""},
    {"dg_embed_camera_periodic_d4", "dg_embed", {"-s", "%dg.dgsg", "%camera128.pgm"},
     "dg_camera_e2f1.pgm", ""},
    {"dg_embed_rocket_zero_d8", "dg_embed", {"-e", "0", "-f", "4", "-s", "%dg.dgsg", "%rocket96x64.pgm"},
     "dg_rocket_e0f4.pgm", ""},
    {"dg_extract_camera_periodic_d4", "dg_extract", {"-s", "%dg.dgsg", "%dg_camera_e2f1.pgm"},
     "dg_camera_e2f1.dgwm", ""},
    {"dg_extract_rocket_zero_d8", "dg_extract",
     {"-e", "0", "-f", "4", "-s", "%dg.dgsg", "%dg_rocket_e0f4.pgm"}, "dg_rocket_e0f4.dgwm", ""},
    {"xa_embed_camera_periodic_d4", "xa_embed", {"-s", "%xa.xasg", "%camera128.pgm"},
     "xa_camera_e2f1.pgm", ""},
    {"xa_embed_rocket_symmetric_legall", "xa_embed",
     {"-e", "4", "-f", "3", "-l", "3", "-s", "%xa.xasg", "%rocket96x64.pgm"}, "xa_rocket_e4f3.pgm", ""},
    {"xa_extract_camera_periodic_d4", "xa_extract",
     {"-s", "%xa.xasg", "-i", "%camera128.pgm", "%xa_camera_e2f1.pgm"}, "xa_camera_e2f1.xawm", ""},
    {"xa_extract_rocket_symmetric_legall", "xa_extract",
     {"-e", "4", "-f", "3", "-l", "3", "-s", "%xa.xasg", "-i", "%rocket96x64.pgm", "%xa_rocket_e4f3.pgm"},
     "xa_rocket_e4f3.xawm", ""},
    {"zh_embed_camera_periodic_d4", "zh_embed", {"-s", "%zh.zhsg", "%camera128.pgm"},
     "zh_camera_e2f1.pgm", ""},
    {"zh_embed_rocket_zero_d8", "zh_embed",
     {"-e", "0", "-f", "4", "-l", "3", "-s", "%zh.zhsg", "%rocket96x64.pgm"}, "zh_rocket_e0f4.pgm", ""},
    {"zh_extract_camera_periodic_d4", "zh_extract",
     {"-s", "%zh.zhsg", "-i", "%camera128.pgm", "%zh_camera_e2f1.pgm"}, "zh_camera_e2f1.zhwm", ""},
    {"zh_extract_rocket_zero_d8", "zh_extract",
     {"-e", "0", "-f", "4", "-l", "3", "-s", "%zh.zhsg", "-i", "%rocket96x64.pgm", "%zh_rocket_e0f4.pgm"},
     "zh_rocket_e0f4.zhwm", ""},
    // A dark corner: many coefficients of 0, so the level thresholds fall
    // among ties and at or below zero.
    {"zh_embed_astronaut_dark_periodic_d4", "zh_embed",
     {"-l", "3", "-s", "%zh.zhsg", "%astronaut64.pgm"}, "zh_astronaut_e2f1.pgm", ""},
    {"zh_embed_astronaut_dark_zero_cdf97", "zh_embed",
     {"-e", "0", "-f", "2", "-l", "3", "-s", "%zh.zhsg", "%astronaut64.pgm"}, "zh_astronaut_e0f2.pgm",
     ""},
    {"zh_extract_astronaut_dark_periodic_d4", "zh_extract",
     {"-l", "3", "-s", "%zh.zhsg", "-i", "%astronaut64.pgm", "%zh_astronaut_e2f1.pgm"},
     "zh_astronaut_e2f1.zhwm", ""},
    {"zh_extract_astronaut_dark_zero_cdf97", "zh_extract",
     {"-e", "0", "-f", "2", "-l", "3", "-s", "%zh.zhsg", "-i", "%astronaut64.pgm",
      "%zh_astronaut_e0f2.pgm"},
     "zh_astronaut_e0f2.zhwm", ""},
    {"wavelet_diff_camera_image_and_bands", "wavelet_diff",
     {"-q", "-i", "%camera128.pgm", "%ki_camera_e2f1.pgm"}, "diff_camera_e2f2.pgm",
     "diff_camera_e2f2.txt"},
    {"wavelet_diff_rocket_symmetric_per_band", "wavelet_diff",
     {"-e", "4", "-f", "3", "-m", "-1", "-i", "%rocket96x64.pgm", "%dg_rocket_e0f4.pgm"},
     "diff_rocket_e4f3.pgm", ""},
    {"wavelet_diff_rocket_measures_only", "wavelet_diff",
     {"-P", "-q", "-f", "4", "-l", "2", "-i", "%rocket96x64.pgm", "%ki_rocket_e2f4.pgm"},
     "diff_rocket_e2f4.txt", ""},
    {"wavelet_diff_camera_factor_zero_padding", "wavelet_diff",
     {"-m", "3", "-e", "0", "-f", "1", "-l", "3", "-i", "%camera128.pgm", "%ki_camera_e0f2.pgm"},
     "diff_camera_e0f1_m3.pgm", ""},
    {"wavelet_diff_rocket_zero_image", "wavelet_diff", {"-p", "-l", "3", "%rocket96x64.pgm"},
     "diff_rocket_zero.pgm", "diff_rocket_zero.txt"},
    {"wavelet_diff_rocket_maxval_100", "wavelet_diff",
     {"-p", "-i", "%rocket96x64.pgm", "%rocket96x64_d100.pgm"}, "diff_rocket_d100.pgm",
     "diff_rocket_d100.txt"},
};

// The case's arguments with fixture paths, the filter file and "-o path".
std::vector<std::string> arguments(const fixture_case& c, const std::string& out)
{
    std::vector<std::string> args = {"-F", filter_file, "-o", out};
    for (const std::string& a : c.args)
        args.push_back(a[0] == '%' ? fixture(a.substr(1)) : a);
    return args;
}

class wavelet_fixtures : public ::testing::TestWithParam<fixture_case> {};

TEST_P(wavelet_fixtures, output_bytes_as_stored)
{
    const fixture_case& c = GetParam();
    const scratch_dir dir;
    const std::string out = dir.file("out");
    const tool_result r = run_tool(c.program, arguments(c, out));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(read_file(out) == read_file(fixture(c.output))) << c.output << " differs";
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, *c.err_fixture ? read_file(fixture(c.err_fixture)) : "");
}

INSTANTIATE_TEST_SUITE_P(stored, wavelet_fixtures, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.what); });

// Writes the fixtures in table order (embedders before the extractors that
// read their images); disabled, run only on purpose.
TEST(wavelet_fixtures_writer, DISABLED_write)
{
    for (const fixture_case& c : cases) {
        const tool_result r = run_tool(c.program, arguments(c, fixture(c.output)));
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        if (*c.err_fixture)
            write_file(fixture(c.err_fixture), r.err);
    }
}

}  // namespace
