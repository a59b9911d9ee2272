// What the harnesses share: the fuzzer's bytes as a stream or as a file, the
// input split into a selector and one or two files, and the run of a parse
// that the toolkit may refuse.
//
// Refusals: the harnesses are built with PGM_WATERMARK_FUZZ, where fail()
// throws run_refused instead of exiting (diag.h), and a Netpbm error ends
// its Netpbm call with run_refused too (once Netpbm has freed what it
// allocated), so every refusal unwinds through the parser's destructors back
// into the harness. A refusal is an expected end;
// a crash, a hang, a leak or a sanitizer report is a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "diag.h"

namespace fuzz {

// A read-only stream over the bytes (the bytes must outlive it); closed by
// the destructor. An empty input is read from /dev/null.
class memory_file {
public:
    explicit memory_file(std::string_view bytes);
    ~memory_file();
    memory_file(const memory_file&) = delete;
    memory_file& operator=(const memory_file&) = delete;
    std::FILE* get() const { return f_; }
    // Hands the stream to an owner that closes it.
    std::FILE* release();

private:
    std::string bytes_;
    std::FILE* f_ = nullptr;
};

// A file of this process, rewritten with each input, for readers that take
// a path. Its path stays the same for the whole run.
const char* file_with(std::string_view bytes);

// The input taken apart: byte 0 selects what to parse, bytes 1-2 give the
// length of the first file (modulo what is left), the rest is the second.
struct split_input {
    unsigned selector = 0;
    std::string_view first;
    std::string_view second;
};
split_input split(const std::uint8_t* data, std::size_t size);

// Runs f; a refusal (run_refused) is an expected end of it.
template <typename F>
void refusable(F f)
{
    try {
        f();
    } catch (const run_refused&) {
    }
}

// Sets the program name and routes Netpbm's errors to run_refused (and its
// texts nowhere); first thing in LLVMFuzzerInitialize.
void init_harness(const char* name);

}  // namespace fuzz
