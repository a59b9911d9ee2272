// XA routines: marking and extraction of one band on the KI band scan.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "xa_method.h"

namespace {

// One band through both steps, the received band known whole: the values
// at the original's significant positions (cleared first); their count.
int xa_extract_subband(const wavelet_node* received, const wavelet_node* original, int type,
                       double alpha, std::vector<double>& values, std::size_t capacity,
                       int verbosity)
{
    std::vector<std::size_t> at;
    const xa_band_plan plan = xa_plan_subband(original, type, alpha, at, capacity, verbosity);
    std::vector<double> r;
    r.reserve(at.size());
    for (const std::size_t i : at)
        r.push_back(received->band->data[i]);
    return xa_plan_values(plan, r.data(), values);
}

// A 16 x 16 band: the scan covers columns and rows 5 to 10.
node_ptr band_node(std::vector<double> samples)
{
    node_ptr node = new_node();
    node->band = new_double_image(16, 16);
    node->band->data = sample_vector(samples.begin(), samples.end());
    node->level = 1;
    return node;
}

std::size_t at(int x, int y) { return static_cast<std::size_t>(y) * 16 + static_cast<std::size_t>(x); }

TEST(xa_embed_subband, strict_threshold_exponent_and_restart_per_band)
{
    std::vector<double> s(256, 0.0);
    s[at(5, 5)] = 20.0;    // |c| = 20: unchanged
    s[at(5, 6)] = -20.0;
    s[at(5, 7)] = 100.0;   // first marked: w[0]
    s[at(6, 5)] = -100.0;  // second (next column): w[1]
    s[at(7, 7)] = 100.0;   // third: w[0] again (n = 2)
    s[at(2, 2)] = 100.0;   // outside the scan
    node_ptr a = band_node(s);
    node_ptr b = band_node(s);
    const std::vector<double> w = {1.0, -1.0};
    const double move = 0.1 * std::pow(100.0, 1.2);  // 25.1189
    EXPECT_NEAR(move, 25.1189, 1e-4);
    for (wavelet_node* node : {a.get(), b.get()}) {  // the second band starts at w[0] again
        EXPECT_EQ(xa_embed_subband(node, band_lh, 0.1, w, 0), 3);
        const auto& d = node->band->data;
        EXPECT_EQ(d[at(5, 5)], 20.0);
        EXPECT_EQ(d[at(5, 6)], -20.0);
        EXPECT_DOUBLE_EQ(d[at(5, 7)], 100.0 + move);
        EXPECT_DOUBLE_EQ(d[at(6, 5)], -100.0 - move);  // the sign of w, not of c
        EXPECT_DOUBLE_EQ(d[at(7, 7)], 100.0 + move);
        EXPECT_EQ(d[at(2, 2)], 100.0);
    }
}

TEST(xa_extract_subband, values_are_w_times_the_magnitude_to_0_3667)
{
    std::vector<double> o(256, 0.0);
    o[at(5, 5)] = 20.0;  // not used
    o[at(8, 9)] = -50.0;
    o[at(9, 6)] = 300.0;
    node_ptr orig = band_node(o);
    node_ptr recv = band_node(o);
    const std::vector<double> w = {0.5, -2.0};
    EXPECT_EQ(xa_embed_subband(recv.get(), band_hl, 0.2, w, 0), 2);
    std::vector<double> values;
    EXPECT_EQ(xa_extract_subband(recv.get(), orig.get(), band_hl, 0.2, values, 64, 0), 2);
    ASSERT_EQ(values.size(), 2u);
    // scan order: column 8 before column 9
    EXPECT_NEAR(values[0], 0.5 * std::pow(50.0, 1.2 - 1 / 1.2), 1e-9);
    EXPECT_NEAR(values[1], -2.0 * std::pow(300.0, 1.2 - 1 / 1.2), 1e-9);
    // the original itself gives zeros, the same count
    EXPECT_EQ(xa_extract_subband(orig.get(), orig.get(), band_hl, 0.2, values, 64, 0), 2);
    EXPECT_EQ(values, (std::vector<double>{0.0, 0.0}));
}

}  // namespace
