/*
 * Composes signature and watermark files as byte strings and takes watermark files apart again.
 * The builders pass their header fields through lines(), which ends each with a newline, and then
 * append the body: value text as given, or for the seeded formats the seed line and packed bytes
 * from packed_body(). The readers recompute sizes and offsets from the bit count and report a
 * mismatch as a non-fatal test failure, so they still return a value to the caller.
 */
#include "sig_files.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string lines(std::initializer_list<std::string> fields)
{
    // An empty field still takes a line of its own, so an empty filter_file keeps the later lines
    // in their places.
    std::string s;
    for (const std::string& f : fields)
        s += f + "\n";
    return s;
}

std::string num(int v) { return std::to_string(v); }

// The seed line, the packed bytes and the closing newline.
std::string packed_body(int seed, const std::string& bits) { return num(seed) + "\n" + bits + "\n"; }

}  // namespace

std::string real(double v)
{
    char text[64];
    // The size bound cuts the text at 63 characters, which matters only for very large values.
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

std::string value_lines(const std::vector<double>& values)
{
    std::string s;
    for (const double v : values)
        s += real(v) + "\n";
    return s;
}

std::string byte_string(std::initializer_list<int> values)
{
    std::string s;
    // push_back stores a byte of 0 like any other; appending a C string would stop there.
    for (const int b : values)
        s.push_back(static_cast<char>(b));
    return s;
}

// For i = 10 this reads byte 1 and shifts by 2. Where char is signed, a byte above 127 becomes a
// negative int, but the mask still picks the right bit.
int bit_of(const std::string& packed, int i) { return (packed[i / 8] >> (i % 8)) & 1; }

std::string kisg(const kisg_fields& f)
{
    return lines({f.magic, num(f.n), f.alpha, f.alpha_approx, num(f.level), num(f.method), num(f.filter),
                  f.filter_file}) +
           f.values;
}

std::string xasg(const xasg_fields& f)
{
    return lines({f.magic, num(f.n), f.alpha, num(f.level), num(f.method), num(f.filter), f.filter_file}) +
           f.values;
}

std::string zhsg(const zhsg_fields& f)
{
    return lines({f.magic, num(f.n), f.alpha, num(f.level), num(f.method), num(f.filter), f.filter_file}) +
           f.values;
}

std::string dgsg(const dgsg_fields& f)
{
    return lines({f.magic, num(f.n), num(f.levels), f.alpha, f.cast_threshold, f.detect_threshold,
                  num(f.method), num(f.filter), f.filter_file}) +
           f.values;
}

std::string wgsg(const wgsg_fields& f)
{
    return lines({f.magic, num(f.n), f.alpha, f.beta, num(f.method), num(f.filter), f.filter_file}) + f.values;
}

std::string cxsg(const cxsg_fields& f)
{
    return lines({f.magic, num(f.n), f.alpha, f.mean, f.deviation}) + f.values;
}

std::string cvsg(const cvsg_fields& f)
{
    return lines({f.magic, num(f.n), f.alpha, num(f.method), num(f.filter), f.filter_file}) + f.values;
}

std::string xesg(const xesg_fields& f)
{
    // The level line comes last here, after the filter file, while kisg, xasg and zhsg put it
    // before the method. The order of this list is the order in the file.
    return lines({f.magic, num(f.n), f.strength, num(f.method), num(f.filter), f.filter_file, num(f.level)}) +
           packed_body(f.seed, f.bits);
}

std::string kcsg(const kcsg_fields& f)
{
    return lines({f.magic, num(f.n), f.strength, num(f.quality)}) + packed_body(f.seed, f.bits);
}

std::string fr2sg(const fr2sg_fields& f)
{
    return lines({f.magic, num(f.n), f.alpha, f.gamma}) + packed_body(f.seed, f.bits);
}

std::string brsg(const brsg_fields& f)
{
    return lines({f.magic, num(f.n), num(f.skip), num(f.pattern1), num(f.pattern2), f.strength,
                  f.noise_threshold, f.slope_threshold, num(f.block_size)}) +
           packed_body(f.seed, f.bits);
}

std::string kiwm(int m, const std::string& values, const std::string& magic)
{
    return lines({magic, num(m)}) + values;
}

std::string kcwm(int m, const std::string& bits, const std::string& magic)
{
    return lines({magic, num(m)}) + bits + "\n";
}

std::string xewm(int m, const std::string& bits, const std::string& magic) { return kcwm(m, bits, magic); }

std::string brwm(int m, const std::string& bits, const std::string& magic)
{
    // The bits stay outside lines() because this format has no newline after them; kcwm() adds
    // one.
    return lines({magic, num(m)}) + bits;
}

std::string fr2wm(int low_count, const std::string& low_bits, int mid_count, const std::string& mid_bits,
                  const std::string& magic)
{
    return lines({magic, num(low_count), low_bits, num(mid_count), mid_bits});
}

std::vector<double> kiwm_values(const std::string& file)
{
    std::istringstream in(file);
    std::string magic;
    // If the file ends before the count, m keeps -1, which no vector size equals, so the size
    // check below fails.
    int m = -1;
    in >> magic >> m;
    EXPECT_EQ(magic, "KIWM");
    std::vector<double> v;
    double x;
    // Stops at the end or at the first text that is no number. "KIWM\n3\n0.5\n" gives one value
    // against a count of 3.
    while (in >> x)
        v.push_back(x);
    EXPECT_EQ(static_cast<int>(v.size()), m);
    return v;
}

std::string packed_payload(const std::string& file, const std::string& magic, int m)
{
    const std::string head = lines({magic, num(m)});
    EXPECT_EQ(file.substr(0, head.size()), head);
    // Rounds up to whole bytes: m = 12 takes (12 + 7) / 8 = 2. Bytes after the payload are not
    // looked at; packed_watermark() is the reader that checks the full length.
    return file.substr(head.size(), static_cast<std::size_t>((m + 7) / 8));
}

std::string payload_bytes(int count, unsigned seed)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps, which supplies the modulus of the sequence. The step comes
        // before the byte is taken, so the first byte already differs from the seed's own top
        // byte.
        seed = seed * 1664525u + 1013904223u;
        s.push_back(static_cast<char>(seed >> 24));
    }
    return s;
}

int matching_bits(const std::string& a, const std::string& b, int n)
{
    int same = 0;
    // The comparison binds tighter than +=, so each equal pair adds 1. Both strings must hold at
    // least n bits.
    for (int i = 0; i < n; ++i)
        same += bit_of(a, i) == bit_of(b, i);
    return same;
}

packed_file packed_watermark(const std::string& file, const std::string& magic)
{
    packed_file w;
    EXPECT_EQ(file.substr(0, magic.size() + 1), magic + "\n");
    const auto eol = file.find('\n', magic.size() + 1);
    // Without the end of the count line there are no offsets to work with, so the result keeps its
    // count of -1 and empty bits.
    if (eol == std::string::npos) {
        ADD_FAILURE() << "no count line in " << magic << " file";
        return w;
    }
    w.count = std::atoi(file.substr(magic.size() + 1, eol - magic.size() - 1).c_str());
    const std::size_t bytes = static_cast<std::size_t>((w.count + 7) / 8);
    // The last 1 is the closing newline. For "XEWM", count 12, eol is 7 and the size must be 7 + 1
    // + 2 + 1 = 11.
    EXPECT_EQ(file.size(), eol + 1 + bytes + 1) << "count " << w.count;
    EXPECT_EQ(file.back(), '\n');
    // eol + 1 is at most the file size, so a short file gives fewer bytes here and no exception.
    w.bits = file.substr(eol + 1, bytes);
    return w;
}

fr2_sets fr2wm_sets(const std::string& file, int n)
{
    const std::size_t bytes = static_cast<std::size_t>((n + 7) / 8);
    const std::string count = num(n) + "\n";
    fr2_sets w;
    // 6 is the length of "FR2WM\n". For n = 9 each set takes 2 bytes of count line, 2 of bits and
    // a newline: 6 + 2 * 5 = 16.
    EXPECT_EQ(file.size(), 6 + 2 * (count.size() + bytes + 1));
    // The offsets below are fixed by n, so a file of another size must not reach them: substr
    // throws when it starts past the end.
    if (file.size() != 6 + 2 * (count.size() + bytes + 1))
        return w;
    EXPECT_EQ(file.substr(0, 6), "FR2WM\n");
    EXPECT_EQ(file.substr(6, count.size()), count);
    w.low = file.substr(6 + count.size(), bytes);
    // Index of the newline that closes the low set, 10 for n = 9. The next check covers it
    // together with the second count line, and the medium bits start at 13.
    const std::size_t second = 6 + count.size() + bytes;
    EXPECT_EQ(file.substr(second, 1 + count.size()), "\n" + count);
    w.med = file.substr(second + 1 + count.size(), bytes);
    EXPECT_EQ(file.back(), '\n');
    return w;
}
