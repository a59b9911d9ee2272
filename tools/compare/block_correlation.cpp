// The run of the block-correlation comparators (see block_correlation.h).
#include "block_correlation.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "diag.h"
#include "pair_compare.h"

namespace {

constexpr int max_signature_length = 32000;

// One value line of a block ("%lf", then the blanks that end its line), so
// that the next count line is read as a line of its own.
double read_value_line(sig_source& src)
{
    const double x = read_value(src);
    int ch;
    std::size_t blanks = 0;
    // ch is an int so that EOF stays distinct from every byte. The last line may end at EOF
    // without a newline, and the limit on blanks stops an endless run of them.
    while ((ch = std::getc(src.file)) == ' ' || ch == '\t' || ch == '\r')
        if (++blanks > number_line_max)
            src.refuse();
    if (ch != '\n' && ch != EOF)
        src.refuse();  // more than one number on the line
    return x;
}

void take_maximum(correlation_state& st, double r)
{
    if (r > st.maximum)  // false for NaN
        st.maximum = r;
}

// Appends one printf-formatted line to the report.
template <class... Args>
void append(std::string& report, const char* fmt, Args... args)
{
    // The first call only measures. The buffer needs one byte more for the terminating NUL that
    // the second call writes, and pop_back removes it again.
    const int len = std::snprintf(nullptr, 0, fmt, args...);
    std::string line(static_cast<std::size_t>(len) + 1, '\0');
    std::snprintf(line.data(), line.size(), fmt, args...);
    line.pop_back();
    report += line;
}

}  // namespace

// s is declared first and so initialised first; the later members must take their size from s,
// because signature has been moved from.
correlation_state::correlation_state(std::vector<double> signature, bool cyclic)
    : s(std::move(signature)),
      cyclic_partner(cyclic),
      position_sum(s.size(), 0.0),
      position_count(s.size(), 0)
{
}

bool block_fits(const correlation_state& st, int c)
{
    // Without the cyclic partner add_value reads s[i] directly, so this test is what keeps i
    // inside s.
    return st.cyclic_partner || static_cast<std::size_t>(c) <= st.s.size();
}

double add_value(correlation_state& st, std::size_t i, double x)
{
    // With 4 signature values, i = 6 falls on position 2. The signature must not be empty, which
    // compare_blocks ensures before it builds the state.
    const std::size_t j = i % st.s.size();
    const double t = st.cyclic_partner ? st.s[j] : st.s[i];
    st.cross += x * t;
    st.values += x * x;
    st.partners += t * t;
    st.position_sum[j] += x;
    ++st.position_count[j];
    return t;
}

double end_block(correlation_state& st)
{
    // A block without values has zero sums, so r is NaN and leaves the maximum alone. The sums
    // must be cleared here, or the next block would include this one.
    const double r = quotient(st.cross, std::sqrt(st.values * st.partners));
    st.cross = st.values = st.partners = 0;
    take_maximum(st, r);
    return r;
}

double cumulative_correlation(correlation_state& st)
{
    double cross = 0, means = 0, signature = 0;
    for (std::size_t j = 0; j < st.s.size(); ++j) {
        // Skipping avoids 0 / 0 and also keeps the unused s[j] out of the norm. For s = {1, 2, 3}
        // and blocks {1, 2} and {3}, the means are 2 and 2, cross is 6 and r is 6 / sqrt(8 * 5),
        // about 0.95.
        if (st.position_count[j] == 0)
            continue;
        const double y = st.position_sum[j] / st.position_count[j];
        cross += y * st.s[j];
        means += y * y;
        signature += st.s[j] * st.s[j];
    }
    const double r = quotient(cross, std::sqrt(means * signature));
    take_maximum(st, r);
    return r;
}

void compare_blocks(compare_run& run, const block_method& method)
{
    expect_magic(run.signature, method.signature_magic);
    expect_magic(run.watermark, method.watermark_magic);
    // Both lengths are tested before the rest of the signature header is read.
    xa_params sig;  // ZHSG has the same fields
    sig.n = read_count_field(run.signature);
    const int m = read_int_line(run.watermark);
    if (sig.n != m)
        fail("watermark length mismatch (original %d, input %d)\n", sig.n, m);
    if (sig.n < 1 || sig.n > max_signature_length)
        fail("invalid original watermark length %d\n", sig.n);
    read_fields_after_count(run.signature, sig);
    correlation_state st(read_values(run.signature, sig.n, max_signature_length),
                         method.cyclic_partner);
    run.signature.close();

    std::string report;
    const int blocks = read_count(run.watermark);
    for (int b = 0; b < blocks; ++b) {
        const int c = read_count(run.watermark);
        if (!block_fits(st, c))
            run.watermark.refuse();
        for (int i = 0; i < c; ++i) {
            const double x = read_value_line(run.watermark);
            const double t = add_value(st, static_cast<std::size_t>(i), x);
            if (run.verbosity > 2)
                std::fprintf(stderr, "%s: level %d; orig %f input %f\n", program_name(), b, t, x);
        }
        // Called even with correlation_only, since it also updates the maximum and clears the
        // block sums.
        const double r = end_block(st);
        if (!run.correlation_only)
            append(report, "%s: correlation %s %d: %s\n", program_name(), method.block_name, b,
                   statistic_text(r).c_str());
    }
    // Must follow the last block and precede the printing of st.maximum, which it may raise. If no
    // correlation was defined, the maximum is still -10000.
    const double cumulative = cumulative_correlation(st);
    if (run.correlation_only) {
        append(report, "%s\n", statistic_text(st.maximum).c_str());
    } else {
        append(report, "%s: cumultative correlation: %s\n", program_name(),
               statistic_text(cumulative).c_str());
        append(report, "%s: max. correlation: %s\n", program_name(),
               statistic_text(st.maximum).c_str());
    }
    begin_output(run);
    std::fputs(report.c_str(), run.out);
}
