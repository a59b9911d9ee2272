/*
 * Turns the fuzzer's bytes into a stdio stream, a path to a rewritten file, or a selector with two
 * views into the caller's data. init_harness must run before any parse, so that Netpbm errors
 * throw run_refused. Failing to set up a stream or file aborts.
 */
#include "fuzz_input.h"

#include <cstdlib>
#include <unistd.h>

extern "C" {
#include <netpbm/pm.h>
}

namespace fuzz {

memory_file::memory_file(std::string_view bytes) : bytes_(bytes)
{
    f_ = bytes_.empty() ? std::fopen("/dev/null", "rb") : fmemopen(bytes_.data(), bytes_.size(), "rb");
    if (!f_)
        std::abort();
}

memory_file::~memory_file()
{
    if (f_)
        std::fclose(f_);
}

// The stream still reads from bytes_, so this object must outlive its use even after release.
std::FILE* memory_file::release()
{
    std::FILE* f = f_;
    f_ = nullptr;
    return f;
}

const char* file_with(std::string_view bytes)
{
    static std::string path;
    if (path.empty()) {
        // Memory-backed where the system has it: the file is rewritten per input.
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(dir) + "/pgm_watermark_fuzz.XXXXXX";
        const int fd = mkstemp(tmpl.data());
        if (fd < 0)
            std::abort();
        close(fd);
        path = tmpl;
        // path is constructed before this registration, so it is destroyed only after the handler
        // has used it.
        std::atexit([] { unlink(path.c_str()); });
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        std::abort();
    return path.c_str();
}

split_input split(const std::uint8_t* data, std::size_t size)
{
    split_input in;
    if (size == 0)
        return in;
    in.selector = data[0];
    const char* rest = reinterpret_cast<const char*>(data) + 1;
    std::size_t left = size - 1;
    std::size_t first = 0;
    if (left >= 2) {
        first = (static_cast<std::size_t>(data[1]) | static_cast<std::size_t>(data[2]) << 8);
        rest += 2;
        left -= 2;
        // The + 1 lets the first part take everything left: with 10 bytes left, a stored length of
        // 25 gives 25 % 11 = 3, leaving 7 for the second.
        first = left ? first % (left + 1) : 0;
    }
    in.first = std::string_view(rest, first);
    in.second = std::string_view(rest + first, left - first);
    return in;
}

namespace {

[[noreturn]] void netpbm_error(const char*) { throw run_refused{}; }
void netpbm_message(const char*) {}

}  // namespace

void init_harness(const char* name)
{
    set_program_name(name);
    pm_init(name, 0);
    pm_setusererrormsgfn(netpbm_error);
    pm_setusermessagefn(netpbm_message);
}

}  // namespace fuzz
