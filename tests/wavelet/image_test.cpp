// Image records, the library's PGM reader and writer, the image utilities
// and the numbered error texts.
#include <gtest/gtest.h>

#include <limits>

#include "tool_run.h"
#include "wavelet_test_util.h"

namespace {

TEST(ErrorTexts, Table)
{
    const std::string unknown =
        "Sorry, but an unknown error ocurred.\nThis action can not be completed. :-(";
    // The texts are compared character by character, with the blank at the end of code 1 and the
    // line break inside the longer ones. Codes without a text of their own, including 0 and
    // negative ones, share the unknown text.
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {1, "Sorry, this is not implemented yet. "},
        {2, "Sorry, an internal assertion was violated.\nThis action can not be completed. :-("},
        {3, "Sorry, there is not enough memory"},
        {4, "Some limitation of the program exceeded"},
        {5, "Could not open file"},
        {6, "Could not create file"},
        {8, "Could not close file"},
        {13, "Sorry, an internal error occured.\nThis action can not be completed. :-("},
        {7, unknown}, {9, unknown}, {10, unknown}, {12, unknown}, {0, unknown}, {-3, unknown}, {14, unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_text(c.code), c.text) << c.code;
}

// print_error writes to stderr and adds the final newline itself, so the texts in the table must
// not end in one.
TEST(ErrorTexts, PrintedWithANewline)
{
    testing::internal::CaptureStderr();
    print_error(error_text(9));
    print_error(error_text(1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Sorry, but an unknown error ocurred.\nThis action can not be completed. :-(\n"
              "Sorry, this is not implemented yet. \n");
}

TEST(Images, NewImagesAreZeroedAndSized)
{
    const double_image_ptr d = new_double_image(3, 2);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size, 6);
    EXPECT_EQ(d->data, sample_vector(6, 0.0));
    EXPECT_EQ(d->bits, 0);
    EXPECT_EQ(d->min, 0.0);
    // An image without samples is a valid object, not a failure. A null result is kept for sizes
    // that cannot be allocated.
    EXPECT_TRUE(new_double_image(0, 0));
    const int_image_ptr i = new_int_image(2, 5);
    EXPECT_EQ(i->size, 10);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(new_double_image(-1, 4));
    // 65536 * 65536 is 2^32. In 32 bits the product would wrap to 0 and look like an empty image,
    // so the size has to be checked before it is used. Both refusals print the memory text.
    EXPECT_FALSE(new_int_image(1 << 16, 1 << 16));  // the count overflows an int
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Sorry, there is not enough memory\nSorry, there is not enough memory\n");
    free_double_image(nullptr);
    free_int_image(nullptr);
}

// Each call writes to the same name and replaces the file before it, so read one file before
// making the next. The returned path is valid as long as the caller's `dir` exists.
std::string pgm_file(const scratch_dir& dir, const std::string& bytes)
{
    write_file(dir.file("i.pgm"), bytes);
    return dir.file("i.pgm");
}

TEST(PgmFiles, ReadsRawWithComment)
{
    scratch_dir dir;
    // The length 6 is given explicitly because the body begins with a NUL byte, where a plain C
    // string would end. The byte 0xff must come back as 255 and not as -1.
    const auto image = read_pgm_int(pgm_file(dir, std::string("P5\n# made by hand\n3 2\n255\n") +
                                                      std::string("\x00\x10\x20\xff\x7f\x01", 6))
                                        .c_str());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->bits, 8);
    EXPECT_EQ(image->data, (std::vector<int>{0, 16, 32, 255, 127, 1}));
}

TEST(PgmFiles, ReadsPlainSampleBySample)
{
    scratch_dir dir;
    // The header and the samples may share lines, and a comment may stand between samples. The
    // word x still counts as the fourth sample, unlike a file that ends there, which is refused.
    const auto image = read_pgm_int(pgm_file(dir, "P2 2 2 65535\n65535 300 # c\n7 x\n").c_str());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->data, (std::vector<int>{65535, 300, 7, 0}));  // text that is no number gives 0
    // Raw files are read with one byte per sample even when the maximum is 65535: four bytes fill
    // a 2 x 2 image.
    const auto raw = read_pgm_int(pgm_file(dir, "P5\n2 2\n65535\nabcd").c_str());
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->data, (std::vector<int>{'a', 'b', 'c', 'd'}));  // one byte each
}

TEST(PgmFiles, RefusesFilesThatEndBeforeTheirLastSample)
{
    scratch_dir dir;
    const std::string unknown =
        "Sorry, but an unknown error ocurred.\nThis action can not be completed. :-(\n";
    // The last: a header promising 2^28 samples, none delivered; refused
    // without taking memory for them.
    for (const std::string& file : {std::string("P2 2 2 255\n1 2 3\n"), std::string("P2 2 2 255\n1 2 3 # c"),
                                    std::string("P5\n2 2\n255\nabc"), std::string("P5\n2 2\n255\n"),
                                    std::string("P5\n65536 4096\n255\nab")}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(read_pgm_int(pgm_file(dir, file).c_str())) << file;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), unknown);
    }
}

TEST(PgmFiles, RejectsBadHeaders)
{
    scratch_dir dir;
    const std::string unknown =
        "Sorry, but an unknown error ocurred.\nThis action can not be completed. :-(\n";
    // In order: carriage returns in the header, the colour type P6, a width of 0, numbers too
    // large for an int, two valid sides whose product 3.6e9 is too large for an int, and an empty
    // file. A width of 0 is refused here although new_double_image accepts it.
    for (const std::string& header : {std::string("P5\r\n3 2\r\n255\r\n......"), std::string("P6\n1 1\n255\nx"),
                                      std::string("P5\n0 4\n255\n"), std::string("P5\n99999999999 99999999999\n255\n"),
                                      std::string("P5\n60000 60000\n255\n"), std::string("")}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(read_pgm_int(pgm_file(dir, header).c_str())) << header;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), unknown);
    }
    // A file that cannot be opened has its own text, so callers can tell it from one with bad
    // content.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(read_pgm_double("/nonexistent/x.pgm"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open file\n");
}

TEST(PgmFiles, WriterRoundsAndClips)
{
    scratch_dir dir;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double_image_ptr image = image_of(3, 2, {-0.4, 254.5, 300, 127.49, nan, 12.5});
    // The writer returns 1 for success and 0 for failure, unlike init_dwt with its 0 and -1.
    ASSERT_EQ(write_pgm_double(dir.file("o.pgm").c_str(), *image), 1);
    // The header takes 11 bytes and ends in a blank, not a newline; six samples follow. 254.5
    // becomes 0xff and 12.5 becomes 0x0d, as halves go up, while 127.49 stays at 0x7f and the NaN
    // is written as 0. The explicit 17 keeps the NUL bytes in the string.
    EXPECT_EQ(read_file(dir.file("o.pgm")), std::string("P5\n3 2\n255 \x00\xff\xff\x7f\x00\x0d", 17));
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_pgm_double("/nonexistent/o.pgm", *image), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open file\n");
}

TEST(PgmFiles, ReadsTheProjectImages)
{
    const double_image_ptr camera = read_pgm_double(data_path("images/camera.pgm").c_str());
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->width, 512);
    EXPECT_EQ(camera->height, 512);
    EXPECT_EQ(camera->bits, 8);
    const std::string bytes = read_file(data_path("images/camera.pgm"));
    // The samples are the last 512 * 512 bytes, so the start is found from the end of the file,
    // whatever the length of the header.
    const std::size_t body = bytes.size() - 512 * 512;
    // char may be signed; without the cast a sample above 127 would compare as a negative number.
    EXPECT_EQ(camera->data[0], static_cast<unsigned char>(bytes[body]));
    EXPECT_EQ(camera->data[512 * 512 - 1], static_cast<unsigned char>(bytes.back()));
}

TEST(ImageUtilities, PasteAndCutClipToTheImages)
{
    double_image_ptr dst = new_double_image(3, 3);
    const double_image_ptr src = image_of(2, 2, {1, 2, 3, 4});
    paste_double_image(*dst, *src, 2, 2);  // only (0, 0) of the source fits
    // A negative offset cuts off the left column of the source: 2 and 4 land in column 0 of rows 0
    // and 1.
    paste_double_image(*dst, *src, -1, 0);
    EXPECT_EQ(dst->data, (sample_vector{2, 0, 0, 4, 0, 0, 0, 0, 1}));
    double_image_ptr part = image_of(2, 2, {9, 9, 9, 9});
    // Cutting at (2, 1) reaches one column past the right edge. The places with no source keep
    // their 9, so a caller that needs zeros there must clear the target first.
    cut_double_image(*part, *dst, 2, 1);
    EXPECT_EQ(part->data, (sample_vector{0, 9, 1, 9}));
    double_image_ptr block = new_double_image(3, 3);
    // The block of 3 x 2 is placed at column 1, so its third column would fall outside the target
    // and is dropped. The row of 2 and the row of 4 move one place to the right.
    copy_double_block(*block, 1, 0, *dst, 0, 0, 3, 2);
    EXPECT_EQ(block->data, (sample_vector{0, 2, 0, 0, 4, 0, 0, 0, 0}));
    int_image_ptr idst = new_int_image(2, 2);
    int_image_ptr isrc = new_int_image(1, 1);
    isrc->data[0] = 5;
    paste_int_image(*idst, *isrc, 1, 1);
    EXPECT_EQ(idst->data, (std::vector<int>{0, 0, 0, 5}));
    clear_double_image(*dst);
    EXPECT_EQ(dst->data, sample_vector(9, 0.0));
}

TEST(ImageUtilities, Conversions)
{
    double_image_ptr ramp = new_double_image(101, 1);
    for (int i = 0; i <= 100; ++i)
        ramp->data[i] = i;
    // The scale factor is formed from min, max and bits, which the caller has to fill in: a new
    // image has 0 in them, and the conversion does not search the samples.
    ramp->min = 0;
    ramp->max = 100;
    ramp->bits = 8;
    const int_image_ptr ints = double_to_int_image(*ramp);
    EXPECT_EQ(ints->data[100], 200);  // factor 255 / 100 taken as 2
    EXPECT_EQ(ints->data[1], 2);
    EXPECT_EQ(ints->bits, 8);
    const double_image_ptr plain = image_of(4, 1, {-1.7, 2.5, 1e300, std::numeric_limits<double>::quiet_NaN()});
    const int_image_ptr rounded = double_to_int_image(*plain);  // min = max = 0: factor 1
    // The results fit adding 0.5 and cutting off the fraction: 2.5 gives 3, and -1.7 gives -1.2
    // and then -1. A value too large for an int is held at the largest int, and a NaN becomes 0.
    EXPECT_EQ(rounded->data, (std::vector<int>{-1, 3, std::numeric_limits<int>::max(), 0}));
    const double_image_ptr back = int_to_double_image(*ints);
    EXPECT_EQ(back->data[100], 200.0);
    EXPECT_EQ(back->bits, 8);
}

TEST(ImageUtilities, NormaliseScaleAndDifference)
{
    double_image_ptr image = image_of(2, 1, {10, 20});
    // The factor is 100 / 20 = 5, taken from the largest sample. The image is changed in place and
    // its max field is updated with it.
    normalise_double_image(*image, 100);
    EXPECT_EQ(image->data, (sample_vector{50, 100}));
    EXPECT_EQ(image->max, 100.0);
    double_image_ptr zero = new_double_image(2, 2);
    // A peak of 0 would be a divisor of 0, so black images have to come through both scaling
    // functions unchanged.
    normalise_double_image(*zero, 100);
    EXPECT_EQ(zero->data, sample_vector(4, 0.0));
    EXPECT_EQ(scale_to_peak(*zero)->data, sample_vector(4, 0.0));
    // The peak is the largest magnitude, here 10, so the factor is 25.5 and the sign of -10 is
    // kept. The result is a new image; the source is passed as a temporary.
    const double_image_ptr peaked = scale_to_peak(*image_of(2, 1, {-10, 5}));
    EXPECT_EQ(peaked->data, (sample_vector{-255, 127.5}));
    const double_image_ptr a = image_of(2, 1, {1, 2});
    const double_image_ptr b = image_of(2, 1, {4, 8});
    EXPECT_EQ(double_image_difference(a.get(), b.get())->data, (sample_vector{3, 6}));
    // Both images have two samples but different shapes. The sides must match, not just the count,
    // and null is returned otherwise, as it is for a null image.
    EXPECT_FALSE(double_image_difference(a.get(), image_of(1, 2).get()));
    EXPECT_FALSE(double_image_difference(nullptr, b.get()));
}

TEST(ImageUtilities, Statistics)
{
    image_stats s;
    // The mean is 8 / 4 = 2 and the mean square 36 / 4 = 9, which gives a variance of 9 - 4 = 5
    // and an rms of 3.
    double_image_stats(*image_of(2, 2, {1, 3, -1, 5}), s);
    EXPECT_EQ(s.min, -1.0);
    EXPECT_EQ(s.max, 5.0);
    EXPECT_EQ(s.mean, 2.0);
    EXPECT_EQ(s.variance, 36.0 / 4 - 4.0);
    EXPECT_EQ(s.rms, 3.0);
    // `s` still holds the results above, so the zeros have to be written for an image without
    // samples, and no division by its count of 0 may take place.
    double_image_stats(*new_double_image(0, 3), s);
    EXPECT_EQ(s.mean, 0.0);
    EXPECT_EQ(s.rms, 0.0);
    int_image_ptr ints = new_int_image(2, 1);
    ints->data = {2, 6};
    unsigned lo = 0, hi = 0;
    double mean = 0, variance = 0;
    // The results come back through references. For 2 and 6 the variance is (4 + 36) / 2 - 16 = 4,
    // so the divisor is the count and not the count less one.
    int_image_stats(*ints, lo, hi, mean, variance);
    EXPECT_EQ(lo, 2u);
    EXPECT_EQ(hi, 6u);
    EXPECT_EQ(mean, 4.0);
    EXPECT_EQ(variance, 4.0);
}

TEST(ImageUtilities, ZigzagVisitsEveryPositionOnce)
{
    zigzag_scan scan;
    zigzag_init(scan, 4, 4);
    // The first ten positions are the diagonals up to the longest one. The scan steps right first
    // and turns at each edge: up the diagonal to (2, 0), right to (3, 0), then down to (0, 3).
    const std::pair<int, int> start[] = {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 1},
                                         {2, 0}, {3, 0}, {2, 1}, {1, 2}, {0, 3}};
    std::vector<int> seen(16, 0);
    // Sixteen positions need fifteen moves, since zigzag_init already stands on the first. The
    // scan is not moved on from the last position, (3, 3).
    for (int step = 0; step < 16; ++step) {
        if (step < 10) {
            EXPECT_EQ(scan.x, start[step].first) << step;
            EXPECT_EQ(scan.y, start[step].second) << step;
        }
        // Counting visits instead of marking them reveals a repeated position as well as a skipped
        // one.
        ++seen[scan.x + 4 * scan.y];
        if (step < 15)
            zigzag_next(scan);
    }
    EXPECT_EQ(scan.x, 3);
    EXPECT_EQ(scan.y, 3);
    EXPECT_EQ(seen, std::vector<int>(16, 1));
}

} // namespace
