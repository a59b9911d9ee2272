// cv_compare: normalised correlation and sign-agreement ratio between the
// values of a CV signature and a CV watermark file of the same length (at
// most 1000). The report calls the ratio the hamming distance; -C prints the
// ratio alone.
#include <cstdio>

#include "diag.h"
#include "pair_compare.h"

namespace {

const comparator cv_comparator = {
    .optstring = "h?o:s:v:C",
    .usage = value_comparator_usage,
    .watermark_invalid = "signature file %s invalid\n",
};

}  // namespace

int main(int argc, char** argv)
{
    compare_run run = start_comparator(argc, argv, cv_comparator);
    const pair_sums sums = compare_value_pairs(run, {"CVSG", "CVWM", 1000, skip_fields<cv_params>});
    const double ratio = agreement_ratio(sums);
    begin_output(run);
    if (run.correlation_only)
        std::fprintf(run.out, "%s\n", statistic_text(ratio).c_str());
    else
        std::fprintf(run.out, "%s: correlation %s, hamming distance %s\n", program_name(),
                     statistic_text(pair_correlation(sums)).c_str(), statistic_text(ratio).c_str());
    return finish_comparator(run);
}
