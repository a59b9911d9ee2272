// The signature writers and the shared reading rule.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "diag.h"
#include "sigfile.h"
#include "tool_run.h"

namespace {

// Writes with one of the writers into a string.
template <class Write>
std::string written(Write write)
{
    std::FILE* f = std::tmpfile();
    write(f);
    std::rewind(f);
    std::string s;
    // c is an int so that a byte 0xff from packed bits is not taken for EOF. Reading byte by byte
    // also keeps newlines inside the payload.
    for (int c; (c = std::getc(f)) != EOF;)
        s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
}

// Gives each test its own directory for signature files and a fixed program name, which the
// refusal messages begin with.
class SigFile : public ::testing::Test {
protected:
    void SetUp() override { set_program_name("reader"); }
    // A signature file holding bytes, opened as a reader opens it.
    sig_source source(const std::string& bytes, const std::string& name = "sig")
    {
        const std::string path = dir.file(name);
        write_file(path, bytes);
        return open_signature(path.c_str(), sig_mode::binary);
    }
    scratch_dir dir;
};

}  // namespace

// A line passes when its leading run of characters drawn from the magic is at least as long as the
// magic; their order and repetition do not count. So KKKK passes as KISG, while KIXG stops after
// two and the newline in FR2S\n ends the run at four of five.
TEST(SigMagic, SpanTest)
{
    struct Case {
        const char* line;
        const char* magic;
        bool pass;
    };
    const Case cases[] = {
        {"KISG", "KISG", true},   {"GSIK", "KISG", true},   {"KKKK", "KISG", true},
        {"KISGX", "KISG", true},  {"KIS", "KISG", false},   {"KIXG", "KISG", false},
        {"", "KISG", false},      {"FR2SG", "FR2SG", true}, {"GS2RF", "FR2SG", true},
        {"FR2S", "FR2SG", false}, {"FR2S\n", "FR2SG", false}, {"XESG", "KCSG", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(magic_matches(c.line, c.magic), c.pass) << c.line << " as " << c.magic;
}

TEST(SigWrite, GaussianFormats)
{
    // Reals are written with six decimals, so -0.0000004 becomes -0.000000 with its sign kept. The
    // empty file name still takes a line of its own, which keeps later lines in their places.
    ki_params ki{.n = 2, .alpha = 0.1, .alpha_approx = 0.02, .level = 4, .method = -1,
                 .filter = 1, .filter_file = "", .values = {0.5, -0.0000004}};
    EXPECT_EQ(written([&](std::FILE* f) { write_ki_signature(f, ki); }),
              "KISG\n2\n0.100000\n0.020000\n4\n-1\n1\n\n0.500000\n-0.000000\n");
    dg_params dg{.n = 1, .levels = 3, .alpha = 0.2, .cast_threshold = 40, .detect_threshold = 50,
                 .method = 2, .filter = 1, .filter_file = "f.dat", .values = {1.25}};
    EXPECT_EQ(written([&](std::FILE* f) { write_dg_signature(f, dg); }),
              "DGSG\n1\n3\n0.200000\n40.000000\n50.000000\n2\n1\nf.dat\n1.250000\n");
    cx_params cx{.n = 1, .alpha = 0.3, .mean = 10, .deviation = 2, .values = {9}};
    EXPECT_EQ(written([&](std::FILE* f) { write_cx_signature(f, cx); }),
              "CXSG\n1\n0.300000\n10.000000\n2.000000\n9.000000\n");
    // With n = 0 the output ends after the file name, with no extra blank line.
    zh_params zh{.n = 0, .alpha = 0.2, .level = 7, .method = 2, .filter = 1,
                 .filter_file = "filter.dat", .values = {}};
    EXPECT_EQ(written([&](std::FILE* f) { write_zh_signature(f, zh); }),
              "ZHSG\n0\n0.200000\n7\n2\n1\nfilter.dat\n");
}

TEST(SigWrite, BitFormatsCopyTheBytesAsTheyAre)
{
    const unsigned char bytes[] = {0x0A, 0xF3, 0x20};
    // 12 bits take ceil(12 / 8) = 2 bytes, so the third byte must not appear. The first byte is
    // itself a newline and is written raw, followed by the one that closes the payload.
    fr2_params fr2{.n = 12, .alpha = 0.25, .gamma = 1, .seed = -7};
    EXPECT_EQ(written([&](std::FILE* f) { write_fr2_signature(f, fr2, bytes); }),
              std::string("FR2SG\n12\n0.250000\n1.000000\n-7\n\x0a\xf3\n", 33));
    // No bits means no payload bytes, but the closing newline is still written, hence the two
    // newlines at the end.
    kc_params kc{.n = 0, .strength = 5, .quality = 90, .seed = 269167349};
    EXPECT_EQ(written([&](std::FILE* f) { write_kc_signature(f, kc, bytes); }),
              "KCSG\n0\n5.000000\n90\n269167349\n\n");
    // 17 bits need a third byte for the last single bit; that byte is 0x20, the space before the
    // final newline.
    br_params br{.n = 17, .skip = 1, .pattern1 = 1, .pattern2 = 3, .strength = 7,
                 .noise_threshold = 0, .slope_threshold = 5, .block_size = 8, .seed = 4};
    EXPECT_EQ(written([&](std::FILE* f) { write_br_signature(f, br, bytes); }),
              "BRSG\n17\n1\n1\n3\n7.000000\n0.000000\n5.000000\n8\n4\n\n\xf3 \n");
}

// The header reader must consume exactly one newline after the seed. Skipping white space there
// would swallow the leading 0x0a or 0x20, which belongs to the payload.
TEST_F(SigFile, PackedBytesThatLookLikeWhiteSpaceStayIntact)
{
    for (const std::string& payload : {std::string("\x0a\x41", 2), std::string("\x20\x0a", 2)}) {
        sig_source src = source("KCSG\n16\n5.000000\n90\n123\n" + payload + "\n");
        expect_magic(src, "KCSG");
        kc_params p;
        read_kc_header(src, p);
        bit_buffer bits{};
        read_packed_bits(src, p.n, bits);
        EXPECT_EQ(p.n, 16);
        EXPECT_EQ(p.quality, 90);
        EXPECT_EQ(p.seed, 123);
        EXPECT_EQ(bits[0], static_cast<unsigned char>(payload[0]));
        EXPECT_EQ(bits[1], static_cast<unsigned char>(payload[1]));
    }
}

// A short payload is taken as it is: the bytes that are missing read as 0,
// whatever the buffer held; a whole payload is followed by its newline.
TEST_F(SigFile, AvailableBitsLeaveMissingBytesZero)
{
    {
        sig_source src = source("AB");
        bit_buffer bits;
        // Starting from 0xff shows which bytes are written: 32 bits claim four bytes, so the two
        // missing ones turn to 0 and the fifth keeps 0xff.
        bits.fill(0xff);
        read_available_bits(src, 32, bits);
        EXPECT_EQ(bits[0], 'A');
        EXPECT_EQ(bits[1], 'B');
        EXPECT_EQ(bits[2], 0);
        EXPECT_EQ(bits[3], 0);
        EXPECT_EQ(bits[4], 0xff);  // beyond ceil(n/8) bytes: untouched
    }
    sig_source src = source("A\nZ");
    bit_buffer bits{};
    // 5 bits take one byte. The newline behind it is consumed as well, so the next character read
    // is Z.
    read_available_bits(src, 5, bits);
    EXPECT_EQ(bits[0], 'A');
    EXPECT_EQ(std::getc(src.file), 'Z');
}

TEST_F(SigFile, EmptyFileNameKeepsTheLaterFieldsInPlace)
{
    // The blank line is the file name. A reader that skipped it would take 6 as the name and 99 as
    // the level, and the seed would be lost.
    const std::string file = "XESG\n8\n0.500000\n3\n2\n\n6\n99\nA\n";
    {
        sig_source src = source(file);
        expect_magic(src, "XESG");
        xe_params p;  // every parameter unset
        read_xe_header(src, p);
        EXPECT_EQ(p.filter_file, "");
        EXPECT_EQ(p.method, 3);
        EXPECT_EQ(p.filter, 2);
        EXPECT_EQ(p.level, 6);
        EXPECT_EQ(p.seed, 99);
        bit_buffer bits{};
        read_packed_bits(src, p.n, bits);
        EXPECT_EQ(bits[0], 'A');
    }
    sig_source src = source(file);
    expect_magic(src, "XESG");
    xe_params p;
    // A preset field keeps its value, but its line must still be read past; otherwise the seed
    // would not come out as 99.
    p.filter_file = "mine.dat";
    p.level = 2;
    read_xe_header(src, p);
    EXPECT_EQ(p.filter_file, "mine.dat");  // the reader's own name wins
    EXPECT_EQ(p.level, 2);
    EXPECT_EQ(p.seed, 99);
}

// Zero is what marks alpha as unset, so a zero in the file cannot be told from a missing value.
// alpha_approx was set to 0.5 beforehand and ignores the 0.02 of the file.
TEST_F(SigFile, ReadWhileUnset)
{
    // 0.000000 reads back as 0 and so stays unset for the next reader.
    sig_source src = source("KISG\n5\n0.000000\n0.020000\n4\n-1\n1\nfilter.dat\n");
    expect_magic(src, "KISG");
    ki_params p;
    p.alpha_approx = 0.5;  // set by an option
    p.method = -1;
    read_ki_header(src, p);
    EXPECT_EQ(p.n, 5);
    EXPECT_EQ(p.alpha, 0.0);
    EXPECT_EQ(p.alpha_approx, 0.5);
    EXPECT_EQ(p.level, 4);
    EXPECT_EQ(p.method, -1);
    EXPECT_EQ(p.filter_file, "filter.dat");
}

TEST_F(SigFile, GaussianValuesExactlyN)
{
    sig_source src = source("KISG\n5\n0.1\n0.02\n4\n2\n1\nfilter.dat\n1\n2\n3\n4\n5\n");
    expect_magic(src, "KISG");
    ki_params p;
    read_ki_header(src, p);
    // Numbers need not have six decimals to be read. The last argument is the largest count
    // accepted, not the count wanted.
    EXPECT_EQ(read_values(src, p.n, 32000), (std::vector<double>{1, 2, 3, 4, 5}));
}

using SigFileDeath = SigFile;

// FR2S has four matching characters where five are needed. The directory part of the path varies,
// so the pattern fixes only the program name, the message and the file name.
TEST_F(SigFileDeath, BadMagicIsRefused)
{
    EXPECT_EXIT(
        {
            sig_source src = source("FR2S\n8\n", "old");
            expect_magic(src, "FR2SG");
        },
        ::testing::ExitedWithCode(1), "^reader: invalid signature file .*/old\n$");
}

TEST_F(SigFileDeath, CountsOutsideTheBufferAreRefusedBeforeReading)
{
    // Negative counts need a check of their own: (n + 7) / 8 gives 0 bytes for both -1 and -8,
    // which would pass as an empty payload. 32769 is one bit more than the 4096 bytes of a buffer
    // hold.
    for (const int n : {-1, -8, 32769, 100000}) {
        EXPECT_EXIT(
            {
                sig_source src = source("x");
                bit_buffer bits{};
                read_packed_bits(src, n, bits);
            },
            ::testing::ExitedWithCode(1), "invalid signature file")
            << n;
    }
    EXPECT_EXIT(
        {
            sig_source src = source("1\n");
            read_values(src, -1, 32000);
        },
        ::testing::ExitedWithCode(1), "invalid signature file");
}

// Here a short file is fatal, unlike with read_available_bits. 24 bits need three bytes and only A
// and B are there; likewise two numbers cannot satisfy a count of three.
TEST_F(SigFileDeath, ShortFilesAreRefused)
{
    EXPECT_EXIT(
        {
            sig_source src = source("KCSG\n24\n5.0\n90\n7\nAB");
            expect_magic(src, "KCSG");
            kc_params p;
            read_kc_header(src, p);
            bit_buffer bits{};
            read_packed_bits(src, p.n, bits);
        },
        ::testing::ExitedWithCode(1), "invalid signature file");
    EXPECT_EXIT(
        {
            sig_source src = source("1.0\n2.0\n");
            read_values(src, 3, 32000);
        },
        ::testing::ExitedWithCode(1), "invalid signature file");
}

// 256 characters is the first refused length, both for a file name stored in a header and for the
// name of the signature file to open.
TEST_F(SigFileDeath, LongFileNamesAreRefused)
{
    const std::string name(256, 'f');
    EXPECT_EXIT(
        {
            sig_source src = source("CVSG\n1\n0.1\n2\n1\n" + name + "\n0.5\n");
            expect_magic(src, "CVSG");
            cv_params p;
            read_cv_header(src, p);
        },
        ::testing::ExitedWithCode(1), "too long");
    EXPECT_EXIT(open_signature(dir.file(name).c_str(), sig_mode::text),
                ::testing::ExitedWithCode(1), "too long");
}

TEST_F(SigFile, NameOf255CharactersIsTaken)
{
    const std::string name(255, 'f');
    sig_source src = source("CVSG\n1\n0.1\n2\n1\n" + name + "\n0.5\n");
    expect_magic(src, "CVSG");
    cv_params p;
    read_cv_header(src, p);
    EXPECT_EQ(p.filter_file, name);
    EXPECT_EQ(read_values(src, p.n, 1000), (std::vector<double>{0.5}));
}

// The name stops at the first carriage return and the rest of the line is thrown away, so the
// values still start on the next line. The length limit counts only the part before it: the third
// line has 276 characters but a name of 255, and is accepted.
TEST_F(SigFile, FileNameEndsAtACarriageReturn)
{
    const std::string name255(255, 'f');
    for (const auto& [line, want] : std::vector<std::pair<std::string, std::string>>{
             {"old.dat\rjunk", "old.dat"},
             {"old.dat\r", "old.dat"},
             {name255 + "\r" + std::string(20, 'x'), name255}}) {
        sig_source src = source("XASG\n2\n0.2\n2\n1\n4\n" + line + "\n0.5\n1.5\n");
        expect_magic(src, "XASG");
        xa_params p;
        read_xa_header(src, p);
        EXPECT_EQ(p.filter_file, want);
        EXPECT_EQ(p.filter, 4);
        EXPECT_EQ(read_values(src, p.n, 32000), (std::vector<double>{0.5, 1.5}));
    }
}

// After the seed come two newlines, one ending its line and one closing the empty payload. Reading
// zero bits must still take the second, which leaves the file at its end.
TEST_F(SigFile, NoBitsIsHeaderSeedAndOneNewline)
{
    sig_source src = source("BRSG\n0\n1\n3\n3\n9.0\n4.5\n6.5\n16\n-12\n\n");
    expect_magic(src, "BRSG");
    br_params p;
    read_br_header(src, p);
    EXPECT_EQ(p.n, 0);
    EXPECT_EQ(p.block_size, 16);
    EXPECT_EQ(p.seed, -12);
    bit_buffer bits{};
    read_packed_bits(src, p.n, bits);
    EXPECT_EQ(std::getc(src.file), EOF);
}

// ---- line bounds ----------------------------------------------------------------

namespace {

// "%f" of the largest finite double, negative: the longest number line.
std::string widest_real()
{
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", -1.7976931348623157e308);
    return buf;
}

}  // namespace

TEST_F(SigFile, LinesAtTheirBoundsAreTaken)
{
    const std::string wide = widest_real();
    ASSERT_EQ(wide.size(), number_line_max);
    // a magic line of 31 characters, a real of the widest "%f", a name of
    // 255 characters whose line goes on after a carriage return, and
    // values of that width after as much white space
    sig_source src = source("XASG" + std::string(27, 'X') + "\n2\n" + wide + "\r\n2\n1\n4\n" +
                            std::string(255, 'f') + "\r" + std::string(number_line_max, 'j') + "\n" +
                            std::string(number_line_max, ' ') + wide + "\n0.5\n");
    expect_magic(src, "XASG");
    xa_params p;
    read_xa_header(src, p);
    EXPECT_EQ(p.n, 2);
    EXPECT_EQ(p.alpha, -1.7976931348623157e308);
    EXPECT_EQ(p.filter_file, std::string(255, 'f'));
    EXPECT_EQ(read_values(src, p.n, 32000), (std::vector<double>{-1.7976931348623157e308, 0.5}));

    // the tools with a 128-character magic buffer take 127 characters
    sig_source long_magic = source("KCSG" + std::string(123, 'K') + "\n8\n", "long");
    long_magic.magic_line = long_magic_line_max;
    expect_magic(long_magic, "KCSG");
    EXPECT_EQ(read_count(long_magic), 8);
}

TEST_F(SigFileDeath, LinesPastTheirBoundsAreRefused)
{
    const std::string too_wide = widest_real() + "0";
    const std::string xa_head = "XASG\n2\n0.2\n2\n1\n4\n";
    const struct {
        const char* what;
        std::string bytes;
        void (*read)(sig_source&);
        const char* message;
    } cases[] = {
        {"magic line of 32", "XASG" + std::string(28, 'X') + "\n2\n",
         [](sig_source& s) { expect_magic(s, "XASG"); }, "invalid signature file"},
        {"magic line of 128 in a long-magic tool", "KCSG" + std::string(124, 'K') + "\n8\n",
         [](sig_source& s) {
             s.magic_line = long_magic_line_max;
             expect_magic(s, "KCSG");
         },
         "invalid signature file"},
        {"header real one wider than any %f", "XASG\n2\n" + too_wide + "\n",
         [](sig_source& s) {
             expect_magic(s, "XASG");
             xa_params p;
             read_xa_header(s, p);
         },
         "invalid signature file"},
        {"count line", "KIWM\n" + std::string(number_line_max + 1, '1') + "\n",
         [](sig_source& s) {
             expect_magic(s, "KIWM");
             read_count(s);
         },
         "invalid signature file"},
        {"name of 256 without a line end", xa_head + std::string(100000, 'f'),
         [](sig_source& s) {
             expect_magic(s, "XASG");
             xa_params p;
             read_xa_header(s, p);
         },
         "file name in .* too long \\(more than 255 characters\\)"},
        {"name line going on after its carriage return",
         xa_head + std::string(255, 'f') + "\r" + std::string(number_line_max + 1, 'j') + "\n1\n2\n",
         [](sig_source& s) {
             expect_magic(s, "XASG");
             xa_params p;
             read_xa_header(s, p);
         },
         "invalid signature file"},
        {"value word", "1." + std::string(number_line_max, '5') + "\n",
         [](sig_source& s) { read_values(s, 1, 32000); }, "invalid signature file"},
        {"white space before a value", std::string(number_line_max + 1, ' ') + "1\n",
         [](sig_source& s) { read_value(s); }, "invalid signature file"},
        {"value with text after it", "0.5x\n",
         [](sig_source& s) { read_value(s); }, "invalid signature file"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                sig_source src = source(c.bytes);
                c.read(src);
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.what;
}

// A file that never ends is refused within the first line's bound.
TEST_F(SigFileDeath, EndlessFileIsRefused)
{
    EXPECT_EXIT(
        {
            sig_source src = adopt_stream(std::fopen("/dev/zero", "rb"), "/dev/zero");
            expect_magic(src, "KISG");
        },
        ::testing::ExitedWithCode(1), "invalid signature file /dev/zero");
    EXPECT_EXIT(
        {
            sig_source src = adopt_stream(std::fopen("/dev/zero", "rb"), "/dev/zero");
            read_value(src);
        },
        ::testing::ExitedWithCode(1), "invalid signature file /dev/zero");
}
