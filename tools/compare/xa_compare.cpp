// xa_compare: correlates the blocks of an XAWM file (one per detail band)
// with the values of an XA signature, repeated cyclically within a block.
#include "block_correlation.h"

namespace {

const comparator xa_comparator = {
    .optstring = "h?Co:s:v:",
    .usage = value_comparator_usage,
};

const block_method xa_blocks = {
    .signature_magic = "XASG",
    .watermark_magic = "XAWM",
    .block_name = "subband",
    .cyclic_partner = true,
};

}  // namespace

int main(int argc, char** argv)
{
    compare_run run = start_comparator(argc, argv, xa_comparator);
    compare_blocks(run, xa_blocks);
    return finish_comparator(run);
}
