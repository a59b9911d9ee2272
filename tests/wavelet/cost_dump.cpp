// Test helper: the costs of a packet subtree of an image, with the leaf
// coefficients they measure, for the numpy comparison.
//   wavelet_cost_dump FILTER_FILE IMAGE.pgm THRESHOLD
// Decomposes the 64 x 64 block at (200, 200) into packets of depth 2 with
// bank 1, periodic method. Writes 16 costs (types 0 .. 15, float64): types
// 0 .. 5 of the first leaf's band, 6 .. 15 of the whole tree; then the
// first leaf's sample count and the tree's (int32), then the tree's leaf
// coefficients in gathering order (float64).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "wavelet.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILTER_FILE IMAGE.pgm THRESHOLD\n", argv[0]);
        return 1;
    }
    const auto list = read_filter_file(argv[1]);
    const double_image_ptr image = read_pgm_double(argv[2]);
    if (!list || list->count() < 2 || !image)
        return 1;
    const double threshold = std::atof(argv[3]);
    double_image_ptr block = new_double_image(64, 64);
    cut_double_image(*block, *image, 200, 200);
    const filter_bank* bank = list->banks[1].get();
    const filter_bank* banks[] = {bank, bank, bank};
    const node_ptr tree = packet_decompose(*block, 0, 2, banks, 2);
    if (!tree)
        return 1;
    const wavelet_node* first = tree.get();
    while (!first->band)
        first = first->next.get();
    std::vector<double> costs;
    for (int type = 0; type <= 5; ++type)
        costs.push_back(additive_cost(*first->band, type, threshold));
    for (int type = 6; type <= 15; ++type)
        costs.push_back(nonadditive_cost(*tree, type, threshold, 0));
    std::vector<double> leaves(leaf_coefficient_count(tree.get()));
    std::size_t count = 0;
    gather_leaf_coefficients(tree.get(), leaves, count);
    const std::int32_t counts[2] = {static_cast<std::int32_t>(first->band->data.size()),
                                    static_cast<std::int32_t>(count)};
    const bool written = std::fwrite(costs.data(), sizeof(double), costs.size(), stdout) == costs.size() &&
                         std::fwrite(counts, sizeof counts[0], 2, stdout) == 2 &&
                         std::fwrite(leaves.data(), sizeof(double), count, stdout) == count;
    return written ? 0 : 1;
}
