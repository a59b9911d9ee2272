/*
 * Reports go to standard error behind one shared program name, and text from options or files
 * becomes a number or ends the run. The whole-text parsers only return false; the argument readers
 * built on them turn that into a refusal, then apply a range check. One format string serves both
 * steps, giving the option's name and the range message. The name is kept as a pointer, not
 * copied, so set_program_name comes first and its argument must outlive later messages.
 */
#include "diag.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <unistd.h>

namespace {
const char* prog = "";
}

#ifndef PGM_WATERMARK_FUZZ
namespace {

// An allocation that cannot be met and that no caller handles (with a
// message of its own) ends the run as any other refusal, with one line and
// status 1, instead of the uncaught exception's abort.
[[noreturn]] void uncaught_exception()
{
    // A terminate handler receives no argument, so the pending exception is rethrown to learn its
    // type; any other type, or no exception at all, ends in abort.
    try {
        if (const std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        fail("not enough memory\n");
    } catch (...) {
    }
    std::abort();
}

}  // namespace
#endif

void set_program_name(const char* argv0)
{
    // A null argv0 becomes an empty string, so the %s in later messages never gets a null pointer.
    prog = argv0 ? argv0 : "";
#ifndef PGM_WATERMARK_FUZZ
    std::set_terminate(uncaught_exception);
#endif
}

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
    // Each line is itself a format, so a literal percent sign in it must be doubled; a line
    // without %s ignores the argument.
    for (const char* line : lines)
        std::fprintf(stderr, line, prog);
    std::exit(status);
}

int next_option(int argc, char** argv, const char* optstring)
{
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

namespace {

// Whether the text from p on is white space only.
bool only_space(const char* p)
{
    // The cast matters because isspace is undefined for negative char values.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return *p == '\0';
}

}  // namespace

bool parse_whole_int(const char* text, int& v)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale ERANGE would refuse a good
    // number. "12 " gives 12, "12x" is refused at the x, and v stays untouched on failure.
    errno = 0;
    const long x = std::strtol(text, &end, 10);
    if (end == text || !only_space(end) || errno == ERANGE || x < INT_MIN || x > INT_MAX)
        return false;
    v = static_cast<int>(x);
    return true;
}

bool parse_whole_real(const char* text, double& v)
{
    // p only looks past space and sign for a hexadecimal prefix, as in "-0x1"; strtod starts again
    // from text.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return false;  // strtod's hexadecimal form is no decimal number
    char* end = nullptr;
    const double x = std::strtod(text, &end);
    if (end == text || !only_space(end))
        return false;
    v = x;
    return true;
}

namespace {

[[noreturn]] void refuse_number(const char* what, const char* text)
{
    fail("invalid %s '%s'\n", what, text);
}

}  // namespace

int int_arg(const char* arg, const char* what)
{
    int v = 0;
    if (!parse_whole_int(arg, v))
        refuse_number(what, arg);
    return v;
}

double real_arg(const char* arg, const char* what)
{
    double v = 0;
    if (!parse_whole_real(arg, v))
        refuse_number(what, arg);
    return v;
}

std::string range_words(const char* range_fmt)
{
    const std::string fmt = range_fmt;
    // With neither marker present both finds give npos, and the whole text is returned. "verbosity
    // level %d out of range\n" is cut at 15, giving "verbosity level".
    return fmt.substr(0, std::min(fmt.find(" %"), fmt.find(" out of range")));
}

void check_int_range(int v, int lo, int hi, const char* range_fmt)
{
    if (v < lo || v > hi)
        fail(range_fmt, v);
}

int ranged_int_arg(const char* arg, int lo, int hi, const char* range_fmt)
{
    const int v = int_arg(arg, range_words(range_fmt).c_str());
    check_int_range(v, lo, hi, range_fmt);
    return v;
}

int verbosity_arg(const char* arg)
{
    return ranged_int_arg(arg, 0, INT_MAX, "verbosity level %d out of range\n");
}

void check_positive_real(double v, const char* range_fmt)
{
    // Written as !(v > 0) because NaN would slip through v <= 0.
    if (!(v > 0) || !std::isfinite(v))
        fail(range_fmt, v);
}

double positive_real_arg(const char* arg, const char* range_fmt)
{
    const double v = real_arg(arg, range_words(range_fmt).c_str());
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
    const double v = real_arg(arg, range_words(range_fmt).c_str());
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
    // Flushing first brings out buffered write errors, and ferror must be read before fclose ends
    // the stream's life. fclose stands first in the next condition so that it runs even when bad
    // is already set.
    const bool bad = std::fflush(out) != 0 || std::ferror(out) != 0;
    if (std::fclose(out) != 0 || bad)
        fail("unable to write output file %s\n", name);
}
