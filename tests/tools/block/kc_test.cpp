// kc_embed and kc_extract on hand-built signature files, small fixtures and
// the real images of the data folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testkit.h"

namespace {

// A textured image: no two neighbouring blocks alike.
std::string texture_pgm(int cols, int rows)
{
    // The pattern is a pure function of the position, so the expected positions and bytes in the
    // tests stay the same from run to run. Sample (3, 2) is 111 + 182 + 42 = 335, which wraps to
    // 79.
    return pgm_of(cols, rows, [](int x, int y) { return (x * 37 + y * 91 + x * y * 7) % 256; });
}

// The packed payload of a KCWM file with n bits.
std::string kcwm_payload(const std::string& file, int n) { return packed_payload(file, "KCWM", n); }

// Bits of a signature payload that come back in an extracted payload.
int matching_bits(const std::string& sig, const std::string& extracted, int n)
{
    int same = 0;
    // Stopping at n keeps the padding of the last byte out of the count: with n = 12 the top four
    // bits of the second byte are not compared.
    for (int i = 0; i < n; ++i)
        same += bit_of(sig, i) == bit_of(extracted, i);
    return same;
}

// Pseudo-random payload bytes (fixed).
std::string payload_bytes(int count, unsigned seed)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        // The product may exceed 32 bits; unsigned arithmetic wraps by definition, which makes the
        // sequence the same everywhere. Seed 3 becomes 1018897798, whose top byte is 60. The top
        // byte is used because the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        s.push_back(static_cast<char>(seed >> 24));
    }
    return s;
}

// The block and pair part of the verbosity-1 lines: "i: ... (x a/y b), (x c/y d)".
std::vector<std::string> positions(const std::string& err)
{
    std::vector<std::string> out;
    std::istringstream lines(err);
    std::string line;
    while (std::getline(lines, line)) {
        int v[7];
        // %*s skips the verb, "modifying" or "extracting", so lines of both programs give the same
        // seven numbers: the bit, the corner of its block and the two coefficients. Lines that do
        // not yield all seven, such as the value lines of verbosity 2, are dropped.
        if (std::sscanf(line.c_str(), "%d: quantized DCT block (x %d/y %d), %*s (x %d/y %d), (x %d/y %d)",
                        &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) != 7)
            continue;
        // Joined into one string, such as "0 56 0 4 3 0 5 ", so that whole lists can be compared
        // directly. The bit number stays in front, and the HIGH or LOW at the end of the line is
        // left out.
        std::string p;
        for (int g : v)
            p += std::to_string(g) + " ";
        out.push_back(p);
    }
    return out;
}

// Compared as a whole with the error stream. Here the options follow the first line directly,
// whereas the extractor's text has a blank line between them; the two must not be evened out on
// one side alone.
const std::string embed_usage =
    "usage: kc_embed [-h] [-l n] [-o file] [-q n] [-v n] -s file file\n"
    "\t-h\t\tprint usage\n"
    "\t-l n\t\tsignature robustness factor\n"
    "\t-o file\t\toutput (watermarked) file\n"
    "\t-q n\t\tquantization (JPEG quality) factor\n"
    "\t-s file\t\tsignature to embed in input image\n"
    "\t-v n\t\tverbosity level\n";

// The -o and -s entries differ from the embedder's, because here -o receives the extracted
// signature and -s names the original one.
const std::string extract_usage =
    "usage: kc_extract [-h] [-l n] [-o file] [-q n] [-v n] -s file file\n\n"
    "\t-h\t\tprint usage\n"
    "\t-l n\t\tsignature robustness factor\n"
    "\t-o file\t\textracted signature file\n"
    "\t-q n\t\tquantization (JPEG quality) factor\n"
    "\t-s file\t\toriginal signature file\n"
    "\t-v n\t\tverbosity level\n";

TEST(kc_programs, usage_text)
{
    scratch_dir dir;
    // The file exists and is a valid image, so the run with two operands fails because of their
    // number and not because one cannot be opened.
    write_file(dir.file("a.pgm"), flat_pgm(8, 8, 1));
    for (const auto& [tool, text] : {std::pair{"kc_embed", embed_usage}, {"kc_extract", extract_usage}}) {
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"-h"}, {"-?"}, {dir.file("a.pgm"), dir.file("a.pgm")}}) {
            const tool_result r = run_tool(tool, args);
            EXPECT_EQ(r.status, (args[0] == "-h" || args[0] == "-?" ? 0 : 1)) << tool;
            EXPECT_EQ(r.err, text) << tool;
            EXPECT_EQ(r.out, "");
        }
        // An unknown letter is tested apart from the others, since here something is printed
        // before the usage text and only the tail can be compared.
        const tool_result r = run_tool(tool, {"-x"});
        EXPECT_EQ(r.status, 1);
        // Demands that there is more than the usage text, and must stop the test otherwise: the
        // subtraction below is unsigned and would wrap to a huge offset.
        ASSERT_GT(r.err.size(), text.size());
        EXPECT_EQ(r.err.substr(r.err.size() - text.size()), text);
    }
}

// A refusal of both programs: the signature (s.sig) and image (in.pgm) in the
// scratch folder, the arguments, the message after "<program>: ".
struct kc_refusal {
    // Printed by PrintTo to identify the case in a failure.
    const char* what;
    std::string signature;
    std::string image;
    std::vector<std::string> args;
    std::string message;
    // Empty means that both programs give the same text. The default lets most rows leave the
    // field out.
    std::string extract_message = "";  // when the extractor's text differs
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside
// kc_refusal; without it a failing parameter would be shown as raw bytes.
void PrintTo(const kc_refusal& c, std::ostream* os) { *os << c.what; }

class kc_refusals : public ::testing::TestWithParam<kc_refusal> {};

TEST_P(kc_refusals, one_message_and_status_1)
{
    const kc_refusal& c = GetParam();
    for (const std::string tool : {"kc_embed", "kc_extract"}) {
        // The extractor's own text applies to that program alone and only when the row supplies
        // one; in all other cases the common message is expected.
        const bool own_text = tool == "kc_extract" && !c.extract_message.empty();
        run_refusal({.what = c.what,
                     .program = tool,
                     .args = c.args,
                     .message = own_text ? c.extract_message : c.message,
                     .files = {{"s.sig", c.signature}, {"in.pgm", c.image}}});
    }
}

// The valid baseline, 8 bits in one byte. Rows that test an option or the image use it, so that
// nothing in the signature can cause the refusal.
const std::string good_sig = kcsg({.n = 8, .bits = "\x5a"});
const std::string img64 = texture_pgm(64, 64);
const std::vector<std::string> std_args = {"-s", "@s.sig", "-o", "@out", "@in.pgm"};

// Puts the options under test before the standard arguments, so the image stays the last one:
// {"-q", "98"} becomes -q 98 -s @s.sig -o @out @in.pgm. The list is taken by value and returned
// changed.
std::vector<std::string> with(std::vector<std::string> front)
{
    front.insert(front.end(), std_args.begin(), std_args.end());
    return front;
}

// The rows also fix the order of the tests. Lengths such as 32769 come without a payload and must
// still be refused for the length, so that test precedes reading the bits. Fields follow as magic,
// length, strength, quality, seed, bits, and the truncated files end after one of them. An image
// that is a bare header must give the size message, not one about absent rows. For the block
// count, 16 x 16 samples make 4 blocks for 8 bits, and 8 x 8 make 1 for 2.
INSTANTIATE_TEST_SUITE_P(
    cases, kc_refusals,
    ::testing::Values(
        kc_refusal{"no_signature_option", good_sig, img64, {"@in.pgm"},
                   "signature file not specified, use -s file option\n"},
        // the operand is opened before the missing -s is noticed
        kc_refusal{"input_before_signature_test", good_sig, img64, {"@none.pgm"},
                   "unable to open input file @none.pgm\n"},
        kc_refusal{"signature_missing", good_sig, img64, {"-s", "@none.sig", "@in.pgm"},
                   "unable to open signature file @none.sig\n"},
        kc_refusal{"output_unwritable", good_sig, img64, {"-o", "@no/dir/out", "-s", "@s.sig", "@in.pgm"},
                   "unable to open output file @no/dir/out\n"},
        kc_refusal{"magic_three_letters",
                   kcsg({.magic = "KCSx", .n = 8, .strength = "5.0", .seed = 1, .bits = "x"}), img64, std_args,
                   "invalid signature file @s.sig\n"},
        kc_refusal{"magic_of_other_method",
                   kcsg({.magic = "BRSG", .n = 8, .strength = "5.0", .seed = 1, .bits = "x"}), img64, std_args,
                   "invalid signature file @s.sig\n"},
        kc_refusal{"no_bits", kcsg({.n = 0, .strength = "5.0", .seed = 1}), img64, std_args,
                   "watermark length 0 out of range\n"},
        kc_refusal{"negative_bits", kcsg({.n = -3, .strength = "5.0", .seed = 1}), img64, std_args,
                   "watermark length -3 out of range\n"},
        kc_refusal{"too_many_bits", kcsg({.n = 32769, .strength = "5.0", .seed = 1}), img64, std_args,
                   "watermark length 32769 out of range\n"},
        kc_refusal{"quality_0_in_file",
                   kcsg({.n = 8, .strength = "5.0", .quality = 0, .seed = 1, .bits = "x"}), img64, std_args,
                   "quantization factor 0 out of range\n"},
        kc_refusal{"quality_98_in_file",
                   kcsg({.n = 8, .strength = "5.0", .quality = 98, .seed = 1, .bits = "x"}), img64, std_args,
                   "quantization factor 98 out of range\n"},
        kc_refusal{"quality_99_in_file",
                   kcsg({.n = 8, .strength = "5.0", .quality = 99, .seed = 1, .bits = "x"}), img64, std_args,
                   "quantization factor 99 out of range\n"},
        kc_refusal{"quality_101_in_file",
                   kcsg({.n = 8, .strength = "5.0", .quality = 101, .seed = 1, .bits = "x"}), img64, std_args,
                   "quantization factor 101 out of range\n"},
        kc_refusal{"quality_option_98", good_sig, img64, with({"-q", "98"}),
                   "quantization factor 98 out of range\n"},
        kc_refusal{"quality_option_0", good_sig, img64, with({"-q", "0"}),
                   "quantization factor 0 out of range\n"},
        kc_refusal{"quality_option_101", good_sig, img64, with({"-q", "101"}),
                   "quantization factor 101 out of range\n"},
        kc_refusal{"strength_0_in_file",
                   kcsg({.n = 8, .strength = "0.000000", .seed = 1, .bits = "x"}), img64, std_args,
                   "signature strength factor 0.000000 out of range\n"},
        kc_refusal{"strength_negative_in_file",
                   kcsg({.n = 8, .strength = "-1.5", .seed = 1, .bits = "x"}), img64, std_args,
                   "signature strength factor -1.500000 out of range\n"},
        kc_refusal{"strength_option_0", good_sig, img64, with({"-l", "0"}),
                   "signature strength factor 0.000000 out of range\n"},
        kc_refusal{"verbosity_negative", good_sig, img64, with({"-v", "-1"}),
                   "verbosity level -1 out of range\n"},
        kc_refusal{"payload_short", kcsg({.n = 24, .strength = "5.0", .seed = 1, .bits = "x"}), img64, std_args,
                   "invalid signature file @s.sig\n"},
        kc_refusal{"seed_and_payload_missing", "KCSG\n8\n5.0\n90\n", img64, std_args,
                   "invalid signature file @s.sig\n"},
        kc_refusal{"strength_and_rest_missing", "KCSG\n8\n", img64, std_args,
                   "invalid signature file @s.sig\n"},
        kc_refusal{"quality_and_rest_missing", "KCSG\n8\n5.0\n", img64, std_args,
                   "invalid signature file @s.sig\n"},
        // the sizes are tested on the header, before any row is read
        kc_refusal{"width_tested_before_rows", good_sig, "P5\n12 8\n255\n", std_args,
                   "image width 12 not a multiple of 8\n"},
        kc_refusal{"height_tested_before_rows", good_sig, "P5\n8 12\n255\n", std_args,
                   "image height 12 not a multiple of 8\n"},
        kc_refusal{"block_count_tested_before_rows", good_sig, "P5\n16 16\n255\n", std_args,
                   "image not large enough to embed 8 bits of signature\n",
                   "image too small to extract 8 bits of signature\n"},
        kc_refusal{"width_not_multiple_of_8", good_sig, flat_pgm(12, 8, 9), std_args,
                   "image width 12 not a multiple of 8\n"},
        kc_refusal{"height_not_multiple_of_8", good_sig, flat_pgm(8, 12, 9), std_args,
                   "image height 12 not a multiple of 8\n"},
        kc_refusal{"fewer_blocks_than_bits",
                   kcsg({.n = 2, .strength = "5.0", .seed = 1, .bits = "x"}), flat_pgm(8, 8, 9), std_args,
                   "image not large enough to embed 2 bits of signature\n",
                   "image too small to extract 2 bits of signature\n"}));

TEST(kc_programs, real_image_height_not_multiple_of_8)
{
    // The width of 640 is 80 blocks and passes; 427 is 53 * 8 + 3, so the height is what stops
    // both programs. The image path is given as it is, without the @ of a scratch file.
    for (const std::string tool : {"kc_embed", "kc_extract"})
        run_refusal({.what = "rocket",
                     .program = tool,
                     .args = {"-s", "@s.sig", data_path("images/rocket.pgm")},
                     .message = "image height 427 not a multiple of 8\n",
                     .files = {{"s.sig", good_sig}}});
}

// A flat block of 128 has all coefficients 0. Seed 269167349 puts bit 0 on
// the pair (28, 40), (x 4/y 3) and (x 0/y 5). A 1 bit with s = 4 moves both
// by F = 2: A' = -2, D' = +2; at quality 50 the table holds K: dequantised
// -2 * 51 = -102 at [3][4] and 2 * 24 = 48 at [5][0]. The samples are
// 128 + C[3][u] C[4][v] (-102) + C[5][u] C[0][v] 48, rounded.
TEST(kc_embed, one_bit_in_a_flat_block)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), kcsg({.n = 1, .strength = "4.000000", .quality = 50, .bits = "\x01"}));
    write_file(dir.file("in.pgm"), flat_pgm(8, 8, 128));
    // Without -o the marked image comes on standard output, while the lines about the bit go to
    // the error stream, so both can be checked from one run.
    const tool_result r =
        run_tool("kc_embed", {"-v", "2", "-s", dir.file("s.sig"), dir.file("in.pgm")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "0: quantized DCT block (x 0/y 0), modifying (x 4/y 3), (x 0/y 5) for HIGH\n"
              "  0.000000 -> -2.000000, 0.000000 -> 2.000000\n");
    // Each row holds just two values, because the horizontal cosine of index 4 takes a single
    // magnitude with changing sign. In row 0 the first term is 15.0 and the second 4.7: 128 - 15.0
    // + 4.7 rounds to 118 and 128 + 15.0 + 4.7 to 148.
    const unsigned char want[8][8] = {
        {118, 148, 148, 118, 118, 148, 148, 118}, {123, 116, 116, 123, 123, 116, 116, 123},
        {147, 112, 112, 147, 147, 112, 112, 147}, {145, 125, 125, 145, 145, 125, 125, 145},
        {111, 131, 131, 111, 111, 131, 131, 111}, {109, 144, 144, 109, 109, 144, 144, 109},
        {133, 140, 140, 133, 133, 140, 140, 133}, {138, 108, 108, 138, 138, 108, 108, 138},
    };
    const pgm_image out = parse_pgm(r.out);
    EXPECT_EQ(r.out.substr(0, 11), "P5\n8 8\n255\n");
    // Has to stop the test on failure, since the loop below indexes 64 samples.
    ASSERT_EQ(out.samples.size(), 64u);
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(out.samples[k], want[k / 8][k % 8]) << "sample " << k;

    // Level 6: the quantised block (all zeros) between the two lines.
    std::string zeros_row;
    // Builds the dump exactly as printed: eight columns of width 8 with two decimals, each
    // followed by a blank, also at the end of the row.
    for (int k = 0; k < 8; ++k)
        zeros_row += "    0.00 ";
    zeros_row += "\n";
    std::string block;
    for (int k = 0; k < 8; ++k)
        block += zeros_row;
    const tool_result v6 = run_tool("kc_embed", {"-v", "6", "-s", dir.file("s.sig"), dir.file("in.pgm")});
    EXPECT_EQ(v6.err,
              "0: quantized DCT block (x 0/y 0), modifying (x 4/y 3), (x 0/y 5) for HIGH\n" + block +
                  "  0.000000 -> -2.000000, 0.000000 -> 2.000000\n");
    // Verbosity must not alter the image. Comparing inside EXPECT_TRUE keeps a failure from
    // printing two binary images.
    EXPECT_TRUE(v6.out == r.out);

    // The pair comes back as -2 and 2: equal magnitudes read as 0.
    write_file(dir.file("m.pgm"), r.out);
    const tool_result x =
        run_tool("kc_extract", {"-v", "1", "-s", dir.file("s.sig"), dir.file("m.pgm")});
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(x.err, "0: quantized DCT block (x 0/y 0), extracting (x 4/y 3), (x 0/y 5) LOW\n");
    // The zero byte is appended as a character, because inside the literal it would end the
    // string.
    EXPECT_EQ(x.out, std::string("KCWM\n1\n") + '\0' + "\n");
}

// Blocks and pairs of the first bits for seed 269167349 on a 64 x 64 image,
// worked out from the generator's sequence; the payload's first byte is a
// line feed (bits 0 1 0 1 0 0 0 0) or a blank (bits 0 0 0 0 0 1 0 0).
TEST(kc_programs, draws_blocks_and_pairs_in_order)
{
    // Templates for both programs: %s takes the verb, and the rest must be equal since the
    // extractor has to repeat the embedder's draws. The block corners are in samples, so x 56 is
    // the last of the 8 block columns.
    const char* const where[6] = {
        "0: quantized DCT block (x 56/y 0), %s (x 4/y 3), (x 0/y 5)",
        "1: quantized DCT block (x 8/y 16), %s (x 2/y 2), (x 4/y 1)",
        "2: quantized DCT block (x 40/y 40), %s (x 2/y 4), (x 5/y 0)",
        "3: quantized DCT block (x 40/y 56), %s (x 1/y 2), (x 2/y 4)",
        "4: quantized DCT block (x 40/y 0), %s (x 4/y 1), (x 0/y 3)",
        "5: quantized DCT block (x 24/y 8), %s (x 3/y 2), (x 2/y 1)",
    };
    // Both bytes are white space and come right after the seed's line. A reader that skips blanks
    // before the payload would swallow them and lose the bits.
    for (const char first : {'\x0a', '\x20'}) {
        scratch_dir dir;
        write_file(dir.file("s.sig"), kcsg({.n = 6, .bits = std::string(1, first)}));
        write_file(dir.file("in.pgm"), img64);
        const tool_result e =
            run_tool("kc_embed", {"-v", "1", "-s", dir.file("s.sig"), "-o", dir.file("m.pgm"), dir.file("in.pgm")});
        ASSERT_EQ(e.status, 0) << e.err;
        const tool_result x = run_tool("kc_extract", {"-v", "1", "-s", dir.file("s.sig"), dir.file("m.pgm")});
        ASSERT_EQ(x.status, 0) << x.err;
        std::string want_embed, want_extract_prefix;
        for (int i = 0; i < 6; ++i) {
            char line[128];
            std::snprintf(line, sizeof line, where[i], "modifying");
            // The embedder names the bit it writes, HIGH for 1 and LOW for 0, so its lines can be
            // predicted completely.
            want_embed += std::string(line) + " for " + (bit_of(std::string(1, first), i) ? "HIGH" : "LOW") + "\n";
        }
        EXPECT_EQ(e.err, want_embed);
        std::istringstream lines(x.err);
        std::string got;
        for (int i = 0; i < 6 && std::getline(lines, got); ++i) {
            char line[128];
            std::snprintf(line, sizeof line, where[i], "extracting");
            // The last word is cut off before comparing: it is the extracted bit, which may differ
            // from the embedded one when the pair is a tie. This test is about positions.
            EXPECT_EQ(got.substr(0, got.rfind(' ')), line);
        }
    }
}

// An image of exactly n blocks: every block is used once, the last draws
// repeat until they hit the free block.
TEST(kc_programs, image_of_exactly_n_blocks)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), kcsg({.n = 4, .bits = "\x0f"}));
    write_file(dir.file("in.pgm"), texture_pgm(16, 16));
    const tool_result e = run_tool("kc_embed", {"-v", "1", "-s", dir.file("s.sig"), dir.file("in.pgm")});
    ASSERT_EQ(e.status, 0) << e.err;
    // The pair of bit 3, (x 4/y 1) and (x 0/y 3), belongs to bit 4 on the 64 x 64 image above.
    // Draws that hit a used block thus use up numbers of the generator and shift what follows, so
    // the extractor must repeat them as well.
    EXPECT_EQ(e.err,
              "0: quantized DCT block (x 8/y 0), modifying (x 4/y 3), (x 0/y 5) for HIGH\n"
              "1: quantized DCT block (x 8/y 8), modifying (x 2/y 2), (x 4/y 1) for HIGH\n"
              "2: quantized DCT block (x 0/y 8), modifying (x 2/y 4), (x 5/y 0) for HIGH\n"
              "3: quantized DCT block (x 0/y 0), modifying (x 4/y 1), (x 0/y 3) for HIGH\n");
}

TEST(kc_programs, extractor_follows_the_embedder_for_several_seeds)
{
    scratch_dir dir;
    // The seeds include both a small one and 2147483647, the largest value of a 32-bit int.
    for (const int seed : {1, 4242, seed_line_of_1, 2147483647}) {
        // 300 bits need 37.5 bytes, rounded up to 38.
        write_file(dir.file("s.sig"), kcsg({.n = 300, .seed = seed, .bits = payload_bytes(38, 7)}));
        const tool_result e = run_tool("kc_embed", {"-v", "1", "-s", dir.file("s.sig"), "-o", dir.file("m.pgm"),
                                                    data_path("images/astronaut.pgm")});
        ASSERT_EQ(e.status, 0) << e.err;
        const tool_result x = run_tool("kc_extract", {"-v", "1", "-s", dir.file("s.sig"), dir.file("m.pgm")});
        ASSERT_EQ(x.status, 0) << x.err;
        const std::vector<std::string> pe = positions(e.err), px = positions(x.err);
        ASSERT_EQ(pe.size(), 300u) << seed;
        // The extractor gets no positions from the image; it has to arrive at the same list by
        // drawing again from the seed.
        EXPECT_EQ(pe, px) << seed;
        std::set<std::string> blocks;
        for (const std::string& p : pe)
            blocks.insert(p.substr(p.find(' ') + 1, p.find(' ', p.find(' ', p.find(' ') + 1) + 1)));
        EXPECT_EQ(blocks.size(), 300u) << "a block was used twice, seed " << seed;
    }
}

TEST(kc_embed, changes_only_the_chosen_blocks)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), kcsg({.n = 120, .seed = 99, .bits = payload_bytes(15, 3)}));
    const tool_result e = run_tool("kc_embed", {"-v", "1", "-s", dir.file("s.sig"), data_path("images/camera.pgm")});
    ASSERT_EQ(e.status, 0) << e.err;
    const pgm_image in = parse_pgm(read_file(data_path("images/camera.pgm")));
    const pgm_image out = parse_pgm(e.out);
    ASSERT_EQ(out.cols, 512);
    ASSERT_EQ(out.rows, 512);
    EXPECT_EQ(out.maxval, 255);
    ASSERT_EQ(out.samples.size(), in.samples.size());
    std::set<std::pair<int, int>> chosen;
    for (const std::string& p : positions(e.err)) {
        int i, x, y;
        // Takes the first three numbers of the string: the bit, then the corner of its block.
        std::sscanf(p.c_str(), "%d %d %d", &i, &x, &y);
        chosen.insert({x, y});
    }
    // A set drops duplicates, so 120 entries mean that 120 different blocks were chosen.
    ASSERT_EQ(chosen.size(), 120u);
    int changed_blocks = 0;
    std::set<std::pair<int, int>> seen;
    for (int k = 0; k < 512 * 512; ++k)
        if (in.samples[k] != out.samples[k]) {
            // Turns the sample number into its block's corner by rounding down to a multiple of 8.
            // Sample 5130 is column 10 of row 10 and belongs to block (8, 8).
            const std::pair<int, int> block{(k % 512) / 8 * 8, (k / 512) / 8 * 8};
            // Stops at the first stray sample, since one shifted block would otherwise report a
            // failure for each of its samples.
            ASSERT_TRUE(chosen.count(block)) << "sample " << k << " outside the chosen blocks";
            // insert reports true only for a block not seen before, so a block with many changed
            // samples counts once.
            changed_blocks += seen.insert(block).second;
        }
    // Fewer than 120 are accepted, because a pair whose magnitudes already lie far enough apart is
    // left as it is.
    EXPECT_GT(changed_blocks, 100);
}

TEST(kc_programs, command_line_wins_over_the_file)
{
    scratch_dir dir;
    write_file(dir.file("a.sig"), kcsg({.n = 200, .seed = 77, .bits = payload_bytes(25, 1)}));
    // Same seed and bits as a.sig, but with another strength and quality; the two files can give
    // the same image only if the options replace both values.
    write_file(dir.file("b.sig"), kcsg({.n = 200, .strength = "9.000000", .quality = 50, .seed = 77,
                                        .bits = payload_bytes(25, 1)}));
    const std::string img = data_path("images/grass.pgm");
    const tool_result a = run_tool("kc_embed", {"-s", dir.file("a.sig"), img});
    // -i takes an argument and has no effect on the result; it is accepted though the usage text
    // does not list it.
    const tool_result b = run_tool("kc_embed", {"-i", "ignored", "-l", "5", "-q", "90", "-s", dir.file("b.sig"), img});
    const tool_result c = run_tool("kc_embed", {"-s", dir.file("b.sig"), img});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(a.out == b.out);
    // Without this check the equality above would also hold if strength and quality had no
    // influence at all.
    EXPECT_FALSE(a.out == c.out);

    write_file(dir.file("m.pgm"), a.out);
    const tool_result xa = run_tool("kc_extract", {"-s", dir.file("a.sig"), dir.file("m.pgm")});
    // A strength of 0.5 still gives the same bits as a.sig: reading compares two magnitudes and
    // does not depend on the strength. The quality does count, as the run with the file's own 50
    // shows below.
    const tool_result xb = run_tool("kc_extract", {"-l", "0.5", "-q", "90", "-s", dir.file("b.sig"), dir.file("m.pgm")});
    const tool_result xc = run_tool("kc_extract", {"-s", dir.file("b.sig"), dir.file("m.pgm")});
    ASSERT_EQ(xa.status, 0) << xa.err;
    EXPECT_EQ(xa.out, xb.out);
    EXPECT_NE(xa.out, xc.out);
}

// The KCWM file: n, exactly ceil(n/8) bytes, the bits above n cleared even
// where the signature's last byte has them set.
TEST(kc_extract, watermark_file_layout)
{
    scratch_dir dir;
    // The image carries no mark, as the layout of the output is all that is tested. Both payload
    // bytes are 0xff, so bits copied from the signature would show up above bit 11.
    write_file(dir.file("s.sig"), kcsg({.n = 12, .seed = 5, .bits = "\xff\xff"}));
    write_file(dir.file("in.pgm"), img64);
    const tool_result x = run_tool("kc_extract", {"-s", dir.file("s.sig"), "-o", dir.file("w"), dir.file("in.pgm")});
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(x.out, "");
    const std::string w = read_file(dir.file("w"));
    // 5 bytes for the magic line, 3 for "12" and its line feed, 2 for the bits and 1 for the
    // closing line feed. The test has to stop on another size, because the checks below use fixed
    // offsets.
    ASSERT_EQ(w.size(), 5u + 3u + 2u + 1u);
    EXPECT_EQ(w.substr(0, 8), "KCWM\n12\n");
    // Byte 9 is the second payload byte with bits 8 to 15, and its upper half holds the unused
    // bits 12 to 15.
    EXPECT_EQ(static_cast<unsigned char>(w[9]) & 0xf0, 0);
    EXPECT_EQ(w.back(), '\n');
}

// Magic lines pass by their letters: "GSCK" is a KCSG magic. Standard input
// carries the image when no operand, or "-", is given.
TEST(kc_programs, magic_span_and_standard_input)
{
    scratch_dir dir;
    write_file(dir.file("a.sig"), kcsg({.n = 40, .seed = 3, .bits = payload_bytes(5, 2)}));
    // The first four characters are letters of KCSG in another order, and what follows them is
    // ignored. The refused "KCSx" differs in having a foreign letter among the first four.
    write_file(dir.file("b.sig"), kcsg({.magic = "GSCKxyz", .n = 40, .seed = 3, .bits = payload_bytes(5, 2)}));
    // The third argument supplies standard input. One run has no operand and the other has "-", so
    // the equal results cover both ways of asking for it.
    const tool_result a = run_tool("kc_embed", {"-s", dir.file("a.sig")}, img64);
    const tool_result b = run_tool("kc_embed", {"-s", dir.file("b.sig"), "-"}, img64);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(a.out == b.out);
}

// Marks `bits` bits at the default strength and quality into an image and
// extracts them; the number of bits that come back.
int recovered_bits(const std::string& image, int bits, const std::string& attack = "")
{
    scratch_dir dir;
    // Rounds up to whole bytes, so 1000 bits give 125. The fixed seed 11 makes the counts
    // repeatable, which the measured bounds of the callers rely on.
    const std::string payload = payload_bytes((bits + 7) / 8, 11);
    write_file(dir.file("s.sig"), kcsg({.n = bits, .bits = payload}));
    const tool_result e = run_tool("kc_embed", {"-s", dir.file("s.sig"), "-o", dir.file("m.pgm"), image});
    // An ASSERT cannot be used in a function that returns a value, so after a failure the function
    // carries on and still returns a count.
    EXPECT_EQ(e.status, 0) << e.err;
    std::string marked = dir.file("m.pgm");
    if (!attack.empty()) {
        // The attack is a shell command that takes the marked file as its last argument and writes
        // the new image to standard output. Its messages are discarded so that they do not mix
        // with the test's output.
        const std::string cmd = attack + " " + marked + " > " + dir.file("a.pgm") + " 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        marked = dir.file("a.pgm");
    }
    const tool_result x = run_tool("kc_extract", {"-s", dir.file("s.sig"), marked});
    EXPECT_EQ(x.status, 0) << x.err;
    return matching_bits(payload, kcwm_payload(x.out, bits), bits);
}

// Unattacked, at the default strength 5 and quality 90. A 1 bit on a pair
// of zeros is marked as a tie (-2.5, +2.5) and reads as 0 about half the
// time, so flat images lose more. Measured (1000 bits, seed 269167349):
// camera 779, astronaut 822, grass 995.
TEST(kc_programs, unattacked_marks_come_back)
{
    EXPECT_GE(recovered_bits(data_path("images/camera.pgm"), 1000), 740);
    EXPECT_GE(recovered_bits(data_path("images/astronaut.pgm"), 1000), 780);
    EXPECT_GE(recovered_bits(data_path("images/grass.pgm"), 1000), 985);
}

// Every bit whose marked pair is not a tie keeps its order through the
// inverse transform, pixel rounding and the extractor's quantisation.
TEST(kc_programs, untied_pairs_come_back)
{
    scratch_dir dir;
    const std::string payload = payload_bytes(100, 5);
    write_file(dir.file("s.sig"), kcsg({.n = 800, .seed = 1234, .bits = payload}));
    const tool_result e = run_tool("kc_embed", {"-v", "2", "-s", dir.file("s.sig"), "-o", dir.file("m.pgm"),
                                                data_path("images/camera.pgm")});
    ASSERT_EQ(e.status, 0);
    const tool_result x = run_tool("kc_extract", {"-s", dir.file("s.sig"), dir.file("m.pgm")});
    ASSERT_EQ(x.status, 0);
    const std::string got = kcwm_payload(x.out, 800);
    std::istringstream lines(e.err);
    std::string line;
    // Starts at -1 because the line naming the block comes before the line with the values: the
    // first one raises it to 0, and the values that follow then belong to bit 0.
    int bit = -1, untied = 0, lost = 0;
    while (std::getline(lines, line)) {
        double a, a2, d, d2;
        if (std::sscanf(line.c_str(), "  %lf -> %lf, %lf -> %lf", &a, &a2, &d, &d2) == 4) {
            // Equal magnitudes are a tie and read as 0 whatever was embedded, so such pairs say
            // nothing about the order being kept.
            if (std::abs(a2) != std::abs(d2)) {
                ++untied;
                lost += bit_of(payload, bit) != bit_of(got, bit);
            }
        } else {
            ++bit;
        }
    }
    // 800 block lines counted from -1 end at 799. Any other line in the output would shift the bit
    // numbers and make the comparison above meaningless.
    EXPECT_EQ(bit, 799);
    // Makes sure that enough pairs were judged, since a small number of lost bits would mean
    // little if nearly all were ties.
    EXPECT_GT(untied, 400);
    EXPECT_LE(lost, 3) << "of " << untied;
}

// The chain closes with kc_compare, which reports the same matches.
TEST(kc_programs, kc_compare_reports_the_extracted_bits)
{
    scratch_dir dir;
    const std::string payload = payload_bytes(63, 9);
    write_file(dir.file("s.sig"), kcsg({.n = 500, .seed = 31, .bits = payload}));
    ASSERT_EQ(run_tool("kc_embed", {"-s", dir.file("s.sig"), "-o", dir.file("m.pgm"),
                                    data_path("images/astronaut.pgm")}).status, 0);
    ASSERT_EQ(run_tool("kc_extract", {"-s", dir.file("s.sig"), "-o", dir.file("w"), dir.file("m.pgm")}).status, 0);
    // Counted here independently of kc_compare, whose output must then show the same number.
    const int k = matching_bits(payload, kcwm_payload(read_file(dir.file("w")), 500), 500);
    EXPECT_GT(k, 350);  // 400 measured
    const tool_result c = run_tool("kc_compare", {"-s", dir.file("s.sig"), dir.file("w")});
    ASSERT_EQ(c.status, 0) << c.err;
    char want[96];
    // The correlation is matches less mismatches over the length, (k - (500 - k)) / 500. With k =
    // 400 it is 300 / 500 = 0.6.
    std::snprintf(want, sizeof want, "bit matches: %d/500\ncorrelation: %f\n", k, (2.0 * k - 500) / 500);
    EXPECT_EQ(c.out, want);
}

// Both tools must be found, as the attack pipes one into the other; the shell returns 0 only if
// both lookups succeed.
bool have_jpeg_tools()
{
    return std::system("command -v pnmtojpeg >/dev/null 2>&1 && command -v jpegtopnm >/dev/null 2>&1") == 0;
}

// After JPEG compression at quality 90 clearly more bits match than on an
// unmarked image, where about half do. Measured (1000 bits): camera 783,
// grass 995; unmarked grass 469.
TEST(kc_programs, marks_survive_jpeg_at_quality_90)
{
    if (!have_jpeg_tools())
        GTEST_SKIP() << "pnmtojpeg and jpegtopnm (netpbm) not installed";
    // recovered_bits appends the file name after this text, and sh -c passes the first word after
    // the script as $0. The inner quotes keep the whole pipe in one command, so the redirection
    // added behind it catches the final image.
    const std::string jpeg = "sh -c 'pnmtojpeg -quality=90 \"$0\" | jpegtopnm'";
    for (const char* image : {"images/camera.pgm", "images/grass.pgm"}) {
        const int attacked = recovered_bits(data_path(image), 1000, jpeg);
        EXPECT_GE(attacked, std::string(image) == "images/grass.pgm" ? 980 : 740) << image;
    }
    // Unmarked: extract straight from the original.
    scratch_dir dir;
    // Same payload seed, length and default signature fields as in recovered_bits, so the unmarked
    // count differs from the others by the missing mark and not by the bits or positions.
    const std::string payload = payload_bytes(125, 11);
    write_file(dir.file("s.sig"), kcsg({.n = 1000, .bits = payload}));
    const tool_result x = run_tool("kc_extract", {"-s", dir.file("s.sig"), data_path("images/grass.pgm")});
    ASSERT_EQ(x.status, 0);
    const int unmarked = matching_bits(payload, kcwm_payload(x.out, 1000), 1000);
    // Chance gives about 500 of 1000 with a standard deviation near 16, so 420 to 580 leaves five
    // deviations on either side and still lies far below the marked results.
    EXPECT_GT(unmarked, 420);
    EXPECT_LT(unmarked, 580);
}

}  // namespace
