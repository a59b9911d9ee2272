// The wavelet frame's walk over decomposition trees: levels finest first,
// the three detail bands of each level in order, two trees in step.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "wavelet_frame.h"

namespace {

// A pyramid tree of the given depth whose nodes carry only their levels.
node_ptr pyramid(int depth)
{
    node_ptr root = new_node();
    wavelet_node* node = root.get();
    for (int level = 1; level <= depth; ++level) {
        for (node_ptr* band : {&node->lh, &node->hl, &node->hh}) {
            *band = new_node();
            (*band)->level = level;
        }
        node->next = new_node();
        node->next->level = level;
        node = node->next.get();
    }
    return root;
}

// "<level><band name>" per visited band, e.g. "1LH".
std::string band_label(const wavelet_node* band, int type)
{
    return std::to_string(band->level) + subband_name(type);
}

TEST(level_walk, levels_finest_first_and_bands_in_order)
{
    const node_ptr tree = pyramid(3);
    std::vector<std::string> seen;
    const wavelet_node* stop =
        for_each_detail_level(static_cast<const wavelet_node*>(tree.get()),
                              [&](const wavelet_node* node, int level) {
                                  seen.push_back("level " + std::to_string(level));
                                  for_each_band(node, [&](const wavelet_node* band, int type) {
                                      seen.push_back(band_label(band, type));
                                  });
                              });
    const std::vector<std::string> want = {"level 1", "1LH", "1HL", "1HH", "level 2", "2LH",
                                           "2HL",     "2HH", "level 3", "3LH", "3HL", "3HH"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(stop, deepest_node(tree.get()));
    EXPECT_EQ(stop->level, 3);
    EXPECT_EQ(level_nodes(tree.get()).size(), 3u);
}

TEST(level_walk, a_tree_without_levels_is_its_own_approximation)
{
    const node_ptr tree = pyramid(0);
    int visits = 0;
    EXPECT_EQ(for_each_detail_level(tree.get(), [&](wavelet_node*, int) { ++visits; }), tree.get());
    EXPECT_EQ(visits, 0);
}

// Two trees in step stop with the shallower one; bands pair up by type.
TEST(level_walk, two_trees_in_step)
{
    const node_ptr a = pyramid(3);
    const node_ptr b = pyramid(2);
    std::vector<std::string> seen;
    const auto [sa, sb] =
        for_each_detail_level(a.get(), b.get(), [&](wavelet_node* na, wavelet_node* nb, int level) {
            seen.push_back("level " + std::to_string(level));
            for_each_band(na, nb, [&](wavelet_node* ba, wavelet_node* bb, int type) {
                seen.push_back(band_label(ba, type) + "/" + band_label(bb, type));
            });
        });
    const std::vector<std::string> want = {"level 1", "1LH/1LH", "1HL/1HL", "1HH/1HH",
                                           "level 2", "2LH/2LH", "2HL/2HL", "2HH/2HH"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(sa->level, 2);
    EXPECT_EQ(sb, deepest_node(b.get()));
}

}  // namespace
