// Inputs that never end or hold an over-long line: every reader of a text
// line (signature, watermark and filter definition files) stops at its
// bound and refuses the file with one message, status 1, whether the file
// is a device without end (/dev/zero), a pipe that goes on writing or a
// file with a line far past the bound. A run that read on would hang and
// be ended by the suite's timeout. Filter taps that are NaN or infinite are
// refused like any other bad coefficient.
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

// A pipe at `path` whose writer writes 'a' without end until its reader has
// gone (the writer's SIGPIPE is blocked, so its write fails instead).
class endless_pipe {
public:
    explicit endless_pipe(std::string path) : path_(std::move(path))
    {
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
        writer_ = std::thread([this] {
            sigset_t pipe_signal;
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
            const int fd = open(path_.c_str(), O_WRONLY);
            const std::string chunk(4096, 'a');
            while (fd >= 0 && write(fd, chunk.data(), chunk.size()) > 0) {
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
