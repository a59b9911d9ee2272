// dg_embed and dg_extract on real images, alone and in the whole chain with
// dg_sig_gen, JPEG compression and dg_compare.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testkit.h"

namespace {

// dg_sig_gen gets this path with -F; the embedder and extractor runs below name just the signature
// and take the filter file from there.
const std::string filter_file = PGM_WATERMARK_FILTER_FILE;
const std::string camera = data_path("images/camera.pgm");
// The odd height matters: 427 = 53 * 8 + 3, so the embedder refuses this image at three levels,
// while the extractor measures it.
const std::string rocket = data_path("images/rocket.pgm");  // 640 x 427

// DGSG lines (from 1): 2 n, 3 levels, 4 alpha, 5 casting threshold,
// 6 detection threshold, 7 method, 8 filter, 9 file, then the values.
enum dgsg_line { n_line = 2, levels_line, alpha_line, cast_line, detect_line };

// The signature cut to its first k values.
std::string first_values(const std::string& text, int k)
{
    // Sets the count field along with the cut, so header and values agree: k = 500 leaves 9 header
    // lines and 500 values, 509 lines. k must not exceed the number of values in the text, since
    // resize would then add empty lines.
    std::vector<std::string> l = lines_of(with_line(text, n_line, std::to_string(k)));
    l.resize(static_cast<std::size_t>(9 + k));
    return joined(l);
}

// A DG signature of the generator's defaults (alpha 0.2, casting 40,
// detection 50, three levels, bank 1, method 2), 1000 values.
std::string generated_signature(int seed)
{
    const tool_result r = run_tool("dg_sig_gen", {"-S", std::to_string(seed), "-n", "1000", "-F", filter_file});
    // A failed run is recorded and the text still returned, because ASSERT can be used in
    // functions returning void alone.
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// A scratch file name: the prefix, a running number, the suffix. Appended in
// place: gcc 12 warns falsely (-Wrestrict) on "literal" + a temporary string.
std::string numbered(std::string prefix, int n, const char* suffix = "")
{
    prefix += std::to_string(n);
    prefix += suffix;
    return prefix;
}

// strtod reads the number at the start of the text and gives 0 if there is none. A 0 would pass
// the upper bounds in dg_chain, so the caller checks the exit status of dg_compare before it
// converts.
double ratio(const std::string& compare_out) { return std::strtod(compare_out.c_str(), nullptr); }

// A test gets a scratch folder with a fresh signature in it. signature() stores a variant and
// returns its path, marked() embeds and returns the path of the image, dgwm() extracts and returns
// the text itself; the last two run their program through output_of().
class dg_tools : public ::testing::Test {
protected:
    // Must stay ahead of sig, whose initialiser calls dir.file(): members are built in order of
    // declaration.
    scratch_dir dir;
    std::string sig_text = generated_signature(1);
    std::string sig = dir.file("s.dgsg");
    // Shared by the helpers that number their files and raised before use, so a path handed out
    // earlier in a test is not overwritten by a later call.
    int files = 0;

    void SetUp() override { write_file(sig, sig_text); }

    std::string signature(const std::string& text)
    {
        const std::string path = dir.file(numbered("v", ++files, ".dgsg"));
        write_file(path, text);
        return path;
    }
    // Runs a program with -o into a fresh file and returns the file's bytes.
    std::string output_of(const std::string& tool, std::vector<std::string> args, tool_result* result = nullptr)
    {
        const std::string out = dir.file(numbered("o", ++files));
        // The option pair goes in front, since callers put the image last. args is a copy, so the
        // caller's vector stays as it was.
        args.insert(args.begin(), {"-o", out});
        const tool_result r = run_tool(tool, args);
        EXPECT_EQ(r.status, 0) << r.err;
        if (result)
            *result = r;
        return read_file(out);
    }
    std::string marked(const std::vector<std::string>& args, const std::string& host = camera)
    {
        std::vector<std::string> a = args;
        a.push_back(host);
        // The number is taken here and output_of() takes the next one: as the first helper called
        // in a test, this writes the program's output to o2 and then the same bytes to m1.pgm,
        // whose path is returned.
        const std::string path = dir.file(numbered("m", ++files, ".pgm"));
        write_file(path, output_of("dg_embed", a));
        return path;
    }
    std::string dgwm(const std::vector<std::string>& args, const std::string& image)
    {
        std::vector<std::string> a = args;
        a.push_back(image);
        return output_of("dg_extract", a);
    }
    std::string crop(int w, int h)
    {
        return crop_copy(camera, w, h, dir.file(std::to_string(w) + "x" + std::to_string(h) + ".pgm"));
    }
};

// "%d %f %f": an integer and two reals of six decimals.
bool band_line(const std::string& l)
{
    int m;
    double z, s;
    char rest;
    // The trailing %c catches anything after the second real, which would make the result 4. The
    // last test wants the point seven characters from the end: "0 0.000000 0.000000" has 19
    // characters and its point at index 12. The size test comes first because l.size() - 7 would
    // wrap around on a very short text.
    return std::sscanf(l.c_str(), "%d %lf %lf%c", &m, &z, &s, &rest) == 3 && m >= 0 &&
           l.find(' ') != std::string::npos && l.size() > 8 && l[l.size() - 7] == '.';
}

TEST_F(dg_tools, dgwm_holds_three_lines_per_level)
{
    const std::string m = marked({"-s", sig});
    struct levels_case {
        std::vector<std::string> options;
        std::string levels, alpha;
    };
    const levels_case cases[] = {
        {{}, "3", "0.200000"},                      // the file's levels
        {{"-l", "2"}, "2", "0.200000"},             // -l wins: two levels, six lines
        {{"-l", "4", "-a", "0.5"}, "4", "0.500000"},  // the alpha line is the detector's
    };
    for (const levels_case& c : cases) {
        std::vector<std::string> args = {"-s", sig};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::vector<std::string> l = lines_of(dgwm(args, m));
        // Three bands for a level, after the three header lines: levels "4" gives 12 band lines
        // and 15 lines in all.
        const std::size_t bands = 3 * std::stoul(c.levels);
        ASSERT_EQ(l.size(), 3 + bands) << c.levels;
        EXPECT_EQ(l[0], "DGWM");
        EXPECT_EQ(l[1], c.levels);
        EXPECT_EQ(l[2], c.alpha);
        for (std::size_t i = 3; i < l.size(); ++i)
            EXPECT_TRUE(band_line(l[i])) << l[i];
    }
    // -l 2 measures the first two levels of the same decomposition
    const std::vector<std::string> three = lines_of(dgwm({"-s", sig}, m));
    // The comparison skips the header with begin() + 3 because its levels line differs. Equal band
    // lines mean that measuring fewer levels leaves the earlier lines as they were.
    const std::vector<std::string> two = lines_of(dgwm({"-s", sig, "-l", "2"}, m));
    EXPECT_EQ(std::vector<std::string>(two.begin() + 3, two.end()),
              std::vector<std::string>(three.begin() + 3, three.begin() + 9));
    // L = 1 from the file: the first three band lines
    const std::vector<std::string> one =
        lines_of(dgwm({"-s", signature(with_line(sig_text, levels_line, "1"))}, m));
    EXPECT_EQ(std::vector<std::string>(one.begin() + 3, one.end()),
              std::vector<std::string>(three.begin() + 3, three.begin() + 6));
}

// n always comes from the file; -n is only range-tested, before the
// signature is read.
TEST_F(dg_tools, watermark_length_from_the_file)
{
    const std::string m = marked({"-s", sig});
    const std::string all = dgwm({"-s", sig}, m);
    EXPECT_EQ(dgwm({"-s", sig, "-n", "500"}, m), all);
    // Cutting n in the file itself does matter: values are taken by position modulo n, so with n =
    // 500 position 500 takes value 0 again instead of value 500.
    EXPECT_NE(dgwm({"-s", signature(first_values(sig_text, 500))}, m), all);

    // The wrong magic makes reading this file fail, so a message about the length shows that -n
    // was tested first.
    const std::string bad = signature("XXXX\n");
    // 0 and 32001 are refused, while the run after the loop takes 32000, more than the 1000 values
    // in the file.
    for (const char* n : {"0", "32001", "-5"}) {
        const tool_result r = run_tool("dg_extract", {"-s", bad, "-n", n, m});
        EXPECT_EQ(r.status, 1) << n;
        EXPECT_EQ(r.err, std::string("dg_extract: watermark length ") + n + " out of range\n");
    }
    EXPECT_EQ(run_tool("dg_extract", {"-s", sig, "-n", "32000", "-o", dir.file("x"), m}).status, 0);
}

// Each program uses its own threshold field; -t replaces it.
TEST_F(dg_tools, thresholds)
{
    const std::string m = marked({"-s", sig});
    const std::string base = dgwm({"-s", sig}, m);
    // detector: -t 30 is the file's detection field at 30; the casting field is unused
    const std::string t30 = dgwm({"-s", sig, "-t", "30"}, m);
    // Without this the next equality would also hold if both the option and the field were
    // ignored.
    EXPECT_NE(t30, base);
    EXPECT_EQ(dgwm({"-s", signature(with_line(sig_text, detect_line, "30.000000"))}, m), t30);
    EXPECT_EQ(dgwm({"-s", signature(with_line(sig_text, cast_line, "7.000000"))}, m), base);
    // embedder: -t 30 is the file's casting field at 30; the detection field is unused
    const std::string e_base = read_file(m);
    const std::string e30 = read_file(marked({"-s", sig, "-t", "30"}));
    EXPECT_NE(e30, e_base);
    EXPECT_EQ(read_file(marked({"-s", signature(with_line(sig_text, cast_line, "30.000000"))})), e30);
    EXPECT_EQ(read_file(marked({"-s", signature(with_line(sig_text, detect_line, "7.000000"))})), e_base);
}

// The embedder always works on three levels; -v changes nothing.
TEST_F(dg_tools, levels_and_verbosity_without_effect_in_the_embedder)
{
    const std::string base = read_file(marked({"-s", sig}));
    EXPECT_EQ(base.substr(0, 15), "P5\n512 512\n255\n");
    // The image must differ from the host; otherwise the equalities below would hold for an
    // embedder that marks nothing.
    EXPECT_NE(base, read_file(camera));
    // 5 lies above and 1 below the three levels in use, so neither a larger nor a smaller field
    // may change the bytes.
    EXPECT_EQ(read_file(marked({"-s", signature(with_line(sig_text, levels_line, "5"))})), base);
    EXPECT_EQ(read_file(marked({"-s", sig, "-l", "5"})), base);
    EXPECT_EQ(read_file(marked({"-s", signature(with_line(sig_text, levels_line, "1"))})), base);

    tool_result quiet, loud;
    const std::string a = output_of("dg_embed", {"-s", sig, camera}, &quiet);
    const std::string b = output_of("dg_embed", {"-v", "5", "-s", sig, camera}, &loud);
    EXPECT_EQ(a, b);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(loud.err, "");
    const std::string x = output_of("dg_extract", {"-s", sig, camera}, &quiet);
    const std::string y = output_of("dg_extract", {"-v", "5", "-s", sig, camera}, &loud);
    EXPECT_EQ(x, y);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(loud.err, "");
}

// Standard streams: the same bytes as with files.
TEST_F(dg_tools, standard_streams)
{
    const std::string m = marked({"-s", sig});
    // Without an image name the program reads standard input, given here as the third argument,
    // and without -o the image comes out on standard output. The extractor run below names the
    // input with "-" instead.
    tool_result r = run_tool("dg_embed", {"-s", sig}, read_file(camera));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_file(m));
    r = run_tool("dg_extract", {"-s", sig, "-"}, read_file(m));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dgwm({"-s", sig}, m));
    // the detector measures any size
    r = run_tool("dg_extract", {"-s", sig, rocket});
    EXPECT_EQ(r.status, 0) << r.err;
    // Three header lines and three levels of three bands: 3 + 9 = 12.
    EXPECT_EQ(lines_of(r.out).size(), 12u);
}

TEST_F(dg_tools, refusals)
{
    const std::string c24 = crop(24, 24);
    // The sides are divisible by 8 and large enough for three levels, so a case that uses this
    // image at the default depth fails for its own reason and not for the size.
    const std::string c64 = crop(64, 64);
    const std::string n0 = signature(with_line(sig_text, n_line, "0"));
    const std::string neg = signature(with_line(sig_text, levels_line, "-2"));
    const std::string bad = signature("DGWM\n1000\n");
    // Cut to 999 values, which also sets the count to 999; the count is then put back to 1000, so
    // the header promises one value more than follows.
    const std::string short_values = signature(with_line(first_values(sig_text, 999), n_line, "1000"));
    struct dg_refusal {
        std::string tool;
        std::vector<std::string> args;
        std::string err;  // after "<tool>: "
    };
    const dg_refusal cases[] = {
        {"dg_embed", {"-s", n0, c64}, "watermark length 0 out of range\n"},
        {"dg_extract", {"-s", n0, c64}, "watermark length 0 out of range\n"},
        {"dg_embed", {"-s", short_values, c64}, "invalid signature file " + short_values + "\n"},
        {"dg_extract", {"-s", short_values, c64}, "invalid signature file " + short_values + "\n"},
        {"dg_embed", {"-s", sig, c24}, "decomposition level 3 not possible (max. 2), image size is 24 x 24\n"},
        {"dg_extract", {"-s", sig, "-l", "5", c64},
         "decomposition level 5 not possible (max. 4), image size is 64 x 64\n"},
        {"dg_extract", {"-s", neg, c64}, "decomposition level -2 out of range\n"},
        {"dg_embed", {"-s", sig, rocket}, "image size 640 x 427 is not a multiple of 8, needed for 3 levels\n"},
        {"dg_embed", {"-t", "0", "-s", sig, c64}, "casting threshold 0.000000 out of range\n"},
        {"dg_extract", {"-t", "0", "-s", sig, c64}, "detection threshold 0.000000 out of range\n"},
        {"dg_extract", {"-t", "-1.5", "-s", sig, c64}, "detection threshold -1.500000 out of range\n"},
        {"dg_embed", {"-a", "0", "-s", sig, c64}, "alpha factor 0.000000 out of range\n"},
        {"dg_extract", {"-l", "0", "-s", sig, c64}, "decomposition level 0 out of range\n"},
        {"dg_extract", {"-n", "32001", "-s", sig, c64}, "watermark length 32001 out of range\n"},
        {"dg_embed", {c64}, "signature file not specified, use -s file option\n"},
        {"dg_extract", {c64}, "signature file not specified, use -s file option\n"},
        {"dg_embed", {"-s", bad, c64}, "invalid signature file " + bad + "\n"},
        {"dg_extract", {"-s", bad, c64}, "invalid signature file " + bad + "\n"},
        {"dg_extract", {"-s", sig, dir.file("missing.pgm")},
         "unable to open input file " + dir.file("missing.pgm") + "\n"},
    };
    for (const dg_refusal& c : cases) {
        // -o comes before the case's own arguments, so the output file is already named when a bad
        // option such as -t 0 is reached.
        std::vector<std::string> args = {"-o", "@out"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_refusal({.program = c.tool, .args = args, .message = c.err, .output_created = true}, dir);
    }
}

TEST(dg_tools_usage, usage_texts_word_for_word)
{
    const std::string embed =
        "usage: dg_embed [-a n] [-e n] [-f n] [-F file] [-h] [-l n] [-o file] [-t n] [-v n] -s file file\n\n"
        "\t-a n\t\talpha factor/embedding strength\n"
        "\t-e n\t\twavelet filtering method\n"
        "\t-f n\t\tfilter number\n"
        "\t-F file\t\tfilter definition file\n"
        "\t-h\t\tprint usage\n"
        "\t-l n\t\tdecomposition levels\n"
        "\t-o file\t\toutput (watermarked) file\n"
        "\t-s file\t\tsignature to embed in input image\n"
        "\t-t n\t\tcasting threshold\n"
        "\t-v n\t\tverbosity level\n";
    const std::string extract =
        "usage: dg_extract [-a n] [-e n] [-f n] [-F file] [-h] [-l n] [-n n] [-o file] [-v n] [-t n] -s file file\n\n"
        "\t-a n\t\talpha factor\n"
        "\t-e n\t\twavelet filtering method\n"
        "\t-f n\t\tfilter number\n"
        "\t-F file\t\tfilter definition file\n"
        "\t-h\t\tprint usage\n"
        "\t-l n\t\tdecomposition levels\n"
        "\t-n n\t\twatermark length\n"
        "\t-o file\t\tfile for extracted watermark\n"
        "\t-s file\t\toriginal signature file\n"
        "\t-t n\t\tdetection threshold\n"
        "\t-v n\t\tverbosity level\n";
    for (const auto& [tool, text] : {std::pair{"dg_embed", embed}, std::pair{"dg_extract", extract}}) {
        // Both ways print to standard error: -h returns 0 with the bare text, an unknown option
        // returns 1 with getopt's line in front of it.
        tool_result r = run_tool(tool, {"-h"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, text);
        r = run_tool(tool, {"-x"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string(tool) + ": invalid option -- 'x'\n" + text);
    }
}

// The whole chain on the textured and the smooth test images.
class dg_chain : public ::testing::TestWithParam<const char*> {};

TEST_P(dg_chain, marked_attacked_and_unmarked_ratios)
{
    scratch_dir dir;
    const std::string host = data_path(std::string("images/") + GetParam() + ".pgm");
    const std::string sig = dir.file("s.dgsg");
    write_file(sig, generated_signature(1));
    const std::string marked = dir.file("marked.pgm");
    ASSERT_EQ(run_tool("dg_embed", {"-s", sig, "-o", marked, host}).status, 0);
    int files = 0;  // every file the chain writes goes to the scratch folder
    const auto jpeg75 = [&](const std::string& in) {
        return jpeg_copy(in, 75, dir.file(numbered("q75_", ++files, ".pgm")));
    };
    const auto detected = [&](const std::string& image) {
        const std::string wm = dir.file(numbered("w", ++files, ".dgwm"));
        EXPECT_EQ(run_tool("dg_extract", {"-s", sig, "-o", wm, image}).status, 0);
        const tool_result r = run_tool("dg_compare", {"-C", wm});
        EXPECT_EQ(r.status, 0) << r.err;
        return ratio(r.out);
    };
    // The bounds leave a gap between 0.25 and 0.7, so a threshold in between tells marked from
    // unmarked images, before and after JPEG at quality 75.
    EXPECT_GE(detected(marked), 0.85);
    EXPECT_GE(detected(jpeg75(marked)), 0.7);
    EXPECT_LE(detected(host), 0.25);
    EXPECT_LE(detected(jpeg75(host)), 0.25);
}

// A value is an image name without folder and suffix. A new one needs sides divisible by 8, or
// dg_embed refuses it and the ASSERT on its status ends the test.
INSTANTIATE_TEST_SUITE_P(images, dg_chain, ::testing::Values("camera", "astronaut", "grass"));

}  // namespace
