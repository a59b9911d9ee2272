/*
 * Messages go to standard error, and a refused argument ends the run through fail(). The numeric
 * checks convert the text first, then test the value and pass it to fail() or warn() as the
 * format's argument. Until set_program_name has run, the prefix is an empty name. next_option and
 * usage_requested share getopt's global optopt, so the second must be asked before getopt is
 * called again.
 */
#include "diag.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
const char* prog = "";
}

// Only the pointer is kept, so the string must outlive the later messages.
void set_program_name(const char* argv0) { prog = argv0 ? argv0 : ""; }

const char* program_name() { return prog; }

static void vreport(const char* fmt, va_list ap)
{
    std::fprintf(stderr, "%s: ", prog);
    std::vfprintf(stderr, fmt, ap);
}

void fail(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vreport(fmt, ap);
    va_end(ap);
#ifdef PGM_WATERMARK_FUZZ
    throw run_refused{};
#else
    std::exit(1);
#endif
}

void warn(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vreport(fmt, ap);
    va_end(ap);
}

void usage_exit(usage_text lines, int status)
{
    for (const char* line : lines)
        std::fprintf(stderr, line, prog);
    std::exit(status);
}

int next_option(int argc, char** argv, const char* optstring)
{
    // A letter left by an earlier error would make a later literal -? look like an error.
    optopt = 0;
    return getopt(argc, argv, optstring);
}

bool usage_requested(int opt)
{
    // A C library that marks a literal -? in optopt marks it with '?'.
    return opt == 'h' || (opt == '?' && (optopt == 0 || optopt == '?'));
}

void option_usage_exit(usage_text lines, int opt)
{
    usage_exit(lines, usage_requested(opt) ? 0 : 1);
}

int verbosity_arg(const char* arg)
{
    const int v = std::atoi(arg);
    if (v < 0)
        fail("verbosity level %d out of range\n", v);
    return v;
}

void check_positive_real(double v, const char* range_fmt)
{
    // NaN fails v > 0; positive infinity passes it and is caught by isfinite.
    if (!(v > 0) || !std::isfinite(v))
        fail(range_fmt, v);
}

double positive_real_arg(const char* arg, const char* range_fmt)
{
    const double v = std::atof(arg);
    check_positive_real(v, range_fmt);
    return v;
}

double warned_positive_real_arg(const char* arg, const char* range_fmt)
{
    const double v = finite_real_arg(arg, range_fmt);
    if (v <= 0)
        warn(range_fmt, v);
    return v;
}

void check_finite_real(double v, const char* range_fmt)
{
    if (!std::isfinite(v))
        fail(range_fmt, v);
}

double finite_real_arg(const char* arg, const char* range_fmt)
{
    const double v = std::atof(arg);
    check_finite_real(v, range_fmt);
    return v;
}

void check_file_name(const char* name)
{
    if (std::strlen(name) > static_cast<size_t>(max_file_name))
        fail("file name too long (more than %d characters): %.40s...\n", max_file_name, name);
}

void close_output(std::FILE* out, const char* name)
{
    // ferror also catches a write that failed earlier in the run, and must be read before fclose
    // ends the stream. fclose stands first in the next test so that it runs even when bad is set.
    const bool bad = std::fflush(out) != 0 || std::ferror(out) != 0;
    if (std::fclose(out) != 0 || bad)
        fail("unable to write output file %s\n", name);
}
