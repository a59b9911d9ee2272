// Parametrised orthogonal filters: the taps of both families, refusals, the
// orthonormality of random members, and the installed banks in the
// transform of a real image.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "param_filter.h"
#include "tool_run.h"
#include "wavelet_test_util.h"

namespace {

// Both taps of the two-tap filter that a lattice with the single angle 0, or with no angle, gives
// below; their squares add up to 1.
const double r2 = 1 / std::sqrt(2.0);

// One row of the taps table. The pollen family reads a and b and leaves angles empty, the lattice
// reads angles and takes n from its length. The size of want is also the expected return value.
struct taps_case {
    const char* what;
    bool pollen;      // pollen_taps(alpha = a, beta = b) or gen_param_filter(n, angles)
    double a, b;
    std::vector<double> angles;
    int kind;
    std::vector<double> want;
};

// Fills the output with 99 first, so that an entry the generator leaves unwritten cannot pass for
// a zero. Only the leading taps, as many as the returned count, go back to the caller.
std::vector<double> run_case(const taps_case& c)
{
    // Room for the untrimmed filter: 6 taps for pollen, 2n + 2 for a lattice, so no angle gives 2
    // and one angle gives 4.
    const int size = c.pollen ? 6 : 2 * static_cast<int>(c.angles.size()) + 2;
    std::vector<double> out(static_cast<std::size_t>(size), 99.0);
    const int count = c.pollen ? pollen_taps(out.data(), c.a, c.b, c.kind)
                               : gen_param_filter(out.data(), static_cast<int>(c.angles.size()),
                                                  c.angles.data(), c.kind);
    EXPECT_EQ(count, static_cast<int>(c.want.size())) << c.what;
    // Entries behind the returned count must be zeroed. Pollen 0 0 returns 2, so entries 2 to 5
    // are checked here.
    for (int i = count; i < size; ++i)
        EXPECT_EQ(out[static_cast<std::size_t>(i)], 0.0) << c.what << " entry " << i;
    out.resize(static_cast<std::size_t>(std::max(count, 0)));
    return out;
}

double sum(const std::vector<double>& h)
{
    double s = 0;
    for (double v : h)
        s += v;
    return s;
}

// Sum of h[k] g[k + shift].
double shifted_product(const std::vector<double>& h, const std::vector<double>& g, int shift)
{
    double s = 0;
    // Taps outside g count as zero, which lets shift be negative or reach past the end. Four taps
    // at shift 2 give h[0] g[2] + h[1] g[3].
    for (int k = 0; k < static_cast<int>(h.size()); ++k)
        if (k + shift >= 0 && k + shift < static_cast<int>(g.size()))
            s += h[static_cast<std::size_t>(k)] * g[static_cast<std::size_t>(k + shift)];
    return s;
}

// A gray copy of an image together with the table of row pointers that forward_dwt and inverse_dwt
// take. The pointers lead into samples, so its buffer must stay where it is: change values in
// place, but do not grow the vector.
struct gray_rows {
    int width, height;
    std::vector<gray> samples;
    std::vector<gray*> rows;
    explicit gray_rows(const double_image& image)
        : width(image.width), height(image.height), samples(image.data.begin(), image.data.end()),
          rows(static_cast<std::size_t>(height))
    {
        for (int y = 0; y < height; ++y)
            rows[static_cast<std::size_t>(y)] = samples.data() + static_cast<std::size_t>(y) * width;
    }
};

gray_rows camera_rows()
{
    const double_image_ptr camera = read_pgm_double(data_path("images/camera.pgm").c_str());
    return gray_rows(*camera);
}

// Follows next to the end of the chain, where the deepest LL band hangs. The reference lives only
// as long as the tree. The callers pass a temporary tree and read data[0] within the same
// expression, before that tree is destroyed.
const double_image& approximation(const wavelet_node* root)
{
    while (root->next)
        root = root->next.get();
    return *root->band;
}

// Decomposes and reconstructs the rows with the banks in use; true when every
// sample comes back.
bool reconstructs(gray_rows& g)
{
    const std::vector<gray> original = g.samples;
    const node_ptr tree = forward_dwt(g.rows.data());
    if (!tree)
        return false;
    // The rows are overwritten before the inverse, so that an inverse that writes nothing, or
    // skips rows, cannot pass.
    std::fill(g.samples.begin(), g.samples.end(), 7u);
    inverse_dwt(tree.get(), g.rows.data());
    const bool same = g.samples == original;
    // The image is put back even after a mismatch, so later checks on the same rows start from the
    // true samples. The sizes are equal, so the assignment reuses the buffer and the row pointers
    // stay good.
    g.samples = original;
    return same;
}

// First LL sample of one periodic level with the low-pass taps h starting at
// index start: sum over j, k of h[j] h[k] x[(-k) mod H][(-j) mod W].
double first_ll(const gray_rows& g, const std::vector<double>& h, int start)
{
    double s = 0;
    const int n = static_cast<int>(h.size());
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j) {
            // The remainder of a negative number is negative or zero in C++, hence the added
            // height and the second remainder. With start -2, k = 0 gives row 2, and k = 3 gives
            // -1, which becomes row height - 1.
            const int y = ((-(start + k)) % g.height + g.height) % g.height;
            const int x = ((-(start + j)) % g.width + g.width) % g.width;
            s += h[static_cast<std::size_t>(k)] * h[static_cast<std::size_t>(j)] *
                 g.rows[static_cast<std::size_t>(y)][x];
        }
    return s;
}

}  // namespace

TEST(ParamFilterTaps, ValuesOfBothFamilies)
{
    const double pi = M_PI;
    // Kinds 1 and 3 are high-pass, 2 and 4 low-pass. For pollen, kinds 1 and 2 are half of 3 and
    // 4; for the lattice the two pairs are equal. The pollen sign follows the index a tap had
    // before the zeros were dropped, so pi/2 starts with a plus where 0 starts with a minus. The
    // lattice high-pass is the low-pass reversed with every second sign flipped: 0.224144 comes
    // last, as -0.224144.
    const taps_case cases[] = {
        {"pollen 0 0 kind 1", true, 0, 0, {}, 1, {-0.5, 0.5}},
        {"pollen 0 0 kind 2", true, 0, 0, {}, 2, {0.5, 0.5}},
        {"pollen 0 0 kind 3", true, 0, 0, {}, 3, {-1, 1}},
        {"pollen 0 0 kind 4", true, 0, 0, {}, 4, {1, 1}},
        // h = (0, 1, 1, 0, 0, 0): + at the odd index 1, - at the even index 2.
        {"pollen pi/2 0 kind 1", true, pi / 2, 0, {}, 1, {0.5, -0.5}},
        {"pollen pi/2 0 kind 2", true, pi / 2, 0, {}, 2, {0.5, 0.5}},
        {"pollen pi/2 0 kind 3", true, pi / 2, 0, {}, 3, {1, -1}},
        {"pollen pi/2 0 kind 4", true, pi / 2, 0, {}, 4, {1, 1}},
        {"lattice pi/3 kind 1", false, 0, 0, {pi / 3}, 1, {-0.129410, -0.482963, 0.836516, -0.224144}},
        {"lattice pi/3 kind 2", false, 0, 0, {pi / 3}, 2, {0.224144, 0.836516, 0.482963, -0.129410}},
        {"lattice pi/3 kind 3", false, 0, 0, {pi / 3}, 3, {-0.129410, -0.482963, 0.836516, -0.224144}},
        {"lattice pi/3 kind 4", false, 0, 0, {pi / 3}, 4, {0.224144, 0.836516, 0.482963, -0.129410}},
        {"lattice 0 kind 1", false, 0, 0, {0}, 1, {r2, -r2}},
        {"lattice 0 kind 2", false, 0, 0, {0}, 2, {r2, r2}},
        {"lattice n 0 kind 1", false, 0, 0, {}, 1, {r2, -r2}},
        {"lattice n 0 kind 2", false, 0, 0, {}, 2, {r2, r2}},
    };
    for (const taps_case& c : cases) {
        const std::vector<double> got = run_case(c);
        // run_case has already reported a wrong count, so the loop just stops at the shorter list.
        // The tolerance is half a unit of the sixth decimal, to which the table is rounded.
        for (std::size_t i = 0; i < got.size() && i < c.want.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 5e-7) << c.what << " tap " << i;
    }
}

// The lattice of pi/3 is the four-tap Daubechies filter reversed and rotated
// by one tap: orthonormal, but with one vanishing moment only.
TEST(ParamFilterTaps, LatticeOfPiOverThreeHasOneVanishingMoment)
{
    std::vector<double> high(4);
    const double theta = M_PI / 3;
    ASSERT_EQ(gen_param_filter(high.data(), 1, &theta, 1), 4);
    double m0 = 0, m1 = 0;
    // A zero m0 means that constants give no detail, a nonzero m1 that ramps do. With the rounded
    // taps, m1 = -0.482963 + 2 * 0.836516 - 3 * 0.224144 = 0.517637.
    for (int k = 0; k < 4; ++k) {
        m0 += high[k];
        m1 += k * high[k];
    }
    EXPECT_NEAR(m0, 0.0, 1e-15);
    EXPECT_NEAR(m1, 0.517638, 5e-7);
}

// The two ends of the range are not mirror images. 3.1415926536 lies just above M_PI and is
// refused, while -3.1415926536 is accepted and -3.1415926537 is not. With both angles bad only
// alpha is reported, so it is tested first and ends the call.
TEST(ParamFilterTaps, AnglesOutOfRangeAndUnknownKinds)
{
    double out[6];
    // A want of -1 is an exact result; any other want is the least count accepted. The message
    // shows six decimals, so angles just beyond pi appear as 3.141593.
    struct range_case {
        double alpha, beta;
        int want;
        const char* message;
    } cases[] = {
        {3.2, 0, -1, "alpha 3.200000 out of range\n"},
        {3.1415926536, 0, -1, "alpha 3.141593 out of range\n"},
        {-3.1415926537, 0, -1, "alpha -3.141593 out of range\n"},
        {0, -4, -1, "beta -4.000000 out of range\n"},
        {3.3, 3.3, -1, "alpha 3.300000 out of range\n"},
        {-3.1415926536, 0, 2, ""},
        {M_PI, M_PI, 2, ""},
    };
    for (const range_case& c : cases) {
        testing::internal::CaptureStderr();
        const int count = pollen_taps(out, c.alpha, c.beta, 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.alpha << " " << c.beta;
        if (c.want < 0)
            EXPECT_EQ(count, -1);
        else
            EXPECT_GE(count, c.want);
    }
    // The values next to the valid kinds 1 to 4, and a negative one. The lattice call passes no
    // angles, which n = 0 allows, so the kind alone causes the refusal.
    for (int kind : {0, 5, -1}) {
        EXPECT_EQ(pollen_taps(out, 0, 0, kind), -1);
        EXPECT_EQ(gen_param_filter(out, 0, nullptr, kind), -1);
    }
    // Serves both refusals of n below. For n = 1 << 30, 2n + 2 is 2147483650, three more than the
    // largest 32-bit int.
    const double angle = 1;
    EXPECT_EQ(gen_param_filter(out, -1, &angle, 2), -1);
    // 2n + 2 beyond an int: refused before any array is asked for.
    EXPECT_EQ(gen_param_filter(out, 1 << 30, &angle, 2), -1);
}

TEST(ParamFilterProperties, RandomPollenTapsSumToTwoWithEnergyTwo)
{
    std::mt19937 gen(2106);
    // The bounds stop just short of pi, so that no draw is turned down by the range check.
    std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
    for (int trial = 0; trial < 200; ++trial) {
        const double a = angle(gen), b = angle(gen);
        std::vector<double> low(6), high(6);
        const int nl = pollen_taps(low.data(), a, b, 4);
        const int nh = pollen_taps(high.data(), a, b, 3);
        ASSERT_GT(nl, 0);
        // Both filters must lose the same zeros at their ends, or low-pass and high-pass would no
        // longer line up.
        ASSERT_EQ(nl, nh);
        // The sum and the energy are both 2 in this scaling: pollen 0 0 has the taps 1 and 1,
        // which give 1 + 1 and 1 * 1 + 1 * 1.
        EXPECT_NEAR(sum(low), 2.0, 1e-12) << a << " " << b;
        EXPECT_NEAR(shifted_product(low, low, 0), 2.0, 1e-12) << a << " " << b;
        // The analysis kinds are the synthesis kinds halved.
        std::vector<double> half(6);
        pollen_taps(half.data(), a, b, 2);
        // Halving a double is exact here, so the comparison needs no tolerance. It covers all six
        // entries, the zeroed ones too.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(half[i], low[i] / 2);
    }
}

TEST(ParamFilterProperties, RandomLatticesAreOrthonormal)
{
    std::mt19937 gen(2107);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    for (int n = 1; n <= 6; ++n)
        for (int trial = 0; trial < 30; ++trial) {
            std::vector<double> angles(static_cast<std::size_t>(n));
            for (double& t : angles)
                t = angle(gen);
            const int size = 2 * n + 2;
            std::vector<double> low(size), high(size);
            const int nl = gen_param_filter(low.data(), n, angles.data(), 2);
            ASSERT_EQ(gen_param_filter(high.data(), n, angles.data(), 1), nl);
            ASSERT_EQ(nl, size);  // no tap of a random lattice is 0
            EXPECT_NEAR(sum(low), std::sqrt(2.0), 1e-12);
            EXPECT_NEAR(sum(high), 0.0, 1e-12);
            // Orthonormality asks for 1 at shift 0 and for 0 at the other even shifts; odd shifts
            // carry no condition. For n = 1 the loop visits -2, 0 and 2.
            for (int shift = -size + 2; shift < size; shift += 2) {
                const double want = shift == 0 ? 1.0 : 0.0;
                EXPECT_NEAR(shifted_product(low, low, shift), want, 1e-12) << "n " << n << " shift " << shift;
                EXPECT_NEAR(shifted_product(high, high, shift), want, 1e-12);
            }
        }
}

TEST(ParamFilterBanks, InstalledBanksReconstructARealImage)
{
    gray_rows g = camera_rows();
    std::mt19937 gen(2108);
    std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
    for (int levels : {1, 3, 6}) {
        SCOPED_TRACE(testing::Message() << "levels " << levels);
        ASSERT_EQ(init_dwt(g.width, g.height, filter_file_path().c_str(), 1, levels, 2), 0);
        // The value under the file's bank is the reference. Without it, an installer that did
        // nothing would still pass, since the file's bank reconstructs the image too.
        const double file_ll = approximation(forward_dwt(g.rows.data()).get()).data[0];

        ASSERT_EQ(set_pollen_filter(angle(gen), angle(gen)), 0);
        EXPECT_NE(approximation(forward_dwt(g.rows.data()).get()).data[0], file_ll);
        EXPECT_TRUE(reconstructs(g));

        // Lattices of 4, 6 and 10 taps, each replacing the bank installed before it with no
        // init_dwt in between.
        for (int n : {1, 2, 4}) {
            std::vector<double> angles(static_cast<std::size_t>(n));
            for (double& t : angles)
                t = angle(gen);
            ASSERT_EQ(set_param_filter(angles.data(), n), 0);
            EXPECT_NE(approximation(forward_dwt(g.rows.data()).get()).data[0], file_ll);
            EXPECT_TRUE(reconstructs(g)) << "lattice of " << n;
        }

        // init_dwt puts the file's bank back.
        ASSERT_EQ(init_dwt(g.width, g.height, filter_file_path().c_str(), 1, levels, 2), 0);
        EXPECT_EQ(approximation(forward_dwt(g.rows.data()).get()).data[0], file_ll);
    }
}

// The installed filters start at -(Length / 2): the Haar pollen bank pairs
// samples 2i and 2i + 1, the four-tap lattice starts at -2.
TEST(ParamFilterBanks, InstalledFiltersStartAtMinusHalfTheirLength)
{
    gray_rows g = camera_rows();
    ASSERT_EQ(init_dwt(g.width, g.height, filter_file_path().c_str(), 1, 1, 2), 0);
    ASSERT_EQ(set_pollen_filter(0, 0), 0);
    // Both taps are 0.5, so each of the four samples weighs 0.25. With start -1 the taps read the
    // indices 1 and 0; a start of 0 would read 0 and wrap round to the last row and column.
    const double quarter =
        (g.rows[0][0] + g.rows[0][1] + g.rows[1][0] + g.rows[1][1]) / 4.0;
    EXPECT_DOUBLE_EQ(approximation(forward_dwt(g.rows.data()).get()).data[0], quarter);

    const double theta = M_PI / 3;
    ASSERT_EQ(set_param_filter(&theta, 1), 0);
    std::vector<double> low(4);
    ASSERT_EQ(gen_param_filter(low.data(), 1, &theta, 2), 4);
    // first_ll is a separate formula that may round differently from the transform, hence the
    // small tolerance.
    EXPECT_NEAR(approximation(forward_dwt(g.rows.data()).get()).data[0], first_ll(g, low, -2), 1e-10);
}

TEST(ParamFilterBanks, RefusedAnglesKeepThePreviousBanks)
{
    gray_rows g = camera_rows();
    ASSERT_EQ(init_dwt(g.width, g.height, filter_file_path().c_str(), 1, 4, 2), 0);
    ASSERT_EQ(set_pollen_filter(0, 0), 0);
    const double ll = approximation(forward_dwt(g.rows.data()).get()).data[0];

    testing::internal::CaptureStderr();
    EXPECT_EQ(set_pollen_filter(3.2, 0), -1);
    // One refused call reports the angle four times, so an installer that stopped at the first
    // refusal would fail here.
    std::string four;
    for (int i = 0; i < 4; ++i)
        four += "alpha 3.200000 out of range\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), four);
    // An equal LL sample shows that the analysis low-pass is the old one, and the reconstruction
    // that the synthesis still matches it. Together they rule out a bank that was half replaced.
    EXPECT_EQ(approximation(forward_dwt(g.rows.data()).get()).data[0], ll);
    EXPECT_TRUE(reconstructs(g));

    EXPECT_EQ(set_param_filter(nullptr, -1), -1);
    EXPECT_EQ(approximation(forward_dwt(g.rows.data()).get()).data[0], ll);
    EXPECT_TRUE(reconstructs(g));
}

// A failed init_dwt keeps the set-up, and with it an installed bank.
TEST(ParamFilterBanks, FailedInitDwtKeepsTheInstalledBank)
{
    gray_rows g = camera_rows();
    ASSERT_EQ(init_dwt(g.width, g.height, filter_file_path().c_str(), 1, 2, 2), 0);
    ASSERT_EQ(set_pollen_filter(0.7, -1.9), 0);
    const double ll = approximation(forward_dwt(g.rows.data()).get()).data[0];
    testing::internal::CaptureStderr();
    // Size and levels are those of the good call, so the missing file is the only reason to fail.
    EXPECT_EQ(init_dwt(g.width, g.height, "/nonexistent/filter.dat", 1, 2, 2), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(approximation(forward_dwt(g.rows.data()).get()).data[0], ll);
    EXPECT_TRUE(reconstructs(g));
}
