// br_embed and br_extract on hand-built signature files, small fixtures and
// the real images of the data folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testkit.h"

namespace {

// A BRSG file of n bits with skip flag k and block size b, the other
// fields the generator's defaults.
brsg_fields with_n(int n, int k = 0, int b = 8) { return {.n = n, .skip = k, .block_size = b}; }

// A BRSG file of the fields with the packed bytes `bits`.
std::string brsg_of(brsg_fields f, const std::string& bits, const std::string& magic = "BRSG")
{
    f.bits = bits;
    f.magic = magic;
    return brsg(f);
}

// The pixel origins named by the "... in block at (x/y)" lines.
std::vector<std::pair<int, int>> blocks_named(const std::string& err)
{
    std::vector<std::pair<int, int>> out;
    std::istringstream lines(err);
    std::string line;
    while (std::getline(lines, line)) {
        const auto at = line.find("in block at (");
        int x, y;
        if (at != std::string::npos && std::sscanf(line.c_str() + at, "in block at (%d/%d)", &x, &y) == 2)
            out.emplace_back(x, y);
    }
    return out;
}

// The bit matches that br_compare reports ("bit matches: m/n").
int compare_matches(const std::string& sig, const std::string& wm)
{
    const tool_result c = run_tool("br_compare", {"-s", sig, wm});
    EXPECT_EQ(c.status, 0) << c.err;
    int m = -1, n = -1;
    EXPECT_EQ(std::sscanf(c.out.c_str(), "bit matches: %d/%d", &m, &n), 2) << c.out;
    return m;
}

std::string usage_of(const std::string& tool, bool extractor)
{
    return "usage: " + tool +
           " [-b n] [-h] [-k] [-n n] [-o file] [-pP n] [-q n] [-tT n] [-v n] -s file file\n"
           "\t-b n\t\tblock size\n"
           "\t-h\t\tprint usage\n"
           "\t-k\t\tdisable block skipping\n" +
           (extractor ? "\t-n n\t\tnumber of signature bits to detect\n"
                      : "\t-n n\t\tnumber of signature bits to embed\n") +
           (extractor ? "\t-o file\t\textracted signature file\n" : "\t-o file\t\toutput (watermarked) file\n") +
           "\t-p n\t\tpattern type for zone 1\n"
           "\t-P n\t\tpattern type for zone 2\n"
           "\t-q n\t\tsignature strength\n" +
           (extractor ? "\t-s file\t\tembedded signature\n" : "\t-s file\t\tsignature to embed in input image\n") +
           "\t-t n\t\tthreshold for noise\n"
           "\t-T n\t\tthreshold for slope\n"
           "\t-v n\t\tverbosity level\n";
}

const char* const tools[] = {"br_embed", "br_extract"};

TEST(br_programs, usage_text)
{
    scratch_dir dir;
    write_file(dir.file("a.pgm"), flat_pgm(8, 8, 1));
    for (const std::string tool : tools)
        check_usage(tool, usage_of(tool, tool == "br_extract"), {{"-h"}, {"-?"}, {dir.file("a.pgm"), dir.file("a.pgm")}},
                    {{"-x"}});
}

class br_refusals : public ::testing::TestWithParam<pair_refusal> {};

TEST_P(br_refusals, one_message_and_status_1) { run_pair_refusal(GetParam(), "br_embed", "br_extract"); }

const std::string good_sig = brsg_of(with_n(8), "\x5a");
const std::string img64 = texture_pgm(64, 64);
const std::vector<std::string> std_args = {"-s", "@s.sig", "@in.pgm"};

std::vector<std::string> with(std::vector<std::string> front)
{
    front.insert(front.end(), std_args.begin(), std_args.end());
    return front;
}

INSTANTIATE_TEST_SUITE_P(
    cases, br_refusals,
    ::testing::Values(
        pair_refusal{"no_signature_option", good_sig, img64, {"@in.pgm"},
                "signature file not specified, use -s file option\n"},
        pair_refusal{"input_missing", good_sig, img64, {"-s", "@s.sig", "@none.pgm"},
                "unable to open input file @none.pgm\n"},
        pair_refusal{"signature_missing", good_sig, img64, {"-s", "@none.sig", "@in.pgm"},
                "unable to open signature file @none.sig\n"},
        pair_refusal{"output_unwritable", good_sig, img64, with({"-o", "@no/dir/out"}),
                "unable to open output file @no/dir/out\n"},
        pair_refusal{"magic_three_letters", brsg_of(with_n(8), "x", "BRSx"), img64, std_args,
                "invalid signature file @s.sig\n"},
        pair_refusal{"magic_of_other_method", brsg_of(with_n(8), "x", "KCSG"), img64, std_args,
                "invalid signature file @s.sig\n"},
        pair_refusal{"ends_before_seed", "BRSG\n8\n0\n1\n2\n7.0\n10.0\n5.0\n8\n", img64, std_args,
                "invalid signature file @s.sig\n"},
        pair_refusal{"ends_after_count", "BRSG\n8\n", img64, std_args, "invalid signature file @s.sig\n"},
        pair_refusal{"count_40000_in_file", brsg_of(with_n(40000), ""), img64, std_args,
                "invalid signature length 40000\n"},
        pair_refusal{"count_negative_in_file", brsg_of(with_n(-1), ""), img64, std_args,
                "invalid signature length -1\n"},
        pair_refusal{"count_option_0", good_sig, img64, with({"-n", "0"}), "invalid signature length 0\n"},
        pair_refusal{"count_option_32769", good_sig, img64, with({"-n", "32769"}),
                "invalid signature length 32769\n"},
        pair_refusal{"block_size_0", brsg_of(with_n(8, 0, 0), "x"), img64, std_args, "block size 0 out of range\n"},
        pair_refusal{"block_size_negative", brsg_of(with_n(8, 0, -8), "x"), img64, std_args,
                "block size -8 out of range\n"},
        pair_refusal{"pattern_option_4", good_sig, img64, with({"-p", "4"}), "pattern type out of range\n"},
        pair_refusal{"pattern_option_0", good_sig, img64, with({"-P", "0"}), "pattern type out of range\n"},
        pair_refusal{"pattern_4_in_file", brsg({.n = 8, .pattern1 = 4, .bits = "x"}), img64, std_args,
                "invalid pattern type specified\n"},
        pair_refusal{"pattern_0_in_file", brsg({.n = 8, .pattern2 = 0, .bits = "x"}), img64, std_args,
                "invalid pattern type specified\n"},
        pair_refusal{"verbosity_negative", good_sig, img64, with({"-v", "-1"}), "verbosity level -1 out of range\n"},
        pair_refusal{"one_bit_more_than_blocks", brsg_of(with_n(65), payload_bytes(9, 1)), img64, std_args,
                "image not large enough to embed 65 bits of signature\n",
                "image not large enough to contain 65 bits of signature\n"},
        pair_refusal{"block_larger_than_image", brsg_of(with_n(1, 0, 128), "x"), img64, std_args,
                "image not large enough to embed 1 bits of signature\n",
                "image not large enough to contain 1 bits of signature\n"},
        // the capacity is tested on the header, before any row is read
        pair_refusal{"capacity_before_rows", brsg_of(with_n(2), "x"), "P5\n8 8\n255\n", std_args,
                "image not large enough to embed 2 bits of signature\n",
                "image not large enough to contain 2 bits of signature\n"}));

// One 4 x 4 block with the classes worked out by hand (t = 10, T = 5,
// pattern type 1 in both zones, q = 7, bit 1): sorted values 10..17 and
// 100..107, Smax 83 at alpha 7; zone 1 = 10..15 (A: 10..13, B: 14, 15),
// zone 2 = 101..107 (A: 104..107, B: 101..103); 16, 17 and 100 stay.
// m*_1A = (12.5 * 6 + 2 * 7) / 6, shifts floor(3.33) = 3, floor(-6.67) = -7,
// floor(1.5) = 1, floor(-2) = -2.
TEST(br_programs, one_block_worked_by_hand)
{
    scratch_dir dir;
    brsg_fields f = with_n(1, 1, 4);
    f.pattern2 = 1;
    write_file(dir.file("s.sig"), brsg_of(f, "\x01"));
    const int in[4][4] = {{10, 11, 100, 101}, {12, 13, 102, 103}, {14, 15, 104, 105}, {16, 17, 106, 107}};
    write_file(dir.file("in.pgm"), pgm_of(4, 4, [&in](int x, int y) { return in[y][x]; }));
    const tool_result e = run_tool("br_embed", {"-v", "9", "-s", dir.file("s.sig"), dir.file("in.pgm")});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err,
              "embedding bit #0 (= 1) in block at (0/0)\n"
              " 10  11 100 101 \n 12  13 102 103 \n 14  15 104 105 \n 16  17 106 107 \n\n"
              " 10  11  12  13 \n 14  15  16  17 \n100 101 102 103 \n104 105 106 107 \n\n"
              "blocktype: 1\n"
              "Smax = 83.000000, alpha = 7, beta- = 6, beta+ = 8\n"
              "  1   1   0   2 \n  1   1   2   2 \n  1   1   2   2 \n  0   0   2   2 \n\n"
              "m_1 = 12.500000, m_1A = 11.500000, m_1B = 14.500000\n"
              "m_2 = 104.000000, m_2A = 105.500000, m_2B = 102.000000\n"
              "m*_1A = 14.833333, m*_1B = 7.833333\n"
              "m*_2A = 107.000000, m*_2B = 100.000000\n"
              "var 3 -7 1 -2\n");
    const int want[4][4] = {{13, 14, 100, 99}, {15, 16, 100, 101}, {7, 8, 105, 106}, {16, 17, 107, 108}};
    EXPECT_EQ(e.out, pgm_of(4, 4, [&want](int x, int y) { return want[y][x]; }));

    // The marked block: Smax 82, zone 1 = 13, 14, 15 (A) and 7, 8 (B),
    // zone 2 = 105..108 (A) and 100, 100, 101 (B); both sigmas positive.
    write_file(dir.file("m.pgm"), e.out);
    const tool_result x = run_tool("br_extract", {"-v", "3", "-s", dir.file("s.sig"), dir.file("m.pgm")});
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(x.err,
              "detecting bit #0 in block at (0/0)\n"
              "blocktype: 1\n"
              "Smax = 82.000000, alpha = 7, beta- = 6, beta+ = 8\n"
              "m_1A = 14.000000, m_1B = 7.500000\n"
              "m_2A = 106.500000, m_2B = 100.333333\n"
              "sigma1 = 6.500000, sigma2 = 6.166667\n"
              "case 1, bit #0 = 1\n");
    EXPECT_EQ(x.out, std::string("BRWM\n1\n\x01"));
}

// The first blocks of seed 269167349 on a grid of 8 x 8 blocks, from the
// generator's sequence: (7,0), (3,6), (5,3), (2,5), (5,6).
TEST(br_programs, draws_blocks_in_order)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), brsg_of(with_n(5, 1), "\x15"));
    write_file(dir.file("in.pgm"), img64);
    const std::vector<std::pair<int, int>> want = {{56, 0}, {24, 48}, {40, 24}, {16, 40}, {40, 48}};
    const tool_result e = run_tool("br_embed", {"-v", "1", "-s", dir.file("s.sig"), "-o", dir.file("m.pgm"), dir.file("in.pgm")});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(blocks_named(e.err), want);
    EXPECT_NE(e.err.find("embedding bit #0 (= 1) in block at (56/0)\n"), std::string::npos);
    EXPECT_NE(e.err.find("embedding bit #1 (= 0) in block at (24/48)\n"), std::string::npos);
    const tool_result x = run_tool("br_extract", {"-v", "1", "-s", dir.file("s.sig"), dir.file("m.pgm")});
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(blocks_named(x.err), want);
}

// 64 x 64 with b = 8 holds 64 blocks: n = 64 with k = 1 fills every block
// once in both programs.
TEST(br_programs, every_block_once)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), brsg_of(with_n(64, 1), payload_bytes(8, 4)));
    write_file(dir.file("in.pgm"), img64);
    const tool_result e = run_tool("br_embed", {"-v", "1", "-s", dir.file("s.sig"), "-o", dir.file("m.pgm"), dir.file("in.pgm")});
    ASSERT_EQ(e.status, 0) << e.err;
    const auto drawn = blocks_named(e.err);
    EXPECT_EQ(drawn.size(), 64u);
    const std::set<std::pair<int, int>> distinct(drawn.begin(), drawn.end());
    EXPECT_EQ(distinct.size(), 64u);
    const tool_result x = run_tool("br_extract", {"-v", "1", "-s", dir.file("s.sig"), dir.file("m.pgm")});
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(blocks_named(x.err), drawn);
    EXPECT_EQ(x.out.size(), 5u + 3u + 8u);
}

// A flat image under k = 0: every block is noise without a usable zone and
// is skipped until none is left. The embedder refuses without writing; the
// extractor warns and writes its one undecided bit as 0.
TEST(br_programs, out_of_blocks)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), brsg_of(with_n(1), "\x01"));
    write_file(dir.file("in.pgm"), flat_pgm(64, 64, 120));
    const tool_result e = run_tool("br_embed", {"-v", "1", "-s", dir.file("s.sig"), dir.file("in.pgm")});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(blocks_named(e.err).size(), 64u);
    const std::string tail = "block skipped\nbr_embed: image not large enough to embed 1 bits of signature\n";
    ASSERT_GT(e.err.size(), tail.size());
    EXPECT_EQ(e.err.substr(e.err.size() - tail.size()), tail);

    const tool_result x = run_tool("br_extract", {"-s", dir.file("s.sig"), dir.file("in.pgm")});
    EXPECT_EQ(x.status, 0);
    EXPECT_EQ(x.err, "br_extract: out of blocks: 1 bits of signature left undecided (0)\n");
    EXPECT_EQ(x.out, std::string("BRWM\n1\n") + '\0');

    // Under k = 1 the same blocks take their bits: 0 in the watermark.
    const tool_result xk = run_tool("br_extract", {"-k", "-v", "1", "-s", dir.file("s.sig"), dir.file("in.pgm")});
    EXPECT_EQ(xk.status, 0);
    EXPECT_EQ(xk.err, "detecting bit #0 in block at (56/0)\nzone 1 unusable\nzone 2 unusable\nblock skipped\n");
    EXPECT_EQ(xk.out, std::string("BRWM\n1\n") + '\0');
    const tool_result ek = run_tool("br_embed", {"-k", "-v", "3", "-s", dir.file("s.sig"), dir.file("in.pgm")});
    EXPECT_EQ(ek.status, 0);
    EXPECT_EQ(ek.err,
              "embedding bit #0 (= 1) in block at (56/0)\n"
              "blocktype: 3\nSmax = 0.000000, alpha = 0, beta- = 0, beta+ = 0\n"
              "zone 1 unusable\nzone 2 unusable\n"
              "m_1 = 0.000000, m_1A = 0.000000, m_1B = 0.000000\n"
              "m_2 = 0.000000, m_2A = 0.000000, m_2B = 0.000000\nvar 0 0 0 0\n");
    EXPECT_TRUE(ek.out == read_file(dir.file("in.pgm")));
}

// n = 0 from the file is refused as -n 0 is, for any block size, even one
// larger than the image: nothing would be marked.
TEST(br_programs, no_bits)
{
    scratch_dir dir;
    write_file(dir.file("in.pgm"), img64);
    for (const int b : {1, 8, 100}) {
        write_file(dir.file("s.sig"), brsg_of(with_n(0, 0, b), ""));
        for (const char* prog : {"br_embed", "br_extract"}) {
            const tool_result r = run_tool(prog, {"-v", "9", "-s", dir.file("s.sig"), dir.file("in.pgm")});
            EXPECT_EQ(r.status, 1) << prog << " " << b;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, std::string(prog) + ": invalid signature length 0\n");
        }
    }
}

// Half flat, half textured: flat blocks are skipped under k = 0 and take a
// bit under k = 1. A file's k of 2 disables skipping as 1 does, in both.
TEST(br_programs, skip_flag_from_file_and_option)
{
    scratch_dir dir;
    write_file(dir.file("in.pgm"), pgm_of(64, 64, [](int x, int y) { return x < 32 ? 90 : (x * 37 + y * 91 + x * y * 7) % 256; }));
    const std::string payload = payload_bytes(3, 9);
    std::string out[3][2];
    for (const int k : {0, 1, 2}) {
        write_file(dir.file("s.sig"), brsg_of(with_n(24, k), payload));
        const tool_result e = run_tool("br_embed", {"-s", dir.file("s.sig"), "-o", dir.file("m.pgm"), dir.file("in.pgm")});
        ASSERT_EQ(e.status, 0) << e.err;
        out[k][0] = read_file(dir.file("m.pgm"));
        const tool_result x = run_tool("br_extract", {"-s", dir.file("s.sig"), dir.file("m.pgm")});
        ASSERT_EQ(x.status, 0) << x.err;
        out[k][1] = x.out;
    }
    EXPECT_TRUE(out[2][0] == out[1][0]);
    EXPECT_EQ(out[2][1], out[1][1]);
    EXPECT_FALSE(out[0][0] == out[1][0]);

    // -k wins over the file's 0.
    write_file(dir.file("s.sig"), brsg_of(with_n(24, 0), payload));
    const tool_result e = run_tool("br_embed", {"-k", "-s", dir.file("s.sig"), dir.file("in.pgm")});
    EXPECT_TRUE(e.out == out[1][0]);
}

// Options and file: -n, -p, -P, -q, -t and -T win over the file, -b is
// ignored; 0 given to -q, -t or -T warns and leaves the file's value.
TEST(br_programs, command_line_and_warnings)
{
    scratch_dir dir;
    const std::string img = data_path("images/grass.pgm");
    const std::string payload = payload_bytes(25, 5);
    write_file(dir.file("a.sig"), brsg_of(with_n(200, 1), payload));
    brsg_fields other = with_n(300, 1);
    other.pattern1 = 3;
    other.pattern2 = 3;
    other.strength = "3.0";
    other.noise_threshold = "20.0";
    other.slope_threshold = "2.0";
    write_file(dir.file("b.sig"), brsg_of(other, payload + payload_bytes(13, 6)));
    const tool_result a = run_tool("br_embed", {"-s", dir.file("a.sig"), img});
    ASSERT_EQ(a.status, 0) << a.err;
    const tool_result b = run_tool("br_embed", {"-b", "16", "-n", "200", "-p", "1", "-P", "2", "-q", "7", "-t", "10",
                                                "-T", "5", "-s", dir.file("b.sig"), img});
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(a.out == b.out);
    const tool_result c = run_tool("br_embed", {"-s", dir.file("b.sig"), img});
    EXPECT_FALSE(a.out == c.out);

    const tool_result w = run_tool("br_embed", {"-q", "0", "-t", "0", "-T", "0", "-s", dir.file("a.sig"), img});
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.err,
              "br_embed: quality factor 0.000000 out of range\n"
              "br_embed: noise threshold 0.000000 out of range\n"
              "br_embed: slope threshold 0.000000 out of range\n");
    EXPECT_TRUE(w.out == a.out);

    // A negative strength is used: category A ends below B for a 1 bit, so
    // the bits read back inverted.
    write_file(dir.file("m.pgm"), a.out);
    const tool_result n = run_tool("br_embed", {"-q", "-7", "-s", dir.file("a.sig"), "-o", dir.file("neg.pgm"), img});
    EXPECT_EQ(n.err, "br_embed: quality factor -7.000000 out of range\n");
    for (const auto& [marked, wm] : {std::pair{"m.pgm", "a.wm"}, {"neg.pgm", "neg.wm"}}) {
        const tool_result x = run_tool("br_extract", {"-s", dir.file("a.sig"), "-o", dir.file(wm), dir.file(marked)});
        ASSERT_EQ(x.status, 0) << x.err;
    }
    EXPECT_GT(compare_matches(dir.file("a.sig"), dir.file("a.wm")), 170);
    EXPECT_LT(compare_matches(dir.file("a.sig"), dir.file("neg.wm")), 30);

    // The extractor's result depends neither on the stored bits nor on q.
    brsg_fields q9 = with_n(200, 1);
    q9.strength = "9.5";
    write_file(dir.file("c.sig"), brsg_of(q9, payload_bytes(25, 77)));
    const tool_result xa = run_tool("br_extract", {"-s", dir.file("a.sig"), dir.file("m.pgm")});
    const tool_result xc = run_tool("br_extract", {"-s", dir.file("c.sig"), dir.file("m.pgm")});
    const tool_result xq = run_tool("br_extract", {"-q", "-2", "-s", dir.file("a.sig"), dir.file("m.pgm")});
    EXPECT_EQ(xa.out, xc.out);
    EXPECT_EQ(xa.out, xq.out);
}

// A payload shorter than its count is taken as it is, its missing bits 0;
// -n above the file's count reads the closing newline (0x0A: bits 0 1 0 1
// 0 0 0 0) as payload.
TEST(br_programs, short_payload_and_closing_newline)
{
    scratch_dir dir;
    write_file(dir.file("in.pgm"), img64);
    const auto bits_told = [](const std::string& err) {
        std::string bits;
        std::istringstream lines(err);
        std::string line;
        int j, bit;
        while (std::getline(lines, line))
            if (std::sscanf(line.c_str(), "embedding bit #%d (= %d)", &j, &bit) == 2)
                bits += static_cast<char>('0' + bit);
        return bits;
    };
    write_file(dir.file("s.sig"), "BRSG\n16\n1\n1\n2\n7.0\n10.0\n5.0\n8\n5\n\xff");
    const tool_result e = run_tool("br_embed", {"-v", "1", "-s", dir.file("s.sig"), dir.file("in.pgm")});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(bits_told(e.err), "1111111100000000");
    write_file(dir.file("s.sig"), brsg_of(with_n(8, 1), "\xff"));
    const tool_result l = run_tool("br_embed", {"-n", "16", "-v", "1", "-s", dir.file("s.sig"), dir.file("in.pgm")});
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(bits_told(l.err), "1111111101010000");
}

// The BRWM file: n, exactly ceil(n/8) bytes, no newline after them; the
// bits above n are 0.
TEST(br_extract, watermark_file_layout)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), brsg_of(with_n(12, 1), "\xff\xff"));
    write_file(dir.file("in.pgm"), img64);
    const tool_result x = run_tool("br_extract", {"-s", dir.file("s.sig"), "-o", dir.file("w"), dir.file("in.pgm")});
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(x.out, "");
    const std::string w = read_file(dir.file("w"));
    ASSERT_EQ(w.size(), 5u + 3u + 2u);
    EXPECT_EQ(w.substr(0, 8), "BRWM\n12\n");
    EXPECT_EQ(static_cast<unsigned char>(w[9]) & 0xf0, 0);
}

// Changed pixels lie only in the blocks named by the -v 1 lines, never right
// of or below the last whole block; the output is raw PGM with the input's
// maxval. rocket.pgm is 640 x 427: with b = 6, columns 636..639 and row 426
// lie outside every block.
TEST(br_embed, changes_only_the_drawn_blocks)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), brsg_of(with_n(2000, 1, 6), payload_bytes(250, 3)));
    const tool_result e = run_tool("br_embed", {"-v", "1", "-s", dir.file("s.sig"), data_path("images/rocket.pgm")});
    ASSERT_EQ(e.status, 0) << e.err;
    const pgm_image in = parse_pgm(read_file(data_path("images/rocket.pgm")));
    const pgm_image out = parse_pgm(e.out);
    EXPECT_EQ(e.out.substr(0, 15), "P5\n640 427\n255\n");
    ASSERT_EQ(out.samples.size(), in.samples.size());
    const auto named = blocks_named(e.err);
    ASSERT_EQ(named.size(), 2000u);
    const std::set<std::pair<int, int>> drawn(named.begin(), named.end());
    int changed = 0;
    for (std::size_t k = 0; k < in.samples.size(); ++k)
        if (in.samples[k] != out.samples[k]) {
            const int x = static_cast<int>(k % 640), y = static_cast<int>(k / 640);
            ASSERT_LT(x, 636);
            ASSERT_LT(y, 426);
            ASSERT_TRUE(drawn.count({x / 6 * 6, y / 6 * 6})) << "sample " << k << " outside the drawn blocks";
            ++changed;
        }
    EXPECT_GT(changed, 10000);
}

// A maxval above 255 is refused, with the conversion named.
TEST(br_embed, refuses_maxval_above_255)
{
    scratch_dir dir;
    write_file(dir.file("s.sig"), brsg_of(with_n(1, 1), "\x01"));
    write_file(dir.file("in.pgm"), pgm_of(16, 8, [](int x, int y) { return x < 8 ? 900 : 300 + (x * 7 + y * 13) % 100; }, 1000));
    const tool_result e = run_tool("br_embed", {"-v", "1", "-s", dir.file("s.sig"), dir.file("in.pgm")});
    ASSERT_EQ(e.status, 1) << e.err;
    EXPECT_EQ(e.err, "br_embed: input image " + dir.file("in.pgm") +
                         " has maxval 1000, above 255: convert it with pamdepth 255\n");
}

// Bits marked into the bundled images at the defaults (1000 bits) and read
// back without attack, as br_compare reports them. From the model of the
// method: about 930 with k = 1; an unmarked image about 500. Under k = 0 one
// skip decision that marking changes shifts every later bit (camera), so
// k = 0 is held to its figure on grass only.
struct real_case {
    const char* image;
    int k;
    int at_least;
};

void PrintTo(const real_case& c, std::ostream* os) { *os << c.image << " k=" << c.k; }

class br_real_images : public ::testing::TestWithParam<real_case> {};

TEST_P(br_real_images, bits_come_back)
{
    const real_case& c = GetParam();
    scratch_dir dir;
    write_file(dir.file("s.sig"), brsg_of(with_n(1000, c.k), payload_bytes(125, 21)));
    const std::string img = data_path(std::string("images/") + c.image + ".pgm");
    const tool_result e = run_tool("br_embed", {"-s", dir.file("s.sig"), "-o", dir.file("m.pgm"), img});
    ASSERT_EQ(e.status, 0) << e.err;
    for (const auto& [input, wm] : {std::pair{dir.file("m.pgm"), dir.file("m.wm")}, {img, dir.file("u.wm")}}) {
        const tool_result x = run_tool("br_extract", {"-s", dir.file("s.sig"), "-o", wm, input});
        ASSERT_EQ(x.status, 0) << x.err;
    }
    EXPECT_GE(compare_matches(dir.file("s.sig"), dir.file("m.wm")), c.at_least) << c.image;
    const int unmarked = compare_matches(dir.file("s.sig"), dir.file("u.wm"));
    EXPECT_GT(unmarked, 430) << c.image;
    EXPECT_LT(unmarked, 570) << c.image;
}

INSTANTIATE_TEST_SUITE_P(cases, br_real_images,
                         ::testing::Values(real_case{"camera", 1, 890}, real_case{"astronaut", 1, 890},
                                           real_case{"grass", 1, 890}, real_case{"grass", 0, 890}));

}  // namespace
