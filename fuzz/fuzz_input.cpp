#include "fuzz_input.h"

#include <csetjmp>
#include <cstdlib>
#include <unistd.h>

extern "C" {
#include <netpbm/pgm.h>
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

// Netpbm's error path: pm_error formats its text, hands it to the error
// function, frees it and then long-jumps to the buffer set with pm_setjmpbuf
// (Netpbm's own readers set their buffers on the way, to free their work
// rows, and jump on to the one they found). The Netpbm calls that the
// toolkit makes are wrapped at link time (-Wl,--wrap, fuzz/CMakeLists.txt):
// each sets a buffer of its own, so an error returns into the wrapper after
// Netpbm has freed everything, and the wrapper throws run_refused from there.
// Only Netpbm's C frames lie between the buffer and the jump.
bool netpbm_guarded = false;
std::jmp_buf* outer_netpbm_buffer = nullptr;

// Routes a Netpbm error of one call to run_refused, Netpbm's memory freed.
template <typename F>
void guarded_netpbm_call(F call)
{
    std::jmp_buf here;
    if (setjmp(here) != 0) {
        pm_setjmpbuf(outer_netpbm_buffer);
        netpbm_guarded = false;
        throw run_refused{};
    }
    pm_setjmpbufsave(&here, &outer_netpbm_buffer);
    netpbm_guarded = true;
    call();
    netpbm_guarded = false;
    pm_setjmpbuf(outer_netpbm_buffer);
}

// Inside a wrapped call the error text is dropped and pm_error goes on to
// free it and jump. A Netpbm call that is not wrapped would end the process
// there (no buffer set): that is a hole in the harness, reported as a crash
// that names the call to wrap.
void netpbm_error(const char*)
{
    if (!netpbm_guarded)
        std::abort();
}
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

// The link-time wrappers of the Netpbm readers that the toolkit calls.
extern "C" {

void __real_pgm_readpgminit(FILE* file, int* cols, int* rows, gray* maxval, int* format);
void __real_pgm_readpgmrow(FILE* file, gray* row, int cols, gray maxval, int format);

void __wrap_pgm_readpgminit(FILE* file, int* cols, int* rows, gray* maxval, int* format)
{
    fuzz::guarded_netpbm_call([=] { __real_pgm_readpgminit(file, cols, rows, maxval, format); });
}

void __wrap_pgm_readpgmrow(FILE* file, gray* row, int cols, gray maxval, int format)
{
    fuzz::guarded_netpbm_call([=] { __real_pgm_readpgmrow(file, row, cols, maxval, format); });
}

}  // extern "C"
