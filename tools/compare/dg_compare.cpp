// dg_compare: decides band by band from a DGWM file alone whether the DG
// watermark is present. A band detects it when its correlation sum z exceeds
// alpha times its magnitude sum S (the mean correlation z/M above alpha
// times the mean magnitude S/M); bands without coefficients (M = 0) leave
// the band total. Prints the detecting bands over the band total with the
// summed difference (z - alpha*S)/M, and the fraction of detecting bands.
#include <cstdio>
#include <string>

#include "compare_frame.h"
#include "dg_bands.h"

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

}  // namespace

int main(int argc, char** argv)
{
    compare_run run = start_comparator(argc, argv, dg_comparator);
    // The output is gathered first so that a refused file leaves it as it was.
    const std::string text = dg_report(run);
    begin_output(run);
    std::fputs(text.c_str(), run.out);
    return finish_comparator(run);
}
