// The DGWM file of dg_compare and its report (see dg_bands.h).
#include "dg_bands.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "diag.h"

namespace {

struct dg_band {
    int count;         // M: coefficients above the detection threshold
    double corr;       // z
    double magnitude;  // S
};

// Number parsing over one line: each reader takes the next word (after
// optional blanks) and moves past it; false unless the word is wholly a
// number of its kind.
std::string take_word(const char*& p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != '\t')
        ++p;
    return std::string(start, p);
}

bool take_int(const char*& p, int& v) { return parse_whole_int(take_word(p).c_str(), v); }

bool take_real(const char*& p, double& v)
{
    // NaN and infinities make the file invalid
    return parse_whole_real(take_word(p).c_str(), v) && std::isfinite(v);
}

bool only_blanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == '\0';
}

// Longest band line: "%d %f %f" of the widest values.
constexpr std::size_t band_line_max = 11 + 2 * (1 + number_line_max);

// One line of at most `longest` characters, or the file's refusal when it
// has ended or the line is longer.
std::string next_line(sig_source& wm, std::size_t longest)
{
    std::string line;
    if (!read_line(wm, line, longest))
        wm.refuse();
    return line;
}

double read_alpha(sig_source& wm)
{
    const std::string line = next_line(wm, number_line_max);
    const char* p = line.c_str();
    double alpha = 0;
    if (!take_real(p, alpha) || !only_blanks(p))
        wm.refuse();
    return alpha;
}

// A band line: an integer and two reals.
dg_band read_band(sig_source& wm)
{
    const std::string line = next_line(wm, band_line_max);
    const char* p = line.c_str();
    dg_band b{};
    if (!take_int(p, b.count) || !take_real(p, b.corr) || !take_real(p, b.magnitude) ||
        !only_blanks(p))
        wm.refuse();
    return b;
}

std::string format(const char* fmt, double a, double b)
{
    char buf[700];  // two "%f" of the largest doubles
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

}  // namespace

std::string dg_report(compare_run& run)
{
    expect_magic(run.watermark, "DGWM");
    const int levels = read_count(run.watermark);  // refuses a level count below 0
    const double alpha = read_alpha(run.watermark);

    const bool band_lines = run.verbosity > 0 && !run.correlation_only;
    std::string text;
    long long total = 3LL * levels;  // b: 3L less the bands without coefficients
    long long detected = 0;
    double diff = 0.0;
    for (long long i = 0; i < 3LL * levels; ++i) {
        const dg_band b = read_band(run.watermark);
        if (b.count == 0) {
            if (band_lines)
                text += "0.0 0.0\n";
            --total;
            continue;
        }
        if (band_lines)
            text += format("%f %f\n", b.corr / b.count, alpha * b.magnitude / b.count);
        if (b.corr > alpha * b.magnitude)
            ++detected;
        diff += (b.corr - alpha * b.magnitude) / b.count;
    }
    if (!run.correlation_only) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%lld/%lld, diff %f\n", detected, total, diff);
        text += buf;
    }
    text += statistic_text(quotient(static_cast<double>(detected), static_cast<double>(total))) + "\n";
    return text;
}
