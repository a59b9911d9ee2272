// The field lists of the signature formats, walked by the writers, the
// readers, the take-over and the bit comparators' skip; and the
// extracted-watermark files.
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "diag.h"
#include "sigfile.h"

namespace {

// A temporary file holding what a writer wrote, rewound for reading.
struct written_file {
    // Stands at the start of the file when a writer's output is handed back, and carries the name
    // "round-trip" that the expected error texts quote.
    sig_source src;
    // A copy of the whole content, taken before src is set up, so that a check of the exact bytes
    // does not move the reading position.
    std::string bytes;
};

template <class Write>
written_file write_then_rewind(Write write)
{
    // tmpfile opens in binary update mode, so bytes such as 0x0A pass through unchanged.
    std::FILE* f = std::tmpfile();
    write(f);
    // An update stream needs a repositioning call between writing and reading; this one also
    // flushes what was written.
    std::rewind(f);
    written_file w;
    // c has to be an int: the bit tests write a 0xFF byte, which a char could not tell apart from
    // EOF.
    for (int c; (c = std::getc(f)) != EOF;)
        w.bytes.push_back(static_cast<char>(c));
    // Goes back to the first byte and clears the end-of-file mark the loop has just set.
    std::rewind(f);
    w.src = adopt_stream(f, "round-trip");
    return w;
}

// Every header field of a record as text, in list order.
template <class P>
std::vector<std::string> field_texts(const P& p)
{
    std::vector<std::string> out;
    // Strings are taken as they are and numbers go through std::to_string, which prints a double
    // with six decimals, so 0.25 becomes "0.250000". Two records therefore match when they agree
    // to the precision the writers print.
    visit_fields(p, [&](const auto& v, field_kind) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
            out.push_back(v);
        else
            out.push_back(std::to_string(v));
    });
    return out;
}

// Gives the offset just behind the given number of lines: in "BRSG\n16\n" one line ends at 5 and
// two at 8. The text must hold that many newlines, because a failed find returns npos and npos + 1
// wraps to 0.
int header_lines(const std::string& bytes, int lines)
{
    std::size_t pos = 0;
    for (int i = 0; i < lines; ++i)
        pos = bytes.find('\n', pos) + 1;
    return static_cast<int>(pos);
}

// Writes the record, reads it back into an unset record with the format's
// reader and compares every field and the values.
template <class P>
void value_round_trip(const P& p, const char* magic, void (*write)(std::FILE*, const P&),
                      void (*read)(sig_source&, P&))
{
    written_file w = write_then_rewind([&](std::FILE* f) { write(f, p); });
    // Takes the first line off the stream; the header readers start at the count line below it.
    expect_magic(w.src, magic);
    P back;
    read(w.src, back);
    EXPECT_EQ(field_texts(back), field_texts(p)) << magic;
    // The doubles are compared exactly, so the callers pass values that six decimals hold in full,
    // such as 0.125. The number read is the count from the file, so p.n has to equal
    // p.values.size().
    EXPECT_EQ(read_values(w.src, back.n, 32000), p.values) << magic;
    EXPECT_EQ(std::getc(w.src.file), '\n') << magic;  // the last value's line end
    EXPECT_EQ(std::getc(w.src.file), EOF) << magic;
}

// The same round trip for records that end in packed bits. Three bytes are compared, so n has to
// lie between 17 and 24: (17 + 7) / 8 and (24 + 7) / 8 both give 3.
template <class P>
void bit_round_trip(const P& p, const char* magic,
                    void (*write)(std::FILE*, const P&, const unsigned char*),
                    void (*read)(sig_source&, P&))
{
    const unsigned char bytes[] = {0x0A, 0x20, 0xFF};  // look like white space and a newline
    written_file w = write_then_rewind([&](std::FILE* f) { write(f, p, bytes); });
    expect_magic(w.src, magic);
    P back;
    read(w.src, back);
    EXPECT_EQ(field_texts(back), field_texts(p)) << magic;
    bit_buffer bits{};
    // The header reader must have stopped right behind the seed line's newline. Had it skipped
    // white space as well, the leading 0x0A would be gone and the bytes would arrive shifted.
    read_packed_bits(w.src, back.n, bits);
    EXPECT_EQ(bits[0], 0x0A);
    EXPECT_EQ(bits[1], 0x20);
    EXPECT_EQ(bits[2], 0xFF);
    // Unlike the value formats, no line end is left over here: reading the packed bits also takes
    // the newline the writers put behind them.
    EXPECT_EQ(std::getc(w.src.file), EOF) << magic;
}

class SigFormats : public ::testing::Test {
protected:
    // The exit tests below match error texts that start with this name.
    void SetUp() override { set_program_name("reader"); }
};

}  // namespace

// Values distinct per field: a field written in one place and read in
// another would show up as a mismatch.
TEST_F(SigFormats, GaussianFormatsReadBackAsWritten)
{
    value_round_trip(ki_params{.n = 3, .alpha = 0.25, .alpha_approx = 0.5, .level = 4, .method = 2,
                               .filter = 3, .filter_file = "ki.dat", .values = {1.5, -2, 0.125}},
                     "KISG", write_ki_signature, read_ki_header);
    value_round_trip(xa_params{.n = 1, .alpha = 0.75, .level = 5, .method = 4, .filter = 6,
                               .filter_file = "xa.dat", .values = {-0.5}},
                     "XASG", write_xa_signature, read_xa_header);
    value_round_trip(zh_params{.n = 2, .alpha = 1.5, .level = 7, .method = 0, .filter = 2,
                               .filter_file = "zh.dat", .values = {3, 4}},
                     "ZHSG", write_zh_signature, read_zh_header);
    value_round_trip(dg_params{.n = 1, .levels = 3, .alpha = 0.2, .cast_threshold = 40.5,
                               .detect_threshold = 50.25, .method = 2, .filter = 5,
                               .filter_file = "dg.dat", .values = {7}},
                     "DGSG", write_dg_signature, read_dg_header);
    value_round_trip(wg_params{.n = 2, .alpha = 0.3, .beta = 1.75, .method = 4, .filter = 2,
                               .filter_file = "wg.dat", .values = {0.5, 0.25}},
                     "WGSG", write_wg_signature, read_wg_header);
    value_round_trip(cx_params{.n = 1, .alpha = 0.3, .mean = 10.5, .deviation = 2.25,
                               .values = {9.75}},
                     "CXSG", write_cx_signature, read_cx_header);
    value_round_trip(cv_params{.n = 2, .alpha = 0.1, .method = 2, .filter = 4,
                               .filter_file = "cv.dat", .values = {-1, 1}},
                     "CVSG", write_cv_signature, read_cv_header);
}

TEST_F(SigFormats, BitFormatsReadBackAsWritten)
{
    bit_round_trip(xe_params{.n = 24, .strength = 0.5, .method = 2, .filter = 3,
                             .filter_file = "xe.dat", .level = 5, .seed = 269167349},
                   "XESG", write_xe_signature, read_xe_header);
    // With n = 17 just one bit of the third byte counts, yet the whole 0xFF has to come back: the
    // unused bits are kept as given.
    bit_round_trip(kc_params{.n = 17, .strength = 5.5, .quality = 75, .seed = -3}, "KCSG",
                   write_kc_signature, read_kc_header);
    bit_round_trip(fr2_params{.n = 24, .alpha = 0.25, .gamma = 1.5, .seed = -7}, "FR2SG",
                   write_fr2_signature, read_fr2_header);
    bit_round_trip(br_params{.n = 20, .skip = 1, .pattern1 = 3, .pattern2 = 2, .strength = 7.5,
                             .noise_threshold = 10.25, .slope_threshold = 5.75, .block_size = 16,
                             .seed = 42},
                   "BRSG", write_br_signature, read_br_header);
}

TEST_F(SigFormats, FormatsWithoutAnOtherGoldenFile)
{
    // The exact bytes of the formats whose writers no other unit test pins:
    // a field list in the wrong order would still read back as written.
    const unsigned char bits[] = {'A'};
    const xe_params xe{.n = 8, .strength = 0.5, .method = 2, .filter = 1,
                       .filter_file = "filter.dat", .level = 5, .seed = 269167349};
    const wg_params wg{.n = 1, .alpha = 0.3, .beta = 1, .method = 2, .filter = 1,
                       .filter_file = "filter.dat", .values = {-0.579579}};
    const cv_params cv{.n = 1, .alpha = 0.1, .method = 2, .filter = 1,
                       .filter_file = "filter.dat", .values = {1}};
    const xa_params xa{.n = 1, .alpha = 0.2, .level = 2, .method = 2, .filter = 1,
                       .filter_file = "filter.dat", .values = {-0.579579}};
    // std::function lets writers with different record types share one table. The lambdas hold
    // references to the records above, which outlive the loop.
    const struct {
        std::function<void(std::FILE*)> write;
        std::string bytes;
    } cases[] = {
        {[&](std::FILE* f) { write_xe_signature(f, xe, bits); },
         "XESG\n8\n0.500000\n2\n1\nfilter.dat\n5\n269167349\nA\n"},
        {[&](std::FILE* f) { write_wg_signature(f, wg); },
         "WGSG\n1\n0.300000\n1.000000\n2\n1\nfilter.dat\n-0.579579\n"},
        {[&](std::FILE* f) { write_cv_signature(f, cv); },
         "CVSG\n1\n0.100000\n2\n1\nfilter.dat\n1.000000\n"},
        {[&](std::FILE* f) { write_xa_signature(f, xa); },
         "XASG\n1\n0.200000\n2\n2\n1\nfilter.dat\n-0.579579\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(write_then_rewind(c.write).bytes, c.bytes);
}

TEST_F(SigFormats, TakeOverKeepsSetFieldsAndStopsBeforeTheSeedLine)
{
    written_file w = write_then_rewind([](std::FILE* f) {
        const unsigned char bits[] = {'Q'};
        write_xe_signature(f, {.n = 8, .strength = 0.75, .method = 3, .filter = 2,
                               .filter_file = "old.dat", .level = 6, .seed = 99},
                           bits);
    });
    expect_magic(w.src, "XESG");
    xe_params p{.n = 16, .strength = 0, .method = -1, .filter = 4, .filter_file = "",
                .level = 0, .seed = 5};
    read_fields(w.src, p, field_use::take_over);
    EXPECT_EQ(p.n, 16);  // set by -n
    EXPECT_EQ(p.strength, 0.75);
    EXPECT_EQ(p.method, 3);
    EXPECT_EQ(p.filter, 4);  // set by -f
    EXPECT_EQ(p.filter_file, "old.dat");
    EXPECT_EQ(p.level, 6);
    EXPECT_EQ(p.seed, 5);  // the old seed line is left unread
    std::string rest;
    ASSERT_TRUE(read_line(w.src, rest, number_line_max));
    EXPECT_EQ(rest, "99");

    // The reader, by contrast, stores the count and the seed always.
    written_file r = write_then_rewind([](std::FILE* f) {
        const unsigned char bits[] = {'Q'};
        write_kc_signature(f, {.n = 8, .strength = 5, .quality = 90, .seed = 99}, bits);
    });
    expect_magic(r.src, "KCSG");
    kc_params k{.n = 16, .strength = 2, .quality = 0, .seed = 5};
    read_kc_header(r.src, k);
    EXPECT_EQ(k.n, 8);
    EXPECT_EQ(k.strength, 2);
    EXPECT_EQ(k.quality, 90);
    EXPECT_EQ(k.seed, 99);
}

TEST_F(SigFormats, SkipDropsEverythingAfterTheCountUpToThePackedBytes)
{
    // Both packed bytes look like empty lines, so skipping one line too many would swallow the
    // first of them.
    const unsigned char bits[] = {0x0A, 0x0A};
    written_file w = write_then_rewind([&](std::FILE* f) {
        write_br_signature(f, {.n = 16, .skip = 0, .pattern1 = 1, .pattern2 = 2, .strength = 7,
                               .noise_threshold = 10, .slope_threshold = 5, .block_size = 8,
                               .seed = 269167349},
                           bits);
    });
    // Ten lines are the magic, the count and eight fields from skip to seed. Behind them come two
    // packed bytes and the closing newline, hence the 3.
    EXPECT_EQ(header_lines(w.bytes, 10), static_cast<int>(w.bytes.size()) - 3);
    expect_magic(w.src, "BRSG");
    // The count has to be read first, since the skip starts at the field after it.
    EXPECT_EQ(read_count(w.src), 16);
    skip_fields<br_params>(w.src);
    bit_buffer got{};
    read_packed_bits(w.src, 16, got);
    EXPECT_EQ(got[0], 0x0A);
    EXPECT_EQ(got[1], 0x0A);
    EXPECT_EQ(std::getc(w.src.file), EOF);
}

TEST_F(SigFormats, SkipRefusesAFileNameOver255Characters)
{
    // One character more than the longest name accepted.
    const std::string name(256, 'f');
    // The block runs in a child process, so the exit ends only that process, and the pattern is
    // matched against its standard error.
    EXPECT_EXIT(
        {
            written_file w = write_then_rewind([&](std::FILE* f) {
                std::fprintf(f, "XESG\n8\n0.5\n2\n1\n%s\n5\n1\nA\n", name.c_str());
            });
            expect_magic(w.src, "XESG");
            read_count(w.src);
            skip_fields<xe_params>(w.src);
        },
        ::testing::ExitedWithCode(1), "^reader: file name in round-trip too long");
}

TEST_F(SigFormats, ValueWatermarkFiles)
{
    // 1e-7 is too small for six decimals: it is written as 0.000000 and reads back as exactly 0.
    const double values[] = {0.5, -1.25, 1e-7};
    written_file w =
        write_then_rewind([&](std::FILE* f) { write_value_watermark(f, "KIWM", values, 3); });
    EXPECT_EQ(w.bytes, "KIWM\n3\n0.500000\n-1.250000\n0.000000\n");
    expect_magic(w.src, "KIWM");
    EXPECT_EQ(read_count(w.src), 3);
    EXPECT_EQ(read_value(w.src), 0.5);
    EXPECT_EQ(read_value(w.src), -1.25);
    EXPECT_EQ(read_value(w.src), 0.0);
    // The block alone has no magic line, and with a count of 0 nothing but the count line remains.
    EXPECT_EQ(write_then_rewind([&](std::FILE* f) { write_value_block(f, values, 0); }).bytes,
              "0\n");
}

TEST_F(SigFormats, BitWatermarkFiles)
{
    bit_buffer bits{};
    bits[0] = 0x0A;
    bits[1] = 0xF3;
    bits[2] = 0x55;  // beyond 12 bits: not written
    written_file w =
        write_then_rewind([&](std::FILE* f) { write_bit_watermark(f, "KCWM", 12, bits); });
    // Twelve bits fill (12 + 7) / 8 = 2 bytes, and the second goes out whole, including the four
    // bits beyond the count. The length is 5 + 3 + 2 + 1 = 11.
    EXPECT_EQ(w.bytes, std::string("KCWM\n12\n\x0a\xf3\n", 11));
    bit_buffer back{};
    // This reader checks the magic itself, so no expect_magic comes before it.
    EXPECT_EQ(read_bit_watermark(w.src, "KCWM", back), 12);
    EXPECT_EQ(back[0], 0x0A);
    EXPECT_EQ(back[1], 0xF3);
    EXPECT_EQ(back[2], 0);
    EXPECT_EQ(std::getc(w.src.file), EOF);
}

TEST_F(SigFormats, BitWatermarkRefusals)
{
    // In turn: another format's magic, a negative count, a count one above the limit of 32768, and
    // a count of 24 that needs three bytes where two follow.
    for (const std::string& file : {std::string("XEWM\n8\nA\n"), std::string("KCWM\n-1\n"),
                                    std::string("KCWM\n32769\n"), std::string("KCWM\n24\nAB")}) {
        // The pattern is anchored at both ends, so the four causes must give the same single line
        // and nothing else.
        EXPECT_EXIT(
            {
                written_file w = write_then_rewind([&](std::FILE* f) {
                    std::fwrite(file.data(), 1, file.size(), f);
                });
                w.src.invalid_fmt = "invalid watermark file %s\n";
                bit_buffer bits{};
                read_bit_watermark(w.src, "KCWM", bits);
            },
            ::testing::ExitedWithCode(1), "^reader: invalid watermark file round-trip\n$")
            << file;
    }
}
