// Cost functions: the additive types by hand, the measures over sorted
// values, the leaves flag, divisors of 0, underflowing squares, and
// odd-sided subtrees measured over every gathered coefficient.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tool_run.h"
#include "wavelet_test_util.h"

namespace {

// Builds a node with a band and no children. With the leaves flag 0 nonadditive_cost measures this
// band; with the flag 1 it looks for children, finds none and gathers nothing.
node_ptr leaf_of(int width, int height, std::initializer_list<double> samples)
{
    node_ptr node = new_node();
    node->band = image_of(width, height, samples);
    return node;
}

// A node holding `band` with four leaf children holding the given bands.
node_ptr parent_of(double_image_ptr band, double_image_ptr a, double_image_ptr b,
                   double_image_ptr c, double_image_ptr d)
{
    // The bands are moved in, so the caller's pointers are empty afterwards and the tree owns
    // them. A null `band` is accepted and gives an inner node that has children but no samples of
    // its own.
    node_ptr node = new_node();
    node->band = std::move(band);
    node->next = new_node();
    node->lh = new_node();
    node->hl = new_node();
    node->hh = new_node();
    node->next->band = std::move(a);
    node->lh->band = std::move(b);
    node->hl->band = std::move(c);
    node->hh->band = std::move(d);
    return node;
}

// Each row fixes one type by a sum worked out by hand. Type 0 counts magnitudes above the
// threshold (2 and 3, so 2), type 3 adds magnitudes (2 + 1 + 0.5 + 3 = 6.5), type 4 is the root of
// the energy (3, 4 gives 5), and type 5 adds ln(x^4), so 2 and -1 give ln 16 + 0. A type outside
// the additive range costs 0.
TEST(AdditiveCost, HandValues)
{
    const struct {
        std::vector<double> samples;
        int type;
        double threshold, cost;
    } cases[] = {
        {{-2, 1, 0.5, 3}, 0, 1.0, 2.0},          // 1 is not above the threshold
        {{-2, 1, 0.5, 3}, 3, 0.0, 6.5},
        {{3, 4}, 4, 0.0, 5.0},
        {{2, 0, -1}, 5, 0.0, std::log(16.0)},    // zeros skipped
        {{0.5, -2}, 2, 0.0, -(0.25 * std::log(0.25) + 4 * std::log(4.0))},
        {{-2, 1, 0.5, 3}, 16, 0.0, 0.0},
        {{-2, 1, 0.5, 3}, -1, 0.0, 0.0},
        {{-2, 1, 0.5, 3}, 6, 0.0, 0.0},          // non-additive: none here
    };
    for (const auto& c : cases) {
        // Each case becomes an image of one row, as wide as its sample list.
        double_image_ptr band = new_double_image(static_cast<int>(c.samples.size()), 1);
        std::copy(c.samples.begin(), c.samples.end(), band->data.begin());
        EXPECT_NEAR(additive_cost(*band, c.type, c.threshold), c.cost, 1e-12) << "type " << c.type;
    }
}

// Types 1 and 2 must give one entropy within rounding. Zeros are compared exactly: a logarithm of
// 0 let into a sum would turn the cost into an infinity or a NaN.
TEST(AdditiveCost, EntropyTypesAgreeAndZerosCostNothing)
{
    const double_image_ptr band = image_of(3, 2, {0.3, -1.7, 12.0, 0.0, 5.5, -0.01});
    EXPECT_NEAR(additive_cost(*band, 1, 0), additive_cost(*band, 2, 0), 1e-12);
    const double_image_ptr zeros = new_double_image(4, 4);
    for (int type = 1; type <= 5; ++type)
        EXPECT_EQ(additive_cost(*zeros, type, 0), 0.0) << "type " << type;
}

TEST(AdditiveCost, TinySamplesStayFinite)
{
    // 1e-200 squared underflows to 0; 1e-160 squared is subnormal (its
    // reciprocal overflows); 1e-100 to the fourth underflows.
    const double_image_ptr band = image_of(3, 1, {1e-200, -1e-160, 0.5});
    // Only 0.5 contributes visibly: -0.25 * ln 0.25 is about 0.347. The term of -1e-160 is near
    // 1e-317, far below the tolerance.
    const double one = additive_cost(*band, 1, 0);
    const double two = additive_cost(*band, 2, 0);
    // An infinite or NaN cost ends the test here, before the comparisons that would be meaningless
    // with it.
    ASSERT_TRUE(std::isfinite(one));
    EXPECT_NEAR(one, two, 1e-12);
    EXPECT_NEAR(two, -0.25 * std::log(0.25), 1e-12);
    const double_image_ptr fourth = image_of(2, 1, {1e-100, 2});
    // 4 * ln(1e-100) is about -921, so the logarithm has to be taken before the power: forming x^4
    // first would give 0. The tolerance is wider than elsewhere because the sum is this large.
    EXPECT_NEAR(additive_cost(*fourth, 5, 0), 4 * std::log(1e-100) + std::log(16.0), 1e-9);
}

TEST(Measures, SortedValuesByHand)
{
    // The measures expect their input in descending order. The weak norm values follow from the
    // largest k^(1/p) * v[k] with k counted from 0: for p = 1 the products are 0, 3 and 2, for p =
    // 2 they are 0, 3 and 1.41, so both give 3.
    const std::vector<double> v{4, 3, 1};
    EXPECT_DOUBLE_EQ(weak_norm_cost(v, 1), 3.0);
    EXPECT_DOUBLE_EQ(weak_norm_cost(v, 2), 3.0);
    EXPECT_DOUBLE_EQ(weak_norm_cost(std::vector<double>{1, 1, 1}, 2), std::sqrt(2.0));
    // Running sums 4, 7 and 8 add up to 19; 3 - 19 / 8 = 0.625. With p = 2 the sums run over the
    // squares 16, 9 and 1.
    EXPECT_DOUBLE_EQ(concentration_cost(v, 1), 0.625);
    EXPECT_DOUBLE_EQ(concentration_cost(v, 2), 3 - (16.0 + 25 + 26) / 26);
    // Zeros add nothing to T but count in n.
    EXPECT_DOUBLE_EQ(concentration_cost(std::vector<double>{4, 3, 1, 0}, 1), 4 - 19.0 / 8);
    // Running sums 4, 7, 8 against 0.6 * 8: least distance 0.8.
    EXPECT_DOUBLE_EQ(energy_fraction_cost(v, 1, 0.6), 0.1);
    // Half of the energy 26 is 13. The first running sum, 16, is nearest, at distance 3, which is
    // then divided by the total.
    EXPECT_DOUBLE_EQ(energy_fraction_cost(v, 2, 0.5), 3.0 / 26);
    EXPECT_DOUBLE_EQ(energy_fraction_cost(std::vector<double>{5, 0, 0}, 1, 0.5), 0.5);

    // The values are mapped so that the largest becomes 0 and the smallest 1, hence the rising u
    // for a descending input.
    const std::vector<double> w{2, 1, 0};  // u = 0, 0.5, 1
    EXPECT_DOUBLE_EQ(uniformity_ks_cost(w), 1.0 / 6 + 0.5);
    EXPECT_DOUBLE_EQ(uniformity_kuiper_cost(w), 1.0 / 3 + 0 + 1.0 / 3);
}

// The expected numbers weight the sum of u in each bin by the number of values in that bin, then
// divide by n times the sum of all u. This is why the shared first bin shows up as the factor 2
// before 0.005, and why 0.01 has no such factor.
TEST(Measures, HistogramOfKnownSets)
{
    // u = 0, 0.5, 1 in three bins: -(0 + 0.5 + 1) / (3 * 1.5).
    EXPECT_NEAR(histogram_cost(std::vector<double>{10, 5, 0}), -1.0 / 3, 1e-15);
    // u = 0, 0.005, 0.5, 1: the first two share the first bin.
    EXPECT_NEAR(histogram_cost(std::vector<double>{100, 99.5, 50, 0}),
                -(2 * 0.005 + 0.5 + 1.0) / (4 * 1.505), 1e-15);
    // u = 0.01 lies on the first edge and goes to the second bin.
    EXPECT_NEAR(histogram_cost(std::vector<double>{100, 99, 0}), -(0.01 + 1.0) / (3 * 1.01), 1e-15);
}

TEST(Measures, DivisorsOfZeroCostNothing)
{
    // Three ways to reach a divisor of 0: zeros have no total, equal values have no range between
    // largest and smallest, and an empty vector has neither. The equal set is left out of the
    // first loop because its sum is not 0.
    const std::vector<double> zeros(5, 0.0), equal(4, -2.5), none;
    for (const auto& v : {zeros, none}) {
        EXPECT_EQ(energy_fraction_cost(v, 1, 0.5), 0.0);
        EXPECT_EQ(energy_fraction_cost(v, 2, 0.5), 0.0);
        EXPECT_EQ(concentration_cost(v, 1), 0.0);
        EXPECT_EQ(concentration_cost(v, 2), 0.0);
        EXPECT_EQ(weak_norm_cost(v, 1), 0.0);
    }
    for (const auto& v : {zeros, equal, none}) {
        EXPECT_EQ(uniformity_ks_cost(v), 0.0);
        EXPECT_EQ(uniformity_kuiper_cost(v), 0.0);
        EXPECT_EQ(histogram_cost(v), 0.0);
    }
}

TEST(NonadditiveCost, NodeValuesSortedAsTheTableSays)
{
    // Magnitudes for 7 .. 12, signed values for 13 .. 15.
    const node_ptr mags = leaf_of(3, 1, {-1, 4, -3});
    EXPECT_DOUBLE_EQ(nonadditive_cost(*mags, 7, 0, 0), 3.0);
    EXPECT_DOUBLE_EQ(nonadditive_cost(*mags, 8, 0, 0), 3.0);
    EXPECT_DOUBLE_EQ(nonadditive_cost(*mags, 11, 0, 0), 0.625);
    EXPECT_DOUBLE_EQ(nonadditive_cost(*mags, 9, 0.6, 0), 0.1);
    // Signed values sort to 2, 1, 0, so u is 0, 0.5, 1 as in the direct calls.
    const node_ptr signed_values = leaf_of(3, 1, {0, 2, 1});
    EXPECT_DOUBLE_EQ(nonadditive_cost(*signed_values, 13, 0, 0), 1.0 / 6 + 0.5);
    EXPECT_DOUBLE_EQ(nonadditive_cost(*signed_values, 14, 0, 0), 2.0 / 3);
    EXPECT_DOUBLE_EQ(nonadditive_cost(*signed_values, 15, 0, 0), -1.0 / 3);
    EXPECT_EQ(nonadditive_cost(*mags, 16, 0, 0), 0.0);
    EXPECT_EQ(nonadditive_cost(*mags, -1, 0, 0), 0.0);
    // An additive type costs 0 here, just as type 6 costs 0 in additive_cost. The two functions
    // split the type numbers between them.
    EXPECT_EQ(nonadditive_cost(*mags, 5, 0, 0), 0.0);
}

TEST(NonadditiveCost, NegativeEntropy)
{
    // Energies 9, 16, 0, 75 of 100: -(sum of p ln(1 / p)).
    const node_ptr node = leaf_of(2, 2, {3, -4, 0, std::sqrt(75.0)});
    const double expected = -(0.09 * std::log(1 / 0.09) + 0.16 * std::log(1 / 0.16) +
                              0.75 * std::log(1 / 0.75));
    EXPECT_NEAR(nonadditive_cost(*node, 6, 0, 0), expected, 1e-12);
    EXPECT_NEAR(tree_energy(node.get()), 100.0, 1e-12);
}

TEST(NonadditiveCost, LeavesFlagMeasuresTheChildren)
{
    // The node's own band and its children's bands give different costs, so a flag that picks the
    // wrong source shows at once. The children's energies are 16, 9, 1 and 0, which makes 26 the
    // divisor for type 6.
    const node_ptr node = parent_of(image_of(2, 1, {8, 0}), image_of(1, 1, {4}),
                                    image_of(1, 1, {-3}), image_of(1, 1, {1}),
                                    image_of(1, 1, {0}));
    EXPECT_DOUBLE_EQ(nonadditive_cost(*node, 7, 0, 0), 0.0);   // own band 8, 0
    EXPECT_DOUBLE_EQ(nonadditive_cost(*node, 7, 0, 1), 3.0);   // 4, 3, 1, 0
    EXPECT_DOUBLE_EQ(nonadditive_cost(*node, 11, 0, 1), 4 - 19.0 / 8);
    ASSERT_TRUE(node->band);                                   // put back
    EXPECT_NEAR(nonadditive_cost(*node, 6, 0, 1),
                -(16.0 / 26 * std::log(26.0 / 16) + 9.0 / 26 * std::log(26.0 / 9) +
                  1.0 / 26 * std::log(26.0)),
                1e-12);
    // A node without band or children gathers nothing.
    const node_ptr empty = new_node();
    // The second check gives a leaf the flag 1. Its band holds 5, yet the cost is 0, because the
    // flag turns to children and never falls back to the band.
    for (int type = 6; type <= 15; ++type) {
        EXPECT_EQ(nonadditive_cost(*empty, type, 0.5, 0), 0.0) << "type " << type;
        EXPECT_EQ(nonadditive_cost(*leaf_of(1, 1, {5}), type, 0.5, 1), 0.0) << "type " << type;
    }
}

TEST(NonadditiveCost, ZeroAndConstantSubtreesCostNothing)
{
    const node_ptr zeros = parent_of(new_double_image(4, 4), new_double_image(2, 2),
                                     new_double_image(2, 2), new_double_image(2, 2),
                                     new_double_image(2, 2));
    // With all values 0 these types would divide by a total or a range of 0. Both flags are tried
    // because the node's band and its leaves are gathered by different routes.
    for (const int type : {6, 9, 10, 11, 12, 13, 14, 15}) {
        EXPECT_EQ(nonadditive_cost(*zeros, type, 0.5, 0), 0.0) << "type " << type;
        EXPECT_EQ(nonadditive_cost(*zeros, type, 0.5, 1), 0.0) << "type " << type;
    }
    // Nine equal values have a total but no range, so only the types that rescale by the range are
    // listed. Type 7, for example, would not give 0 here.
    const node_ptr constant = leaf_of(3, 3, {7, 7, 7, 7, 7, 7, 7, 7, 7});
    for (const int type : {13, 14, 15})
        EXPECT_EQ(nonadditive_cost(*constant, type, 0, 0), 0.0) << "type " << type;
}

// A 3 x 3 band split into four 2 x 2 children: the leaves hold 16
// coefficients, more than the band's 9, and all of them are measured.
TEST(NonadditiveCost, OddSidedNodeMeasuresEveryLeafCoefficient)
{
    std::vector<double_image_ptr> children;
    std::vector<double> all;
    for (int c = 0; c < 4; ++c) {
        // Each child mixes signs, for example 1, -5, 0, 10 for c = 0, so sorting by magnitude and
        // sorting by value give different orders. The copy into `all` must come before the
        // children are moved into the tree.
        children.push_back(image_of(2, 2, {c + 1.0, -(c + 5.0), c * 0.5, 10.0 + c}));
        all.insert(all.end(), children.back()->data.begin(), children.back()->data.end());
    }
    const node_ptr node = parent_of(new_double_image(3, 3), std::move(children[0]),
                                    std::move(children[1]), std::move(children[2]),
                                    std::move(children[3]));
    EXPECT_EQ(leaf_coefficient_count(node->next.get()), 4u);
    std::vector<double> mags = all;
    // Magnitudes are taken before the sort. Taken after it, the negative values would end up out
    // of descending order.
    abs_values(mags);
    std::sort(mags.begin(), mags.end(), compare_descending);
    std::vector<double> sorted = all;
    std::sort(sorted.begin(), sorted.end(), compare_descending);
    EXPECT_DOUBLE_EQ(nonadditive_cost(*node, 8, 0, 1), weak_norm_cost(mags, 2));
    EXPECT_DOUBLE_EQ(nonadditive_cost(*node, 12, 0, 1), concentration_cost(mags, 2));
    EXPECT_DOUBLE_EQ(nonadditive_cost(*node, 13, 0, 1), uniformity_ks_cost(sorted));
    EXPECT_DOUBLE_EQ(nonadditive_cost(*node, 15, 0, 1), histogram_cost(sorted));
}

TEST(LeafGather, DepthFirstOrderAndNoWritePastTheArray)
{
    // The leaves hold five coefficients, 1 to 5, but one of them lies a level deeper: `next` loses
    // its band and gets a child instead. The walk has to descend through it before it turns to lh,
    // hl and hh.
    node_ptr node = parent_of(nullptr, image_of(1, 1, {1}), image_of(2, 1, {2, 3}),
                              image_of(1, 1, {4}), image_of(1, 1, {5}));
    node->next->band.reset();
    node->next->next = leaf_of(1, 1, {1});
    std::vector<double> out(6, -1.0);
    std::size_t count = 0;
    // The span covers four of the six places. The fifth coefficient has to be dropped and `count`
    // has to stop at 4; the -1 entries behind the span show that nothing was written there.
    gather_leaf_coefficients(node.get(), std::span<double>(out).first(4), count);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(out, (std::vector<double>{1, 2, 3, 4, -1, -1}));
    // The first power keeps signs: 1 - 2 + 3 = 2. Callers that want a sum of magnitudes must apply
    // abs_values first.
    EXPECT_DOUBLE_EQ(power_sum(std::vector<double>{1, -2, 3}, 1), 2.0);
    EXPECT_DOUBLE_EQ(power_sum(std::vector<double>{1, -2, 3}, 2), 14.0);
}

} // namespace
