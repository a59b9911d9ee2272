// zh_compare: correlates the blocks of a ZHWM file (one per decomposition
// level) with the values of a ZH signature, value i of a block with s[i].
#include "block_correlation.h"

namespace {

const comparator zh_comparator = {
    .optstring = "h?Co:s:v:",
    .usage = value_comparator_usage,
};

const block_method zh_blocks = {
    .signature_magic = "ZHSG",
    .watermark_magic = "ZHWM",
    .block_name = "level",
    .cyclic_partner = false,
};

}  // namespace

int main(int argc, char** argv)
{
    compare_run run = start_comparator(argc, argv, zh_comparator);
    compare_blocks(run, zh_blocks);
    return finish_comparator(run);
}
