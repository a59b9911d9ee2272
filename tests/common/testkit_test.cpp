// The test kit's own files: the builders give the bytes the generators write,
// the PGM parser reads back what the builder writes, the scratch names expand.
#include <cmath>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "testkit.h"

namespace {

// Checks the kit's helpers against bytes and texts spelled out by hand, so that an error in a
// builder cannot hide behind the same error in a reader. Round trips through builder and reader
// come on top of these literal checks. The readers report bad input as test failures, so the
// negative cases wrap them in EXPECT_NONFATAL_FAILURE, which passes only when the statement raises
// exactly one non-fatal failure containing the given text; an empty text accepts any message.
const std::string v1 = "-0.579579\n";

TEST(testkit, signature_builders_give_the_generators_bytes)
{
    // Fields not named in a row take the record's defaults, so the expected strings pin those
    // defaults as well as the line order. The last row has an empty filter file, which shows as
    // two newlines in a row, and a body passed through unchanged.
    const struct {
        std::string built, want;
    } cases[] = {
        {kisg({.n = 1, .values = value_lines({-0.579579})}),
         "KISG\n1\n0.100000\n0.020000\n4\n2\n1\nfilter.dat\n" + v1},
        {xasg({.n = 1, .values = v1}), "XASG\n1\n0.200000\n2\n2\n1\nfilter.dat\n" + v1},
        {zhsg({.n = 1, .values = v1}), "ZHSG\n1\n0.200000\n7\n2\n1\nfilter.dat\n" + v1},
        {dgsg({.n = 1, .levels = 5, .alpha = real(0.3), .values = v1}),
         "DGSG\n1\n5\n0.300000\n40.000000\n50.000000\n2\n1\nfilter.dat\n" + v1},
        {wgsg({.n = 1, .values = v1}), "WGSG\n1\n0.300000\n1.000000\n2\n1\nfilter.dat\n" + v1},
        {cxsg({.n = 1, .mean = real(10), .values = v1}), "CXSG\n1\n0.300000\n10.000000\n1.000000\n" + v1},
        {cvsg({.n = 1, .values = v1}), "CVSG\n1\n0.100000\n2\n1\nfilter.dat\n" + v1},
        {xesg({.n = 8, .bits = "A"}), "XESG\n8\n0.500000\n2\n1\nfilter.dat\n5\n269167349\nA\n"},
        {kcsg({.n = 40, .bits = "hello"}), "KCSG\n40\n5.000000\n90\n269167349\nhello\n"},
        {fr2sg({.n = 9, .alpha = real(0.5), .gamma = real(2), .seed = -7, .bits = "AB"}),
         "FR2SG\n9\n0.500000\n2.000000\n-7\nAB\n"},
        {brsg({.n = 16, .bits = "hi"}), "BRSG\n16\n0\n1\n2\n7.000000\n10.000000\n5.000000\n8\n269167349\nhi\n"},
        // a count of 0: the header, the seed line and a single newline
        {kcsg({.n = 0}), "KCSG\n0\n5.000000\n90\n269167349\n\n"},
        {kisg({.magic = "GSIK", .n = 2, .filter_file = "", .values = "1\n2\n"}),
         "GSIK\n2\n0.100000\n0.020000\n4\n2\n1\n\n1\n2\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.want);
    EXPECT_EQ(real(1e-7), "0.000000");
    // The explicit length of 3 is needed because a plain literal would end at the zero byte.
    EXPECT_EQ(byte_string({0x0a, 0x00, 0xff}), std::string("\n\0\xff", 3));
    // Bits 8, 9 and 10 are the lowest three of the second byte; 0x05 is binary 101, so they read
    // 1, 0, 1.
    EXPECT_EQ(bit_of(byte_string({0x00, 0x05}), 8), 1);
    EXPECT_EQ(bit_of(byte_string({0x00, 0x05}), 9), 0);
    EXPECT_EQ(bit_of(byte_string({0x00, 0x05}), 10), 1);
}

TEST(testkit, watermark_builders_and_readers)
{
    EXPECT_EQ(kiwm(2, "1.000000\n-2.000000\n"), "KIWM\n2\n1.000000\n-2.000000\n");
    EXPECT_EQ(kcwm(12, "\x0a\x0f"), "KCWM\n12\n\x0a\x0f\n");
    EXPECT_EQ(xewm(3, "\x05", "XEWMX"), "XEWMX\n3\n\x05\n");
    // Nine bits need two bytes, and the expected text ends with the second of them.
    EXPECT_EQ(brwm(9, "\x20\x01"), "BRWM\n9\n\x20\x01");
    EXPECT_EQ(fr2wm(8, "A", 9, "BC"), "FR2WM\n8\nA\n9\nBC\n");
    // The file's -0.000000 matches 0.0 because negative and positive zero compare equal.
    EXPECT_EQ(kiwm_values("KIWM\n3\n0.5\n-0.000000\n2\n"), (std::vector<double>{0.5, 0.0, 2}));
    EXPECT_EQ(packed_payload("KCWM\n12\n\x0a\x0f\n", "KCWM", 12), "\x0a\x0f");
    EXPECT_NONFATAL_FAILURE(kiwm_values("KIWM\n3\n0.5\n"), "");
    // Both magics have four letters, so the header has the expected length and the single failure
    // is the comparison of its text.
    EXPECT_NONFATAL_FAILURE(packed_payload("XEWM\n12\nab\n", "KCWM", 12), "");
}

TEST(testkit, payloads_and_packed_watermarks)
{
    // x = 1664525 x + 1013904223 from 1: 1015568748 (0x3C87B76C), 1586005467 (0x5E88D8DB)
    EXPECT_EQ(payload_bytes(2, 1), byte_string({0x3c, 0x5e}));
    // 0x0f and 0x0e differ in bit 0 only, which leaves 7 of 8 equal.
    EXPECT_EQ(matching_bits(byte_string({0x0f}), byte_string({0x0e}), 8), 7);
    // With n = 4 only the low halves count, all ones against all zeros.
    EXPECT_EQ(matching_bits(byte_string({0x0f}), byte_string({0xf0}), 4), 0);
    const packed_file w = packed_watermark(xewm(12, "\x0a\x0f"), "XEWM");
    EXPECT_EQ(w.count, 12);
    EXPECT_EQ(w.bits, "\x0a\x0f");
    // Count 12 asks for two bytes and the file has one: 10 bytes in all against 11. The closing
    // newline is there, so only the size check fails.
    EXPECT_NONFATAL_FAILURE(packed_watermark("XEWM\n12\na\n", "XEWM"), "");
    const fr2_sets f = fr2wm_sets(fr2wm(9, "AB", 9, "CD"), 9);
    EXPECT_EQ(f.low, "AB");
    EXPECT_EQ(f.med, "CD");
    // With one byte in the low set the file has 15 bytes, not 16, and the reader returns after
    // that one failure.
    EXPECT_NONFATAL_FAILURE(fr2wm_sets(fr2wm(8, "A", 9, "BC"), 9), "");
}

TEST(testkit, texts_line_by_line)
{
    // The empty line in the middle is kept, and the last line counts without a newline.
    EXPECT_EQ(lines_of("a\nb\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(joined({"a", "b"}), "a\nb\n");
    EXPECT_EQ(with_line("KISG\n2\n0.1\n", 2, "3"), "KISG\n3\n0.1\n");
    EXPECT_NONFATAL_FAILURE(with_line("KISG\n", 2, "3"), "no line 2");
    // Exact equality holds because strtod reads the same decimal text as the literal.
    EXPECT_EQ(stat_value("PSNR: 40.860816 dB\nRMS: 2.3\nMSE: 5.333333\n", "MSE"), 5.333333);
    // The key must stand at the very start of the line, so the indented one is not found. NaN
    // equals nothing, itself included, hence isnan.
    EXPECT_TRUE(std::isnan(stat_value("  PSNR: 1\n", "PSNR")));
    EXPECT_EQ(two_decimals(28.130804), "28.13");
    // Sample (1, 1) is 37 + 91 + 7 = 135.
    EXPECT_EQ(texture_pgm(2, 2), pgm_bytes(2, 2, {0, 37, 91, 135}));
    EXPECT_EQ(pgm_of(1, 1, [](int, int) { return 300; }, 1000), pgm_bytes(1, 1, {300}, 1000));
}

TEST(testkit, pgm_files_round_trip)
{
    EXPECT_EQ(pgm_header(3, 2), "P5\n3 2\n255\n");
    // The header takes 11 bytes and the samples 2; the length is given because one sample is a
    // zero byte.
    EXPECT_EQ(pgm_bytes(2, 1, {0, 255}), std::string("P5\n2 1\n255\n\0\xff", 13));
    // 60000 is 0xEA60, written high byte first; 13 header bytes and 4 sample bytes make 17.
    EXPECT_EQ(pgm_bytes(2, 1, {60000, 3}, 65535), std::string("P5\n2 1\n65535\n\xea\x60\0\x03", 17));
    EXPECT_EQ(pgm_bytes(2, 2, {1, 2, 3, 40}, 40, pgm_format::plain), "P2\n2 2\n40\n1 2\n3 40\n");
    EXPECT_EQ(flat_pgm(2, 1, 7), pgm_bytes(2, 1, {7, 7}));
    EXPECT_EQ(pgm_of(3, 2, [](int x, int y) { return 10 * y + x; }), pgm_bytes(3, 2, {0, 1, 2, 10, 11, 12}));

    // The fourth row's raw samples, 10 and 32, are themselves white space, so a parser that
    // skipped more than one such character after the maxval would lose them. The fifth has its
    // header on one line and a comment among the samples.
    const struct {
        std::string file;
        int cols, rows, maxval;
        std::vector<int> samples;
    } cases[] = {
        {pgm_bytes(3, 2, {0, 16, 32, 255, 127, 1}), 3, 2, 255, {0, 16, 32, 255, 127, 1}},
        {pgm_bytes(2, 1, {60000, 3}, 65535), 2, 1, 65535, {60000, 3}},
        {pgm_bytes(2, 2, {1, 2, 3, 40}, 40, pgm_format::plain), 2, 2, 40, {1, 2, 3, 40}},
        {"P5\n# made by hand\n2 1\n255\n\x0a\x20", 2, 1, 255, {10, 32}},
        {"P2 2 2 65535\n65535 300 # c\n7 0\n", 2, 2, 65535, {65535, 300, 7, 0}},
    };
    for (const auto& c : cases) {
        const pgm_image img = parse_pgm(c.file);
        EXPECT_EQ(img.cols, c.cols);
        EXPECT_EQ(img.rows, c.rows);
        EXPECT_EQ(img.maxval, c.maxval);
        EXPECT_EQ(img.samples, c.samples);
    }
    // Three bytes for four samples; the next case has one byte too many.
    EXPECT_NONFATAL_FAILURE(parse_pgm("P5\n2 2\n255\nabc"), "short PGM file");
    EXPECT_NONFATAL_FAILURE(parse_pgm("P5\n1 1\n255\nab"), "bytes after the last PGM sample");
    EXPECT_NONFATAL_FAILURE(parse_pgm("P6\n1 1\n255\nabc"), "not a PGM file");
    EXPECT_NONFATAL_FAILURE(parse_pgm("P5\n1\n"), "malformed PGM header");
}

TEST(testkit, scratch_names_expand)
{
    const scratch_dir dir;
    EXPECT_EQ(expand_scratch("@s.sig", dir), dir.file("s.sig"));
    // Slashes belong to a name, so the whole path is taken up to the newline.
    EXPECT_EQ(expand_scratch("unable to open output file @no/dir/out\n", dir),
              "unable to open output file " + dir.path() + "/no/dir/out\n");
    // The comma ends the name and stays in the text.
    EXPECT_EQ(expand_scratch("(filter definition file @none.dat, filter number 1)", dir),
              "(filter definition file " + dir.file("none.dat") + ", filter number 1)");
    EXPECT_EQ(expand_scratch("input image @in.pgm does not match @orig.pgm", dir),
              "input image " + dir.file("in.pgm") + " does not match " + dir.file("orig.pgm"));
    EXPECT_EQ(expand_scratch("(stdin)", dir), "(stdin)");
}

}  // namespace
