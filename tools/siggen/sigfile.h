// Signature files of the eleven methods: parameter records, the writers used
// by the generators and the one reading rule every reader follows.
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
//    wins over the file; an unreadable field leaves its parameter as it was;
//  - the packed bytes follow exactly the one newline that ends the seed line
//    (a first byte of 0x0A or 0x20 is data, not white space).
// Every refusal ends the run through fail() with status 1.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "bits.h"

// ---- parameter records: the header fields in file order ---------------------

struct ki_params {
    int n = 0;                // watermark length
    double alpha = 0;         // detail subbands
    double alpha_approx = 0;  // approximation subband
    int level = 0;
    int method = -1;          // wavelet filtering method
    int filter = 0;           // filter number
    std::string filter_file;  // filter definition file
    std::vector<double> values;
};

struct xa_params {  // XASG; ZHSG has the same fields
    int n = 0;
    double alpha = 0;
    int level = 0;
    int method = -1;
    int filter = 0;
    std::string filter_file;
    std::vector<double> values;
};
using zh_params = xa_params;

struct dg_params {
    int n = 0;
    int levels = 0;
    double alpha = 0;
    double cast_threshold = 0;
    double detect_threshold = 0;
    int method = -1;
    int filter = 0;
    std::string filter_file;
    std::vector<double> values;
};

struct wg_params {
    int n = 0;
    double alpha = 0;
    double beta = 0;
    int method = -1;
    int filter = 0;
    std::string filter_file;
    std::vector<double> values;
};

struct cx_params {
    int n = 0;
    double alpha = 0;
    double mean = 0;
    double deviation = 0;
    std::vector<double> values;
};

struct cv_params {
    int n = 0;
    double alpha = 0;
    int method = -1;
    int filter = 0;
    std::string filter_file;
    std::vector<double> values;
};

// Bit formats: the packed bits live in a bit_buffer of the reader's choice.
struct xe_params {
    int n = 0;                // number of signature bits
    double strength = 0;      // embedding strength
    int method = -1;
    int filter = 0;
    std::string filter_file;
    int level = 0;            // embedding level
    int seed = 0;
};

struct kc_params {
    int n = 0;
    double strength = 0;      // signature strength factor
    int quality = 0;          // quantization factor (JPEG quality)
    int seed = 0;
};

struct fr2_params {
    int n = 0;
    double alpha = 0;         // low-frequency strength
    double gamma = 0;         // medium-frequency strength
    int seed = 0;             // the seed value itself
};

struct br_params {
    int n = 0;
    int skip = 0;             // block-skipping flag k (1: skipping disabled)
    int pattern1 = 0;         // pattern type of zone 1
    int pattern2 = 0;         // pattern type of zone 2
    double strength = 0;      // signature strength
    double noise_threshold = 0;
    double slope_threshold = 0;
    int block_size = 0;
    int seed = 0;
};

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

// ---- reading ----------------------------------------------------------------

// An open signature (or watermark) file with what its messages need.
struct sig_source {
    std::FILE* file = nullptr;
    std::string name;
    // Text after "<program>: " when the file is refused, with one %s for the
    // file name: "invalid signature file %s\n" or, in the comparators of
    // real-valued watermarks, "original signature file %s invalid\n".
    const char* invalid_fmt = "invalid signature file %s\n";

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
// (5 when the magic has five letters). Refuses the file otherwise.
void expect_magic(sig_source& src, const char* magic);
// The test alone, for a line already read.
bool magic_matches(const std::string& line, const char* magic);

// One header field.
enum class take { always, if_unset };
struct sig_field {
    enum kind_t { integer, real, method, name, skip_integer, skip_real, skip_name } kind;
    void* target;  // int*, double*, int*, std::string*; null for the skip kinds
    take rule;
};
inline sig_field int_field(int& v, take t = take::if_unset) { return {sig_field::integer, &v, t}; }
inline sig_field real_field(double& v, take t = take::if_unset) { return {sig_field::real, &v, t}; }
inline sig_field method_field(int& v, take t = take::if_unset) { return {sig_field::method, &v, t}; }
inline sig_field name_field(std::string& v, take t = take::if_unset) { return {sig_field::name, &v, t}; }
// Read and dropped ("%*d", "%*lf", "%*[^\n\r]").
inline sig_field skip_int() { return {sig_field::skip_integer, nullptr, take::always}; }
inline sig_field skip_real() { return {sig_field::skip_real, nullptr, take::always}; }
inline sig_field skip_name() { return {sig_field::skip_name, nullptr, take::always}; }

// Reads the fields in order, one line each. A name longer than 255
// characters ends the run. A field whose line is missing or does not hold a
// number leaves its parameter as it was.
void read_header(sig_source& src, std::initializer_list<sig_field> fields);

// The fields of each format in file order, for readers and the generators'
// take-over. `count` is the rule for n (readers: always; take-over: if_unset);
// the seed of the bit formats is always stored.
void read_ki_header(sig_source& src, ki_params& p, take count = take::always);
void read_xa_header(sig_source& src, xa_params& p, take count = take::always);
void read_zh_header(sig_source& src, zh_params& p, take count = take::always);
void read_dg_header(sig_source& src, dg_params& p, take count = take::always);
void read_wg_header(sig_source& src, wg_params& p, take count = take::always);
void read_cx_header(sig_source& src, cx_params& p, take count = take::always);
void read_cv_header(sig_source& src, cv_params& p, take count = take::always);
// Bit formats: the header up to and including the seed line.
void read_xe_header(sig_source& src, xe_params& p, take count = take::always);
void read_kc_header(sig_source& src, kc_params& p, take count = take::always);
void read_fr2_header(sig_source& src, fr2_params& p, take count = take::always);
void read_br_header(sig_source& src, br_params& p, take count = take::always);

// Reads n values ("%lf" each). A count below 0 or above max_count, or a file
// that ends before its n values, refuses the file.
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
// dropped); false at the end of the file.
bool read_line(std::FILE* f, std::string& line);
