// The row-at-a-time paths of the transform (filter_row, filter_column_row,
// the decomposition from a row source, the reconstruction into a row sink)
// against the whole-image dispatchers and one-level steps: every sample must
// agree bit for bit, for every kernel, odd sizes, short and long filters.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "wavelet_test_util.h"

namespace {

// The generator is seeded on each call, so the same size and seed give the same image again within
// a run. The tests compare two computations with each other rather than with stored numbers, so
// the exact values drawn do not matter.
double_image_ptr random_image(int width, int height, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(-300.0, 300.0);
    double_image_ptr image = new_double_image(width, height);
    for (double& v : image->data)
        v = value(gen);
    return image;
}

// Coefficients are plain noise with no symmetry or normalisation, so a tap that is swapped,
// dropped or applied twice changes the result. taps is cast to an unsigned size and must not be
// negative. position is handed to filter_of unchanged.
wavelet_filter random_filter(int start, int taps, unsigned seed, int position = 0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> h(static_cast<std::size_t>(taps));
    for (double& v : h)
        v = value(gen);
    return filter_of(start, std::move(h), position);
}

// Banks with the filters the column path handles in one pass (up to 16
// terms) and with a long filter that it adds term by term.
filter_bank random_bank(int start, int taps, unsigned seed)
{
    // The four filters differ on purpose in start, length and position, so mixing them up shows.
    // With start -2 and taps 4 they hold 4 taps from -2, 5 from -1, 4 from -3 and 3 from -2. Being
    // random, they do not invert each other: a reconstruction can be compared with another
    // reconstruction, not with the input image.
    filter_bank bank;
    bank.type = bank_biorthogonal;
    bank.filter[0] = random_filter(start, taps, seed, 1);
    bank.filter[1] = random_filter(start + 1, taps + 1, seed + 1);
    bank.filter[2] = random_filter(start - 1, taps, seed + 2, 1);
    bank.filter[3] = random_filter(start, taps - 1, seed + 3);
    return bank;
}

// Samples are compared with ==, without a tolerance, so a streaming path that adds its terms in
// another order can fail here through rounding alone. The sizes are asserted first because the
// loop takes its bound from want. A failed ASSERT leaves this helper but not the test that called
// it.
void expect_same_samples(const double_image& got, const double_image& want)
{
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    for (std::size_t i = 0; i < want.data.size(); ++i)
        ASSERT_EQ(got.data[i], want.data[i]) << "sample " << i;
}

// Walks both trees in step. The negations turn pointers into present or absent, so a node or band
// found on one side only fails before anything is dereferenced, and two null nodes end the
// recursion. The level is checked with EXPECT, so a wrong level still lets the samples below be
// compared.
void expect_same_tree(const wavelet_node* got, const wavelet_node* want)
{
    ASSERT_EQ(!got, !want);
    if (!want)
        return;
    EXPECT_EQ(got->level, want->level);
    ASSERT_EQ(!got->band, !want->band);
    if (want->band)
        expect_same_samples(*got->band, *want->band);
    expect_same_tree(got->next.get(), want->next.get());
    expect_same_tree(got->lh.get(), want->lh.get());
    expect_same_tree(got->hl.get(), want->hl.get());
    expect_same_tree(got->hh.get(), want->hh.get());
}

// The pyramid built level by level with decompose_step, the whole-image step.
node_ptr stepwise_decompose(const double_image& image, int levels, const filter_bank& bank,
                            int kernel)
{
    // This tree is the reference for the streaming paths. Only filter[0] and filter[1] of the bank
    // take part. With levels 0 the loop is skipped and the root itself carries a copy of the image
    // as its band.
    node_ptr root = new_node();
    // A copy is taken because current is replaced at each level, while the caller's image has to
    // stay as it is for the paths compared with it.
    double_image_ptr current = new_double_image(image.width, image.height);
    current->data = image.data;
    wavelet_node* node = root.get();
    for (int i = 0; i < levels; ++i) {
        // Halves are rounded up, and the four bands of a level share one size. An image of 37 x 50
        // gives bands of 19 x 25, then 10 x 13, then 5 x 7.
        const int w = (current->width + 1) / 2;
        const int h = (current->height + 1) / 2;
        double_image_ptr ll = new_double_image(w, h);
        node->lh = new_node();
        node->hl = new_node();
        node->hh = new_node();
        node->next = new_node();
        for (wavelet_node* child :
             {node->lh.get(), node->hl.get(), node->hh.get(), node->next.get()})
            child->level = i + 1;
        node->lh->band = new_double_image(w, h);
        node->hl->band = new_double_image(w, h);
        node->hh->band = new_double_image(w, h);
        EXPECT_EQ(decompose_step(*current, *ll, *node->lh->band, *node->hl->band, *node->hh->band,
                                 bank.filter[0], bank.filter[1], kernel),
                  1);
        // The LL band becomes the input of the next level and is not stored in the tree here. Only
        // the last one is kept, on the node at the end of the next chain, which is how
        // stepwise_reconstruct recognises where to stop.
        current = std::move(ll);
        node = node->next.get();
    }
    node->band = std::move(current);
    return root;
}

// The reconstruction built with reconstruct_step, the whole-image step.
double_image_ptr stepwise_reconstruct(const wavelet_node* node, const filter_bank& bank,
                                      int kernel)
{
    // A node with a band is the end of the next chain. Its samples are copied, not moved, so the
    // tree stays whole and the same tree can be given to wavelet_reconstruct afterwards.
    if (node->band) {
        double_image_ptr copy = new_double_image(node->band->width, node->band->height);
        copy->data = node->band->data;
        return copy;
    }
    // The deeper levels are rebuilt first, since their result is the LL input of this level. The
    // three detail nodes and their bands are dereferenced without a check, so this helper needs a
    // complete tree.
    const double_image_ptr a = stepwise_reconstruct(node->next.get(), bank, kernel);
    const double_image& b = *node->lh->band;
    const double_image& c = *node->hl->band;
    const double_image& d = *node->hh->band;
    // The output size is the sum of the band sizes, not the size of the original image. For 37 x
    // 50 with three levels the widths go 5 + 5 = 10, 10 + 10 = 20, 19 + 20 = 39 and the heights
    // 14, 27, 52, so the result is 39 x 52. The LL input may therefore be larger than the detail
    // bands beside it.
    double_image_ptr r = new_double_image(b.width + a->width, c.height + a->height);
    EXPECT_EQ(reconstruct_step(*r, *a, b, c, d, bank, kernel), 1);
    return r;
}

struct size_case {
    int width, height, levels;
};

// The set mixes even and odd sides, an image of 9 x 9 that is shorter than the 20-tap filters, and
// a case with 0 levels where no filtering step runs. The depth must stay within the 8 entries of
// the bank lists built in the tests.
const size_case sizes[] = {{64, 64, 3}, {37, 50, 3}, {9, 9, 1}, {40, 24, 2}, {16, 16, 0}};

TEST(RowStreaming, FilterRowMatchesFilterRows)
{
    const double_image_ptr in = random_image(37, 1, 1);
    // The kernel numbers run one past each end of 0 to kernel_count - 1, so both functions must
    // also agree on numbers outside that range. The output widths stand for half of 37 rounded up,
    // the same width and twice the width.
    for (const int taps : {2, 5, 9, 23})
        for (int kernel = -1; kernel <= kernel_count; ++kernel)
            for (const int out_width : {19, 37, 74}) {
                SCOPED_TRACE(testing::Message() << "taps " << taps << " kernel " << kernel
                                                << " out " << out_width);
                // The minus binds before the division, which truncates towards zero: 5 taps start
                // at -2 and 23 taps at -11. kernel % 2 varies the position along with the kernel,
                // and for kernel -1 it is -1, not 1.
                const wavelet_filter f = random_filter(-taps / 2, taps, 7, kernel % 2);
                // The output starts as noise, the same in want and got, so the two calls must also
                // treat what was there before in the same way. The const covers the pointer only;
                // filter_rows writes into the image.
                const double_image_ptr want = random_image(out_width, 1, 2);
                double_image_ptr got = new_double_image(out_width, 1);
                got->data = want->data;
                filter_rows(*want, *in, f, kernel);
                filter_row(got->data.data(), out_width, in->data.data(), in->width, f, kernel);
                expect_same_samples(*got, *want);
            }
}

TEST(RowStreaming, FilterColumnRowMatchesFilterColumns)
{
    const double_image_ptr in = random_image(11, 29, 3);
    for (const int taps : {2, 4, 9, 17, 40})
        for (int kernel = -1; kernel <= kernel_count; ++kernel)
            for (const int out_height : {15, 29, 58}) {
                SCOPED_TRACE(testing::Message() << "taps " << taps << " kernel " << kernel
                                                << " out " << out_height);
                // The filter ends at index 0 and reaches back taps - 1 places. With 40 taps it
                // starts at -39 and is longer than the 29 input rows, so many of its terms fall
                // outside the image before they are mapped back.
                const wavelet_filter f = random_filter(1 - taps, taps, 9, kernel % 2);
                double_image_ptr want = random_image(11, out_height, 4);
                double_image_ptr got = new_double_image(11, out_height);
                got->data = want->data;
                filter_columns(*want, *in, f, kernel);
                // The accessor stands in for an image held in memory. Its checks require
                // filter_column_row to have turned positions beyond the edges into real row
                // numbers, 0 to 28, before it asks for a row.
                const row_access rows = [&](long long k) {
                    EXPECT_GE(k, 0);
                    EXPECT_LT(k, in->height);
                    return in->data.data() + k * in->width;
                };
                // Each output row is made by a call of its own and depends only on i and the
                // input, while filter_columns produced the whole of want at once.
                for (int i = 0; i < out_height; ++i)
                    filter_column_row(got->data.data() + i * got->width, got->width, i, in->height,
                                      rows, f, kernel);
                expect_same_samples(*got, *want);
            }
}

TEST(RowStreaming, DecompositionMatchesTheWholeImageSteps)
{
    for (const int taps : {4, 9, 20})
        for (const size_case s : sizes)
            for (int kernel = 0; kernel < kernel_count; ++kernel) {
                SCOPED_TRACE(testing::Message() << "taps " << taps << " size " << s.width << " x "
                                                << s.height << " kernel " << kernel);
                const filter_bank bank = random_bank(-taps / 2, taps, 11);
                // The entries all point to the same bank, so whichever entry a level takes, it
                // gets the filters that stepwise_decompose used. These are raw pointers, so bank
                // has to outlive the list.
                const std::vector<const filter_bank*> banks(8, &bank);
                const double_image_ptr image = random_image(s.width, s.height, 5);
                const node_ptr want = stepwise_decompose(*image, s.levels, bank, kernel);
                const node_ptr from_image = wavelet_decompose(*image, s.levels, banks, kernel);
                expect_same_tree(from_image.get(), want.get());

                // The callback tells the caller that the source rows are no longer needed. It must
                // come exactly once, also with 0 levels, and no row may be requested after it; the
                // flag catches a late read and the counter a missing or repeated call.
                int read_calls = 0;
                bool rows_released = false;
                const line_source rows = [&](int y) {
                    EXPECT_FALSE(rows_released) << "row " << y << " read after release";
                    EXPECT_GE(y, 0);
                    EXPECT_LT(y, s.height);
                    return image->data.data() + static_cast<std::ptrdiff_t>(y) * s.width;
                };
                const node_ptr from_rows =
                    wavelet_decompose(s.width, s.height, rows, s.levels, banks, kernel, [&] {
                        ++read_calls;
                        rows_released = true;
                    });
                expect_same_tree(from_rows.get(), want.get());
                EXPECT_EQ(read_calls, 1);
            }
}

// The detail bands handed over row by row: every row once, top to bottom,
// equal to the whole-image steps' bands; the tree keeps only the deepest LL.
TEST(RowStreaming, DetailRowsMatchTheWholeImageSteps)
{
    for (const int taps : {4, 20})
        for (const size_case s : sizes)
            for (int kernel = 0; kernel < kernel_count; ++kernel) {
                SCOPED_TRACE(testing::Message() << "taps " << taps << " size " << s.width << " x "
                                                << s.height << " kernel " << kernel);
                const filter_bank bank = random_bank(-taps / 2, taps, 13);
                const std::vector<const filter_bank*> banks(8, &bank);
                const double_image_ptr image = random_image(s.width, s.height, 6);
                const node_ptr want = stepwise_decompose(*image, s.levels, bank, kernel);
                const line_source rows = [&](int y) {
                    return image->data.data() + static_cast<std::ptrdiff_t>(y) * s.width;
                };
                // got[level - 1][k]: the rows of band k (lh, hl, hh) as handed over
                std::vector<std::array<std::vector<double>, 3>> got;
                // One counter per level, because rows of a deeper level may arrive before the
                // level above it is finished. Order is required within a level, not between
                // levels.
                std::vector<int> next_row;
                const detail_row_sink sink = [&](int level, int y, const double* lh,
                                                 const double* hl, const double* hh, int width) {
                    ASSERT_GE(level, 1);
                    // The storage grows when a level is first seen. Resizing keeps the rows and
                    // counters already there and starts the new counters at 0.
                    if (static_cast<std::size_t>(level) > got.size()) {
                        got.resize(static_cast<std::size_t>(level));
                        next_row.resize(static_cast<std::size_t>(level), 0);
                    }
                    const auto l = static_cast<std::size_t>(level - 1);
                    // The expected row number advances with each call, so a skipped, repeated or
                    // out-of-order row fails at once. The assertion leaves only this lambda; the
                    // decomposition goes on.
                    ASSERT_EQ(y, next_row[l]++) << "level " << level;
                    const double* const band_rows[] = {lh, hl, hh};
                    // The samples are copied out during the call, so the test does not depend on
                    // the three row pointers staying valid after the sink returns.
                    for (int k = 0; k < 3; ++k)
                        got[l][static_cast<std::size_t>(k)].insert(
                            got[l][static_cast<std::size_t>(k)].end(), band_rows[k],
                            band_rows[k] + width);
                };
                const node_ptr tree =
                    wavelet_decompose(s.width, s.height, rows, s.levels, banks, kernel, {}, sink);
                ASSERT_TRUE(tree);
                // With 0 levels the sink must not be called at all, which leaves got empty.
                ASSERT_EQ(got.size(), static_cast<std::size_t>(s.levels));
                const wavelet_node* w = want.get();
                const wavelet_node* t = tree.get();
                for (int level = 1; level <= s.levels; ++level) {
                    // The order lh, hl, hh is the same as in band_rows above, so index k means the
                    // same band in the handed-over rows and in both trees.
                    const wavelet_node* const want_bands[] = {w->lh.get(), w->hl.get(), w->hh.get()};
                    const wavelet_node* const tree_bands[] = {t->lh.get(), t->hl.get(), t->hh.get()};
                    for (int k = 0; k < 3; ++k) {
                        ASSERT_TRUE(tree_bands[k]);
                        // The detail nodes still exist with their level set, but hold no samples,
                        // since those went to the sink.
                        EXPECT_FALSE(tree_bands[k]->band);
                        EXPECT_EQ(tree_bands[k]->level, level);
                        // Comparing whole vectors also checks the length. That matters because the
                        // sink only sees that rows arrive in sequence and could not tell that the
                        // last ones were missing.
                        const std::vector<double> want_samples(want_bands[k]->band->data.begin(),
                                                               want_bands[k]->band->data.end());
                        EXPECT_EQ(got[static_cast<std::size_t>(level - 1)][static_cast<std::size_t>(k)],
                                  want_samples)
                            << "level " << level << " band " << k;
                    }
                    w = w->next.get();
                    t = t->next.get();
                }
                // After the loop both pointers stand on the node below the last level, or on the
                // root for 0 levels, where the remaining LL band is kept.
                ASSERT_TRUE(t->band);
                expect_same_samples(*t->band, *w->band);
            }
}

TEST(RowStreaming, ReconstructionIntoRowsMatchesTheWholeImageSteps)
{
    for (const int taps : {4, 9, 20})
        for (const size_case s : sizes)
            for (int kernel = 1; kernel <= kernel_count; ++kernel) {
                SCOPED_TRACE(testing::Message() << "taps " << taps << " size " << s.width << " x "
                                                << s.height << " kernel " << kernel);
                const filter_bank bank = random_bank(-taps / 2, taps, 13);
                const std::vector<const filter_bank*> banks(8, &bank);
                const double_image_ptr image = random_image(s.width, s.height, 6);
                // Both reconstructions read this one tree, so the kernel that built it has no part
                // in the comparison. Using kernel - 1 keeps it within 0 to kernel_count - 1.
                const node_ptr tree = wavelet_decompose(*image, s.levels, banks, kernel - 1);
                const double_image_ptr want = stepwise_reconstruct(tree.get(), bank, kernel);
                const double_image_ptr whole = wavelet_reconstruct(tree.get(), banks, kernel);
                ASSERT_TRUE(whole);
                expect_same_samples(*whole, *want);

                // Sized from want, not from the image, because odd sides come back larger, as in
                // stepwise_reconstruct.
                double_image_ptr got = new_double_image(want->width, want->height);
                int next_row = 0;
                // Order and width are asserted before the copy, so a row of the wrong length is
                // not written into got. The count after the call then proves that the last row
                // arrived too.
                const row_sink sink = [&](int y, const double* line, int width) {
                    ASSERT_EQ(y, next_row++);
                    ASSERT_EQ(width, want->width);
                    std::copy(line, line + width, got->data.data() + y * width);
                };
                EXPECT_EQ(wavelet_reconstruct(tree.get(), banks, kernel, sink), 1);
                EXPECT_EQ(next_row, want->height);
                expect_same_samples(*got, *want);
            }
}

// Orthogonal banks: both filters of the same start and tap count, the pair
// that the row passes walk together (tap counts with and without a pair
// loop). Sizes wider than a column block of the column pass (512).
TEST(RowStreaming, OrthogonalBanksMatchTheWholeImageSteps)
{
    // Halving keeps the wide cases beyond one block of 512 columns: 2100 gives bands of 1050 and
    // then 525, and 1031 gives 516. The small sizes stay within a single block.
    const size_case wide[] = {{37, 50, 3}, {2100, 17, 2}, {1031, 9, 1}, {9, 9, 1}};
    for (const int taps : {1, 2, 3, 4, 6, 8, 10})
        for (const size_case s : wide)
            for (int kernel = 0; kernel < kernel_count; kernel += 2) {
                SCOPED_TRACE(testing::Message() << "taps " << taps << " size " << s.width << " x "
                                                << s.height << " kernel " << kernel);
                filter_bank bank;
                bank.type = bank_orthogonal;
                // Start and length are equal but the seeds differ, so using one filter's
                // coefficients for the other shows up. filter[2] and filter[3] are not filled in
                // for this bank type.
                bank.filter[0] = random_filter(-taps / 2, taps, 19, 1);
                bank.filter[1] = random_filter(-taps / 2, taps, 20);
                const std::vector<const filter_bank*> banks(8, &bank);
                const double_image_ptr image = random_image(s.width, s.height, 8);
                const node_ptr want = stepwise_decompose(*image, s.levels, bank, kernel);
                const node_ptr tree = wavelet_decompose(*image, s.levels, banks, kernel);
                expect_same_tree(tree.get(), want.get());

                const double_image_ptr rebuilt = stepwise_reconstruct(tree.get(), bank, kernel + 1);
                const double_image_ptr whole = wavelet_reconstruct(tree.get(), banks, kernel + 1);
                ASSERT_TRUE(whole);
                expect_same_samples(*whole, *rebuilt);
            }
}

// Column jobs taken together give what each job's own call gives, in order:
// jobs adding to the output another wrote, long filters, widths beyond two
// column blocks (512 columns each); with a job of no rows or no columns too.
TEST(RowStreaming, ColumnJobsMatchTheirOwnCalls)
{
    // The width of 1300 is two full blocks of 512 columns and a rest of 276. The two inputs differ
    // in height, so a job that took the height of its neighbour would read other rows.
    const double_image_ptr a = random_image(1300, 21, 21);
    const double_image_ptr b = random_image(1300, 13, 22);
    const row_access a_rows = [&](long long k) { return a->data.data() + k * a->width; };
    const row_access b_rows = [&](long long k) { return b->data.data() + k * b->width; };
    for (const int taps : {2, 5, 9, 17, 33})
        for (int kernel = -1; kernel <= kernel_count; ++kernel)
            for (const int last_cols : {0, 300}) {
                // With no columns the last job is also given a height of 0, so such a job must
                // leave the output and the other jobs undisturbed.
                const int b_height = last_cols == 0 ? 0 : b->height;
                SCOPED_TRACE(testing::Message() << "taps " << taps << " kernel " << kernel
                                                << " last job's columns " << last_cols);
                const wavelet_filter f = random_filter(-taps / 2, taps, 23, 0);
                const wavelet_filter g = random_filter(1 - taps, taps, 24, 1);
                double_image_ptr want = random_image(1300, 2, 25);
                double_image_ptr got = new_double_image(1300, 2);
                got->data = want->data;
                for (int i = 0; i < 19; ++i) {
                    double* w0 = want->data.data();
                    double* w1 = w0 + 1300;
                    // The order matters on both rows. On w0 the second call adds to what the first
                    // stored. On w1 the store over 1250 columns replaces what the 700-column call
                    // added, so running those two the other way round would give a different row.
                    // Columns 1250 to 1299 of w1 are not written, and must keep their starting
                    // noise.
                    filter_column_row_store(w0, 1300, i, a->height, a_rows, f, kernel);
                    filter_column_row(w0, 1100, i, b->height, b_rows, g, kernel);
                    filter_column_row(w1, 700, i, a->height, a_rows, g, kernel);
                    filter_column_row_store(w1, 1250, i, b->height, b_rows, f, kernel);
                    filter_column_row(w1, last_cols, i, b_height, b_rows, f, kernel);
                    double* g0 = got->data.data();
                    double* g1 = g0 + 1300;
                    // The same five calls as jobs, in the same order. The last field is true where
                    // the single call was a _store one. The jobs point to the accessors and
                    // filters, which must live until filter_column_rows returns.
                    const column_job jobs[] = {
                        {g0, 1300, a->height, &a_rows, &f, true},
                        {g0, 1100, b->height, &b_rows, &g, false},
                        {g1, 700, a->height, &a_rows, &g, false},
                        {g1, 1250, b->height, &b_rows, &f, true},
                        {g1, last_cols, b_height, &b_rows, &f, false},
                    };
                    filter_column_rows(jobs, i, kernel);
                    expect_same_samples(*got, *want);
                }
            }
}

// The paired row calls against the single ones they stand for.
TEST(RowStreaming, RowPairsMatchTheirSingleCalls)
{
    const double_image_ptr x = random_image(1037, 1, 26);
    const double_image_ptr w = random_image(1037, 1, 27);
    for (const int taps : {1, 2, 3, 4, 6, 8, 9})
        for (int kernel = -1; kernel <= kernel_count; ++kernel)
            for (const int start_shift : {0, 1})
                for (const int out_width : {519, 1037, 2074}) {
                    SCOPED_TRACE(testing::Message() << "taps " << taps << " kernel " << kernel
                                                    << " shift " << start_shift << " out "
                                                    << out_width);
                    const wavelet_filter f = random_filter(-taps / 2, taps, 28, 0);
                    const wavelet_filter g = random_filter(-taps / 2 + start_shift, taps, 29, 1);
                    // Unlike in the tests above, want and got start from different noise. The
                    // _store calls must overwrite each sample, since one left untouched would
                    // differ between the two.
                    double_image_ptr want = random_image(out_width, 2, 30);
                    double_image_ptr got = random_image(out_width, 2, 31);
                    double* w0 = want->data.data();
                    double* g0 = got->data.data();
                    filter_row_store(w0, out_width, x->data.data(), x->width, f, kernel);
                    filter_row_store(w0 + out_width, out_width, x->data.data(), x->width, g, kernel);
                    // One input row and two filters give two output rows, the first from f and the
                    // second from g.
                    filter_row_pair_store(g0, g0 + out_width, out_width, x->data.data(), x->width, f,
                                          g, kernel);
                    expect_same_samples(*got, *want);
                    // The other pairing: two input rows, each with its own filter, summed into one
                    // output row. The pair call matches a store followed by an add, so it replaces
                    // the old contents. The second row of both images is left from the check
                    // before and must stay as it was.
                    filter_row_store(w0, out_width, x->data.data(), x->width, f, kernel);
                    filter_row(w0, out_width, w->data.data(), w->width, g, kernel);
                    filter_row_pair(g0, out_width, x->data.data(), w->data.data(), x->width, f, g,
                                    kernel);
                    expect_same_samples(*got, *want);
                }
}

TEST(RowStreaming, IncompleteTreeGivesNoRow)
{
    filter_bank bank = random_bank(-1, 4, 17);
    const std::vector<const filter_bank*> banks(4, &bank);
    const double_image_ptr image = random_image(32, 32, 7);
    node_ptr tree = wavelet_decompose(*image, 2, banks, 2);
    // The band removed belongs to the second level, while the first level stays complete. The gap
    // therefore has to be found before any output row is passed on, not when the deeper level is
    // reached.
    tree->next->hh.reset();
    int rows = 0;
    const row_sink sink = [&](int, const double*, int) { ++rows; };
    // Failure is reported as 0, against 1 for a finished reconstruction. A null tree gives the
    // same answer, and the counter covers both calls.
    EXPECT_EQ(wavelet_reconstruct(tree.get(), banks, 3, sink), 0);
    EXPECT_EQ(wavelet_reconstruct(nullptr, banks, 3, sink), 0);
    EXPECT_EQ(rows, 0);
}

} // namespace
