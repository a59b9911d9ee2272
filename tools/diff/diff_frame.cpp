// The shared run of the difference tools (see diff_frame.h).
#include "diff_frame.h"

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <utility>

#include "binary_stdio.h"
#include "startup.h"
#include "diag.h"

namespace {

void apply_option(diff_run& run, int opt, const char* arg, const diff_option& own_option)
{
    switch (opt) {
    case 'i':
        reopen_option_file(run.original, arg, "rb", "original image");
        run.original_name = arg;
        break;
    case 'm':
        run.factor = std::atoi(arg);
        if (run.factor < run.tool->min_factor)
            fail("multiplication factor %d out of range\n", run.factor);
        break;
    case 'o':
        reopen_option_file(run.out, arg, "wb", "output");
        run.out_name = arg;
        break;
    case 'p':
        run.print_stats = true;
        break;
    case 'P':
        run.stats_only = true;
        break;
    default:  // the tool's letters; -h, -?, unknown letters, missing arguments
        if (opt == 'h' || opt == '?' || !own_option || !own_option(run, opt, arg))
            diff_usage(*run.tool);
    }
}

void open_operand(diff_run& run, int argc, char** argv)
{
    if (const char* name = single_operand(argc, argv, run.tool->usage)) {
        run.input = open_image_file(name, "input", false);
        run.input_name = name;
    }
}

}  // namespace

void diff_usage(const diff_tool& tool)
{
    usage_exit(tool.usage);
}

diff_run start_diff_tool(int argc, char** argv, const diff_tool& tool, const diff_option& own_option)
{
    set_program_name(argv[0]);
    image_program_init(&argc, argv);
    binary_stdio();

    diff_run run;
    run.tool = &tool;
    run.factor = tool.default_factor;
    int opt;
    while ((opt = getopt(argc, argv, tool.optstring)) != -1)
        apply_option(run, opt, optarg, own_option);
    open_operand(run, argc, argv);
    if (!run.original)
        fail("original image file not specified, use -i file option\n");
    return run;
}

void read_diff_images(diff_run& run)
{
    gray_image_pair pair = read_image_pair(run.input, run.input_name.c_str(), run.original,
                                           run.original_name.c_str());
    run.image = std::move(pair.input);
    run.original_image = std::move(pair.original);
    if (run.input != stdin)
        std::fclose(run.input);
    run.input = nullptr;
    std::fclose(run.original);
    run.original = nullptr;
}

std::FILE* stats_stream(const diff_run& run)
{
    return run.stats_only ? run.out : stderr;
}

error_measures measure_errors(double sum_sq, double samples)
{
    error_measures m;
    m.mse = sum_sq / samples;
    m.rms = std::sqrt(m.mse);
    m.psnr = m.mse > 0 ? 20 * std::log(255 / m.rms) / std::log(10.0) : 0;
    return m;
}

void print_error_measures(std::FILE* f, const error_measures& m, const char* rms_name)
{
    if (m.mse > 0)
        std::fprintf(f, "PSNR: %lf dB\n", m.psnr);
    else
        std::fprintf(f, "PSNR: inf\n");
    std::fprintf(f, "%s: %lf\n", rms_name, m.rms);
    std::fprintf(f, "MSE: %lf\n", m.mse);
}

int finish_diff_tool(diff_run& run)
{
    close_output(run.out, run.out_name.c_str());
    run.out = nullptr;
    return 0;
}
