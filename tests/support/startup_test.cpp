// The start-up helpers every program family shares: opening a named file
// and taking the single operand left after the options.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "startup.h"
#include "tool_run.h"

namespace {

// The %s takes the program name, so the tests expect "usage: prog".
const char* const usage_lines[] = {"usage: %s [-x] file\n\n", "\t-x\t\tan option\n"};

// Each test gets a new fixture, hence its own scratch folder, and the name "prog" that the
// expected messages start with.
class Startup : public ::testing::Test {
protected:
    void SetUp() override { set_program_name("prog"); }
    scratch_dir dir;
};

// The operand as single_operand sees it once getopt has stopped at `first`.
const char* operand_of(std::vector<std::string> words, int first)
{
    // The words and pointers are static so that a returned operand stays valid after this function
    // ends, until the next call replaces them.
    static std::vector<std::string> kept;
    static std::vector<char*> argv;
    kept = std::move(words);
    argv.clear();
    for (std::string& w : kept)
        argv.push_back(w.data());
    // A null pointer ends the array, as in the argv given to main.
    argv.push_back(nullptr);
    // Setting getopt's global index directly stands in for option parsing, which is not run here.
    optind = first;
    return single_operand(static_cast<int>(kept.size()), argv.data(), usage_lines);
}

}  // namespace

TEST_F(Startup, OpenNamedOpensInTheModeGiven)
{
    const std::string path = dir.file("out");
    std::FILE* f = open_named(path.c_str(), "output", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("written", f);
    // Closing flushes the text, so the second open can read it.
    std::fclose(f);
    f = open_named(path.c_str(), "input", "rb");
    // Seven bytes are read into eight zeroed ones, which leaves the terminator for the string
    // comparison.
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 7u);
    std::fclose(f);
    EXPECT_EQ(std::string(buf), "written");
}

TEST_F(Startup, OpenNamedRefusals)
{
    // The folder "none" does not exist, so the open has to fail.
    const std::string missing = dir.file("none/x");
    for (const char* what : {"input", "signature", "original"})
        EXPECT_EXIT(open_named(missing.c_str(), what, "r"), ::testing::ExitedWithCode(1),
                    "^prog: unable to open " + std::string(what) + " file " + missing + "\n$");
    // A name of 255 characters is opened; one of 256 is refused before any open.
    const std::string n255 = dir.file(std::string(255 - dir.path().size() - 1, 'f'));
    // The length counts the whole path: a folder path of 20 characters, one slash and 234 letters
    // make 255.
    ASSERT_EQ(n255.size(), 255u);
    std::FILE* f = open_named(n255.c_str(), "output", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string n256 = n255 + "g";
    EXPECT_EXIT(open_named(n256.c_str(), "output", "w"), ::testing::ExitedWithCode(1),
                "^prog: file name too long \\(more than 255 characters\\): ");
    // The exit test runs in a child process on the same file system, so a file created there would
    // be visible here.
    EXPECT_FALSE(file_exists(n256));
}

TEST_F(Startup, SingleOperand)
{
    // An index equal to the word count means no operand is left, and the result is null.
    EXPECT_EQ(operand_of({"prog"}, 1), nullptr);
    EXPECT_EQ(operand_of({"prog", "-x"}, 2), nullptr);
    EXPECT_STREQ(operand_of({"prog", "-x", "image.pgm"}, 2), "image.pgm");
    EXPECT_EQ(operand_of({"prog", "--", "-"}, 2), nullptr);    // "-" alone: standard input
    EXPECT_EQ(operand_of({"prog", "--", "-in"}, 2), nullptr);  // any leading '-'
    EXPECT_STREQ(operand_of({"prog", "a-b"}, 1), "a-b");
}

TEST_F(Startup, MoreThanOneOperandGivesTheUsageText)
{
    EXPECT_EXIT(operand_of({"prog", "a", "b"}, 1), ::testing::ExitedWithCode(1),
                "^usage: prog \\[-x\\] file\n\n\t-x\t\tan option\n$");
    // The count matters before the meaning of "-": a second operand is an error even when the
    // first would select standard input.
    EXPECT_EXIT(operand_of({"prog", "-", "b"}, 1), ::testing::ExitedWithCode(1), "^usage: prog");
}


// reopen_output keeps what the file holds; check_output refuses the same
// file (an open stream or a name, through a link too) and empties nothing;
// begin_output empties a regular file only.
TEST_F(Startup, OutputIsCheckedThenBegun)
{
    const std::string path = dir.file("out");
    const std::string other = dir.file("other");
    write_file(path, "held\n");
    write_file(other, "other\n");
    ASSERT_EQ(symlink(path.c_str(), dir.file("link").c_str()), 0);
    std::FILE* out = nullptr;
    reopen_output(out, path.c_str(), "w");
    EXPECT_EQ(read_file(path), "held\n");

    std::FILE* in = open_named(dir.file("link").c_str(), "input", "r");
    const std::string link = dir.file("link");
    EXPECT_EXIT(check_output(out, path.c_str(), {{in, link.c_str(), "input"}}),
                ::testing::ExitedWithCode(1),
                "^prog: output file " + path + " is also the input file " + link + "\n$");
    EXPECT_EXIT(check_output(out, path.c_str(), {{nullptr, link.c_str(), "filter definition"}}),
                ::testing::ExitedWithCode(1), "is also the filter definition file " + link + "\n$");
    std::fclose(in);
    // other files, inputs not given, names that do not exist: no refusal
    check_output(out, path.c_str(),
                 {{nullptr, other.c_str(), "input"}, {}, {nullptr, dir.file("none").c_str(), "input"}});
    EXPECT_EQ(read_file(path), "held\n");

    begin_output(out, path.c_str());
    EXPECT_EQ(read_file(path), "");
    std::fputs("new\n", out);
    std::fclose(out);
    EXPECT_EQ(read_file(path), "new\n");

    // standard output and a device are neither refused nor emptied
    std::FILE* null = nullptr;
    reopen_output(null, "/dev/null", "w");
    check_output(null, "/dev/null", {{nullptr, "/dev/null", "input"}});
    begin_output(null, "/dev/null");
    check_output(stdout, "(stdout)", {{stdout, "(stdin)", "input"}});
    std::fclose(null);
}
