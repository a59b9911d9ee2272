// The shared run of the difference tools (see diff_frame.h).
#include "diff_frame.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>
#include <utility>
#include <vector>

#include "binary_stdio.h"
#include "bits.h"
#include "startup.h"
#include "diag.h"

namespace {

// Letters are applied one at a time, so with repeated -i the last one decides between a file and
// the zero image.
void apply_option(diff_run& run, int opt, const char* arg, const diff_option& own_option)
{
    switch (opt) {
    case 'i':
        // For a tool without the zero image the test fails and "-" goes on to reopen_option_file
        // as a name like any other.
        if (run.tool->zero_image && std::strcmp(arg, "-") == 0) {
            // An earlier -i may have left a file open. Closing it and clearing the pointer keeps
            // original null while zero_original is set.
            if (run.original)
                std::fclose(run.original);
            run.original = nullptr;
            run.zero_original = true;
            run.original_name = "(zero)";
            break;
        }
        reopen_option_file(run.original, arg, "rb", "original image");
        run.original_name = arg;
        run.zero_original = false;
        break;
    case 'm':
        run.factor = ranged_int_arg(arg, run.tool->min_factor, INT_MAX,
                                    "multiplication factor %d out of range\n");
        break;
    case 'o':
        reopen_output(run.out, arg, "wb");
        run.out_name = arg;
        break;
    case 'p':
        run.print_stats = true;
        break;
    case 'P':
        run.stats_only = true;
        break;
    default:  // the tool's letters; -h, -?, unknown letters, missing arguments
        // The order of the tests matters: h and ? do not reach the tool's handler, and an empty
        // std::function is caught before the call, which would throw. diff_usage does not return,
        // so no break is needed.
        if (opt == 'h' || opt == '?' || !own_option || !own_option(run, opt, arg))
            diff_usage(*run.tool, usage_requested(opt) ? 0 : 1);
    }
}

void open_operand(diff_run& run, int argc, char** argv)
{
    // A null name leaves the defaults of diff_run in place: standard input, named "(stdin)".
    if (const char* name = single_operand(argc, argv, run.tool->usage)) {
        run.input = open_image_file(name, "input", false);
        run.input_name = name;
    }
}

}  // namespace

void diff_usage(const diff_tool& tool, int status)
{
    usage_exit(tool.usage, status);
}

diff_run start_diff_tool(int argc, char** argv, const diff_tool& tool, const diff_option& own_option)
{
    set_program_name(argv[0]);
    image_program_init(&argc, argv);
    binary_stdio();

    diff_run run;
    // The run keeps a pointer to the tool record, so the record must outlive the run; dct_diff and
    // block_dct_diff pass constants of namespace scope.
    run.tool = &tool;
    // Set before the option loop, so that -m can replace it.
    run.factor = tool.default_factor;
    int opt;
    while ((opt = next_option(argc, argv, tool.optstring)) != -1)
        apply_option(run, opt, optarg, own_option);
    open_operand(run, argc, argv);
    check_output(run.out, run.out_name.c_str(),
                 {{run.input, run.input_name.c_str(), "input"},
                  {run.original, run.original_name.c_str(), "original image"}});
    // This waits until all letters are applied. An explicit "-i -" has already set zero_original
    // and so skips the warning.
    if (!run.original && !run.zero_original) {
        if (!tool.zero_image)
            fail("original image file not specified, use -i file option\n");
        warn("original image file not specified, using zero image\n");
        run.zero_original = true;
        run.original_name = "(zero)";
    }
    return run;
}

void read_diff_headers(diff_run& run)
{
    run.input_header = read_pgm_header(run.input, run.input_name.c_str());
    check_sample_depth(run.input_header, sample_use::measure, "input", run.input_name.c_str());
    if (run.zero_original) {
        // With the input's header copied, later steps can use original_header for either kind of
        // original; read_diff_row_pairs takes its buffer width from it.
        run.original_header = run.input_header;
        return;
    }
    run.original_header = read_pgm_header(run.original, run.original_name.c_str());
    check_sample_depth(run.original_header, sample_use::measure, "original",
                       run.original_name.c_str());
    check_same_size(run.input_header, run.original_header, run.input_name.c_str(),
                    run.original_name.c_str());
}

namespace {

// zero_bytes takes an unsigned count: long rows go in pieces.
void zero_row(gray* row, int cols)
{
    // The byte count is formed in std::size_t, since cols times the sample size may exceed an int.
    // Pieces hold at most 2^30 bytes: a row of 3 * 2^30 bytes takes three passes, a row of no
    // columns none.
    auto* p = reinterpret_cast<unsigned char*>(row);
    std::size_t left = static_cast<std::size_t>(cols) * sizeof(gray);
    while (left > 0) {
        const unsigned n = left > 0x40000000u ? 0x40000000u : static_cast<unsigned>(left);
        p += zero_bytes(p, n);
        left -= n;
    }
}

}  // namespace

void read_diff_rows(diff_run& run)
{
    if (run.zero_original) {
        run.image = read_gray_rows(run.input, run.input_header);
        // The zero image takes its size and maxval from the image just read, so the input must
        // come first. Its samples start out unset, which is why each row is zeroed below.
        run.original_image =
            gray_image::unfilled(run.image.cols(), run.image.rows(), run.image.maxval());
        for (int r = 0; r < run.original_image.rows(); ++r)
            zero_row(run.original_image[r], run.original_image.cols());
    } else {
        gray_image_pair pair =
            read_rows_in_turn(run.input, run.input_header, run.original, run.original_header);
        run.image = std::move(pair.input);
        run.original_image = std::move(pair.original);
    }
    close_diff_inputs(run);
}

namespace {

// A row buffer of cols samples, not filled; one that cannot be had ends the run.
std::unique_ptr<gray[]> row_buffer(int cols)
{
    // The nothrow form gives null on failure, so the run ends with a message through fail instead
    // of an exception.
    std::unique_ptr<gray[]> row(new (std::nothrow) gray[static_cast<std::size_t>(cols)]);
    if (!row)
        fail("out of memory for an image row of %d samples\n", cols);
    return row;
}

}  // namespace

void read_diff_row_pairs(diff_run& run, const diff_row_pair& take)
{
    const pgm_header& in = run.input_header;
    const pgm_header& orig = run.original_header;
    const std::unique_ptr<gray[]> input_row = row_buffer(in.cols);
    const std::unique_ptr<gray[]> original_row = row_buffer(orig.cols);
    // Zeroing once is enough: in a zero-image run no read touches this buffer, and take gets it as
    // const, so each pair sees the same zeros.
    if (run.zero_original)
        zero_row(original_row.get(), orig.cols);
    for (int r = 0; r < in.rows; ++r) {
        read_gray_row(run.input, in, input_row.get());
        if (!run.zero_original)
            read_gray_row(run.original, orig, original_row.get());
        take(input_row.get(), original_row.get());
    }
    close_diff_inputs(run);
}

void close_diff_inputs(diff_run& run)
{
    // Standard input is let go without being closed. Both pointers end up null, so a second call
    // does nothing.
    if (run.input && run.input != stdin)
        std::fclose(run.input);
    run.input = nullptr;
    if (run.original)
        std::fclose(run.original);
    run.original = nullptr;
}

std::FILE* stats_stream(const diff_run& run)
{
    return run.stats_only ? run.out : stderr;
}

// The number of samples must be above 0. It is a double so that callers can multiply width by
// height without overflowing an int.
error_measures measure_errors(double sum_sq, double samples)
{
    error_measures m;
    m.mse = sum_sq / samples;
    m.rms = std::sqrt(m.mse);
    // A sum of 2601 over 4 samples gives mse 650.25, rms 25.5 and psnr 20 log10(10) = 20 dB. The
    // test on mse avoids dividing by an rms of 0.
    m.psnr = m.mse > 0 ? 20 * std::log(255 / m.rms) / std::log(10.0) : 0;
    return m;
}

void print_error_measures(std::FILE* f, const error_measures& m, const char* rms_name,
                          const char* indent)
{
    // The test is on mse because a psnr of 0 is ambiguous: it stands for identical data but is
    // also the true value at an rms of 255.
    if (m.mse > 0)
        std::fprintf(f, "%sPSNR: %lf dB\n", indent, m.psnr);
    else
        std::fprintf(f, "%sPSNR: inf\n", indent);
    std::fprintf(f, "%s%s: %lf\n", indent, rms_name, m.rms);
    std::fprintf(f, "%sMSE: %lf\n", indent, m.mse);
}

void print_difference_range(std::FILE* f, double dmin, double dmax, const char* indent)
{
    std::fprintf(f, "%sdmin, dmax: %lf, %lf\n", indent, dmin, dmax);
}

void write_difference_header(const diff_run& run, int cols, int rows)
{
    write_pgm_header(run.out, cols, rows, run.input_header.maxval);
}

void write_difference_row(const diff_run& run, const gray* row)
{
    // The row length comes from the input's header, not from the cols given to
    // write_difference_header, so a tool must pass that same width there.
    write_gray_row(run.out, row, run.input_header.cols, run.input_header.maxval);
}

void begin_output(const diff_run& run)
{
    // Two arguments select the overload for a stream and its name, so this is no recursion.
    begin_output(run.out, run.out_name.c_str());
}

// This must be the last step: with -P the error measures go to run.out as well, so they have to be
// printed before it is closed. Clearing the pointer leaves no reference to a closed stream in the
// run.
int finish_diff_tool(diff_run& run)
{
    close_output(run.out, run.out_name.c_str());
    run.out = nullptr;
    return 0;
}
