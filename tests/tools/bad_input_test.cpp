// Bad input end to end, across the families: every program that reads an
// image refuses one without samples, no image reader allocates for rows the
// input has not delivered, the filter definition file reader ends on a file
// that is not one, and the bit generators refuse an over-long text line.
// Each refusal: status 1, one line naming the program, nothing written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testkit.h"

extern char** environ;

namespace {

const std::string camera = data_path("images/camera.pgm");

const std::string ki_sig = kisg({.n = 4, .values = value_lines({1, -1, 0.5, 2})});
const std::string kc_sig = kcsg({.n = 8, .bits = "\x5a"});

// The image files of the cases, in the scratch folder.
std::vector<scratch_file> images(const std::string& bytes)
{
    return {{"img.pgm", bytes}, {"s.kisg", ki_sig}, {"s.kcsg", kc_sig}};
}

// How a program takes the image: its arguments around "@img.pgm", or the
// image on standard input.
struct image_program {
    std::string program;
    std::vector<std::string> args;  // "@img.pgm" stands for the image
    bool on_stdin = false;
};

const image_program image_programs[] = {
    {"pixel_diff", {"-i", "@img.pgm", "@img.pgm"}},
    {"pixel_diff", {"-i", camera, "@img.pgm"}},  // refused before the sizes are compared
    {"ki_embed", {"-o", "@out", "-s", "@s.kisg", "@img.pgm"}},
    {"ki_extract", {"-o", "@out", "-s", "@s.kisg", "-i", "@img.pgm", "@img.pgm"}},
    {"kc_embed", {"-o", "@out", "-s", "@s.kcsg", "@img.pgm"}},
    {"kc_extract", {"-o", "@out", "-s", "@s.kcsg", "@img.pgm"}},
    {"fct_embed", {}, true},
    {"fct_detect", {}, true},
    {"hartley_embed", {}, true},
    {"hartley_detect", {}, true},
    {"haar_fct_embed", {}, true},
    {"haar_fct_detect", {}, true},
};

refusal image_refusal(const image_program& p, const std::string& image, const std::string& message)
{
    return {.what = p.program,
            .program = p.program,
            .args = p.args,
            .message = message,
            .files = images(image),
            .input = p.on_stdin ? image : ""};
}

struct empty_image {
    std::string what;
    std::string bytes;
    std::string size;  // "cols x rows"
};

TEST(bad_input, image_with_a_side_of_0_is_refused_by_every_family)
{
    const empty_image cases[] = {
        {"plain_0x0", "P2\n0 0\n255\n", "0 x 0"},
        {"plain_0_cols", "P2\n0 3\n255\n", "0 x 3"},
        {"raw_0_rows", "P5\n3 0\n255\n", "3 x 0"},
    };
    for (const empty_image& c : cases)
        for (const image_program& p : image_programs) {
            SCOPED_TRACE(c.what);
            run_refusal(image_refusal(p, c.bytes,
                                      "image of " + c.size +
                                          " samples refused: it needs at least one column and one row\n"));
        }
}

// Peak resident memory in kB of one run of the program, and its status.
struct peak_run {
    int status = -1;
    long peak_kb = 0;
};

peak_run run_measured(const std::string& program, std::vector<std::string> args,
                      const std::string& stdin_path)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const std::string path = tool_path(program);
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    peak_run r;
    if (spawned != 0)
        return r;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    r.peak_kb = usage.ru_maxrss;
    return r;
}

TEST(bad_input, header_promising_more_rows_than_the_file_holds_costs_no_memory)
{
    // 27 bytes claiming 194 x 22921254 samples (17.7 GB as an array of gray).
    const std::string plain = "P2\n# huge\n194 22921254\n255\n";
    ASSERT_EQ(plain.size(), 27u);
    const std::string raw = "P5\n194 22921254\n255\nabc";
    // A few MB for the program itself; the sanitizer runtime adds its own.
    const long limit_kb = 200 * 1024;
    for (const std::string& bytes : {plain, raw})
        for (const image_program& p : image_programs) {
            SCOPED_TRACE(p.program + (bytes == plain ? " plain" : " raw"));
            const scratch_dir dir;
            for (const scratch_file& f : images(bytes))
                write_file(dir.file(f.name), f.bytes);
            std::vector<std::string> args;
            for (const std::string& a : p.args)
                args.push_back(expand_scratch(a, dir));
            const peak_run r = run_measured(p.program, args, dir.file("img.pgm"));
            EXPECT_EQ(r.status, 1);
            EXPECT_LT(r.peak_kb, limit_kb);
            // Netpbm's own message for the missing row, one line.
            const tool_result t = run_tool(p.program, args, p.on_stdin ? bytes : "");
            EXPECT_EQ(t.status, 1);
            EXPECT_EQ(t.err.rfind(p.program + ": ", 0), 0u) << t.err;
            EXPECT_EQ(t.err.find('\n'), t.err.size() - 1) << t.err;
        }
}

TEST(bad_input, header_promising_wide_rows_costs_no_memory)
{
    // 19 bytes claiming rows of 50,000,000 samples: a program that fills a
    // work strip sized from the header alone (block_dct_diff's difference
    // strip) touches 1.5 GB before the first missing row. Rows themselves are
    // allocated but not touched until the input fills them.
    const std::string wide = "P5\n50000000 8\n255\n";
    const long limit_kb = 200 * 1024;
    for (const std::string program : {"pixel_diff", "wavelet_diff", "dct_diff", "block_dct_diff"}) {
        SCOPED_TRACE(program);
        const scratch_dir dir;
        write_file(dir.file("img.pgm"), wide);
        const peak_run r = run_measured(program, {"-i", dir.file("img.pgm"), dir.file("img.pgm")},
                                        dir.file("img.pgm"));
        EXPECT_EQ(r.status, 1);
        EXPECT_LT(r.peak_kb, limit_kb);
    }
}

TEST(bad_input, filter_file_that_is_not_one_ends_the_run)
{
    // /dev/zero never ends: the reader must stop at its first NUL byte.
    const std::string bad_filter = "filter definition file ";
    const struct {
        std::string what;
        std::vector<std::string> args;
        std::string file;  // named in the message
    } cases[] = {
        {"dev_zero_option", {"-F", "/dev/zero", "-s", "@s.kisg", camera}, "/dev/zero"},
        {"dev_zero_signature", {"-s", "@zero.kisg", camera}, "/dev/zero"},
        {"nul_in_a_line", {"-F", "@nul.dat", "-s", "@s.kisg", camera}, "@nul.dat"},
        {"binary_junk", {"-F", "@junk.dat", "-s", "@s.kisg", camera}, "@junk.dat"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-o", "@out"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_refusal({.what = c.what,
                     .program = "ki_embed",
                     .args = args,
                     .message = "wavelet transform not set up (" + bad_filter + c.file +
                                ", filter number 1)\n",
                     .files = {{"s.kisg", ki_sig},
                               {"zero.kisg", kisg({.n = 4,
                                                   .filter_file = "/dev/zero",
                                                   .values = value_lines({1, -1, 0.5, 2})})},
                               {"nul.dat", std::string("{\nName Haar\0 x\nType orthogonal\n", 31)},
                               {"junk.dat", "\x7f" "ELF\x02\x01\x01\n\xff\xfe{\n"}},
                     .form = message_form::last_line});
    }
}

TEST(bad_input, bit_generators_refuse_a_text_line_longer_than_128_characters)
{
    const std::string message = "text line of signature bits longer than 128 characters\n";
    for (const char* program : {"xe_sig_gen", "kc_sig_gen", "br_sig_gen"})
        for (const std::string& input :
             {std::string(129, 'x') + "\n", std::string(200, 'y'), std::string(129, 'z') + "\r\n"}) {
            run_refusal({.what = program,
                         .program = program,
                         .args = {"-o", "@out"},
                         .message = message,
                         .input = input,
                         .output_created = false});
        }
}

// An image too large for the memory the run may have: one line, status 1,
// never an uncaught allocation failure's abort.
TEST(bad_input, image_larger_than_the_memory_allowed_ends_with_status_1)
{
#ifdef PGM_WATERMARK_SANITIZE_BUILD
    GTEST_SKIP() << "the sanitizer's shadow memory exceeds any address-space limit";
#endif
    const scratch_dir dir;
    const int side = 4096;
    write_file(dir.file("big.pgm"), pgm_bytes(side, side, std::vector<int>(side * side, 100)));
    write_file(dir.file("s.kisg"), ki_sig);
    write_file(dir.file("s.kcsg"), kc_sig);
    // Each program's own refusal: the toolkit's line, or a library's text
    // as it stands (the cosine library's goes to standard output).
    struct memory_case {
        std::string program, args, message;
        bool on_stdout = false;
    };
    const memory_case cases[] = {
        {"ki_embed", "-s s.kisg big.pgm", "not enough memory"},
        {"ki_extract", "-s s.kisg -i big.pgm big.pgm", "not enough memory"},
        {"wavelet_diff", "-i big.pgm big.pgm", "not enough memory"},
        {"dct_diff", "-i big.pgm big.pgm", "unable to allocate the coefficient plane (4096 x 4096)"},
        {"hartley_embed", "< big.pgm", "It's not working", true},
    };
    for (const memory_case& c : cases) {
        SCOPED_TRACE(c.program);
        // 150 MB of address space: the programs start, the 4096 x 4096 run does not fit.
        const int status = run_shell("cd " + dir.path() + " && ulimit -v 150000 && " +
                                     tool_path(c.program) + " " + c.args + " > out 2> err");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        const std::string text = read_file(dir.file(c.on_stdout ? "out" : "err"));
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}

}  // namespace
