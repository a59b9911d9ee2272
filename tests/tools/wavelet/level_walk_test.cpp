// The wavelet frame's walk over decomposition trees: levels finest first,
// the three detail bands of each level in order, two trees in step; and
// the coefficients picked from a decomposition as it is made.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pgm_image.h"
#include "tool_run.h"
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


// camera.pgm as the frame holds an image, and its transform set up (D4,
// method 2, four levels).
byte_image camera_bytes()
{
    std::FILE* f = std::fopen(data_path("images/camera.pgm").c_str(), "rb");
    EXPECT_NE(f, nullptr);
    const gray_image image = read_gray_image(f, "camera.pgm");
    std::fclose(f);
    byte_image bytes(image.cols(), image.maxval());
    for (int r = 0; r < image.rows(); ++r)
        bytes.add_row(image[r]);
    EXPECT_EQ(init_dwt(image.cols(), image.rows(), PGM_WATERMARK_FILTER_FILE, 1, 4, 2), 0);
    return bytes;
}

// Positions of a band of n samples: both ends, a run across a row's end, a
// repeat, and random ones, out of order.
std::vector<std::size_t> positions_in(std::size_t n, std::size_t width, unsigned seed)
{
    std::vector<std::size_t> at = {n - 1, 0, width - 1, width, width + 1, n / 2, n / 2};
    std::mt19937 gen(seed);
    std::uniform_int_distribution<std::size_t> any(0, n - 1);
    for (int k = 0; k < 200; ++k)
        at.push_back(any(gen));
    return at;
}

TEST(pick_coefficients, gives_the_trees_coefficients_at_every_pick)
{
    byte_image image = camera_bytes();
    const node_ptr tree = decompose(image, 4);
    tree_picks picks;
    const wavelet_node* ll = for_each_detail_level(
        static_cast<const wavelet_node*>(tree.get()), [&](const wavelet_node* level, int) {
            picks.detail.emplace_back();
            int k = 0;
            for_each_band(level, [&](const wavelet_node* band, int) {
                picks.detail.back()[static_cast<std::size_t>(k)].at =
                    positions_in(band->band->data.size(), static_cast<std::size_t>(band->band->width),
                                 static_cast<unsigned>(picks.detail.size() * 3 + k));
                ++k;
            });
        });
    picks.ll.at = positions_in(ll->band->data.size(), static_cast<std::size_t>(ll->band->width), 99);

    pick_coefficients(std::move(image), picks);
    EXPECT_EQ(image.rows(), 0);  // the rows went
    std::size_t level = 0;
    for_each_detail_level(static_cast<const wavelet_node*>(tree.get()),
                          [&](const wavelet_node* node, int) {
                              int k = 0;
                              for_each_band(node, [&](const wavelet_node* band, int type) {
                                  const picked_band& p = picks.detail[level][static_cast<std::size_t>(k++)];
                                  ASSERT_EQ(p.values.size(), p.at.size());
                                  for (std::size_t j = 0; j < p.at.size(); ++j)
                                      ASSERT_EQ(p.values[j], band->band->data[p.at[j]])
                                          << band_label(band, type) << " pick " << j;
                              });
                              ++level;
                          });
    ASSERT_EQ(picks.ll.values.size(), picks.ll.at.size());
    for (std::size_t j = 0; j < picks.ll.at.size(); ++j)
        ASSERT_EQ(picks.ll.values[j], ll->band->data[picks.ll.at[j]]) << "LL pick " << j;
}

// Picks that do not fit the tree end the run: another depth, or a position
// past its band.
TEST(pick_coefficients, picks_that_do_not_fit_end_the_run)
{
    set_program_name("pick");
    struct misfit {
        const char* what;
        std::size_t levels;
        std::size_t level, band;  // band 3: LL
        std::size_t at;
    };
    const misfit misfits[] = {
        {"three levels of four", 3, 0, 0, 0},
        {"past HH2, 128 x 128", 4, 1, 2, std::size_t{128} * 128},
        {"past LL4, 32 x 32", 4, 3, 3, std::size_t{32} * 32},
    };
    for (const misfit& m : misfits) {
        SCOPED_TRACE(m.what);
        EXPECT_EXIT(
            {
                byte_image image = camera_bytes();
                tree_picks picks;
                picks.detail.resize(m.levels);
                picked_band& band = m.band == 3 ? picks.ll : picks.detail[m.level][m.band];
                band.at = {m.at};
                pick_coefficients(std::move(image), picks);
            },
            testing::ExitedWithCode(1), "wavelet decomposition failed");
    }
}

}  // namespace
