// Subband names, mosaic positions, band access and band differences.
#include <gtest/gtest.h>

#include "wavelet_test_util.h"

namespace {

TEST(Subbands, Names)
{
    // Types 1 to 4 are the four bands; every number outside that range, zero and negatives
    // included, must give the same placeholder name and not read past a table.
    const struct {
        int type;
        const char* name;
    } cases[] = {{1, "LL"}, {2, "LH"}, {3, "HL"}, {4, "HH"}, {0, "XX"}, {5, "XX"}, {-1, "XX"}};
    for (const auto& c : cases)
        EXPECT_STREQ(subband_name(c.type), c.name) << c.type;
    EXPECT_EQ(subband_selected("LH1", 3, 2), 1);
    EXPECT_EQ(subband_selected(nullptr, 0, 0), 1);
}

TEST(Subbands, OriginInTheMosaic)
{
    // The origin moves right by w >> level for types 2 and 4 and down by h >> level for types 3
    // and 4. For 512 x 256, type 4, level 2 that is 512 >> 2 = 128 and 256 >> 2 = 64. Levels 0 and
    // 8 and the unknown type 9 must all give (0, 0), although 512 >> 8 would still be 2.
    const struct {
        int w, h, type, level, x, y;
    } cases[] = {{512, 512, 2, 1, 256, 0}, {512, 512, 4, 3, 64, 64}, {512, 512, 3, 8, 0, 0},
                 {512, 512, 3, 7, 0, 4},   {512, 512, 2, 0, 0, 0},   {512, 512, 1, 2, 0, 0},
                 {512, 256, 4, 2, 128, 64}, {512, 512, 9, 2, 0, 0}};
    for (const auto& c : cases) {
        // Starting from -1 makes a case that expects 0 fail if the function leaves its outputs
        // unwritten.
        int x = -1, y = -1;
        subband_origin(c.w, c.h, c.type, c.level, x, y);
        EXPECT_EQ(x, c.x) << c.type << " level " << c.level;
        EXPECT_EQ(y, c.y) << c.type << " level " << c.level;
    }
}

TEST(Subbands, PathOrigin)
{
    int x = -1, y = -1;
    // Each letter goes one level deeper and halves the offset: h adds 256 >> 1 = 128 to x, then d
    // adds 256 >> 2 = 64 to both x and y. Lower and upper case letters are both accepted.
    path_origin(256, 256, "hd", x, y);
    EXPECT_EQ(x, 128 + 64);
    EXPECT_EQ(y, 64);
    // The x takes up level 1 without moving the origin, so V adds the level-2 offset of 64 to y,
    // not 128.
    path_origin(256, 256, "xV", x, y);  // an unknown letter still counts
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 64);
    path_origin(1 << 30, 1 << 30, std::string(40, 'D').c_str(), x, y);
    EXPECT_EQ(x, (1 << 30) - 1);  // 2^29 + ... + 1: shifts of 31 and more add nothing
    EXPECT_EQ(y, (1 << 30) - 1);
}

// Wraps the samples in a node as a band one row high, so the number of samples is the band's
// width.
node_ptr band_node(std::initializer_list<double> samples)
{
    node_ptr n = new_node();
    n->band = image_of(static_cast<int>(samples.size()), 1, samples);
    return n;
}

TEST(Subbands, DifferenceStatistics)
{
    const node_ptr a = band_node({1, 5, 2});
    const node_ptr b = band_node({1, 2, 4});
    double min = -1, max = -1, sum = -1;
    // The sample differences are 0, 3 and -2. The minimum of 0 and maximum of 3 are taken over
    // absolute values, and the sum is of squares: 0 + 9 + 4 = 13.
    EXPECT_EQ(compare_subbands(a.get(), b.get(), 2, min, max, sum), 0);
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(max, 3.0);
    EXPECT_EQ(sum, 13.0);

    const node_ptr small = band_node({1, 2});
    const node_ptr empty = new_node();
    // The outputs go back to -1 so that the checks after the failing calls can tell whether a
    // refused comparison wrote to them.
    min = max = sum = -1;
    // Three refusals: bands of different width (3 against 2), a null node, and a node that has no
    // band.
    EXPECT_EQ(subband_diff_stats(a.get(), small.get(), min, max, sum), -1);
    EXPECT_EQ(subband_diff_stats(a.get(), nullptr, min, max, sum), -1);
    EXPECT_EQ(subband_diff_stats(empty.get(), a.get(), min, max, sum), -1);
    EXPECT_EQ(min, -1);
    EXPECT_EQ(sum, -1);
}

// A two-level tree with recognisable bands: band (level, type) holds 10 * level + type.
node_ptr two_level_tree()
{
    node_ptr root = new_node();
    wavelet_node* node = root.get();
    for (int level = 1; level <= 2; ++level) {
        // Each level halves the side of an 8 x 8 image: 4 at level 1, 2 at level 2.
        const int side = 8 >> level;
        node->next = new_node();
        node->lh = new_node();
        node->hl = new_node();
        node->hh = new_node();
        for (int type = 2; type <= 4; ++type) {
            wavelet_node* child = type == 2 ? node->lh.get() : type == 3 ? node->hl.get() : node->hh.get();
            child->level = level;
            child->band = new_double_image(side, side);
            std::fill(child->band->data.begin(), child->band->data.end(), 10.0 * level + type);
        }
        node->next->level = level;
        // The next level hangs off the LL node just made, whose own band stays null because it is
        // split again.
        node = node->next.get();
    }
    // After the loop, node is the level-2 LL node, the end of the chain and the one LL that holds
    // samples; 21 keeps to the 10 * level + type rule.
    node->band = new_double_image(2, 2);
    std::fill(node->band->data.begin(), node->band->data.end(), 21.0);
    return root;
}

TEST(Subbands, AccessByLevelAndType)
{
    node_ptr root = two_level_tree();
    // The detail bands of level 1 hang off the root itself, while the LL of level n is n steps
    // along next, so level 2 LL is root->next->next.
    EXPECT_EQ(node_at(root.get(), 1, 2), root->lh.get());
    EXPECT_EQ(node_at(root.get(), 2, 1), root->next->next.get());
    EXPECT_EQ(node_at(root.get(), 1, 1)->band, nullptr);  // level 1 LL is split further
    EXPECT_EQ(node_at(root.get(), 0, 2), nullptr);
    EXPECT_EQ(node_at(root.get(), 2, 7), nullptr);
    EXPECT_EQ(node_at(root.get(), 5, 2), nullptr);  // past the end of the chain
    EXPECT_EQ(sample_at(root.get(), 2, 4, 1, 1), 24.0);
    EXPECT_EQ(sample_at(root.get(), 2, 4, 2, 0), 0.0);  // x equal to the width
    EXPECT_EQ(sample_at(root.get(), 1, 1, 0, 0), 0.0);  // no band there
    // Level 1 bands hold 4 x 4 samples, so index 15 is the last valid one; 16 and -1 must give 0
    // without touching memory outside the band.
    EXPECT_EQ(sample_at_index(root.get(), 1, 3, 15), 13.0);
    EXPECT_EQ(sample_at_index(root.get(), 1, 3, 16), 0.0);
    EXPECT_EQ(sample_at_index(root.get(), 1, 3, -1), 0.0);
    EXPECT_EQ(band_at(root.get(), 2, 1)->width, 2);
    EXPECT_EQ(band_samples(root.get(), 1, 2)[0], 12.0);
    EXPECT_EQ(band_samples(root.get(), 3, 2), nullptr);
}

TEST(Subbands, QuadrantCopies)
{
    // An 8 x 8 mosaic of m(y, x) = 10 y + x; the level-1 HH quadrant starts at (4, 4).
    std::vector<double> mosaic(64), band(16, -1.0);
    // The row tables point into the flat vectors, so whatever is copied through them shows up in
    // mosaic and band directly.
    std::vector<double*> mosaic_rows(8), band_rows(4);
    for (int y = 0; y < 8; ++y) {
        mosaic_rows[y] = &mosaic[y * 8];
        for (int x = 0; x < 8; ++x)
            mosaic[y * 8 + x] = 10 * y + x;
    }
    for (int y = 0; y < 4; ++y)
        band_rows[y] = &band[y * 4];
    // The quadrant side is 8 >> 1 = 4, so the corners of the copy are m(4, 4) = 44 and m(7, 7) =
    // 77.
    ASSERT_EQ(copy_quadrant_out(band_rows.data(), mosaic_rows.data(), 1, 4, 8), 0);
    EXPECT_EQ(band[0], 44.0);
    EXPECT_EQ(band[15], 77.0);
    for (double& v : band)
        v = 1.0;
    ASSERT_EQ(copy_quadrant_in(mosaic_rows.data(), band_rows.data(), 2, 2, 8), 0);  // 2 x 2 at (2, 0)
    // Columns 2 and 3 of rows 0 and 1 are overwritten; mosaic[4], the first sample right of that
    // block, must keep its value.
    EXPECT_EQ(mosaic[2], 1.0);
    EXPECT_EQ(mosaic[8 + 3], 1.0);
    EXPECT_EQ(mosaic[4], 4.0);
    // A level too deep for the size and a type above 4 are both refused with -1.
    EXPECT_EQ(copy_quadrant_out(band_rows.data(), mosaic_rows.data(), 40, 4, 8), -1);
    EXPECT_EQ(copy_quadrant_out(band_rows.data(), mosaic_rows.data(), 1, 5, 8), -1);
}

} // namespace
