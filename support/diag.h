// Program name and one-line diagnostics shared by every program.
//
// Every refusal goes through fail(): it prints "<program>: <message>" on
// standard error and ends the run with status 1, so messages and statuses are
// the same everywhere. The program name is argv[0] unchanged.
#pragma once

#include <cstdio>
#include <span>

// Keeps argv[0] for all later messages.
void set_program_name(const char* argv0);
const char* program_name();

// Prints the program name, ": " and the formatted text (which carries its own
// newline) on standard error, then exits with status 1.
[[noreturn]] void fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

#ifdef PGM_WATERMARK_FUZZ
// Fuzzing build only (no program is built to run there): fail() throws this
// after its message instead of exiting, so that a harness survives a refusal
// and every object of the refused run is destroyed on the way out.
struct run_refused {};
#endif

// The same line without ending the run.
void warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A usage text: its lines in order, each a format that may take the program
// name ("usage: %s ...").
using usage_text = std::span<const char* const>;

// Prints a usage text on standard error and ends the run with status 0.
[[noreturn]] void usage_exit(usage_text lines);

// The "-v n" option: n as atoi converts it; below 0 ends the run with
// "verbosity level %d out of range".
int verbosity_arg(const char* arg);

// Longest file name a program takes from an option or a file header.
constexpr int max_file_name = 255;

// Refuses a file name longer than max_file_name characters.
void check_file_name(const char* name);

// Flushes and closes an output stream; a failed write or close (a full disk)
// ends the run with a message naming the output and status 1.
void close_output(std::FILE* out, const char* name);
