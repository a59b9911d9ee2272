// The run that the difference tools share: an input image against its
// original, a difference image on the output, and the error measures of the
// differences.
//
// A tool describes itself in a `diff_tool` record (option letters, usage
// lines, the range and start of -m, the zero image) and runs as named steps:
//
//     diff_run run = start_diff_tool(argc, argv, tool, own_option);
//     read_diff_headers(run);            // both headers, sizes
//     read_diff_row_pairs(run, ...);     // rows in turn, kept in the tool's own form
//     ...tool: measure the differences, build the difference image...
//     begin_output(run);                 // every input read: an -o file is emptied
//     if (writes_image(run)) { write_difference_header(run, ...); write_difference_row(run, ...); ... }
//     if (prints_stats(run)) ...print_error_measures(stats_stream(run), ...)...
//     return finish_diff_tool(run);      // closes the output; 0
//
// A tool may instead take the rows as Netpbm's images (read_diff_rows) or
// read them itself and close_diff_inputs.
//
// Options are applied in command-line order: -i and -o open their file at
// once (an -o file is created, not emptied); the operand (or standard input,
// "(stdin)") is opened after them. Then the output is refused when it is one
// of the inputs (a tool that reads more files checks those as it learns
// them). It is emptied only once every input has been read and checked
// (begin_output), so that a refused run leaves an existing -o file as it
// was. Every refusal is one message through fail() and exit status 1.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

#include "imatrix.h"
#include "pgm_image.h"

// What distinguishes one difference tool's frame from another's.
struct diff_tool {
    const char* optstring = nullptr;         // getopt letters
    std::span<const char* const> usage;      // usage lines ("%s": program name)
    int min_factor = 1;      // -m below this: "multiplication factor %d out of range"
    int default_factor = 0;  // -m when not given (0: automatic scaling)
    // Without -i ("original image file not specified, using zero image") or
    // with "-i -" (silently) the input is compared with an all-zero image of
    // its size, named "(zero)"; otherwise -i is required.
    bool zero_image = false;
};

struct diff_run;

// The letters that the frame does not handle (-C of pixel_diff, ...): the
// tool's handler stores the value (in its own record or in the run) and
// returns true, or returns false for a letter that is not its own, which
// prints the usage text.
using diff_option = std::function<bool(diff_run& run, int opt, const char* arg)>;

struct diff_run {
    const diff_tool* tool = nullptr;
    std::FILE* input = stdin;
    std::string input_name = "(stdin)";
    std::FILE* original = nullptr;  // -i, required unless the tool takes the zero image
    std::string original_name;
    bool zero_original = false;     // the original is the zero image
    std::FILE* out = stdout;        // -o
    std::string out_name = "(stdout)";
    int factor = 0;                 // -m
    bool print_stats = false;       // -p: the error measures on standard error
    bool stats_only = false;        // -P: the error measures on the output, no image
    pgm_header input_header;        // read_diff_headers
    pgm_header original_header;     // (the input's for the zero image)
    gray_image image;               // the input (read_diff_rows)
    gray_image original_image;
};

// Program name, Netpbm's options, binary standard streams, the options (-i,
// -m, -o, -p, -P, -h, -? here; every other letter through `own_option`), the
// operand, and the required original ("original image file not specified,
// use -i file option") or the zero image in its place.
diff_run start_diff_tool(int argc, char** argv, const diff_tool& tool,
                         const diff_option& own_option = {});

// Prints the usage text of the tool on standard error and exits with the
// status given (see usage_exit).
[[noreturn]] void diff_usage(const diff_tool& tool, int status);

// Both headers; a maxval above 255 (check_sample_depth) and images of
// different sizes are refused ("input image %s does not match dimensions of
// original image %s"). The zero image has no header (the input's is used).
void read_diff_headers(diff_run& run);
// Then the rows of both, read in turn, into run.image and run.original_image
// (the zero image's rows zeroed); closes both streams.
void read_diff_rows(diff_run& run);
// For a tool that keeps the rows in a form of its own: reads the rows in the
// same turn as read_diff_rows (input row r, then original row r; the zero
// image's rows are 0), hands each pair to `take` (buffers reused for the next
// pair) and closes both streams.
using diff_row_pair = std::function<void(const gray* input_row, const gray* original_row)>;
void read_diff_row_pairs(diff_run& run, const diff_row_pair& take);
// Closes the input and the original, for a tool that reads the rows itself.
void close_diff_inputs(diff_run& run);

// -P writes the error measures in place of the difference image.
inline bool writes_image(const diff_run& run) { return !run.stats_only; }
// -p or -P (or a tool letter that sets one of them) asks for the measures.
inline bool prints_stats(const diff_run& run) { return run.print_stats || run.stats_only; }
// Where the measures go: the output with -P, standard error otherwise.
std::FILE* stats_stream(const diff_run& run);

// The error measures of `samples` differences whose squares sum to sum_sq,
// with the peak 255 whatever the images' maxval: mse = sum_sq / samples,
// rms = sqrt(mse), psnr = 20 log10(255 / rms) (0 where mse is 0, where it
// is printed as "inf").
struct error_measures {
    double mse = 0;
    double rms = 0;
    double psnr = 0;
};
error_measures measure_errors(double sum_sq, double samples);

// "PSNR: %lf dB" (or "PSNR: inf" when mse is 0), "<rms_name>: %lf" and
// "MSE: %lf", one line each, each after `indent`; rms_name is "RMS", or
// "RMSE" in pixel_diff.
void print_error_measures(std::FILE* f, const error_measures& m, const char* rms_name = "RMS",
                          const char* indent = "");
// "dmin, dmax: %lf, %lf" after `indent`: the range of |d| of a transform.
void print_difference_range(std::FILE* f, double dmin, double dmax, const char* indent = "");

// A real sample value clipped to 0..255 in double, then truncated toward
// zero (so that no value beyond the int range is converted; NaN gives 0).
// Inline and without branches, so that a loop over a row of samples runs in
// vector steps.
inline int clipped_sample(double v)
{
    const double clipped = v > 255 ? 255.0 : (v >= 0 ? v : 0.0);
    return static_cast<int>(clipped);
}
// The difference sample of a coefficient difference d with the factor m:
// min(255, trunc(m |d|)).
inline int difference_sample(double d, int factor)
{
    return clipped_sample(factor * std::fabs(d));
}

// Empties an -o file (begin_output of startup.h): called once every input
// has been read and checked, before the first byte of the difference image
// or of the measures that -P writes there.
void begin_output(const diff_run& run);

// A difference image of samples 0..255 in raw PGM with the input's maxval:
// the header, then its rows.
void write_difference_header(const diff_run& run, int cols, int rows);
// One row of input_header.cols samples 0..255, after the header.
void write_difference_row(const diff_run& run, const gray* row);

// Closes the output (a failed write ends the run with status 1); returns 0,
// the status that main returns.
int finish_diff_tool(diff_run& run);
