// The run that all comparators share: options, opening order, the -C flag,
// the -o output, verbosity, the invalid-file messages, and the one text
// printed for an undefined statistic.
//
// A comparator describes itself in a `comparator` record (option string,
// usage lines, file mode, the two invalid-file messages) and calls
// start_comparator() first thing in main. That keeps argv[0], parses the
// options in command-line order (an -o file is created at once, an -s file
// opened at once, -v tested), opens the operand (or keeps standard input,
// named "(stdin)"), refuses an -o file that is one of the inputs and refuses
// a missing -s. The program then reads its two files from the returned run
// and, once both are read and checked, begins the output (an -o file is
// emptied only then, so that a refused run leaves it as it was):
//
//     int main(int argc, char** argv)
//     {
//         compare_run run = start_comparator(argc, argv, ki_comparator);
//         expect_magic(run.signature, "KISG");
//         expect_magic(run.watermark, "KIWM");
//         ...read counts and values (read_count, read_value in sigfile.h)...
//         begin_output(run);
//         std::fprintf(run.out, "%s\n", statistic_text(c).c_str());
//         return finish_comparator(run);  // closes the output; 0
//     }
//
// Refusals go through fail() or sig_source::refuse(): one message, status 1,
// and nothing on the output; an existing -o file keeps its bytes. A statistic whose
// denominator is 0 is NaN (see quotient()) and prints as "nan" in every
// comparator (statistic_text()).
#pragma once

#include <cstdio>
#include <string>

#include "diag.h"
#include "sigfile.h"
#include "statistic.h"  // quotient, statistic_text

// What distinguishes one comparator's frame from another's.
struct comparator {
    // getopt letters: "h?Co:s:v:" for most; the order does not matter.
    const char* optstring = "h?Co:s:v:";
    // Usage lines in order, each printed with the program name for a "%s"
    // it may hold.
    usage_text usage;
    // binary: the files carry packed bytes (standard input switched to
    // binary mode, the -s file opened in binary mode).
    sig_mode mode = sig_mode::text;
    // false: -s takes its argument and ignores it; no signature is required.
    bool uses_signature = true;
    // Refusal of the signature file, one %s for its name.
    const char* signature_invalid = "original signature file %s invalid\n";
    // Refusal of the watermark file, one %s for its name or "(stdin)".
    const char* watermark_invalid = "watermark file %s invalid\n";
};

// Usage lines of ki_compare, xa_compare and zh_compare (-v before -s).
extern const usage_text value_comparator_usage;
// Usage lines of kc_compare, br_compare and xe_compare (-s before -v).
extern const usage_text bit_comparator_usage;

// The record of the comparators of packed-bit files (kc, br, xe, fr2):
// binary files, bit_comparator_usage, "invalid signature file %s" and
// "invalid watermark file %s".
extern const comparator packed_bit_comparator;

// The files and settings of one comparator run.
struct compare_run {
    sig_source signature;        // the -s file; closed (empty) when unused
    sig_source watermark;        // the operand, or standard input as "(stdin)"
    std::FILE* out = stdout;     // -o file or standard output
    std::string out_name = "(stdout)";
    bool correlation_only = false;  // -C
    int verbosity = 0;              // -v n, n >= 0
};

// Parses the command line and opens the files as described above; prints
// the usage text and exits 0 for -h and -?, 1 for an unknown option, a
// missing option argument or more than one operand.
compare_run start_comparator(int argc, char** argv, const comparator& c);

// Empties an -o file (begin_output of startup.h): called once both files
// have been read and checked, right before the first byte is written.
void begin_output(const compare_run& run);

// Closes the output (a failed write ends the run with status 1) and both
// inputs; returns 0, the status that main returns.
int finish_comparator(compare_run& run);

// Prints the usage text of c on standard error and exits with the status
// given (see usage_exit).
[[noreturn]] void comparator_usage(const comparator& c, int status);
