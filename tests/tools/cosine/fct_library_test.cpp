// Fast cosine transform library, key-driven deviates, conversions, the
// coefficient walks and the Haar split. (The comparison with scipy and numpy
// is fct_oracle.py.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cosine_frame.h"
#include "fct.h"
#include "fct_matrix.h"
#include "haar_split.h"
#include "hartley.h"
#include "tool_run.h"

namespace {

std::vector<std::size_t> diagonal_indices(int n, int skip, int count)
{
    std::vector<std::size_t> seen;
    diagonal_walk(n, skip, count, [&](std::size_t i) { seen.push_back(i); });
    return seen;
}

std::vector<std::pair<std::size_t, std::size_t>> raster_positions(int n, int skip, int count)
{
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    raster_walk(n, skip, count, [&](std::size_t r, std::size_t c) { seen.emplace_back(r, c); });
    return seen;
}

std::size_t at(int r, int c, int n) { return static_cast<std::size_t>(r) * n + c; }

} // namespace

TEST(Fct, RawForwardOfOnesAndLengthOne)
{
    double p[4] = {1, 1, 1, 1};
    fct_forward_raw(p, 4);
    EXPECT_EQ(p[0], 2.8284271256);
    EXPECT_EQ(p[1], 0.0);
    EXPECT_EQ(p[2], 0.0);
    EXPECT_EQ(p[3], 0.0);

    double one = 5;
    fct_forward_raw(&one, 1);
    EXPECT_EQ(one, 5 * 0.7071067814);
    fct_inverse_raw(&one, 1);
    EXPECT_EQ(one, 5 * 0.7071067814 * 0.7071067814);
}

// The 10-digit c(0) makes every round trip gain about 6e-10 on the mean, so
// these comparisons allow 1e-7.
TEST(Fct, ScaledPairsRoundTrip)
{
    std::vector<double> x(32), v;
    for (int i = 0; i < 32; ++i)
        x[i] = std::cos(i * 0.7) * 40 + i;
    v = x;
    fct_forward_orthonormal(v.data(), 32);
    fct_inverse_orthonormal(v.data(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(v[i], x[i], 1e-7);
    v = x;
    fct_forward_2_over_n(v.data(), 32);
    fct_inverse_unscaled(v.data(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(v[i], x[i], 1e-7);
}

TEST(Fct2d, ConstantArrayAndNonSquareRoundTrip)
{
    const int n = 16;
    double_vector p(n * n, 3.0);
    fct2d_forward(p.data(), n, n);
    EXPECT_NEAR(p[0], n * 3.0, n * 3.0 * 1e-9);
    for (std::size_t k = 1; k < p.size(); ++k)
        EXPECT_NEAR(p[k], 0.0, 1e-9);

    // 4 blocks of 8: the length changes between the passes.
    double_vector q(32), orig(32);
    for (int k = 0; k < 32; ++k)
        q[k] = orig[k] = (k * 29) % 17 - 8.0;
    fct2d_forward(q.data(), 4, 8);
    fct2d_inverse(q.data(), 4, 8);
    for (int k = 0; k < 32; ++k)
        EXPECT_NEAR(q[k], orig[k], 1e-7);
}

// FCT2D is the raw transform of every block, then of every set of elements
// with the same index across the blocks times 2/sqrt(nrows ncols): bit for
// bit, whatever order the library works in.
TEST(Fct2d, SameBitsAsTheTwoPassesOneSequenceAtATime)
{
    const int ncols = 64, nrows = 64;
    double_vector p(ncols * nrows), want;
    for (std::size_t k = 0; k < p.size(); ++k)
        p[k] = (k * 2654435761u) % 256;
    want = p;
    for (int k = 0; k < ncols; ++k)
        fct_forward_raw(&want[k * nrows], nrows);
    const double scale = 2 / std::sqrt(double(nrows) * ncols);
    for (int i = 0; i < nrows; ++i) {
        std::vector<double> g(ncols);
        for (int j = 0; j < ncols; ++j)
            g[j] = want[j * nrows + i];
        fct_forward_raw(g.data(), ncols);
        for (int j = 0; j < ncols; ++j)
            want[j * nrows + i] = g[j] * scale;
    }
    fct2d_forward(p.data(), ncols, nrows);
    for (std::size_t k = 0; k < p.size(); ++k)
        ASSERT_EQ(p[k], want[k]) << k;
}

using FctDeathTest = testing::Test;

TEST_F(FctDeathTest, BadLengthsAndSizesStopEveryTime)
{
    double p[8] = {};
    EXPECT_EXIT(fct_forward_raw(p, 6), testing::ExitedWithCode(1),
                "^ERROR in FCT-- length 6 not a power of 2\n$");
    // Length 0 is refused also when it matches no set-up yet or after one.
    EXPECT_EXIT(fct_forward_raw(p, 0), testing::ExitedWithCode(1),
                "^ERROR in FCT-- length 0 not a power of 2\n$");
    EXPECT_EXIT(
        {
            fct_forward_raw(p, 8);
            fct_inverse_raw(p, 0);
        },
        testing::ExitedWithCode(1), "^ERROR in FCT-- length 0 not a power of 2\n$");
    EXPECT_EXIT(fct2d_forward(p, 0, 0), testing::ExitedWithCode(1),
                "^FCT2D -- ncols=0 or nrows=0 is <=0\n$");
    EXPECT_EXIT(
        {
            fct2d_forward(p, 2, 2);
            fct2d_inverse(p, 2, 0);
        },
        testing::ExitedWithCode(1), "^FCT2D -- ncols=2 or nrows=0 is <=0\n$");
}

TEST_F(FctDeathTest, CoefficientVectorThatCannotBeAllocated)
{
    // More N x N doubles than a vector can hold: only the tools' own message,
    // on standard output, and status 1.
    const scratch_dir dir;
    const std::string out = dir.file("stdout");
    EXPECT_EXIT(
        {
            if (!std::freopen(out.c_str(), "w", stdout))
                std::exit(2);
            image_coefficients(int_matrix{}, 2147483647);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file(out), "Unable to allocate the float array\n");
}

TEST(Deviates, CheckValuesOfKeyOne)
{
    std::int32_t state = 1;
    EXPECT_EQ(uniform_deviate(state), 0.24258612096309662f);
    EXPECT_EQ(state, 408344269);
    EXPECT_EQ(uniform_deviate(state), 0.14500735700130463f);
    EXPECT_EQ(uniform_deviate(state), 0.13874417543411255f);
    EXPECT_EQ(uniform_deviate(state), 0.8733028173446655f);

    state = 1;
    EXPECT_EQ(gauss_deviate(state), 1.0315171480178833f);
    EXPECT_EQ(gauss_deviate(state), 1.390324592590332f);
    EXPECT_EQ(gauss_deviate(state), 0.23830550909042358f);
    EXPECT_EQ(gauss_deviate(state), -1.0561646223068237f);
}

TEST(Deviates, CheckValuesOfOtherKeys)
{
    struct keyed {
        int key;
        float uniform[4];
        float gauss[4];
    };
    const keyed table[] = {
        {2, {0.242593959f, 0.276545137f, 0.894349515f, 0.331952959f},
         {-0.279416591f, -0.232723922f, -1.82205963f, 0.748859584f}},
        {1000, {0.245896682f, 0.785491765f, 0.759795487f, 0.882308602f},
         {0.370443165f, 0.547631502f, 0.138566464f, -1.02992809f}},
        {12345, {0.27458033f, 0.871485293f, 0.0533013046f, 0.835042119f},
         {1.11150503f, 1.23318768f, -0.446302027f, -0.354930371f}},
    };
    for (const keyed& k : table) {
        std::int32_t u = k.key, g = k.key;
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(uniform_deviate(u), k.uniform[i]) << "key " << k.key << " uniform " << i;
            EXPECT_FLOAT_EQ(gauss_deviate(g), k.gauss[i]) << "key " << k.key << " gauss " << i;
        }
    }
}

TEST(Deviates, MinimalStandardPublishedCheck)
{
    // From seed 1 the 10000th value of the minimal standard generator is
    // 1043618065; the state is kept XOR the mask.
    std::int32_t state = 1 ^ 123459876;
    for (int i = 0; i < 10000; ++i)
        uniform_deviate(state);
    EXPECT_EQ(state ^ 123459876, 1043618065);
}

TEST(Deviates, EdgesOfTheRange)
{
    for (const std::int32_t key : {123459876, 2024023771}) {
        std::int32_t state = key;
        EXPECT_EQ(uniform_deviate(state), 0.0f);
        EXPECT_EQ(uniform_deviate(state), 0.0f);
        EXPECT_TRUE(key_is_degenerate(key));
    }
    for (std::int32_t key = 1; key <= 1000; ++key)
        ASSERT_FALSE(key_is_degenerate(key)) << key;
    // 16807 * 739806647 = 2^31 - 2 (mod 2^31 - 1): rounds to exactly 1.0f,
    // whose Gaussian deviate is 0.
    std::int32_t state = 739806647 ^ 123459876;
    EXPECT_EQ(uniform_deviate(state), 1.0f);
    state = 739806647 ^ 123459876;
    EXPECT_EQ(gauss_deviate(state), 0.0f);
}

TEST(Deviates, KeysSideBySideKeepEveryBitOfTheOneByOneDeviates)
{
    // The detectors' keys, a state whose next uniform is exactly 1 (radius
    // 0, the cosine's sign on the zero), both degenerate keys (uniforms 0,
    // infinite radius) and the most negative state; a number of keys that
    // fills no whole set of lanes, resumed over stretches that end inside a
    // round.
    std::vector<std::int32_t> states;
    for (std::int32_t key = 1; key <= 1000; ++key)
        states.push_back(key);
    for (const std::int32_t special : {739806647 ^ 123459876, 123459876, 2024023771, -2147483647 - 1})
        states.push_back(special);
    const int nkeys = static_cast<int>(states.size());
    std::vector<std::int32_t> one(states);
    for (const std::size_t n : {std::size_t{1000}, std::size_t{1}, std::size_t{64}, std::size_t{0}, std::size_t{203}}) {
        std::vector<float> got(static_cast<std::size_t>(nkeys) * n);
        gauss_deviates_of_keys(states.data(), nkeys, n, got.data());
        for (int j = 0; j < nkeys; ++j)
            for (std::size_t i = 0; i < n; ++i) {
                const float want = gauss_deviate(one[static_cast<std::size_t>(j)]);
                ASSERT_EQ(std::memcmp(&want, &got[static_cast<std::size_t>(j) * n + i], sizeof want), 0)
                    << "state " << j << " deviate " << i << " of a stretch of " << n;
            }
        ASSERT_EQ(states, one);
    }
}

TEST(KeyScan, ResponsesOfAllKeysAsOneKeyAtATime)
{
    // Three runs of one diagonal walk across several stretches, against the
    // one-key sums, bit for bit.
    const int n = 128;
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> value(-500.0, 500.0);
    double_vector bands[3];
    for (double_vector& b : bands) {
        b.resize(static_cast<std::size_t>(n) * n);
        for (double& x : b)
            x = value(random);
    }
    const int skip = 37, count = 3000;
    std::vector<std::vector<double>> runs;
    for (const double_vector& b : bands)
        runs.push_back(diagonal_run(b, n, skip, count));
    ASSERT_GT(runs[0].size(), 2048u);
    const std::vector<double> got =
        key_responses({runs[0].data(), runs[1].data(), runs[2].data()}, runs[0].size(), count);
    for (int k = 1; k <= detector_keys; ++k) {
        double want[3] = {0, 0, 0};
        std::int32_t state = k;
        diagonal_walk(n, skip, count, [&](std::size_t i) {
            const float g = gauss_deviate(state);
            for (int a = 0; a < 3; ++a)
                want[a] = want[a] + g * bands[a][i];
        });
        for (double& w : want)
            w = w / count;
        ASSERT_EQ(std::memcmp(want, &got[static_cast<std::size_t>(k - 1) * 3], sizeof want), 0) << "key " << k;
    }
}

TEST(Conversions, TruncationTowardZeroAndSafeLimits)
{
    EXPECT_EQ(truncate_to_int(255.9), 255);
    EXPECT_EQ(truncate_to_int(-0.7), 0);
    EXPECT_EQ(truncate_to_int(-1.2), -1);
    EXPECT_EQ(truncate_to_int(NAN), 0);
    EXPECT_EQ(truncate_to_int(1e300), 2147483647);
    EXPECT_EQ(truncate_to_int(-INFINITY), -2147483647 - 1);
}

TEST(Hartley, MatrixProductAndTransformTwiceIsIdentity)
{
    double_matrix A = {{1, 2}, {3, 4}}, B = {{5, 6}, {7, 8}}, C = alloc_double_matrix(2, 2);
    matrix_multiply(A, B, C, 2);
    EXPECT_EQ(C, (double_matrix{{19, 22}, {43, 50}}));

    double_matrix one = {{7.5}}, out = alloc_double_matrix(1, 1);
    hartley_transform(one, out, 1);
    EXPECT_EQ(out[0][0], 7.5);

    const int n = 6;
    double_matrix X = alloc_double_matrix(n, n), Y = alloc_double_matrix(n, n), Z = alloc_double_matrix(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            X[r][c] = (r * 7 + c * 3) % 11;
    hartley_transform(X, Y, n);
    hartley_transform(Y, Z, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            EXPECT_NEAR(Z[r][c], X[r][c], 1e-12);
}

// The plain loop whose order of additions the product keeps: C[i][j] from 0,
// then every product added in ascending k.
double_matrix plain_product(const double_matrix& A, const double_matrix& B, int n)
{
    double_matrix C(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0;
            for (int k = 0; k < n; ++k)
                sum = sum + A[i][k] * B[k][j];
            C[i][j] = sum;
        }
    return C;
}

TEST(Hartley, BlockedProductKeepsEveryBitOfThePlainLoop)
{
    // Values over many magnitudes, so that any other order of the additions
    // rounds differently, and negative zeros, whose sums from 0 are +0.
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    // Sides below one tile, across tile rows and columns (per instruction
    // set, tiles of 12, 6, 3 and 1 rows by 16 columns; 6, 3 and 1 by 8; 2
    // and 1 by 12: 23 leaves a tile of every height and a partial strip),
    // and across the cache panels (256 deep, 256 or 252 wide) with partial
    // tiles left over.
    for (const int n : {1, 5, 7, 13, 23, 31, 253, 258, 263}) {
        double_matrix A = alloc_double_matrix(n, n), B = alloc_double_matrix(n, n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                A[r][c] = std::ldexp(unit(random), exponent(random));
                B[r][c] = (r + c) % 17 == 3 ? -0.0 : std::ldexp(unit(random), exponent(random));
            }
        A[0].assign(n, -0.0);
        const double_matrix want = plain_product(A, B, n);
        double_matrix C = alloc_double_matrix(n, n);
        matrix_multiply(A, B, C, n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                ASSERT_EQ(std::memcmp(&C[r][c], &want[r][c], sizeof(double)), 0)
                    << "side " << n << " at (" << r << ", " << c << "): " << C[r][c] << " instead of "
                    << want[r][c];
    }
}

TEST(Hartley, KeptMatrixFollowsTheSide)
{
    // Transforms of different sides in turn each use their own matrix.
    for (const int n : {3, 8, 3, 1}) {
        double_matrix X = alloc_double_matrix(n, n), Y = alloc_double_matrix(n, n);
        X[0][0] = 1;
        hartley_transform(X, Y, n);
        for (int i = 0; i < n; ++i) {
            const double t = (i * 6.283185307179586) * 0 / n;
            EXPECT_EQ(Y[i][0], (std::cos(t) + std::sin(t)) / std::sqrt(static_cast<double>(n)));
        }
    }
}

TEST(DiagonalWalk, OrderOnAFourByFourArray)
{
    EXPECT_EQ(diagonal_indices(4, 0, 9), (std::vector<std::size_t>{4, 1, 8, 5, 2, 12, 9, 6, 3}));
}

TEST(DiagonalWalk, CountsOfTheDefaultWalks)
{
    struct walk_case {
        int n, skip, count;
        std::size_t used;
        int first_r, first_c, last_r, last_c;
    };
    // Haar defaults on a 512 image (band side 256), fct defaults on 256, and
    // short requests: the walk ends only after a whole anti-diagonal.
    const walk_case table[] = {
        {256, 3000, 10000, 10040, 1, 75, 0, 160},
        {256, 5000, 10000, 10050, 48, 51, 0, 172},
        {8, 0, 0, 2, 1, 0, 0, 1},
        {8, 0, 1, 2, 1, 0, 0, 1},
        {8, -5, 3, 5, 1, 0, 0, 2},
    };
    for (const walk_case& w : table) {
        const std::vector<std::size_t> seen = diagonal_indices(w.n, w.skip, w.count);
        ASSERT_EQ(seen.size(), w.used) << "skip " << w.skip << " count " << w.count;
        EXPECT_EQ(seen.front(), at(w.first_r, w.first_c, w.n));
        EXPECT_EQ(seen.back(), at(w.last_r, w.last_c, w.n));
    }
    const std::vector<std::size_t> haar = diagonal_indices(256, 3000, 10000);
    EXPECT_EQ(haar[1], at(0, 76, 256));
    EXPECT_EQ(haar[2], at(77, 0, 256));
    EXPECT_TRUE(diagonal_indices(8, 2, 0).empty());
}

TEST(DiagonalWalk, RequestsBeyondTheArrayAreRefused)
{
    struct fit_case {
        int n, skip, count;
        bool fits;
    };
    const fit_case table[] = {
        {161, 3000, 10000, true},   // ends on anti-diagonal 160 = n - 1
        {160, 3000, 10000, false},
        {128, 5000, 10000, false},  // 127 * 130 / 2 = 8255 positions
        {256, 5000, 10000, true},
        {2, 0, 0, true},
        {2, 100, 0, true},
        {2, 0, 3, false},
        {1, 0, 0, false},
        {0, 0, 0, false},
        {4, 8, 1, true},
        {4, 9, 1, false},
    };
    for (const fit_case& f : table)
        EXPECT_EQ(diagonal_walk_fits(f.n, f.skip, f.count), f.fits)
            << "n " << f.n << " skip " << f.skip << " count " << f.count;
    EXPECT_EQ(diagonal_positions(128), 8255);
    EXPECT_EXIT(require_diagonal_walk(128, 5000, 10000), testing::ExitedWithCode(1),
                "cannot mark 10000 coefficients after skipping 5000: the anti-diagonals of a "
                "128 x 128 array hold 8255 positions");
}

TEST(RasterWalk, RowsThenColumnsWithinTheArray)
{
    using P = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(raster_positions(4, 0, 3), (P{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(raster_positions(4, 14, 5), (P{{3, 2}, {3, 3}}));
    EXPECT_EQ(raster_positions(4, -3, 2), (P{{0, 0}, {0, 1}}));
    EXPECT_TRUE(raster_positions(4, 16, 5).empty());
    EXPECT_TRUE(raster_positions(0, 0, 5).empty());
    const P big = raster_positions(512, 5000, 10000);
    ASSERT_EQ(big.size(), 10000u);
    EXPECT_EQ(big.front(), (std::pair<std::size_t, std::size_t>{9, 392}));
}

TEST(HaarSplit, BandsOfOneBlockAndExactMerge)
{
    // One 2x2 block x00 = 10, x01 = 20, x10 = 30, x11 = 70, plus an odd border.
    const int N = 3;
    double_matrix X = {{10, 20, 5}, {30, 70, 6}, {7, 8, 9}};
    haar_bands b = split_image(X, N);
    ASSERT_EQ(b.n, 1);
    EXPECT_EQ(b.band[average_band][0][0], 32.5);  // (10 + 20 + 30 + 70) / 4
    EXPECT_EQ(b.band[0][0][0], -17.5);            // (10 + 20 - 30 - 70) / 4
    EXPECT_EQ(b.band[1][0][0], -12.5);            // (10 - 20 + 30 - 70) / 4
    EXPECT_EQ(b.band[2][0][0], 7.5);              // (10 - 20 - 30 + 70) / 4
    double_matrix out = X;
    haar_merge_clip(b.band[average_band], b.band[0], b.band[1], b.band[2], 1, out);
    EXPECT_EQ(out, X);

    double_matrix big = {{600}}, zero = {{0}}, low = {{-600}};
    double_matrix clipped = alloc_double_matrix(2, 2);
    haar_merge_clip(big, zero, zero, low, 1, clipped);
    EXPECT_EQ(clipped, (double_matrix{{0, 255}, {255, 0}}));
}
