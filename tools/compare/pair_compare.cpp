// The run of the value-pair comparators (see pair_compare.h).
#include "pair_compare.h"

#include <cmath>
#include <cstdio>

#include "diag.h"

pair_sums compare_value_pairs(compare_run& run, const pair_method& method)
{
    expect_magic(run.signature, method.signature_magic);
    expect_magic(run.watermark, method.watermark_magic);
    const int n = read_int_line(run.signature);
    const int m = read_int_line(run.watermark);
    if (n != m)
        fail("watermark length mismatch (original %d, input %d)\n", n, m);
    if (n < 1 || n > method.max_length)
        fail("invalid original watermark length %d\n", n);
    // The signature has header fields between its length and its values; the watermark has none,
    // so only this file is moved on before the paired reads.
    method.skip_header(run.signature);

    pair_sums sums;
    sums.n = n;
    for (int i = 0; i < n; ++i) {
        const double s = read_value(run.signature);
        const double w = read_value(run.watermark);
        if (run.verbosity > 0)
            std::fprintf(stderr, "orig %f input %f\n", s, w);
        sums.signature += s * s;
        sums.cross += s * w;
        sums.watermark += w * w;
        // The sign of the product settles agreement, so magnitudes play no part: 0.1 with 5 adds
        // 1, 0.1 with -5 takes 1 away.
        sums.agreement += s * w > 0 ? 1 : -1;
    }
    return sums;
}

double pair_correlation(const pair_sums& sums)
{
    return quotient(sums.cross, std::sqrt(sums.watermark * sums.signature));
}

double agreement_ratio(const pair_sums& sums)
{
    // n is at least 1 in sums from compare_value_pairs. Three agreeing pairs and one differing
    // give (3 - 1) / 4 = 0.5.
    return static_cast<double>(sums.agreement) / sums.n;
}
