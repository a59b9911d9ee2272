// Wavelet packets and basis selection: tree shapes and band sizes, depth
// limits, ties, the uniform trees, failures, and perfect reconstruction of
// every kind of tree of real images through wavelet_reconstruct.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tool_run.h"
#include "wavelet_test_util.h"

namespace {

constexpr int haar = 0;
constexpr int daubechies4 = 1;

// Haar scaled to average: analysis taps (-0.5, 0.5) and (0.5, 0.5), so a
// split keeps the magnitude sum of a lone sample and halves that of a pair.
std::vector<const filter_bank*> averaging_haar()
{
    static const filter_bank bank = [] {
        filter_bank b;
        b.type = bank_other;
        b.filter[0] = filter_of(-1, {-0.5, 0.5}, 1);
        b.filter[1] = filter_of(-1, {0.5, 0.5});
        b.filter[2] = filter_of(-1, {-1, 1}, 1);
        b.filter[3] = filter_of(-1, {1, 1});
        return b;
    }();
    return std::vector<const filter_bank*>(13, &bank);
}

double_image_ptr camera()
{
    return read_pgm_double(data_path("images/camera.pgm").c_str());
}

void for_each_node(const wavelet_node* node, const std::function<void(const wavelet_node&)>& visit)
{
    if (!node)
        return;
    visit(*node);
    for (const wavelet_node* c : {node->next.get(), node->lh.get(), node->hl.get(), node->hh.get()})
        for_each_node(c, visit);
}

int deepest_level(const wavelet_node* node)
{
    int deepest = 0;
    for_each_node(node, [&](const wavelet_node& n) { deepest = std::max(deepest, n.level); });
    return deepest;
}

// Every node is a leaf with a band or has all four children and no band;
// a child's level is its parent's plus one.
void expect_basis_tree(const wavelet_node* root)
{
    for_each_node(root, [](const wavelet_node& n) {
        const bool split = n.next && n.lh && n.hl && n.hh;
        EXPECT_NE(split, static_cast<bool>(n.band));
        EXPECT_TRUE(split || (!n.next && !n.lh && !n.hl && !n.hh));
        if (split) {
            for (const wavelet_node* c : {n.next.get(), n.lh.get(), n.hl.get(), n.hh.get()})
                EXPECT_EQ(c->level, n.level + 1);
        }
    });
}

void expect_reconstructs(const wavelet_node* tree, const double_image& image, bank_span banks,
                         int method)
{
    const double_image_ptr r = wavelet_reconstruct(tree, banks, method + 1);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->width, image.width);
    ASSERT_EQ(r->height, image.height);
    double worst = 0;
    for (std::size_t i = 0; i < r->data.size(); ++i)
        worst = std::max(worst, std::fabs(r->data[i] - image.data[i]));
    EXPECT_LT(worst, 0.02);  // single-precision taps; rounding gives every sample back
}

double_image_ptr constant_image(int width, int height, double value)
{
    double_image_ptr image = new_double_image(width, height);
    std::fill(image->data.begin(), image->data.end(), value);
    return image;
}

TEST(PacketDecompose, SubtreesCapAgainstTheirOwnBands)
{
    const double_image_ptr image = camera();
    const auto banks = per_level(daubechies4);
    const node_ptr t = packet_decompose(*image, 0, 7, banks, 2);
    ASSERT_TRUE(t);
    expect_basis_tree(t.get());
    EXPECT_EQ(deepest_level(t.get()), 7);
    EXPECT_EQ(deepest_level(t->lh.get()), 6);
    EXPECT_EQ(deepest_level(t->hh.get()), 6);
    EXPECT_EQ(deepest_level(t->next->hl.get()), 5);
    EXPECT_EQ(deepest_level(t->lh->lh.get()), 5);
    // Every band of depth d is 512 >> d on each side.
    for_each_node(t.get(), [](const wavelet_node& n) {
        if (n.band) {
            EXPECT_EQ(n.band->width, 512 >> n.level);
            EXPECT_EQ(n.band->height, 512 >> n.level);
        }
    });
    const wavelet_node* ll = t.get();
    while (ll->next)
        ll = ll->next.get();
    EXPECT_EQ(ll->band->width, 4);
    expect_reconstructs(t.get(), *image, banks, 2);
}

TEST(PacketDecompose, ShortSideOrDepthGivesACopy)
{
    const auto banks = per_level(haar);
    const double_image_ptr small = image_of(7, 30, {1, 2, 3});
    for (const auto& [depth, levels] : {std::pair{0, 5}, std::pair{3, 3}, std::pair{0, -2}}) {
        const node_ptr t = packet_decompose(*small, depth, levels, banks, 2);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->level, depth);
        EXPECT_FALSE(t->next);
        ASSERT_TRUE(t->band);
        EXPECT_EQ(t->band->data, small->data);
    }
}

TEST(PacketDecompose, ForwardDwptUsesTheFrontEndSetUp)
{
    const double_image_ptr image = camera();
    ASSERT_EQ(init_dwt(512, 512, filter_file_path().c_str(), daubechies4, 3, 2), 0);
    std::vector<std::vector<gray>> rows(512, std::vector<gray>(512));
    std::vector<const gray*> row_ptrs;
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x)
            rows[y][x] = static_cast<gray>(image->data[x + y * 512]);
        row_ptrs.push_back(rows[y].data());
    }
    const node_ptr t = forward_dwpt(row_ptrs.data());
    ASSERT_TRUE(t);
    const node_ptr expected = packet_decompose(*image, 0, 3, per_level(daubechies4), 2);
    std::vector<const double_image*> got, want;
    for_each_node(t.get(), [&](const wavelet_node& n) { if (n.band) got.push_back(n.band.get()); });
    for_each_node(expected.get(), [&](const wavelet_node& n) { if (n.band) want.push_back(n.band.get()); });
    ASSERT_EQ(got.size(), 64u);  // 4 + 4 * 4 + ... : every band split to depth 3
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i]->data, want[i]->data);
}

TEST(BestBasis, SearchesOneLevelLessThanThePyramid)
{
    // Haar halves the magnitude sum of a constant LL at every split and
    // leaves zero details (ties, kept as bands).
    const double_image_ptr flat = constant_image(256, 256, 100);
    const node_ptr t = best_basis(*flat, 10, per_level(haar), 2, 3, 0);
    ASSERT_TRUE(t);
    expect_basis_tree(t.get());
    EXPECT_EQ(deepest_level(t.get()), 5);
    int leaves = 0;
    for_each_node(t.get(), [&](const wavelet_node& n) { leaves += n.band ? 1 : 0; });
    EXPECT_EQ(leaves, 16);  // the LL chain to depth 5, three zero details per level
    EXPECT_NEAR(t->cost, 256.0 * 256 * 100 / 32, 0.2);  // single-precision taps
    // A shorter side below 8 (or nothing at all) is not split.
    for (const auto& [w, h] : {std::pair{7, 64}, std::pair{0, 0}}) {
        const node_ptr small = best_basis(*constant_image(w, h, 1), 10, per_level(haar), 2, 3, 0);
        ASSERT_TRUE(small);
        EXPECT_FALSE(small->next);
        EXPECT_TRUE(small->band);
    }
}

TEST(BestBasis, SplitsOnlyWhenStrictlyCheaper)
{
    // The scaled Haar bank averages: one corner sample spreads into four
    // quarters of the same magnitude sum (a tie), a horizontal pair into two
    // halves (cheaper).
    double_image_ptr corner = new_double_image(16, 16);
    corner->data[0] = 1;
    const node_ptr tie = best_basis(*corner, 5, averaging_haar(), 2, 3, 0);
    ASSERT_TRUE(tie);
    EXPECT_FALSE(tie->next);
    EXPECT_TRUE(tie->band);
    EXPECT_DOUBLE_EQ(tie->cost, 1.0);

    double_image_ptr pair = new_double_image(16, 16);
    pair->data[0] = pair->data[1] = 1;
    const node_ptr split = best_basis(*pair, 5, averaging_haar(), 2, 3, 0);
    ASSERT_TRUE(split);
    EXPECT_TRUE(split->next);
    EXPECT_FALSE(split->band);
    EXPECT_DOUBLE_EQ(split->cost, 1.0);
}

TEST(BestBasis, RealImagesReconstructWithEveryCostType)
{
    const double_image_ptr image = camera();
    double_image_ptr part = new_double_image(128, 96);
    cut_double_image(*part, *image, 200, 150);
    const auto banks = per_level(daubechies4);
    for (int type = 0; type <= 15; ++type) {
        SCOPED_TRACE(testing::Message() << "cost type " << type);
        const node_ptr t = best_basis(*part, 4, banks, 2, type, 0.5);
        ASSERT_TRUE(t);
        expect_basis_tree(t.get());
        EXPECT_LE(deepest_level(t.get()), 3);
        expect_reconstructs(t.get(), *part, banks, 2);
    }
    const node_ptr full = best_basis(*image, 7, banks, 2, 2, 0);
    EXPECT_EQ(deepest_level(full.get()), 6);
    expect_reconstructs(full.get(), *image, banks, 2);
}

// rocket.pgm has 427 rows: its bands reach odd sides (427, 107, 27), where
// the leaves below a node hold more coefficients than its band.
TEST(BestBasis, OddSidedImageWithNonadditiveCosts)
{
    const double_image_ptr rocket = read_pgm_double(data_path("images/rocket.pgm").c_str());
    ASSERT_TRUE(rocket);
    ASSERT_EQ(rocket->height, 427);
    for (int type = 7; type <= 15; ++type) {
        const node_ptr t = best_basis(*rocket, 10, per_level(daubechies4), 2, type, 0.5);
        ASSERT_TRUE(t) << "type " << type;
        expect_basis_tree(t.get());
        EXPECT_TRUE(std::isfinite(t->cost)) << "type " << type;
    }
}

TEST(BestLevel, FirstLeastLevel)
{
    // Scaled Haar on a horizontal pair: magnitude sums 2, 1, 1, 1 by level.
    double_image_ptr pair = new_double_image(16, 16);
    pair->data[0] = pair->data[1] = 1;
    int best = -1;
    const node_ptr t = best_level(*pair, 3, best, averaging_haar(), 2, 3, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(best, 1);
    expect_basis_tree(t.get());
    EXPECT_EQ(deepest_level(t.get()), 1);
    // Types above 5 add nothing: level 0, the root with its band.
    for (const int type : {6, 12, 40}) {
        best = -1;
        const node_ptr r = best_level(*pair, 3, best, averaging_haar(), 2, type, 0);
        ASSERT_TRUE(r);
        EXPECT_EQ(best, 0);
        EXPECT_FALSE(r->next);
        ASSERT_TRUE(r->band);
        EXPECT_EQ(r->band->data, pair->data);
    }
    // A level count below 0 counts as 0.
    best = -1;
    const node_ptr none = best_level(*pair, -4, best, averaging_haar(), 2, 3, 0);
    ASSERT_TRUE(none);
    EXPECT_EQ(best, 0);
    EXPECT_TRUE(none->band);
}

TEST(BestLevel, LevelsBeyondTheImageKeepSplittingOneByOneBands)
{
    double_image_ptr tiny = image_of(2, 2, {1, 2, 3, 4});
    int best = -1;
    const node_ptr t = best_level(*tiny, 3, best, per_level(haar), 2, 0, 100.0);  // all cost 0
    ASSERT_TRUE(t);
    EXPECT_EQ(best, 0);
    const auto flat = per_level(haar);
    const node_ptr u = uniform_packet(image_of(2, 2, {1, 2, 3, 4}), 3, flat, 2);
    ASSERT_TRUE(u);
    int leaves = 0;
    for_each_node(u.get(), [&](const wavelet_node& n) {
        if (n.band) {
            ++leaves;
            EXPECT_EQ(n.level, 3);
            EXPECT_EQ(n.band->width, 1);
        }
    });
    EXPECT_EQ(leaves, 64);
}

TEST(BestLevel, RealImageReconstructs)
{
    const double_image_ptr image = camera();
    const auto banks = per_level(daubechies4);
    int best = -1;
    const node_ptr t = best_level(*image, 4, best, banks, 2, 2, 0);
    ASSERT_TRUE(t);
    EXPECT_GT(best, 0);
    for_each_node(t.get(), [&](const wavelet_node& n) {
        EXPECT_EQ(static_cast<bool>(n.band), n.level == best);
    });
    expect_reconstructs(t.get(), *image, banks, 2);
}

TEST(UniformPacket, LeavesOfOneDepth)
{
    const double_image_ptr image = camera();
    double_image_ptr part = new_double_image(64, 64);
    cut_double_image(*part, *image, 100, 100);
    const double_image_ptr kept = copy_double_image(*part);
    const auto banks = per_level(daubechies4);
    const node_ptr t = uniform_packet(std::move(part), 2, banks, 2);
    ASSERT_TRUE(t);
    int leaves = 0;
    for_each_node(t.get(), [&](const wavelet_node& n) {
        if (n.band) {
            ++leaves;
            EXPECT_EQ(n.level, 2);
            EXPECT_EQ(n.band->width, 16);
            EXPECT_EQ(n.band->height, 16);
        }
    });
    EXPECT_EQ(leaves, 16);
    expect_reconstructs(t.get(), *kept, banks, 2);

    double_image_ptr handed = copy_double_image(*kept);
    const double_image* address = handed.get();
    const node_ptr zero = uniform_packet(std::move(handed), 0, banks, 2);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->band.get(), address);
    EXPECT_FALSE(zero->next);

    const node_ptr whole = uniform_packet(camera(), 3, banks, 2);
    expect_reconstructs(whole.get(), *image, banks, 2);
}

TEST(PacketFailures, TooFewBanksOrTooDeepATree)
{
    const double_image_ptr image = constant_image(64, 64, 3);
    const auto two = per_level(haar, 1);  // banks for depths 0 and 1 only
    const std::string assertion = std::string(error_text(2)) + "\n";
    int best = 0;
    const std::function<bool()> calls[] = {
        [&] { return !!packet_decompose(*image, 0, 4, two, 2); },
        [&] { return !!best_basis(*image, 4, two, 2, 3, 0); },
        [&] { return !!best_level(*image, 3, best, two, 2, 3, 0); },
        [&] { return !!uniform_packet(copy_double_image(*image), 3, two, 2); },
        [&] { return !!packet_decompose(*image, 0, 4, bank_span{}, 2); },
    };
    for (const auto& call : calls) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(call());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), assertion);
    }
    // 4^40 nodes cannot be addressed: error 3 at once, no tree.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(best_level(*image, 40, best, per_level(haar, 40), 2, 3, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(error_text(3)) + "\n");
}

} // namespace
