// dg_compare: decides band by band from a DGWM file alone whether the DG
// watermark is present. A band detects it when its correlation sum z exceeds
// alpha times its magnitude sum S (the mean correlation z/M above alpha
// times the mean magnitude S/M); bands without coefficients (M = 0) leave
// the band total. Prints the detecting bands over the band total with the
// summed difference (z - alpha*S)/M, and the fraction of detecting bands.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compare_frame.h"
#include "diag.h"

namespace {

const char* const usage_lines[] = {
    "usage: %s [-h] [-s file] [-C] [-o file] [-v] file\n\n",
    "\t-C\t\toutput correlation only\n",
    "\t-h\t\tprint usage\n",
    "\t-o file\t\toutput file\n",
    "\t-s file\t\tignored\n",
};

const comparator dg_comparator = {
    .optstring = "h?Co:v:s:",
    .usage = usage_lines,
    .uses_signature = false,
};

struct dg_band {
    int count;         // M: coefficients above the detection threshold
    double corr;       // z
    double magnitude;  // S
};

// Number parsing over one line: each reader takes a number after optional
// blanks and moves on; false when there is none.
bool take_int(const char*& p, int& v)
{
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || x < INT_MIN || x > INT_MAX)
        return false;
    v = static_cast<int>(x);
    p = end;
    return true;
}

bool take_real(const char*& p, double& v)
{
    char* end = nullptr;
    v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v))  // NaN and infinities make the file invalid
        return false;
    p = end;
    return true;
}

bool only_blanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == '\0';
}

// One line of the file, or the file's refusal when it has ended.
std::string next_line(sig_source& wm)
{
    std::string line;
    if (!read_line(wm.file, line))
        wm.refuse();
    return line;
}

double read_alpha(sig_source& wm)
{
    const std::string line = next_line(wm);
    const char* p = line.c_str();
    double alpha = 0;
    if (!take_real(p, alpha) || !only_blanks(p))
        wm.refuse();
    return alpha;
}

// A band line: an integer and two reals.
dg_band read_band(sig_source& wm)
{
    const std::string line = next_line(wm);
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

int main(int argc, char** argv)
{
    compare_run run = start_comparator(argc, argv, dg_comparator);
    expect_magic(run.watermark, "DGWM");
    const int levels = read_count(run.watermark);  // refuses a level count below 0
    const double alpha = read_alpha(run.watermark);

    // The output is gathered first so that a refused file leaves it empty.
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
    std::fputs(text.c_str(), run.out);
    return finish_comparator(run);
}
