// cx_compare: normalised correlation between the values of a CX signature
// and a CX watermark file of the same length.
#include <cstdio>

#include "pair_compare.h"

namespace {

const comparator cx_comparator = {
    .optstring = "h?Co:s:v:",  // -C is accepted: the output is always the one number
    .usage = bit_comparator_usage,  // -s before -v
};

}  // namespace

int main(int argc, char** argv)
{
    compare_run run = start_comparator(argc, argv, cx_comparator);
    const pair_sums sums = compare_value_pairs(run, {"CXSG", "CXWM", 32000, skip_fields<cx_params>});
    begin_output(run);
    std::fprintf(run.out, "%s\n", statistic_text(pair_correlation(sums)).c_str());
    return finish_comparator(run);
}
