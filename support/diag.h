// Program name and one-line diagnostics shared by every program.
//
// Every refusal goes through fail(): it prints "<program>: <message>" on
// standard error and ends the run with status 1, so messages and statuses are
// the same everywhere. The program name is argv[0] unchanged.
#pragma once

#include <cstdio>
#include <span>
#include <string>

// Keeps argv[0] for all later messages. From then on an allocation that
// cannot be met, where no caller handles it, ends the run with "not enough
// memory" and status 1.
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

// Prints a usage text on standard error and ends the run with the status
// given: 0 when the user asked for it (-h, -?), 1 after a command-line error
// (unknown option, missing option argument, surplus operand), so that a typo
// in a script does not pass for success.
[[noreturn]] void usage_exit(usage_text lines, int status);

// getopt with its error mark cleared first: getopt returns '?' both for a
// literal -? in the option string and for an error, and sets optopt (to the
// offending letter) only for the error.
int next_option(int argc, char** argv, const char* optstring);
// Whether a letter that next_option returned is a request for the usage
// text (-h, or a literal -?) rather than a command-line error.
bool usage_requested(int opt);
// The usage text after an option the program does not take: status 0 for
// -h and -?, 1 for anything else.
[[noreturn]] void option_usage_exit(usage_text lines, int opt);

// ---- numbers from options and files -------------------------------------
// A number is taken only when the whole text is one, white space around it
// aside: an integer in decimal (an optional sign, then digits; "0x10" or
// "1e3" is not one) within int's range, or a real in decimal or exponent
// form as strtod reads it (no hexadecimal form). "nan" and "inf" are reals
// here: the range tests below refuse them with their own messages.
bool parse_whole_int(const char* text, int& v);
bool parse_whole_real(const char* text, double& v);

// An option's argument that is not wholly a number of its kind ends the run
// with "invalid <what> '<text>'", what naming the option in words
// ("alpha factor", "seed").
int int_arg(const char* arg, const char* what);
double real_arg(const char* arg, const char* what);
// The words that name an option in its range message: the text before its
// first " %" or " out of range" ("alpha factor %f out of range\n" gives
// "alpha factor").
std::string range_words(const char* range_fmt);
// An integer option tested by its range message: the value must lie in
// lo..hi, else range_fmt (one %d for the value, or none) ends the run.
int ranged_int_arg(const char* arg, int lo, int hi, const char* range_fmt);
// The test of ranged_int_arg on a value from any source (option or file).
void check_int_range(int v, int lo, int hi, const char* range_fmt);

// The "-v n" option: n below 0 ends the run with "verbosity level %d out
// of range".
int verbosity_arg(const char* arg);

// Real values from options and files. NaN and the infinities pass no test:
// they would reach the arithmetic as a black or ruined image. `range_fmt` is
// the refusal, with one %f for the value ("alpha factor %f out of range\n");
// its words name the option when the argument is not a number.
// A real option that must be greater than 0.
double positive_real_arg(const char* arg, const char* range_fmt);
// The same test on a value read from a file.
void check_positive_real(double v, const char* range_fmt);
// A real option whose value 0 or less is only warned about (the run goes on
// with it); NaN and infinities still end the run.
double warned_positive_real_arg(const char* arg, const char* range_fmt);
// A real option with no range of its own: only NaN and infinities end the run.
double finite_real_arg(const char* arg, const char* range_fmt);
void check_finite_real(double v, const char* range_fmt);

// Longest file name a program takes from an option or a file header.
constexpr int max_file_name = 255;

// Refuses a file name longer than max_file_name characters.
void check_file_name(const char* name);

// Flushes and closes an output stream; a failed write or close (a full disk)
// ends the run with a message naming the output and status 1.
void close_output(std::FILE* out, const char* name);
