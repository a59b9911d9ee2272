// The shared run of the comparators (see compare_frame.h).
#include "compare_frame.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <unistd.h>

#include "binary_stdio.h"
#include "diag.h"

const char* const value_comparator_usage[] = {
    "usage: %s [-h] [-C] [-o file] [-v n] -s file file\n\n",
    "\t-C\t\toutput correlation only\n",
    "\t-h\t\tprint usage\n",
    "\t-o file\t\toutput file\n",
    "\t-v n\t\tverbosity level\n",
    "\t-s file\t\toriginal signature file\n",
    nullptr,
};

const char* const bit_comparator_usage[] = {
    "usage: %s [-h] [-C] [-o file] [-v n] -s file file\n\n",
    "\t-C\t\toutput correlation only\n",
    "\t-h\t\tprint usage\n",
    "\t-o file\t\toutput file\n",
    "\t-s file\t\toriginal signature file\n",
    "\t-v n\t\tverbosity level\n",
    nullptr,
};

namespace {

void open_output(compare_run& run, const char* name)
{
    check_file_name(name);
    if (run.out != stdout)
        std::fclose(run.out);  // a repeated -o: the last file named wins
    run.out = std::fopen(name, "w");
    if (!run.out)
        fail("unable to open output file %s\n", name);
    run.out_name = name;
}

void open_watermark(compare_run& run, const comparator& c, const char* name)
{
    if (name && name[0] != '-') {
        check_file_name(name);
        std::FILE* f = std::fopen(name, c.mode == sig_mode::binary ? "rb" : "r");
        if (!f)
            fail("unable to open input file %s\n", name);
        run.watermark = adopt_stream(f, name);
    } else {
        run.watermark = adopt_stream(stdin, "(stdin)");
    }
    run.watermark.invalid_fmt = c.watermark_invalid;
}

}  // namespace

void comparator_usage(const comparator& c)
{
    usage_exit_list(c.usage);
}

compare_run start_comparator(int argc, char** argv, const comparator& c)
{
    set_program_name(argv[0]);
    if (c.mode == sig_mode::binary)
        binary_stdin();  // the watermark's packed bytes may arrive there
    compare_run run;
    int opt;
    while ((opt = getopt(argc, argv, c.optstring)) != -1) {
        switch (opt) {
        case 'C':
            run.correlation_only = true;
            break;
        case 'o':
            open_output(run, optarg);
            break;
        case 's':
            if (c.uses_signature) {
                run.signature = open_signature(optarg, c.mode);
                run.signature.invalid_fmt = c.signature_invalid;
            }
            break;
        case 'v':
            run.verbosity = verbosity_arg(optarg);
            break;
        default:  // -h, -?, unknown letters, missing arguments
            comparator_usage(c);
        }
    }
    if (argc - optind > 1)
        comparator_usage(c);
    open_watermark(run, c, optind < argc ? argv[optind] : nullptr);
    if (c.uses_signature && !run.signature)
        fail("original signature file not specified, use -s file option\n");
    return run;
}

int finish_comparator(compare_run& run)
{
    close_output(run.out, run.out_name.c_str());
    run.out = nullptr;
    run.signature.close();
    run.watermark.close();
    return 0;
}

int read_count(sig_source& src)
{
    std::string line;
    if (!read_line(src.file, line))
        src.refuse();
    const char* p = line.c_str();
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || v < 0 || v > std::numeric_limits<int>::max())
        src.refuse();
    return static_cast<int>(v);
}

double read_value(sig_source& src)
{
    double v = 0;
    if (std::fscanf(src.file, "%lf", &v) != 1)
        src.refuse();
    return v;
}

double quotient(double num, double den)
{
    if (den == 0 || std::isnan(den) || std::isnan(num))
        return std::numeric_limits<double>::quiet_NaN();
    return num / den;
}

std::string statistic_text(double v, const char* fmt)
{
    if (std::isnan(v))
        return "nan";
    char buf[512];  // "%f" of the largest double has 316 characters
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}
