// Signature and watermark files for the tests, written out field by field
// from the formats' layout (not with the toolkit's writers, whose faults a
// fixture made by them would hide).
//
// Each signature builder takes a record of the format's lines in file order:
// the magic line, the header fields, then the body. Reals are text, so that a
// test can write "5.0" or "-1.5" as well as the six decimals the generators
// write (real() gives those); the defaults are the generators' defaults.
// Gaussian formats end with `values`, the value lines as they stand
// (value_lines() gives the generators' "%f\n" form); bit formats end with the
// seed line, the packed `bits` as they stand and a newline.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// The first value of the toolkit generator after seeding with 1: the seed
// line that "-S 1" writes into XESG, KCSG and BRSG files.
constexpr int seed_line_of_1 = 269167349;

// "%f" of v: six decimals.
std::string real(double v);
// One "%f\n" line per value.
std::string value_lines(const std::vector<double>& values);
// Bytes from their values, 0 to 255.
std::string byte_string(std::initializer_list<int> values);
// Bit i of packed bytes: bit i mod 8, least significant first, of byte i / 8.
int bit_of(const std::string& packed, int i);

struct kisg_fields {
    std::string magic = "KISG";
    int n = 0;
    std::string alpha = "0.100000";
    std::string alpha_approx = "0.020000";
    int level = 4;
    int method = 2;
    int filter = 1;
    std::string filter_file = "filter.dat";
    std::string values = "";
};
std::string kisg(const kisg_fields& f);

struct xasg_fields {
    std::string magic = "XASG";
    int n = 0;
    std::string alpha = "0.200000";
    int level = 2;
    int method = 2;
    int filter = 1;
    std::string filter_file = "filter.dat";
    std::string values = "";
};
std::string xasg(const xasg_fields& f);

// ZHSG: the XASG lines, another magic and default level.
struct zhsg_fields {
    std::string magic = "ZHSG";
    int n = 0;
    std::string alpha = "0.200000";
    int level = 7;
    int method = 2;
    int filter = 1;
    std::string filter_file = "filter.dat";
    std::string values = "";
};
std::string zhsg(const zhsg_fields& f);

struct dgsg_fields {
    std::string magic = "DGSG";
    int n = 0;
    int levels = 3;
    std::string alpha = "0.200000";
    std::string cast_threshold = "40.000000";
    std::string detect_threshold = "50.000000";
    int method = 2;
    int filter = 1;
    std::string filter_file = "filter.dat";
    std::string values = "";
};
std::string dgsg(const dgsg_fields& f);

struct wgsg_fields {
    std::string magic = "WGSG";
    int n = 0;
    std::string alpha = "0.300000";
    std::string beta = "1.000000";
    int method = 2;
    int filter = 1;
    std::string filter_file = "filter.dat";
    std::string values = "";
};
std::string wgsg(const wgsg_fields& f);

struct cxsg_fields {
    std::string magic = "CXSG";
    int n = 0;
    std::string alpha = "0.300000";
    std::string mean = "0.000000";
    std::string deviation = "1.000000";
    std::string values = "";
};
std::string cxsg(const cxsg_fields& f);

struct cvsg_fields {
    std::string magic = "CVSG";
    int n = 0;
    std::string alpha = "0.100000";
    int method = 2;
    int filter = 1;
    std::string filter_file = "filter.dat";
    std::string values = "";
};
std::string cvsg(const cvsg_fields& f);

struct xesg_fields {
    std::string magic = "XESG";
    int n = 0;
    std::string strength = "0.500000";
    int method = 2;
    int filter = 1;
    std::string filter_file = "filter.dat";
    int level = 5;
    int seed = seed_line_of_1;
    std::string bits = "";
};
std::string xesg(const xesg_fields& f);

struct kcsg_fields {
    std::string magic = "KCSG";
    int n = 0;
    std::string strength = "5.000000";
    int quality = 90;
    int seed = seed_line_of_1;
    std::string bits = "";
};
std::string kcsg(const kcsg_fields& f);

// FR2SG stores the seed itself.
struct fr2sg_fields {
    std::string magic = "FR2SG";
    int n = 0;
    std::string alpha = "0.250000";
    std::string gamma = "1.000000";
    int seed = 1;
    std::string bits = "";
};
std::string fr2sg(const fr2sg_fields& f);

struct brsg_fields {
    std::string magic = "BRSG";
    int n = 0;
    int skip = 0;
    int pattern1 = 1;
    int pattern2 = 2;
    std::string strength = "7.000000";
    std::string noise_threshold = "10.000000";
    std::string slope_threshold = "5.000000";
    int block_size = 8;
    int seed = seed_line_of_1;
    std::string bits = "";
};
std::string brsg(const brsg_fields& f);

// Watermark files. KIWM: magic, count m, the value lines as they stand.
std::string kiwm(int m, const std::string& values, const std::string& magic = "KIWM");
// KCWM and XEWM: magic, count m, the packed bytes as they stand, newline.
std::string kcwm(int m, const std::string& bits, const std::string& magic = "KCWM");
std::string xewm(int m, const std::string& bits, const std::string& magic = "XEWM");
// BRWM: magic, count m, the packed bytes; no newline after them.
std::string brwm(int m, const std::string& bits, const std::string& magic = "BRWM");
// FR2WM: magic, then for the low- and the medium-frequency set the count
// line, the packed bytes and a newline.
std::string fr2wm(int low_count, const std::string& low_bits, int mid_count, const std::string& mid_bits,
                  const std::string& magic = "FR2WM");

// The values of a KIWM file the programs wrote; a malformed file fails the
// current test.
std::vector<double> kiwm_values(const std::string& file);
// The ceil(m/8) packed bytes of a KCWM or XEWM file with count m; the magic
// and count lines are checked.
std::string packed_payload(const std::string& file, const std::string& magic, int m);

// Payload bytes from a fixed linear congruential sequence (x = 1664525 x +
// 1013904223 from `seed`, the top byte of each x): the signature bits of
// the bit-method tests.
std::string payload_bytes(int count, unsigned seed);
// How many of the first n bits of two packed payloads agree.
int matching_bits(const std::string& a, const std::string& b, int n);

// A packed-bit watermark file as the programs write it.
struct packed_file {
    int count = -1;    // the count line
    std::string bits;  // the ceil(count/8) packed bytes
};
// A KCWM or XEWM file: magic, count, exactly ceil(count/8) bytes and a
// newline; anything else fails the current test.
packed_file packed_watermark(const std::string& file, const std::string& magic);

// The two bit sets of an FR2WM file with n bits in each, its layout checked.
struct fr2_sets {
    std::string low, med;
};
fr2_sets fr2wm_sets(const std::string& file, int n);
