// The reading rule of signature and watermark files (see sigfile.h).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "diag.h"
#include "sigfile.h"
#include "startup.h"

namespace {

bool is_white(int c) { return c != EOF && std::isspace(c) != 0; }

// One real of a file as fscanf's "%lf" takes it, within bounds: the white
// space before it (at most number_line_max characters), then the word up to
// the next white space (at most number_line_max characters), which must be
// wholly a finite decimal real ("0.5x" and "0x10" are not). The white
// space after the word stays in the file. False at the end of the file and
// for anything else, NaN and infinities included, which no reader takes.
bool scan_real(std::FILE* f, double& v)
{
    int c = std::getc(f);
    for (std::size_t blanks = 0; is_white(c); c = std::getc(f))
        if (++blanks > number_line_max)
            return false;
    std::string word;
    for (; c != EOF && !is_white(c); c = std::getc(f)) {
        if (word.size() == number_line_max)
            return false;
        word.push_back(static_cast<char>(c));
    }
    if (c != EOF)
        std::ungetc(c, f);
    if (word.empty())
        return false;
    return parse_whole_real(word.c_str(), v) && std::isfinite(v);
}

enum class line_read { ended, whole, too_long };

// One line without its newline and a carriage return before it, of at most
// `longest` characters. Reading stops as soon as the line proves longer
// (too_long, the characters read so far in `line`), so no line costs more
// than longest + 2 characters of input.
line_read read_bounded_line(std::FILE* f, std::string& line, std::size_t longest)
{
    line.clear();
    int c = std::getc(f);
    if (c == EOF)
        return line_read::ended;
    for (; c != EOF && c != '\n'; c = std::getc(f)) {
        if (line.size() > longest)  // room for one carriage return
            return line_read::too_long;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line.size() > longest ? line_read::too_long : line_read::whole;
}

// A name line: the name ends at a carriage return as at the newline, and
// what follows a carriage return on the line is dropped.
constexpr std::size_t name_line_max = max_file_name + 1 + number_line_max;

std::string name_of_line(const std::string& line) { return line.substr(0, line.find('\r')); }

void check_name_length(const sig_source& src, const std::string& name)
{
    if (name.size() > static_cast<std::size_t>(max_file_name))
        fail("file name in %s too long (more than %d characters)\n", src.name.c_str(),
             max_file_name);
}

}  // namespace

bool read_line(sig_source& src, std::string& line, std::size_t longest)
{
    switch (read_bounded_line(src.file, line, longest)) {
    case line_read::ended: return false;
    case line_read::whole: return true;
    case line_read::too_long: break;
    }
    src.refuse();
}

sig_source::sig_source(sig_source&& o) noexcept
    : file(std::exchange(o.file, nullptr)),
      name(std::move(o.name)),
      invalid_fmt(o.invalid_fmt),
      magic_line(o.magic_line)
{
}

sig_source& sig_source::operator=(sig_source&& o) noexcept
{
    if (this != &o) {
        close();
        file = std::exchange(o.file, nullptr);
        name = std::move(o.name);
        invalid_fmt = o.invalid_fmt;
        magic_line = o.magic_line;
    }
    return *this;
}

sig_source::~sig_source() { close(); }

void sig_source::close()
{
    // Standard input can come in through adopt_stream and is left open; any other adopted stream
    // is closed here. Clearing file makes a second close harmless.
    if (file && file != stdin)
        std::fclose(file);
    file = nullptr;
}

void sig_source::refuse() const { fail(invalid_fmt, name.c_str()); }

sig_source open_signature(const char* name, sig_mode mode)
{
    sig_source src;
    src.file = open_named(name, "signature", mode == sig_mode::binary ? "rb" : "r");
    src.name = name;
    return src;
}

sig_source adopt_stream(std::FILE* f, const char* name)
{
    sig_source src;
    src.file = f;
    src.name = name;
    return src;
}

bool magic_matches(const std::string& line, const char* magic)
{
    const std::size_t need = std::strlen(magic) >= 5 ? 5 : 4;
    // Order and repetition do not matter: for KISG, "KKKK" passes, while "KCSG" stops at C with a
    // span of 1 and fails. For FR2SG, "FR2S" spans 4 and falls short of 5.
    return std::strspn(line.c_str(), magic) >= need;
}

void expect_magic(sig_source& src, const char* magic)
{
    std::string line;
    if (!read_line(src, line, src.magic_line) || !magic_matches(line, magic))
        src.refuse();
}

bool field_reader::next_line(field_kind kind)
{
    if (ended_ || (kind == field_kind::count && use_ == field_use::skip) ||
        (kind == field_kind::seed && use_ == field_use::take_over))
        return false;
    const bool name = kind == field_kind::name;
    switch (read_bounded_line(src_.file, line_, name ? name_line_max : number_line_max)) {
    case line_read::ended:
        ended_ = true;  // the remaining members stay as they are
        return false;
    case line_read::whole:
        return true;
    case line_read::too_long:
        if (name)
            check_name_length(src_, name_of_line(line_));
        break;
    }
    src_.refuse();
}

bool field_reader::stores(field_kind kind, bool unset) const
{
    // Example: with n already 64 and 128 in the file, read stores 128 but take_over keeps 64; with
    // n at 0 both store 128.
    switch (use_) {
    case field_use::skip: return false;
    case field_use::take_over: return unset;
    case field_use::read: return kind == field_kind::count || kind == field_kind::seed || unset;
    }
    return false;
}

// A numeric line is wholly one number of its kind, stored or not: anything
// else (a word, "1e3" for an integer, NaN or an infinity) refuses the file.
void field_reader::operator()(int& v, field_kind kind)
{
    const bool unset = kind == field_kind::method ? v < 0 : v == 0;
    int x = 0;
    if (!next_line(kind))
        return;
    if (!parse_whole_int(line_.c_str(), x))
        src_.refuse();
    if (stores(kind, unset))
        v = x;
}

void field_reader::operator()(double& v, field_kind kind)
{
    double x = 0;
    if (!next_line(kind))
        return;
    if (!parse_whole_real(line_.c_str(), x) || !std::isfinite(x))
        src_.refuse();
    if (stores(kind, v == 0.0))
        v = x;
}

void field_reader::operator()(std::string& v, field_kind kind)
{
    if (!next_line(kind))
        return;
    std::string name = name_of_line(line_);
    check_name_length(src_, name);
    if (stores(kind, v.empty()))
        v = std::move(name);
}

int read_count_field(sig_source& src)
{
    int n = 0;
    field_reader(src, field_use::read)(n, field_kind::count);
    return n;
}

void read_ki_header(sig_source& src, ki_params& p) { read_fields(src, p, field_use::read); }
void read_xa_header(sig_source& src, xa_params& p) { read_fields(src, p, field_use::read); }
// zh_params is an alias of xa_params, so this walks the same field list as read_xa_header; only
// the magic line tells the two formats apart.
void read_zh_header(sig_source& src, zh_params& p) { read_fields(src, p, field_use::read); }
void read_dg_header(sig_source& src, dg_params& p) { read_fields(src, p, field_use::read); }
void read_wg_header(sig_source& src, wg_params& p) { read_fields(src, p, field_use::read); }
void read_cx_header(sig_source& src, cx_params& p) { read_fields(src, p, field_use::read); }
void read_cv_header(sig_source& src, cv_params& p) { read_fields(src, p, field_use::read); }
void read_xe_header(sig_source& src, xe_params& p) { read_fields(src, p, field_use::read); }
void read_kc_header(sig_source& src, kc_params& p) { read_fields(src, p, field_use::read); }
void read_fr2_header(sig_source& src, fr2_params& p) { read_fields(src, p, field_use::read); }
void read_br_header(sig_source& src, br_params& p) { read_fields(src, p, field_use::read); }

std::vector<double> read_values(sig_source& src, int n, int max_count)
{
    // The range is checked before the allocation, as a negative n would convert to a huge size.
    // With n at 0 nothing is read and the vector is empty.
    if (n < 0 || n > max_count)
        src.refuse();
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v)
        if (!scan_real(src.file, x))
            src.refuse();
    return v;
}

namespace {

// The ceil(n/8) payload bytes and the closing newline; a short payload is
// refused, or (take_short) kept with its missing bytes 0.
void read_payload(sig_source& src, int n, bit_buffer& dest, bool take_short)
{
    // This bound keeps the fread below within dest. For n = 12, two bytes are read.
    if (n < 0 || n > bit_buffer_bits)
        src.refuse();
    const auto count = static_cast<std::size_t>(packed_bytes(n));
    const std::size_t got = std::fread(dest.data(), 1, count, src.file);
    if (got != count) {
        if (!take_short)
            src.refuse();
        // Only the missing bytes up to count are cleared; anything in dest beyond count keeps its
        // former content.
        std::fill(dest.begin() + static_cast<std::ptrdiff_t>(got),
                  dest.begin() + static_cast<std::ptrdiff_t>(count), 0);
    }
    // The character is not examined, so a file that ends right after its bytes is accepted too.
    std::getc(src.file);  // the closing newline
}

}  // namespace

void read_packed_bits(sig_source& src, int n, bit_buffer& dest)
{
    read_payload(src, n, dest, false);
}

void read_available_bits(sig_source& src, int n, bit_buffer& dest)
{
    read_payload(src, n, dest, true);
}

int read_int_line(sig_source& src)
{
    std::string line;
    int v = 0;
    if (!read_line(src, line, number_line_max) || !parse_whole_int(line.c_str(), v))
        src.refuse();
    return v;
}

int read_count(sig_source& src)
{
    const int v = read_int_line(src);
    if (v < 0)
        src.refuse();
    return v;
}

double read_value(sig_source& src)
{
    double v = 0;
    if (!scan_real(src.file, v))
        src.refuse();
    return v;
}

int read_bit_watermark(sig_source& src, const char* magic, bit_buffer& dest)
{
    expect_magic(src, magic);
    const int n = read_count(src);
    // The upper limit of the count is checked in this call, before dest is written.
    read_packed_bits(src, n, dest);
    return n;
}
