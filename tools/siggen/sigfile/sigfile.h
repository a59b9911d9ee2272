// Signature files of the eleven methods (records and field lists in
// sig_formats.h), the writers used by the generators, the one reading rule
// every reader follows, and the extracted-watermark files that the
// extractors write and the comparators read.
//
// A file is a magic line (method code + "SG"), one header field per line in
// the method's fixed order, then either n Gaussian values ("%f\n" each) or a
// seed line followed by ceil(n/8) packed signature bytes and a newline.
//
// Reading rule:
//  - the magic line passes when its leading span of characters drawn from the
//    magic's letters is at least 4 long (5 for FR2SG): a set test, so "GSIK"
//    passes as KISG;
//  - header fields are read one per line; a field is stored either always or
//    only while the reader's parameter is still unset (int 0, real exactly
//    0.0, filtering method negative, empty file name), so the command line
//    wins over the file; a line that is not wholly a number of the field's
//    kind (white space around it aside; NaN and infinities included)
//    refuses the file, stored or not; a line missing at the end of the file
//    leaves its parameter as it was, for the reader's own tests to judge;
//  - the packed bytes follow exactly the one newline that ends the seed line
//    (a first byte of 0x0A or 0x20 is data, not white space).
// Every refusal ends the run through fail() with status 1.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "bits.h"
#include "sig_formats.h"

// ---- writing ----------------------------------------------------------------
// Each writes the magic line, the header and the body; the caller closes the
// stream (close_output). Bit writers take the packed bytes, ceil(n/8) of them.

void write_ki_signature(std::FILE* out, const ki_params& p);
void write_xa_signature(std::FILE* out, const xa_params& p);
void write_zh_signature(std::FILE* out, const zh_params& p);
void write_dg_signature(std::FILE* out, const dg_params& p);
void write_wg_signature(std::FILE* out, const wg_params& p);
void write_cx_signature(std::FILE* out, const cx_params& p);
void write_cv_signature(std::FILE* out, const cv_params& p);
void write_xe_signature(std::FILE* out, const xe_params& p, const unsigned char* bits);
void write_kc_signature(std::FILE* out, const kc_params& p, const unsigned char* bits);
void write_fr2_signature(std::FILE* out, const fr2_params& p, const unsigned char* bits);
void write_br_signature(std::FILE* out, const br_params& p, const unsigned char* bits);

// Number of packed bytes of n bits.
inline int packed_bytes(int n) { return n > 0 ? (n + 7) / 8 : 0; }

// The ceil(n/8) packed bytes as they are, then a newline: the body of the
// bit formats and of the bit watermark files.
void write_packed_bytes(std::FILE* out, int n, const unsigned char* bits);

// ---- reading ----------------------------------------------------------------
// Every line is read with a bound and a longer one refuses the file as soon
// as it passes the bound, so that a device, a pipe or a file without line
// ends is never read on to its end. A carriage return before the newline is
// not counted.

// Longest magic line: 31 characters, or 127 in the tools that take it into
// a 128-character buffer (the KC and BR embedders and extractors, the KC,
// BR and FR2 generators).
constexpr std::size_t magic_line_max = 31;
constexpr std::size_t long_magic_line_max = 127;
// Longest number line (a header field, a count): "%f" of the largest
// finite double with its sign, 317 characters, so that every real the
// generators write is read back. Also the bound of one value word and of
// the white space before it.
constexpr std::size_t number_line_max = 1 + 309 + 1 + 6;

// An open signature (or watermark) file with what its messages need.
struct sig_source {
    std::FILE* file = nullptr;
    std::string name;
    // Text after "<program>: " when the file is refused, with one %s for the
    // file name: "invalid signature file %s\n" or, in the comparators of
    // real-valued watermarks, "original signature file %s invalid\n".
    const char* invalid_fmt = "invalid signature file %s\n";
    // Longest magic line taken (magic_line_max or long_magic_line_max).
    std::size_t magic_line = magic_line_max;

    sig_source() = default;
    sig_source(sig_source&& o) noexcept;
    sig_source& operator=(sig_source&& o) noexcept;
    sig_source(const sig_source&) = delete;
    sig_source& operator=(const sig_source&) = delete;
    ~sig_source();  // closes the file
    explicit operator bool() const { return file != nullptr; }

    // Refuses the file with invalid_fmt (status 1).
    [[noreturn]] void refuse() const;
    void close();
};

enum class sig_mode { text, binary };

// Opens a signature file named by an option; a name over 255 characters or a
// file that cannot be opened ends the run ("unable to open signature file %s").
sig_source open_signature(const char* name, sig_mode mode);
// The same on an already open stream (standard input), with its name.
sig_source adopt_stream(std::FILE* f, const char* name);

// Span test of the magic line: the whole first line is consumed; the leading
// span of characters drawn from the magic's letters must be at least 4 long
// (5 when the magic has five letters). Refuses the file otherwise, and when
// the line is longer than src.magic_line.
void expect_magic(sig_source& src, const char* magic);
// The test alone, for a line already read.
bool magic_matches(const std::string& line, const char* magic);

// How a walk over a field list treats the fields (see field_kind).
enum class field_use {
    read,       // a reader of the file: the count and the seed always, the rest while unset
    take_over,  // a generator's take-over: the count too only while unset; no seed line
    skip,       // read and drop every line after the count (already read), seed included
};

// The reading rule for one field at a time, as a visitor of a field list:
// one line per field; a numeric line that is not wholly a number of its
// kind, or longer than number_line_max, refuses the file; a field whose line
// is missing leaves its member as it was, and once the file has ended no
// later line is read. A name longer than 255 characters ends the run ("file
// name in %s too long").
class field_reader {
public:
    field_reader(sig_source& src, field_use use) : src_(src), use_(use) {}
    void operator()(int& v, field_kind kind);
    void operator()(double& v, field_kind kind);
    void operator()(std::string& v, field_kind kind);

private:
    // The field's line into line_; false when the field is not read.
    bool next_line(field_kind kind);
    // Whether the line read for the field is stored in it.
    bool stores(field_kind kind, bool unset) const;

    sig_source& src_;
    field_use use_;
    bool ended_ = false;
    std::string line_;
};

// Reads the header fields of a record's format, the magic line already read.
template <class P>
void read_fields(sig_source& src, P& p, field_use use)
{
    visit_fields(p, field_reader(src, use));
}

// The count line (n, the first field of every format) as read_fields reads
// it, so that a reader can test n before it reads the rest of the header.
int read_count_field(sig_source& src);
// The rest of the header after that count line, as read_fields reads it.
template <class P>
void read_fields_after_count(sig_source& src, P& p)
{
    field_reader reader(src, field_use::read);
    visit_fields(p, [&reader](auto& member, field_kind kind) {
        if (kind != field_kind::count)
            reader(member, kind);
    });
}

// The header of each format in file order, up to and including the seed line
// of the bit formats, as every reader reads it (field_use::read).
void read_ki_header(sig_source& src, ki_params& p);
void read_xa_header(sig_source& src, xa_params& p);
void read_zh_header(sig_source& src, zh_params& p);
void read_dg_header(sig_source& src, dg_params& p);
void read_wg_header(sig_source& src, wg_params& p);
void read_cx_header(sig_source& src, cx_params& p);
void read_cv_header(sig_source& src, cv_params& p);
void read_xe_header(sig_source& src, xe_params& p);
void read_kc_header(sig_source& src, kc_params& p);
void read_fr2_header(sig_source& src, fr2_params& p);
void read_br_header(sig_source& src, br_params& p);

// What a bit comparator does once it has read the count: reads and drops
// the rest of the header of P's format, the seed line included.
template <class P>
void skip_fields(sig_source& src)
{
    P p{};
    read_fields(src, p, field_use::skip);
}

// Reads n values ("%lf" each: white space, then a word that must be wholly
// a finite decimal real). A count below 0 or above max_count, a file that
// ends before its n values, a word that is not such a number, or a word or
// a run of white space longer than number_line_max, refuses the file.
std::vector<double> read_values(sig_source& src, int n, int max_count);

// Reads the ceil(n/8) packed bytes that follow the seed line, and the closing
// newline, into dest. A count below 0 or above 32768 bits, or a file that
// ends before its bytes, refuses the file.
void read_packed_bits(sig_source& src, int n, bit_buffer& dest);
// The same for a method that takes a short payload as it is: the bytes
// that are there are read, the missing ones are left 0 in dest; then one
// character is read as the closing newline.
void read_available_bits(sig_source& src, int n, bit_buffer& dest);

// Reads one line (without its newline; a trailing carriage return is
// dropped) of at most `longest` characters; false at the end of the file.
// A longer line refuses the file once its first longest + 1 characters are
// read.
bool read_line(sig_source& src, std::string& line, std::size_t longest);

// ---- extracted-watermark files ----------------------------------------------
// A magic line (method code + "WM"), a count line "%d", then either that many
// values, "%f\n" each, or the ceil(count/8) packed bytes and a newline.

// Count line and values.
void write_value_block(std::FILE* out, const double* values, int count);
// Magic line, count line and values.
void write_value_watermark(std::FILE* out, const char* magic, const double* values, int count);

// Reads a line holding wholly one integer of int's range ("%d"); a missing
// line, any other line or one longer than number_line_max refuses the file
// with its invalid-file message.
int read_int_line(sig_source& src);
// The same for a count line: a count below 0 refuses the file too.
int read_count(sig_source& src);
// Reads one real value as read_values does; a file that ends first, a word
// that is not wholly a decimal real, NaN or an infinity, refuses the file.
// The white space after the word is left in the file.
double read_value(sig_source& src);

// Magic line, count line, packed bytes and (unless the format has none, as
// BRWM) a newline.
enum class final_newline { yes, no };
void write_bit_watermark(std::FILE* out, const char* magic, int n, const bit_buffer& bits,
                         final_newline end = final_newline::yes);
// Checks the magic line (span test), reads the count line and the packed
// bytes into dest; returns the count. A bad magic, a count outside 0..32768
// or a file shorter than its count refuses the file.
int read_bit_watermark(sig_source& src, const char* magic, bit_buffer& dest);
