// Front end: init_dwt set-up and refusals, forward_dwt and inverse_dwt on
// gray rows, rounding and clipping of reconstructed samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "tool_run.h"
#include "wavelet_test_util.h"

namespace {

// Gray rows as Netpbm holds them: row pointers into one block.
struct gray_rows {
    // The row pointers refer to the block inside `samples`. A move keeps that block and the
    // pointers stay valid, but a copy would leave its rows pointing into the source object, so
    // pass these by reference or move.
    int width, height;
    std::vector<gray> samples;
    std::vector<gray*> rows;
    // The product is formed in size_t, so a large width and height do not overflow an int.
    gray_rows(int w, int h) : width(w), height(h), samples(static_cast<std::size_t>(w) * h), rows(h)
    {
        for (int y = 0; y < h; ++y)
            rows[y] = samples.data() + static_cast<std::size_t>(y) * w;
    }
};

gray_rows camera_rows()
{
    // The samples of this 8-bit image are whole numbers from 0 to 255, so the conversion from
    // double to gray below loses nothing.
    const double_image_ptr camera = read_pgm_double(data_path("images/camera.pgm").c_str());
    gray_rows g(camera->width, camera->height);
    for (std::size_t i = 0; i < g.samples.size(); ++i)
        g.samples[i] = static_cast<gray>(camera->data[i]);
    return g;
}

// Counts the steps along `next`, the low-pass child, which is split again at each level. A root
// without children gives 0. The root must not be null.
int tree_levels(const wavelet_node* root)
{
    int levels = 0;
    for (; root->next; root = root->next.get())
        ++levels;
    return levels;
}

const std::string missing = "/nonexistent/filter.dat";

TEST(FrontEnd, UnchangedTreeGivesTheRowsBack)
{
    gray_rows g = camera_rows();
    // The reference copy is taken before the loop because the same rows serve as input and output
    // for each bank and level count.
    const std::vector<gray> original = g.samples;
    for (int bank = 0; bank < 5; ++bank)
        for (int levels : {1, 5, 7}) {
            SCOPED_TRACE(testing::Message() << "bank " << bank << " levels " << levels);
            ASSERT_EQ(init_dwt(512, 512, filter_file_path().c_str(), bank, levels, 2), 0);
            const node_ptr tree = forward_dwt(g.rows.data());
            ASSERT_TRUE(tree);
            EXPECT_EQ(tree_levels(tree.get()), levels);
            // Overwriting the rows first means that an inverse that writes nothing, or leaves some
            // samples out, cannot pass by finding the old image still there.
            std::fill(g.samples.begin(), g.samples.end(), 7u);
            inverse_dwt(tree.get(), g.rows.data());
            EXPECT_EQ(g.samples, original);
        }
    // Banks 2 and 3 are the biorthogonal 9/7 and 5/3 pairs, run once more with method 4 and six
    // levels. The exact comparison holds because rounding to whole samples absorbs the small error
    // of the coefficients.
    for (int bank : {2, 3}) {
        ASSERT_EQ(init_dwt(512, 512, filter_file_path().c_str(), bank, 6, 4), 0);
        const node_ptr tree = forward_dwt(g.rows.data());
        inverse_dwt(tree.get(), g.rows.data());
        EXPECT_EQ(g.samples, original) << "symmetric bank " << bank;
    }
}

// Every leaf band of two trees, in walk order, bit for bit.
void expect_same_bands(const wavelet_node* a, const wavelet_node* b)
{
    // Both nodes must exist or both be missing. A failed assertion leaves only this call, so the
    // callers further up go on to compare the other subtrees.
    ASSERT_EQ(!a, !b);
    if (!a)
        return;
    ASSERT_EQ(!a->band, !b->band);
    if (a->band) {
        ASSERT_EQ(a->band->data.size(), b->band->data.size());
        // Comparing bytes is stricter than comparing doubles: 0.0 and -0.0 count as different.
        // Both input types therefore have to go through the same arithmetic in the same order.
        EXPECT_EQ(std::memcmp(a->band->data.data(), b->band->data.data(),
                              a->band->data.size() * sizeof(double)),
                  0);
    }
    expect_same_bands(a->next.get(), b->next.get());
    expect_same_bands(a->lh.get(), b->lh.get());
    expect_same_bands(a->hl.get(), b->hl.get());
    expect_same_bands(a->hh.get(), b->hh.get());
}

TEST(FrontEnd, ByteRowsGiveTheTreeOfGrayRows)
{
    const gray_rows g = camera_rows();
    // Gray samples are wider than a byte; narrowing is lossless because the camera image has eight
    // bits.
    std::vector<unsigned char> bytes(g.samples.begin(), g.samples.end());
    std::vector<const unsigned char*> rows(static_cast<std::size_t>(g.height));
    for (int y = 0; y < g.height; ++y)
        rows[static_cast<std::size_t>(y)] = bytes.data() + static_cast<std::size_t>(y) * g.width;
    for (int method : {0, 2, 4}) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        ASSERT_EQ(init_dwt(512, 512, filter_file_path().c_str(), 1, 4, method), 0);
        // The callback has to run before forward_dwt returns, as the flag is read straight
        // afterwards. Both trees come from one init_dwt call, so they differ in nothing but the
        // type of the input rows.
        bool released = false;
        const node_ptr from_bytes = forward_dwt(rows.data(), [&released] { released = true; });
        const node_ptr from_gray = forward_dwt(g.rows.data());
        ASSERT_TRUE(from_bytes && from_gray);
        EXPECT_TRUE(released);
        expect_same_bands(from_bytes.get(), from_gray.get());
    }
}

TEST(FrontEnd, LevelsAboveTheCapAreCapped)
{
    gray_rows g = camera_rows();
    // Twelve levels are more than 512 = 2^9 could be halved. init_dwt still returns success and
    // the depth becomes 7, so a caller must not take the requested number as the depth of the
    // tree. A negative number becomes 0, a root without children.
    ASSERT_EQ(init_dwt(512, 512, filter_file_path().c_str(), 1, 12, 2), 0);
    const node_ptr tree = forward_dwt(g.rows.data());
    EXPECT_EQ(tree_levels(tree.get()), 7);
    ASSERT_EQ(init_dwt(512, 512, filter_file_path().c_str(), 1, -3, 2), 0);
    EXPECT_EQ(tree_levels(forward_dwt(g.rows.data()).get()), 0);
}

TEST(FrontEnd, FilterNumberCountsFromZero)
{
    // Bank 0 is Haar: the LL band of one level is the pair sums over 2.
    gray_rows g(8, 8);
    for (std::size_t i = 0; i < g.samples.size(); ++i)
        g.samples[i] = static_cast<gray>(i);
    ASSERT_EQ(init_dwt(8, 8, filter_file_path().c_str(), 0, 1, 2), 0);
    const node_ptr tree = forward_dwt(g.rows.data());
    ASSERT_TRUE(tree->next);
    // LL(0, 0) = (x[0] + x[1] + x[8] + x[9]) / 2 with x[k] = k.
    EXPECT_NEAR(tree->next->band->data[0], (0 + 1 + 8 + 9) / 2.0, 1e-5);
}

TEST(FrontEnd, RefusalsKeepThePreviousSetUp)
{
    scratch_dir dir;
    const std::string empty_list = dir.file("empty.dat");
    write_file(empty_list, "# no banks\n");
    // This successful call is the state that has to survive. The refused calls below ask for
    // another size, depth and method, so a value stored before the checks were complete would show
    // in the final round trip.
    ASSERT_EQ(init_dwt(64, 64, filter_file_path().c_str(), 1, 2, 2), 0);
    const struct {
        // Number 6 is one past the last of the six banks, and number 0 fails in a list without
        // banks. The output is the same as for a file that cannot be opened.
        std::string name;
        int number;
    } cases[] = {{missing, 1},
                 {filter_file_path(), 6},
                 {filter_file_path(), -1},
                 {empty_list, 0},
                 {"", 1},
                 {"", 1}};  // the same failed name again
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(init_dwt(32, 32, c.name.c_str(), c.number, 5, 0), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "init_dwt(): unable to open filter definition file " + c.name + "\n");
    }
    // Still 64 x 64, two levels, method 2.
    gray_rows g(64, 64);
    // The modulus keeps the samples below 256, so clipping cannot alter them on the way back.
    for (std::size_t i = 0; i < g.samples.size(); ++i)
        g.samples[i] = static_cast<gray>(i % 251);
    const std::vector<gray> original = g.samples;
    const node_ptr tree = forward_dwt(g.rows.data());
    EXPECT_EQ(tree_levels(tree.get()), 2);
    // Half of 64. Had the refused size 32 been taken over, the width would be 16.
    EXPECT_EQ(tree->lh->band->width, 32);
    inverse_dwt(tree.get(), g.rows.data());
    EXPECT_EQ(g.samples, original);
}

TEST(FrontEnd, SameNameReadsTheFileOnce)
{
    scratch_dir dir;
    const std::string copy = dir.file("filter.dat");
    write_file(copy, read_file(filter_file_path()));
    ASSERT_EQ(init_dwt(16, 16, copy.c_str(), 0, 1, 2), 0);
    // With the file gone, the second call can succeed only from the list kept in memory. It asks
    // for another bank, so the whole list is kept and not just the bank chosen first.
    std::filesystem::remove(copy);
    EXPECT_EQ(init_dwt(16, 16, copy.c_str(), 1, 1, 2), 0);
}

TEST(FrontEnd, NoNameMeansFilterDatInTheCurrentFolder)
{
    scratch_dir dir;
    write_file(dir.file("filter.dat"), read_file(filter_file_path()));
    // The current folder belongs to the whole process. It is put back before the status is checked
    // and before `dir` goes out of scope, so later tests with relative paths are not affected.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const int status = init_dwt(16, 16, nullptr, 4, 1, 2);
    std::filesystem::current_path(here);
    EXPECT_EQ(status, 0);
}

TEST(FrontEnd, ReconstructedSamplesAreRoundedAndClipped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> values = {254.5, 255.4, -0.4, -0.6, 12.5, 12.49,
                                        nan,   inf,   -inf, 1e300, 255.5, 0.5};
    const std::vector<gray> expected = {255, 255, 0, 0, 13, 12, 0, 255, 0, 255, 255, 1};
    // With zero levels the root band is the reconstruction itself, so inverse_dwt does nothing but
    // convert. Halves go up (12.5 to 13, 0.5 to 1), values beyond the ends are held at 0 and 255,
    // infinities included, and a NaN becomes 0.
    ASSERT_EQ(init_dwt(12, 1, filter_file_path().c_str(), 1, 0, 2), 0);
    node_ptr root = new_node();
    root->band = new_double_image(12, 1);
    root->band->data.assign(values.begin(), values.end());
    gray_rows g(12, 1);
    inverse_dwt(root.get(), g.rows.data());
    EXPECT_EQ(g.samples, expected);
    EXPECT_EQ(root->band->data.size(), 12u);  // the tree keeps its band
}

TEST(FrontEnd, SamplesOutsideTheReconstructionBecomeZero)
{
    ASSERT_EQ(init_dwt(4, 3, filter_file_path().c_str(), 1, 0, 2), 0);
    node_ptr root = new_node();
    // The band is smaller than the 4 x 3 image. Its rows must land at the start of image rows 0
    // and 1, and the rest must be overwritten with 0, not keep the 99.
    root->band = image_of(2, 2, {10, 20, 30, 40});
    gray_rows g(4, 3);
    std::fill(g.samples.begin(), g.samples.end(), 99u);
    inverse_dwt(root.get(), g.rows.data());
    EXPECT_EQ(g.samples, (std::vector<gray>{10, 20, 0, 0, 30, 40, 0, 0, 0, 0, 0, 0}));
    // A null tree is allowed and clears all rows. The call before left 10 to 40 in them, so the
    // zeros checked here must come from this one.
    inverse_dwt(nullptr, g.rows.data());
    EXPECT_EQ(g.samples, std::vector<gray>(12, 0));
}

TEST(FrontEnd, MethodFiveReconstructsBlack)
{
    // The rows still hold the camera image when inverse_dwt is called, so the zeros have to be
    // written by it.
    gray_rows g = camera_rows();
    ASSERT_EQ(init_dwt(512, 512, filter_file_path().c_str(), 1, 2, 5), 0);
    const node_ptr tree = forward_dwt(g.rows.data());
    inverse_dwt(tree.get(), g.rows.data());
    EXPECT_EQ(g.samples, std::vector<gray>(g.samples.size(), 0));
}

} // namespace
