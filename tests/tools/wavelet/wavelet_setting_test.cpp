// The wavelet setting of ki_embed and ki_extract: which filtering methods
// they run, the repeated Haar bank and where a bare filter definition file
// name is found.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "testkit.h"

namespace {

const std::string filter_file = PGM_WATERMARK_FILTER_FILE;
const std::string camera = data_path("images/camera.pgm");

// A KISG file of 200 values written by ki_sig_gen with the given options.
std::string generated_kisg(const std::vector<std::string>& options)
{
    std::vector<std::string> args = {"-S", "1", "-n", "200"};
    args.insert(args.end(), options.begin(), options.end());
    const tool_result r = run_tool("ki_sig_gen", args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

constexpr int method_line = 6;
constexpr int filter_line = 7;

// The program's arguments besides -s and -o: the extractor takes the
// original as well.
std::vector<std::string> image_args(const std::string& prog)
{
    if (prog == "ki_extract")
        return {"-i", camera, camera};
    return {camera};
}

// Runs prog on camera.pgm with the signature text and extra options; the
// output goes to a file of the scratch folder, returned in `out`.
tool_result run_with(const std::string& prog, const std::string& kisg,
                     const std::vector<std::string>& options, const scratch_dir& dir,
                     std::string& out)
{
    write_file(dir.file("s.kisg"), kisg);
    std::vector<std::string> args = {"-s", dir.file("s.kisg"), "-o", dir.file("out")};
    args.insert(args.end(), options.begin(), options.end());
    for (const std::string& a : image_args(prog))
        args.push_back(a);
    const tool_result r = run_tool(prog, args);
    out = read_file(dir.file("out"));
    return r;
}

// ---- filtering methods ------------------------------------------------------

struct method_case {
    const char* prog;
    const char* source;  // "option", "file", or "unreadable" (a method line that is no number)
    int method;          // the method the message names (an unreadable line: the file)
};

void PrintTo(const method_case& c, std::ostream* os)
{
    *os << c.prog << " " << c.source << " " << c.method;
}

class method_refusals : public ::testing::TestWithParam<method_case> {};

TEST_P(method_refusals, one_message_status_1_and_an_empty_output)
{
    const method_case& c = GetParam();
    const std::string m = std::to_string(c.method);
    const std::string source = c.source;
    std::string kisg = generated_kisg({"-F", filter_file});
    std::vector<std::string> options;
    if (source == "option")
        options = {"-e", m};
    else if (source == "file")
        kisg = generated_kisg({"-F", filter_file, "-e", m});
    else
        kisg = with_line(kisg, method_line, "two");
    scratch_dir dir;
    std::string out;
    const tool_result r = run_with(c.prog, kisg, options, dir, out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // a line that is no number makes the file invalid
    EXPECT_EQ(r.err, std::string(c.prog) + (source == "unreadable"
                                                ? ": invalid signature file " + dir.file("s.kisg") + "\n"
                                                : ": wavelet filtering method " + m + " out of range\n"));
    EXPECT_EQ(out, "");
}

std::vector<method_case> method_cases()
{
    std::vector<method_case> cases;
    for (const char* prog : {"ki_embed", "ki_extract"}) {
        for (const char* source : {"option", "file"})
            for (int m : {1, 3, 5, 6, -1})
                cases.push_back({prog, source, m});
        cases.push_back({prog, "unreadable", -1});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(cases, method_refusals, ::testing::ValuesIn(method_cases()),
                         [](const auto& info) {
                             const method_case& c = info.param;
                             return std::string(c.prog) + "_" + c.source + "_" +
                                    (c.method < 0 ? "minus" + std::to_string(-c.method)
                                                  : std::to_string(c.method));
                         });

// The three methods whose kernels invert each other run, from the option and
// from the file. Haar's taps reach no border of an even-sized band, so the
// three boundary rules mark camera.pgm alike, and closely (an odd method
// gives an all-black image, about 4.7 dB).
TEST(wavelet_methods, zero_two_and_four_run)
{
    std::string marked[3];
    int i = 0;
    for (const std::string m : {"0", "2", "4"}) {
        SCOPED_TRACE("method " + m);
        scratch_dir dir;
        const std::string kisg = generated_kisg({"-F", filter_file, "-f", "5", "-e", m});
        std::string& from_file = marked[i++];
        std::string from_option, values;
        ASSERT_EQ(run_with("ki_embed", kisg, {}, dir, from_file).status, 0);
        ASSERT_EQ(run_with("ki_embed", with_line(kisg, method_line, "7"), {"-e", m}, dir,
                           from_option).status, 0);
        EXPECT_EQ(from_file, from_option);
        write_file(dir.file("marked.pgm"), from_file);
        const tool_result diff =
            run_tool("pixel_diff", {"-P", "-i", camera, dir.file("marked.pgm")});
        ASSERT_EQ(diff.status, 0) << diff.err;
        const double psnr = stat_value(diff.out, "PSNR");
        ASSERT_FALSE(std::isnan(psnr)) << diff.out;
        EXPECT_GT(psnr, 40.0);
        const tool_result x = run_with("ki_extract", kisg, {}, dir, values);
        EXPECT_EQ(x.status, 0) << x.err;
        EXPECT_EQ(values.rfind("KIWM\n", 0), 0u);
    }
    EXPECT_EQ(marked[0], marked[1]);
    EXPECT_EQ(marked[1], marked[2]);
}

// ---- the repeated Haar bank ---------------------------------------------------

// filter.dat's bank 0 (Haar) written twice: bank 1 of that file is bank 0,
// which neither -f nor a header can name.
std::string haar_twice()
{
    const std::string all = read_file(filter_file);
    const std::size_t first = all.find("# 0: Haar");
    const std::size_t second = all.find("# 1:");
    const std::string haar = all.substr(first, second - first);
    return haar + haar;
}

// -f 5 (from ki_sig_gen's file or from the option) marks exactly as bank 0;
// bank 1 marks otherwise.
TEST(haar_bank, bank_5_marks_as_bank_0)
{
    const std::string bank5 = generated_kisg({"-F", filter_file, "-f", "5"});
    std::istringstream lines(bank5);
    std::string line;
    for (int i = 0; i < filter_line; ++i)
        std::getline(lines, line);
    ASSERT_EQ(line, "5");
    const std::string bank1 = with_line(bank5, filter_line, "1");

    for (const char* prog : {"ki_embed", "ki_extract"}) {
        SCOPED_TRACE(prog);
        scratch_dir dir;
        const std::string haar = dir.file("haar.dat");
        write_file(haar, haar_twice());
        std::string by_file, by_option, by_bank0, by_bank1;
        ASSERT_EQ(run_with(prog, bank5, {}, dir, by_file).status, 0);
        ASSERT_EQ(run_with(prog, bank1, {"-f", "5"}, dir, by_option).status, 0);
        ASSERT_EQ(run_with(prog, bank1, {"-F", haar}, dir, by_bank0).status, 0);
        ASSERT_EQ(run_with(prog, bank1, {}, dir, by_bank1).status, 0);
        EXPECT_FALSE(by_file.empty());
        EXPECT_EQ(by_file, by_bank0);
        EXPECT_EQ(by_option, by_bank0);
        EXPECT_NE(by_bank1, by_bank0);
    }
}

// ---- filter definition file lookup ------------------------------------------

// ki_sig_gen stores the bare name "filter.dat"; run from a folder without
// it, the programs take the one beside them.
TEST(filter_lookup, bare_name_found_beside_the_program)
{
    scratch_dir dir;
    write_file(dir.file("s.kisg"), generated_kisg({}));
    ASSERT_FALSE(file_exists(dir.file("filter.dat")));
    for (const char* prog : {"ki_embed", "ki_extract"}) {
        SCOPED_TRACE(prog);
        std::vector<std::string> args = {"-s", "s.kisg"};
        for (const std::string& a : image_args(prog))
            args.push_back(a);
        const tool_result bare = run_tool(prog, args, "", dir.path());
        ASSERT_EQ(bare.status, 0) << bare.err;
        EXPECT_EQ(bare.err, "");
        args.insert(args.begin(), {"-F", filter_file});
        const tool_result named = run_tool(prog, args, "", dir.path());
        ASSERT_EQ(named.status, 0) << named.err;
        EXPECT_EQ(bare.out, named.out);
    }
}

// A filter.dat in the working folder comes first, and messages keep the bare
// name: this one holds no bank 1.
TEST(filter_lookup, working_folder_comes_first)
{
    scratch_dir dir;
    write_file(dir.file("s.kisg"), generated_kisg({}));
    write_file(dir.file("filter.dat"), "# no banks\n");
    const tool_result r = run_tool("ki_embed", {"-s", "s.kisg", "-o", "out", camera}, "", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "init_dwt(): unable to open filter definition file filter.dat\n"
              "ki_embed: wavelet transform not set up (filter definition file filter.dat, "
              "filter number 1)\n");
    EXPECT_EQ(read_file(dir.file("out")), "");
}

// A program without filter.dat beside it, run from a folder without one,
// names both places and -F.
TEST(filter_lookup, missing_everywhere_names_both_places)
{
    scratch_dir programs, work;
    const std::string copy = copy_program("ki_embed", programs);
    write_file(work.file("s.kisg"), generated_kisg({}));
    const std::string cmd = "cd '" + work.path() + "' && '" + copy +
                            "' -s s.kisg -o out '" + camera + "' 2>err";
    const int status = run_shell(cmd);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string folder = std::filesystem::canonical(programs.path()).string();
    EXPECT_EQ(read_file(work.file("err")),
              copy + ": filter definition file filter.dat found neither in the working folder "
                     "nor beside the program in " + folder + ", use -F file option\n");
    EXPECT_EQ(read_file(work.file("out")), "");
}

}  // namespace
