// wg_compare: normalised correlation between the values of a WG signature
// and a WG watermark file of the same length.
#include <cstdio>

#include "pair_compare.h"

namespace {

const comparator wg_comparator = {
    .optstring = "h?Co:s:v:",  // -C is accepted: the output is always the one number
    .usage = value_comparator_usage,
};

// Alpha and beta factors, wavelet filtering method, filter number, filter
// definition file name (one whole line).
void skip_wg_header(sig_source& s)
{
    read_header(s, {skip_real(), skip_real(), skip_int(), skip_int(), skip_name()});
}

}  // namespace

int main(int argc, char** argv)
{
    compare_run run = start_comparator(argc, argv, wg_comparator);
    const pair_sums sums = compare_value_pairs(run, {"WGSG", "WGWM", 32000, skip_wg_header});
    std::fprintf(run.out, "%s\n", statistic_text(pair_correlation(sums)).c_str());
    return finish_comparator(run);
}
