// Inputs that never end or hold an over-long line: every reader of a text
// line (signature, watermark and filter definition files) stops at its
// bound and refuses the file with one message, status 1, whether the file
// is a device without end (/dev/zero), a pipe that goes on writing or a
// file with a line far past the bound. A run that read on would hang and
// be ended by the suite's timeout. An image header (Netpbm's read) stops
// at its bound in the same way, for every kind of image reader. Filter taps
// that are NaN or infinite are refused like any other bad coefficient.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testkit.h"

namespace {

const std::string camera = data_path("images/camera.pgm");

// A pipe at `path` whose writer writes `prefix`, then `chunk` without end
// until its reader has gone (the writer's SIGPIPE is blocked, so its write
// fails instead).
class endless_pipe {
public:
    explicit endless_pipe(std::string path, std::string prefix = "", std::string chunk = std::string(4096, 'a'))
        : path_(std::move(path))
    {
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
        writer_ = std::thread([this, prefix = std::move(prefix), chunk = std::move(chunk)] {
            sigset_t pipe_signal;
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
            const int fd = open(path_.c_str(), O_WRONLY);
            bool open = fd >= 0 && (prefix.empty() || write(fd, prefix.data(), prefix.size()) > 0);
            while (open && write(fd, chunk.data(), chunk.size()) > 0) {
            }
            if (fd >= 0)
                close(fd);
            done_ = true;
        });
    }
    // Lets a writer still waiting for a reader go (a run refused before it
    // opened the pipe) and waits for it.
    ~endless_pipe()
    {
        while (!done_) {
            const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
            usleep(1000);
            if (fd >= 0)
                close(fd);
        }
        writer_.join();
    }
    endless_pipe(const endless_pipe&) = delete;
    endless_pipe& operator=(const endless_pipe&) = delete;

private:
    std::string path_;
    std::atomic<bool> done_ = false;
    std::thread writer_;
};

// A reader of one file: "@IN" in the arguments and the message stands for
// the file under test.
struct bounded_reader {
    std::string what;
    std::string program;
    std::vector<std::string> args;
    std::string message;    // after "program: "
    std::string long_line;  // the file's first lines up to a line without end
    message_form form = message_form::whole;
};

const std::string endless(100000, '1');  // far past every bound, no line end

void PrintTo(const bounded_reader& r, std::ostream* os) { *os << r.what; }

const std::string invalid_sig = "invalid signature file @IN\n";
const std::string original_invalid = "original signature file @IN invalid\n";
const std::string watermark_invalid = "watermark file @IN invalid\n";
const std::string invalid_watermark = "invalid watermark file @IN\n";
const std::string no_transform = "wavelet transform not set up (filter definition file @IN, filter number 1)\n";

const std::vector<bounded_reader> readers = {
    // the -s file of the embedders and extractors of every family
    {"ki_embed", "ki_embed", {"-s", "@IN", camera}, invalid_sig, "KISG\n" + endless},
    {"xa_extract", "xa_extract", {"-s", "@IN", "-i", camera, camera}, invalid_sig, "XASG\n2\n" + endless},
    {"zh_embed", "zh_embed", {"-s", "@IN", camera}, invalid_sig, "ZHSG" + endless},
    {"dg_extract", "dg_extract", {"-s", "@IN", camera}, invalid_sig, "DGSG\n2\n3\n0.2\n" + endless},
    {"xe_embed", "xe_embed", {"-s", "@IN", camera}, invalid_sig, "XESG\n8\n" + endless},
    {"kc_embed", "kc_embed", {"-s", "@IN", camera}, invalid_sig, "KCSG" + endless},
    {"br_extract", "br_extract", {"-s", "@IN", camera}, invalid_sig, "BRSG\n8\n0\n" + endless},
    {"fr2_embed", "fr2_embed", {"-s", "@IN", camera}, invalid_sig, "FR2SG\n" + endless},
    // the generators' take-over
    {"ki_sig_gen", "ki_sig_gen", {"-s", "@IN"}, invalid_sig, "KISG\n" + endless},
    {"xe_sig_gen", "xe_sig_gen", {"-s", "@IN"}, invalid_sig, "XESG\n8\n0.5\n2\n" + endless},
    {"kc_sig_gen", "kc_sig_gen", {"-s", "@IN"}, invalid_sig, "KCSG\n" + endless},
    {"fr2_sig_gen", "fr2_sig_gen", {"-s", "@IN"}, invalid_sig, "FR2SG" + endless},
    // the comparators, both inputs
    {"ki_compare_signature", "ki_compare", {"-s", "@IN", "@w.kiwm"}, original_invalid, "KISG\n" + endless},
    {"ki_compare_watermark", "ki_compare", {"-s", "@s.kisg", "@IN"}, watermark_invalid, "KIWM\n2\n" + endless},
    {"xa_compare_signature", "xa_compare", {"-s", "@IN", "@w.xawm"}, original_invalid,
     "XASG\n2\n0.2\n2\n" + endless},
    {"xa_compare_watermark", "xa_compare", {"-s", "@s.xasg", "@IN"}, watermark_invalid, "XAWM\n2\n1\n2\n" + endless},
    {"wg_compare_signature", "wg_compare", {"-s", "@IN", "@w.wgwm"}, original_invalid, "WGSG\n" + endless},
    {"cx_compare_watermark", "cx_compare", {"-s", "@s.cxsg", "@IN"}, watermark_invalid, "CXWM\n2\n1\n" + endless},
    {"kc_compare_signature", "kc_compare", {"-s", "@IN", "@w.kcwm"}, invalid_sig, "KCSG\n8\n5.0\n" + endless},
    {"xe_compare_watermark", "xe_compare", {"-s", "@s.xesg", "@IN"}, invalid_watermark, "XEWM\n" + endless},
    {"fr2_compare_signature", "fr2_compare", {"-s", "@IN", "@w.fr2wm"}, invalid_sig, "FR2SG\n8\n" + endless},
    {"fr2_compare_watermark", "fr2_compare", {"-s", "@s.fr2sg", "@IN"}, invalid_watermark, "FR2WM\n" + endless},
    {"dg_compare_alpha", "dg_compare", {"@IN"}, watermark_invalid, "DGWM\n1\n" + endless},
    {"dg_compare_band", "dg_compare", {"@IN"}, watermark_invalid, "DGWM\n1\n0.2\n3 1.0 " + endless},
    // the filter definition file
    {"ki_embed_filter", "ki_embed", {"-F", "@IN", "-s", "@s.kisg", camera}, no_transform, "# " + endless,
     message_form::last_line},
    {"wavelet_diff_filter", "wavelet_diff", {"-F", "@IN", "-P", "-i", camera, camera}, no_transform,
     "{\nName " + endless, message_form::last_line},
};

// Good files for the other input of a run.
const std::vector<scratch_file> good_files = {
    {"s.kisg", kisg({.n = 2, .values = value_lines({1, -1})})},
    {"w.kiwm", kiwm(2, "1\n-1\n")},
    {"s.xasg", xasg({.n = 2, .values = value_lines({1, -1})})},
    {"w.xawm", "XAWM\n2\n1\n2\n1.0\n-1.0\n"},
    {"w.wgwm", "WGWM\n2\n1.0\n-1.0\n"},
    {"s.cxsg", cxsg({.n = 2, .values = value_lines({1, -1})})},
    {"w.kcwm", kcwm(8, "U")},
    {"s.xesg", xesg({.n = 8, .bits = "U"})},
    {"s.fr2sg", fr2sg({.n = 8, .bits = "U"})},
    {"w.fr2wm", fr2wm(8, "U", 8, "U")},
};

std::string with_input(std::string text, const std::string& input)
{
    for (auto p = text.find("@IN"); p != std::string::npos; p = text.find("@IN", p + input.size()))
        text.replace(p, 3, input);
    return text;
}

refusal refusal_on(const bounded_reader& r, const std::string& input)
{
    refusal c{.what = r.what + " on " + input,
              .program = r.program,
              .message = with_input(r.message, input),
              .files = good_files,
              .form = r.form};
    for (const std::string& a : r.args)
        c.args.push_back(with_input(a, input));
    c.files.push_back({"long", r.long_line});
    return c;
}

class bounded_input : public ::testing::TestWithParam<bounded_reader> {};

TEST_P(bounded_input, endless_device_is_refused) { run_refusal(refusal_on(GetParam(), "/dev/zero")); }

TEST_P(bounded_input, line_without_end_is_refused) { run_refusal(refusal_on(GetParam(), "@long")); }

TEST_P(bounded_input, endless_pipe_is_refused)
{
    scratch_dir dir;
    const endless_pipe pipe(dir.file("pipe"));
    run_refusal(refusal_on(GetParam(), "@pipe"), dir);
}

INSTANTIATE_TEST_SUITE_P(every_reader, bounded_input, ::testing::ValuesIn(readers), case_name{});

// ---- image headers ----------------------------------------------------------------

// A reader of one image: "@IN" in the arguments stands for the image under
// test; a reader without it takes the image on standard input.
struct image_reader {
    std::string what;
    std::string program;
    std::vector<std::string> args;
};

void PrintTo(const image_reader& r, std::ostream* os) { *os << r.what; }

// One of every family of image readers: difference tools, wavelet and block
// embedders and extractors (the image operand and the -i original), and the
// cosine tools on standard input.
const std::vector<image_reader> image_readers = {
    {"pixel_diff_operand", "pixel_diff", {"-i", camera, "@IN"}},
    {"pixel_diff_original", "pixel_diff", {"-i", "@IN", camera}},
    {"ki_embed_operand", "ki_embed", {"-s", "@s.kisg", "@IN"}},
    {"xa_extract_original", "xa_extract", {"-s", "@s.xasg", "-i", "@IN", camera}},
    {"fr2_embed_operand", "fr2_embed", {"-s", "@s.fr2sg", "@IN"}},
    {"haar_fct_embed_stdin", "haar_fct_embed", {}},
};

bool reads_stdin(const image_reader& r) { return r.args.empty(); }

std::string repeated(const std::string& piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Headers that never end: the start of the header, then a piece repeated
// without end.
struct endless_header {
    std::string what;
    std::string start;
    std::string piece;
};

const std::vector<endless_header> endless_headers = {
    {"comment", "P5\n#", std::string(4096, 'c')},
    {"comment_lines", "P5\n", repeated("#\n", 2048)},
    {"comment_after_width", "P5\n512 #", repeated("# ", 2048)},
};

// The camera image with a comment of `length` characters after its magic
// number: a header of length + 17 bytes.
std::string commented_camera(std::size_t length)
{
    const std::string plain = read_file(camera);
    const std::string header = "P5\n512 512\n255\n";
    EXPECT_EQ(plain.rfind(header, 0), 0u);
    return "P5\n#" + std::string(length, 'c') + "\n512 512\n255\n" + plain.substr(header.size());
}

std::vector<std::string> args_on(const image_reader& r, const std::string& image_name)
{
    std::vector<std::string> args;
    for (const std::string& a : r.args)
        args.push_back(a == "@IN" ? image_name : a);
    return args;
}

// The refused run of `r` on the image `image_name` (a scratch name), or on
// standard input `input`.
refusal header_refusal(const image_reader& r, const std::string& image_name, const std::string& input = "")
{
    return {.what = r.what + " on " + image_name,
            .program = r.program,
            .args = args_on(r, image_name),
            .message = "image header of " + (reads_stdin(r) ? "(stdin)" : image_name) + " longer than 65536 bytes\n",
            .files = good_files,
            .input = input};
}

// The run of `r` on an image given as bytes: the scratch file in.pgm, or
// standard input.
tool_result run_on(const image_reader& r, const std::string& image)
{
    scratch_dir dir;
    for (const scratch_file& f : good_files)
        write_file(dir.file(f.name), f.bytes);
    write_file(dir.file("in.pgm"), image);
    std::vector<std::string> args;
    for (const std::string& a : args_on(r, "@in.pgm"))
        args.push_back(expand_scratch(a, dir));
    return run_tool(r.program, args, reads_stdin(r) ? image : "");
}

class bounded_header : public ::testing::TestWithParam<image_reader> {};

TEST_P(bounded_header, header_without_end_is_refused)
{
    const image_reader& r = GetParam();
    for (const endless_header& h : endless_headers) {
        SCOPED_TRACE(h.what);
        if (reads_stdin(r)) {
            // far past the bound: the run stops reading it there
            run_refusal(header_refusal(r, "", h.start + repeated(h.piece, 1 + 1000000 / h.piece.size())));
            continue;
        }
        scratch_dir dir;
        const endless_pipe pipe(dir.file("pipe"), h.start, h.piece);
        run_refusal(header_refusal(r, "@pipe"), dir);
    }
}

// A long comment is part of the image: a header of up to 65536 bytes is
// taken and the run's output is the plain image's; one byte more is refused.
TEST_P(bounded_header, long_comment_is_read_up_to_the_bound)
{
    const image_reader& r = GetParam();
    const tool_result plain = run_on(r, read_file(camera));
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_FALSE(plain.out.empty());
    for (const std::size_t length : {std::size_t{10000}, std::size_t{65536 - 17}}) {
        SCOPED_TRACE(length);
        const tool_result commented = run_on(r, commented_camera(length));
        EXPECT_EQ(commented.status, 0);
        EXPECT_EQ(commented.err, plain.err);
        EXPECT_TRUE(commented.out == plain.out);
    }
    const std::string over = commented_camera(65536 - 16);
    refusal c = header_refusal(r, "@in.pgm", reads_stdin(r) ? over : "");
    c.files.push_back({"in.pgm", over});
    run_refusal(c);
}

INSTANTIATE_TEST_SUITE_P(every_image_reader, bounded_header, ::testing::ValuesIn(image_readers), case_name{});

// ---- filter taps ------------------------------------------------------------------

// Two Haar banks (so that filter number 1 is one of them) whose first
// analysis tap is `tap`.
std::string haar_banks(const std::string& tap)
{
    const std::string bank = "{\nName Haar\nType orthogonal\n{\nType antisymm\nLength 2\nStart -1\nEnd 0\n" + tap +
                             "\n0.707106781186548\n}\n{\nType symm\nLength 2\nStart -1\nEnd 0\n"
                             "0.707106781186548\n0.707106781186548\n}\n}\n";
    return bank + bank;
}

TEST(bounded_input, filter_taps_that_are_not_finite_are_refused)
{
    const std::string kisg_file = kisg({.n = 2, .values = value_lines({1, -1})});
    const std::string message = "wavelet transform not set up (filter definition file @f.dat, filter number 1)\n";
    for (const char* tap : {"nan", "-inf", "Infinity", "1e39"}) {
        const std::vector<scratch_file> files = {{"f.dat", haar_banks(tap)}, {"s.kisg", kisg_file}};
        for (const refusal& c : {
                 refusal{.program = "ki_embed", .args = {"-F", "@f.dat", "-s", "@s.kisg", camera}},
                 refusal{.program = "dg_embed", .args = {"-F", "@f.dat", "-s", "@s.dgsg", camera}},
                 refusal{.program = "wavelet_diff", .args = {"-F", "@f.dat", "-P", "-i", camera, camera}},
             }) {
            refusal run = c;
            run.what = c.program + " " + tap;
            run.message = message;
            run.files = files;
            run.files.push_back({"s.dgsg", dgsg({.n = 2, .values = value_lines({1, -1})})});
            run.form = message_form::last_line;
            run_refusal(run);
        }
    }
    // the same banks with a finite tap are taken
    scratch_dir dir;
    write_file(dir.file("f.dat"), haar_banks("-0.707106781186548"));
    const tool_result r = run_tool("wavelet_diff", {"-F", dir.file("f.dat"), "-P", "-i", camera, camera});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("PSNR: inf\n", 0), 0u) << r.out;
}

}  // namespace
