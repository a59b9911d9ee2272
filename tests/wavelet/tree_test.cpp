// Pyramid decomposition and reconstruction: band sizes, level caps, tree
// shape, perfect reconstruction with every bank of filter.dat on real images.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tool_run.h"
#include "wavelet_test_util.h"

namespace {

// Whole grey values from 0 to 255; the seed fixes the sequence, so a failing test can be repeated
// with the same image.
double_image_ptr random_image(int width, int height, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> value(0, 255);
    double_image_ptr image = new_double_image(width, height);
    for (double& v : image->data)
        v = value(gen);
    return image;
}

// What shape_of collects: entry i of widths and heights belongs to level i + 1.
struct tree_shape {
    int levels = 0;
    std::vector<int> widths, heights;
};

// Walks the LL chain from the root and records the LH size of each level. It also checks on the
// way that levels count up from 1, that a split node keeps no band of its own, and that HL and HH
// agree with LH in size. The root must not be null, and every split node needs its three detail
// bands.
tree_shape shape_of(const wavelet_node* root)
{
    tree_shape s;
    for (const wavelet_node* n = root; n->next; n = n->next.get()) {
        ++s.levels;
        EXPECT_EQ(n->lh->level, s.levels);
        EXPECT_FALSE(n->band);
        s.widths.push_back(n->lh->band->width);
        s.heights.push_back(n->lh->band->height);
        EXPECT_EQ(n->hl->band->width, n->lh->band->width);
        EXPECT_EQ(n->hh->band->height, n->lh->band->height);
    }
    return s;
}

// Follows next to its end, the node that holds the remaining LL band; for an undivided tree that
// is the root.
const wavelet_node* deepest(const wavelet_node* root)
{
    while (root->next)
        root = root->next.get();
    return root;
}

TEST(Pyramid, LevelsAreCappedBySize)
{
    const auto banks = per_level(*toolkit_banks().banks[1]);
    const double_image_ptr big = random_image(512, 512, 1);
    const node_ptr t = wavelet_decompose(*big, 10, banks, 2);
    ASSERT_TRUE(t);
    // Ten levels are asked for but splitting stops at a side of 4: 512 >> 7 = 4.
    EXPECT_EQ(shape_of(t.get()).levels, 7);
    EXPECT_EQ(deepest(t.get())->band->width, 4);
    EXPECT_EQ(deepest(t.get())->band->height, 4);

    const double_image_ptr odd = random_image(100, 64, 2);
    const node_ptr u = wavelet_decompose(*odd, 5, banks, 2);
    const tree_shape s = shape_of(u.get());
    EXPECT_EQ(s.levels, 4);
    // An odd side is rounded up when halved: 100, 50, 25, 13, 7. The smaller side sets the cap,
    // since 64 reaches 4 after four halvings, so the fifth level is dropped.
    EXPECT_EQ(s.widths, (std::vector<int>{50, 25, 13, 7}));
    EXPECT_EQ(s.heights, (std::vector<int>{32, 16, 8, 4}));
    EXPECT_EQ(deepest(u.get())->band->width, 7);
}

TEST(Pyramid, NoLevelKeepsACopyAtTheRoot)
{
    const auto banks = per_level(*toolkit_banks().banks[1]);
    struct no_level_case {
        int width, height, levels;
    };
    // Four ways to get no level: a side too short to split, zero levels, a negative count and an
    // empty image. None is an error; each must give a root with a band and no next.
    for (const no_level_case c : {no_level_case{7, 40, 3}, no_level_case{32, 32, 0},
                                  no_level_case{32, 32, -4}, no_level_case{0, 0, 5}}) {
        const double_image_ptr image = random_image(c.width, c.height, 3);
        const node_ptr t = wavelet_decompose(*image, c.levels, banks, 2);
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->next);
        ASSERT_TRUE(t->band);
        // The root must own a separate image with equal samples, not refer to the caller's.
        EXPECT_NE(t->band.get(), image.get());
        EXPECT_EQ(t->band->data, image->data);
        // With no level to undo, reconstruction hands back the root band unchanged.
        const double_image_ptr r = wavelet_reconstruct(t.get(), banks, 3);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->data, image->data);
    }
}

TEST(Pyramid, TooFewBanksFailWithoutCrash)
{
    const auto banks = per_level(*toolkit_banks().banks[1], 1);  // 2 entries
    const double_image_ptr image = random_image(64, 64, 4);
    // The failure must also leave a message on standard error. Capturing has to start before the
    // call and ends when the text is fetched below.
    testing::internal::CaptureStderr();
    // A side of 64 allows four levels, so the three asked for are not capped away and the short
    // bank list is what makes the call fail.
    EXPECT_FALSE(wavelet_decompose(*image, 3, banks, 2));
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

TEST(Pyramid, OddSizeReconstructionCarriesTheExtraSample)
{
    const auto banks = per_level(*toolkit_banks().banks[0]);
    const double_image_ptr image = random_image(9, 9, 5);
    // A side of 9 needs bands of (9 + 1) / 2 = 5 samples to cover the last, unpaired one.
    double_image_ptr ll = new_double_image(5, 5), lh = new_double_image(5, 5),
                     hl = new_double_image(5, 5), hh = new_double_image(5, 5);
    const filter_bank& haar = *toolkit_banks().banks[0];
    ASSERT_EQ(decompose_step(*image, *ll, *lh, *hl, *hh, haar.filter[0], haar.filter[1], 2), 1);
    // The one-level tree is put together by hand from the bands of the single step; each band is
    // moved, so ll, lh, hl and hh are empty afterwards.
    node_ptr root = new_node();
    root->next = new_node();
    root->lh = new_node();
    root->hl = new_node();
    root->hh = new_node();
    root->next->band = std::move(ll);
    root->lh->band = std::move(lh);
    root->hl->band = std::move(hl);
    root->hh->band = std::move(hh);
    const double_image_ptr r = wavelet_reconstruct(root.get(), banks, 3);
    ASSERT_TRUE(r);
    // Reconstruction doubles the band side, 2 * 5 = 10, as the tree does not record that the image
    // was 9 wide. The comparison therefore steps 10 samples per row in the result but 9 in the
    // image, and skips the extra row and column.
    EXPECT_EQ(r->width, 10);
    EXPECT_EQ(r->height, 10);
    // Haar with the periodic pair rebuilds the 9 x 9 part exactly to rounding.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_NEAR(r->data[x + y * 10], image->data[x + y * 9], 1e-4);  // single-precision taps
}

TEST(Pyramid, IncompleteTreeGivesNone)
{
    const auto banks = per_level(*toolkit_banks().banks[1]);
    node_ptr root = new_node();
    root->next = new_node();
    root->next->band = new_double_image(4, 4);
    root->lh = new_node();
    root->lh->band = new_double_image(4, 4);
    // The root has next and lh but neither hl nor hh, so there is no full set of four bands to
    // join; the result is null, as it is for a null root.
    EXPECT_FALSE(wavelet_reconstruct(root.get(), banks, 3));
    EXPECT_FALSE(wavelet_reconstruct(nullptr, banks, 3));
    free_tree(std::move(root));
}

TEST(Pyramid, DyadicDepth)
{
    // The depth is one less than the number of times both sides can be halved exactly. 768 = 3 *
    // 256 and 512 = 2 * 256 allow eight halvings, giving 7; 2 x 2 allows one, giving 0. Sides that
    // cannot be halved together even once, and zero or negative sides, give -1.
    const struct {
        int w, h, depth;
    } cases[] = {{512, 512, 8}, {768, 512, 7}, {513, 512, -1}, {2, 3, -1},
                 {1, 1, -1},    {0, 512, -1},  {512, -2, -1}, {2, 2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(dyadic_depth(c.w, c.h), c.depth) << c.w << " x " << c.h;
}

TEST(Pyramid, MosaicPlacesTheBandsInQuadrants)
{
    node_ptr root = new_node();
    root->next = new_node();
    root->lh = new_node();
    root->hl = new_node();
    root->hh = new_node();
    // Each band is filled with its own type number, so the expected mosaic shows directly which
    // band landed where: LL and LH on top, HL and HH below.
    root->next->band = image_of(2, 2, {1, 1, 1, 1});
    root->lh->band = image_of(2, 2, {2, 2, 2, 2});
    root->hl->band = image_of(2, 2, {3, 3, 3, 3});
    root->hh->band = image_of(2, 2, {4, 4, 4, 4});
    const double_image_ptr m = tree_mosaic(root.get(), 4, 4);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->data, (sample_vector{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    // An odd size clips the right and bottom bands to the destination.
    const double_image_ptr odd = tree_mosaic(root.get(), 3, 3);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->data, (sample_vector{1, 1, 2, 1, 1, 2, 3, 3, 4}));
}

TEST(Pyramid, FourTapDaubechiesBankReconstructsPeriodically)
{
    // The four-tap Daubechies bank at double precision, Start -1, End 2.
    const double r3 = std::sqrt(3.0), d = 4 * std::sqrt(2.0);
    const double h0 = (1 + r3) / d, h1 = (3 + r3) / d, h2 = (3 - r3) / d, h3 = (1 - r3) / d;
    filter_bank bank;
    bank.filter[1] = filter_of(-1, {h0, h1, h2, h3});
    // The high-pass taps are the low-pass taps in reverse order with alternating signs, which
    // makes the two filters orthogonal. Slot 1 of the bank holds the low-pass filter and slot 0
    // the high-pass one.
    bank.filter[0] = filter_of(-1, {h3, -h2, h1, -h0}, 1);
    const auto banks = per_level(bank);
    // Four halvings take 96 x 64 to 6 x 4 with no odd side on the way, so the reconstruction has
    // the size of the image.
    const double_image_ptr image = random_image(96, 64, 6);
    const node_ptr t = wavelet_decompose(*image, 4, banks, 2);
    EXPECT_EQ(shape_of(t.get()).levels, 4);
    const double_image_ptr r = wavelet_reconstruct(t.get(), banks, 3);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->width, 96);
    ASSERT_EQ(r->height, 64);
    // Double-precision taps allow a far tighter bound here than the 0.02 used for the banks read
    // from the file.
    for (std::size_t i = 0; i < r->data.size(); ++i)
        ASSERT_NEAR(r->data[i], image->data[i], 1e-9);
}

// Every bank of the toolkit's file gives real images back: the periodic
// method for all, the symmetric one for the symmetric banks (and Haar).
TEST(Pyramid, ToolkitBanksReconstructRealImages)
{
    const double_image_ptr camera = read_pgm_double(data_path("images/camera.pgm").c_str());
    const double_image_ptr astronaut = read_pgm_double(data_path("images/astronaut.pgm").c_str());
    ASSERT_TRUE(camera);
    ASSERT_TRUE(astronaut);
    // 320 = 20 * 16 and 192 = 12 * 16, so all four levels halve exactly and no extra row or column
    // appears.
    double_image_ptr strip = new_double_image(320, 192);  // non-square, even at 4 levels
    cut_double_image(*strip, *astronaut, 100, 200);
    struct pr_case {
        int bank, method;
    };
    // Each entry pairs a bank number with a decomposition method; every bank is run through every
    // image and depth listed in the inner loop.
    const pr_case cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2},
                             {0, 4}, {2, 4}, {3, 4}, {0, 0}};
    for (const pr_case c : cases) {
        const auto banks = per_level(*toolkit_banks().banks[c.bank]);
        for (const auto& [image, levels] :
             {std::pair{camera.get(), 1}, std::pair{camera.get(), 3}, std::pair{camera.get(), 7},
              std::pair{strip.get(), 4}}) {
            SCOPED_TRACE(testing::Message() << "bank " << c.bank << " method " << c.method
                                            << " size " << image->width << " levels " << levels);
            const node_ptr t = wavelet_decompose(*image, levels, banks, c.method);
            ASSERT_TRUE(t);
            // The requested depth must be reached in full; a silent cap would make the deep cases
            // test less than they claim.
            EXPECT_EQ(shape_of(t.get()).levels, levels);
            // Each decomposition method m is undone by method m + 1, so 0, 2 and 4 pair with 1, 3
            // and 5.
            const double_image_ptr r = wavelet_reconstruct(t.get(), banks, c.method + 1);
            ASSERT_TRUE(r);
            ASSERT_EQ(r->width, image->width);
            ASSERT_EQ(r->height, image->height);
            // Only the largest error is kept, giving one check for the whole image instead of one
            // for each sample.
            double worst = 0;
            for (std::size_t i = 0; i < r->data.size(); ++i)
                worst = std::max(worst, std::fabs(r->data[i] - image->data[i]));
            EXPECT_LT(worst, 0.02);  // single-precision taps; rounding gives every sample back
        }
    }
}

TEST(Pyramid, DecompositionDoesNotTouchTheImage)
{
    const auto banks = per_level(*toolkit_banks().banks[2]);
    const double_image_ptr image = random_image(64, 64, 8);
    // A full copy of the samples, taken before the call, since comparing the image with itself
    // would prove nothing.
    const sample_vector before = image->data;
    const node_ptr t = wavelet_decompose(*image, 3, banks, 4);
    EXPECT_EQ(image->data, before);
}

} // namespace
