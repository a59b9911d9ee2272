// Space-frequency decomposition and the split list file: region leaves and
// quadrant splits, adoption of the best-basis alternative, odd-sided regions,
// the file format, read-back, and lists that are long, bad or name absent nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "tool_run.h"
#include "wavelet_test_util.h"

namespace {

constexpr int haar = 0;
constexpr int daubechies4 = 1;

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

node_ptr region_of(const double_image& image, int x, int y, int w, int h)
{
    node_ptr node = new_node();
    node->band = new_double_image(w, h);
    cut_double_image(*node->band, image, x, y);
    return node;
}

double_image_ptr camera()
{
    return read_pgm_double(data_path("images/camera.pgm").c_str());
}

void for_each_node(wavelet_node* node, const std::function<void(wavelet_node&)>& visit)
{
    if (!node)
        return;
    visit(*node);
    for (wavelet_node* c : {node->next.get(), node->lh.get(), node->hl.get(), node->hh.get()})
        for_each_node(c, visit);
}

std::vector<int> split_flags(wavelet_node* root)
{
    std::vector<int> flags;
    for_each_node(root, [&](wavelet_node& n) { flags.push_back(n.split); });
    return flags;
}

std::string written_list(const wavelet_node* root)
{
    scratch_dir dir;
    const std::string path = dir.file("splits");
    {
        file_ptr f(std::fopen(path.c_str(), "w"));
        EXPECT_EQ(write_split_list(root, f.get(), 0), 1);
    }
    return read_file(path);
}

// read_split_list over the text; its status.
int read_list(wavelet_node& root, const std::string& text)
{
    scratch_dir dir;
    const std::string path = dir.file("splits");
    write_file(path, text);
    file_ptr f(std::fopen(path.c_str(), "r"));
    return read_split_list(root, f.get());
}

node_ptr bare_node(int split = 0)
{
    node_ptr n = new_node();
    n->split = split;
    return n;
}

// The region's own samples come back from the reconstruction (odd sides
// leave extra rows or columns at the far end).
void expect_region_back(const wavelet_node* tree, const double_image& region, bank_span banks,
                        int method, double tolerance)
{
    const double_image_ptr r = wavelet_reconstruct(tree, banks, method + 1);
    ASSERT_TRUE(r);
    ASSERT_GE(r->width, region.width);
    ASSERT_GE(r->height, region.height);
    double worst = 0;
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x)
            worst = std::max(worst, std::fabs(r->data[x + y * r->width] - region.data[x + y * region.width]));
    EXPECT_LT(worst, tolerance);
}

TEST(SpaceFrequency, SixtyFourSquareSplitsIntoQuadrantLeaves)
{
    // Nothing exceeds the threshold: every cost is 0, so the quadrants tie
    // with the region (kept) and the alternative is not cheaper.
    const double_image_ptr image = camera();
    const node_ptr root = region_of(*image, 200, 200, 64, 64);
    const auto banks = per_level(daubechies4);
    ASSERT_EQ(sf_decompose(*root, 4, banks, 2, 0, 1e9), 1);
    EXPECT_EQ(root->split, 1);
    EXPECT_FALSE(root->band);
    EXPECT_FALSE(root->alt);
    for (const wavelet_node* q : {root->next.get(), root->lh.get(), root->hl.get(), root->hh.get()}) {
        ASSERT_TRUE(q);
        ASSERT_TRUE(q->band);
        EXPECT_EQ(q->band->width, 32);
        EXPECT_EQ(q->band->height, 32);
        EXPECT_EQ(q->level, 0);
        EXPECT_EQ(q->split, 0);
        EXPECT_TRUE(q->alt);  // kept on small leaves until the tree goes
        EXPECT_FALSE(q->next);
    }
    EXPECT_EQ(root->hh->band->data[0], image->data[232 + 232 * 512]);
    expect_region_back(root.get(), *region_of(*image, 200, 200, 64, 64)->band, banks, 2, 1e-9);
    EXPECT_EQ(written_list(root.get()), "0 ");
}

TEST(SpaceFrequency, ThirtyTwoBySixtyFourIsALeaf)
{
    const node_ptr root = region_of(*camera(), 10, 20, 32, 64);
    ASSERT_EQ(sf_decompose(*root, 4, per_level(daubechies4), 2, 2, 0), 1);
    EXPECT_TRUE(root->band);
    EXPECT_FALSE(root->next);
    EXPECT_TRUE(root->alt);
    EXPECT_EQ(root->split, 0);
    EXPECT_EQ(written_list(root.get()), "");
}

TEST(SpaceFrequency, CheaperAlternativeIsAdoptedAndNotWritten)
{
    // A flat region: the quadrants only tie with it, while the packet basis
    // halves the magnitude sum at every split.
    double_image_ptr flat = new_double_image(128, 128);
    std::fill(flat->data.begin(), flat->data.end(), 50.0);
    node_ptr root = new_node();
    root->band = std::move(flat);
    const auto banks = per_level(haar);
    ASSERT_EQ(sf_decompose(*root, 6, banks, 2, 3, 0), 1);
    EXPECT_EQ(root->split, 0);
    ASSERT_TRUE(root->next);
    EXPECT_EQ(root->next->level, 1);  // a best-basis child keeps its depth
    EXPECT_FALSE(root->band);
    EXPECT_NEAR(root->cost, 128.0 * 128 * 50 / 16, 0.05);  // depth 4; single-precision taps
    EXPECT_EQ(written_list(root.get()), "");
    double_image_ptr again = new_double_image(128, 128);
    std::fill(again->data.begin(), again->data.end(), 50.0);
    expect_region_back(root.get(), *again, banks, 2, 1e-4);
}

TEST(SpaceFrequency, RealImageTreeReconstructsAndItsListReadsBack)
{
    const double_image_ptr image = camera();
    const struct {
        int bank, levels, type;
        bool mixed;  // spatial splits with adopted packet bases below them
    } cases[] = {{haar, 4, 2, true}, {daubechies4, 4, 0, true}, {haar, 2, 6, false},
                 {daubechies4, 4, 9, false}, {daubechies4, 2, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bank " << c.bank << " levels " << c.levels
                                        << " cost type " << c.type);
        node_ptr root = new_node();
        root->band = copy_double_image(*image);
        const auto banks = per_level(c.bank);
        ASSERT_EQ(sf_decompose(*root, c.levels, banks, 2, c.type, 8.0), 1);
        expect_region_back(root.get(), *image, banks, 2, 0.02);

        const std::string list = written_list(root.get());
        int adopted = 0;
        for_each_node(root.get(), [&](wavelet_node& n) {
            EXPECT_FALSE(n.alt && n.next);
            if (n.split == 0 && n.next && n.level == 0)
                ++adopted;
        });
        if (c.mixed) {
            EXPECT_GT(adopted, 0);
            EXPECT_NE(list, "");
        }
        const std::vector<int> flags = split_flags(root.get());
        for_each_node(root.get(), [](wavelet_node& n) { n.split = 0; });
        ASSERT_EQ(read_list(*root, list), 1);
        EXPECT_EQ(split_flags(root.get()), flags);
        EXPECT_EQ(written_list(root.get()), list);
    }
}

// 64 x 65: quadrant leaves of 32 x 33, the bottom ones ending in a zero
// row beyond the region; the reconstruction has that one extra row.
TEST(SpaceFrequency, OddSideIsCutWithZerosBeyondTheRegion)
{
    const double_image_ptr image = camera();
    node_ptr root = region_of(*image, 40, 400, 64, 65);
    const double_image_ptr region = copy_double_image(*root->band);
    const auto banks = per_level(daubechies4);
    ASSERT_EQ(sf_decompose(*root, 4, banks, 2, 0, 1e9), 1);  // every cost 0: quadrants kept
    ASSERT_EQ(root->split, 1);
    ASSERT_TRUE(root->hl);
    const double_image& bottom = *root->hl->band;
    ASSERT_EQ(bottom.width, 32);
    ASSERT_EQ(bottom.height, 33);
    EXPECT_EQ(bottom.data[0], region->data[33 * 64]);
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(bottom.data[x + 32 * 32], 0.0);
    const double_image_ptr r = wavelet_reconstruct(root.get(), banks, 3);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width, 64);
    EXPECT_EQ(r->height, 66);
    expect_region_back(root.get(), *region, banks, 2, 1e-12);
}

// 67 x 65: quadrants of 34 x 33 (the bottom ones padded with a zero row),
// split again into 17 x 17 (more padding). Haar gives odd sizes back.
TEST(SpaceFrequency, OddRegionReconstructsItsOwnSamples)
{
    const double_image_ptr image = camera();
    for (const int type : {0, 2, 3, 6}) {
        for (const int method : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "cost type " << type << " method " << method);
            node_ptr root = region_of(*image, 301, 120, 67, 65);
            const double_image_ptr region = copy_double_image(*root->band);
            const auto banks = per_level(haar);
            ASSERT_EQ(sf_decompose(*root, 4, banks, method, type, 8.0), 1);
            expect_region_back(root.get(), *region, banks, method, 1e-4);
        }
    }
}

TEST(SpaceFrequency, FailuresReturnZero)
{
    const double_image_ptr image = camera();
    // Too few banks for the region's alternative.
    node_ptr root = region_of(*image, 0, 0, 64, 64);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sf_decompose(*root, 4, per_level(haar, 0), 2, 2, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(error_text(2)) + "\n");
    node_ptr empty = new_node();
    EXPECT_EQ(sf_decompose(*empty, 4, per_level(haar), 2, 2, 0), 0);
}

TEST(SplitList, PreorderFormat)
{
    node_ptr root = bare_node(1);
    root->next = bare_node(1);
    root->lh = bare_node();
    root->hl = bare_node(1);
    root->hh = bare_node();
    EXPECT_EQ(written_list(root.get()), "0 1 3 ");
    // Children of next (5 .. 8) come before 3; a flagged child below an
    // unflagged node is not reached.
    root->next->lh = bare_node(1);
    root->next->hh = bare_node(1);
    root->lh->next = bare_node(1);
    EXPECT_EQ(written_list(root.get()), "0 1 6 8 3 ");
    root->split = 0;
    EXPECT_EQ(written_list(root.get()), "");
}

TEST(SplitList, ReadSetsListedFlagsOnly)
{
    node_ptr root = bare_node();
    root->next = bare_node();
    root->lh = bare_node();
    root->hl = bare_node();
    root->next->next = bare_node();
    ASSERT_EQ(read_list(*root, "0\n3  1\t5 "), 1);
    EXPECT_EQ(split_flags(root.get()), (std::vector<int>{1, 1, 1, 0, 1}));  // 0, 1, 5, 2, 3
    // Indices naming no node (hh is 4, 2's children 9 .. 12) are ignored.
    node_ptr sparse = bare_node();
    sparse->lh = bare_node();
    ASSERT_EQ(read_list(*sparse, "0 1 2 4 9 12 -3 2147483647 "), 1);
    EXPECT_EQ(split_flags(sparse.get()), (std::vector<int>{1, 1}));
    // A list naming no index at 0 marks nothing.
    node_ptr untouched = bare_node();
    untouched->next = bare_node();
    ASSERT_EQ(read_list(*untouched, "1 "), 1);
    ASSERT_EQ(read_list(*untouched, ""), 1);
    EXPECT_EQ(split_flags(untouched.get()), (std::vector<int>{0, 0}));
}

TEST(SplitList, BadTextFailsAndChangesNothing)
{
    for (const std::string text : {"0 1 x 3 ", "0 1 3abc", "0 - 1", "0 99999999999 ", "0,1"}) {
        node_ptr root = bare_node();
        root->next = bare_node();
        root->hl = bare_node();
        EXPECT_EQ(read_list(*root, text), 0) << text;
        EXPECT_EQ(split_flags(root.get()), (std::vector<int>{0, 0, 0})) << text;
    }
}

// A quadtree split to depth 6 has 5461 nodes; a list of 6000 indices names
// them all and 539 absent ones.
TEST(SplitList, SixThousandIndices)
{
    std::function<node_ptr(int)> full = [&](int depth) {
        node_ptr n = bare_node();
        if (depth > 0) {
            n->next = full(depth - 1);
            n->lh = full(depth - 1);
            n->hl = full(depth - 1);
            n->hh = full(depth - 1);
        }
        return n;
    };
    node_ptr root = full(6);
    std::string text;
    for (int i = 5999; i >= 0; --i)
        text += std::to_string(i) + " ";
    ASSERT_EQ(read_list(*root, text), 1);
    const std::vector<int> flags = split_flags(root.get());
    ASSERT_EQ(flags.size(), 5461u);
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), 5461);
    const std::string written = written_list(root.get());
    EXPECT_EQ(std::count(written.begin(), written.end(), ' '), 5461);
    EXPECT_EQ(written.substr(0, 10), "0 1 5 21 8");
    EXPECT_EQ(list_contains(std::vector<int>{3, 9, 5460}, 5460), 1);
    EXPECT_EQ(list_contains(std::vector<int>{3, 9, 5460}, 4), 0);
}

} // namespace
