// wg_compare: normalised correlation between the values of a WG signature
// and a WG watermark file of the same length.
#include <cstdio>

#include "pair_compare.h"

namespace {

const comparator wg_comparator = {
    .optstring = "h?Co:s:v:",  // -C is accepted: the output is always the one number
    .usage = value_comparator_usage,
};

}  // namespace

int main(int argc, char** argv)
{
    compare_run run = start_comparator(argc, argv, wg_comparator);
    const pair_sums sums = compare_value_pairs(run, {"WGSG", "WGWM", 32000, skip_fields<wg_params>});
    begin_output(run);
    std::fprintf(run.out, "%s\n", statistic_text(pair_correlation(sums)).c_str());
    return finish_comparator(run);
}
