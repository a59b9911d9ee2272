// The reading rule of signature and watermark files (see sigfile.h).
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "diag.h"
#include "sigfile.h"

namespace {

// Longest header line kept; the rest of a longer line is read and dropped.
constexpr std::size_t max_line = 4096;

// Reads a leading decimal number and ignores what follows it, so "12abc" gives 12. Values beyond
// int are clamped, 3000000000 becoming 2147483647. Without digits v is left untouched.
bool parse_int(const std::string& s, int& v)
{
    const char* p = s.c_str();
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(p, &end, 10);
    if (end == p)
        return false;
    v = x > INT_MAX ? INT_MAX : x < INT_MIN ? INT_MIN : static_cast<int>(x);
    return true;
}

bool parse_real(const std::string& s, double& v)
{
    const char* p = s.c_str();
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    if (end == p)
        return false;
    v = x;
    return true;
}

// Method 0 is a real choice, so a method counts as unset when negative, while other numbers do so
// at zero. The skip kinds have no target to test.
bool is_unset(const sig_field& f)
{
    switch (f.kind) {
    case sig_field::integer: return *static_cast<int*>(f.target) == 0;
    case sig_field::real: return *static_cast<double*>(f.target) == 0.0;
    case sig_field::method: return *static_cast<int*>(f.target) < 0;
    case sig_field::name: return static_cast<std::string*>(f.target)->empty();
    default: return false;
    }
}

}  // namespace

// Returns false only when the file ends before the first character. An empty line, or a last line
// without a newline, still counts as a line.
bool read_line(std::FILE* f, std::string& line)
{
    line.clear();
    int c = std::getc(f);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n') {
        // Characters beyond the limit are still consumed, so the next call starts at the next
        // line.
        if (line.size() < max_line)
            line.push_back(static_cast<char>(c));
        c = std::getc(f);
    }
    // Lines ending in CR LF give the same text as those ending in LF.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// The source gives up its pointer, so that just one of the two objects closes the file.
sig_source::sig_source(sig_source&& o) noexcept
    : file(std::exchange(o.file, nullptr)), name(std::move(o.name)), invalid_fmt(o.invalid_fmt)
{
}

sig_source& sig_source::operator=(sig_source&& o) noexcept
{
    // Without this test a self-assignment would close the file it is meant to keep.
    if (this != &o) {
        close();
        file = std::exchange(o.file, nullptr);
        name = std::move(o.name);
        invalid_fmt = o.invalid_fmt;
    }
    return *this;
}

sig_source::~sig_source() { close(); }

void sig_source::close()
{
    // May be called repeatedly, as the pointer is null after the first call. The destructor relies
    // on this after an explicit close or a move.
    if (file && file != stdin)
        std::fclose(file);
    file = nullptr;
}

// invalid_fmt must take the file name as its one argument. Callers go on without a return after
// this call, so they depend on fail ending the run.
void sig_source::refuse() const { fail(invalid_fmt, name.c_str()); }

sig_source open_signature(const char* name, sig_mode mode)
{
    check_file_name(name);
    sig_source src;
    src.name = name;
    src.file = std::fopen(name, mode == sig_mode::binary ? "rb" : "r");
    if (!src.file)
        fail("unable to open signature file %s\n", name);
    return src;
}

// The source takes ownership of f and closes it with itself, unless f is standard input.
sig_source adopt_stream(std::FILE* f, const char* name)
{
    sig_source src;
    src.file = f;
    src.name = name;
    return src;
}

bool magic_matches(const std::string& line, const char* magic)
{
    // "FR2SG" needs five leading characters from the magic's letters, and the four-letter magics
    // need four. Text after them is accepted.
    const std::size_t need = std::strlen(magic) >= 5 ? 5 : 4;
    return std::strspn(line.c_str(), magic) >= need;
}

void expect_magic(sig_source& src, const char* magic)
{
    std::string line;
    if (!read_line(src.file, line) || !magic_matches(line, magic))
        src.refuse();
}

// Takes one line for each field, in list order, so the list must follow the order of the lines in
// the file. The stream is left at the start of the line after the last field.
void read_header(sig_source& src, std::initializer_list<sig_field> fields)
{
    std::string line;
    for (const sig_field& f : fields) {
        if (!read_line(src.file, line))
            return;  // the remaining parameters stay as they are
        // The line is consumed even when its value is not stored, which keeps later fields
        // aligned.
        const bool store = f.rule == take::always || is_unset(f);
        switch (f.kind) {
        case sig_field::integer:
        case sig_field::method: {
            int v = 0;
            // A line that does not parse leaves the target as it was and does not end the reading.
            if (store && parse_int(line, v))
                *static_cast<int*>(f.target) = v;
            break;
        }
        case sig_field::real: {
            double v = 0;
            if (store && parse_real(line, v))
                *static_cast<double*>(f.target) = v;
            break;
        }
        case sig_field::name:
        case sig_field::skip_name: {
            // The name ends at a carriage return as at the newline.
            const std::string name = line.substr(0, line.find('\r'));
            // The limit also holds for names that are skipped or not stored.
            if (name.size() > static_cast<std::size_t>(max_file_name))
                fail("file name in %s too long (more than %d characters)\n", src.name.c_str(),
                     max_file_name);
            if (f.kind == sig_field::name && store)
                *static_cast<std::string*>(f.target) = name;
            break;
        }
        case sig_field::skip_integer:
        case sig_field::skip_real:
            break;
        }
    }
}

// The caller's rule applies to the count alone; the other fields use the default rule of their
// helpers. After the filter file name the stream stands at the first value, ready for read_values.
void read_ki_header(sig_source& src, ki_params& p, take count)
{
    read_header(src, {int_field(p.n, count), real_field(p.alpha), real_field(p.alpha_approx),
                      int_field(p.level), method_field(p.method), int_field(p.filter),
                      name_field(p.filter_file)});
}

void read_xa_header(sig_source& src, xa_params& p, take count)
{
    read_header(src, {int_field(p.n, count), real_field(p.alpha), int_field(p.level),
                      method_field(p.method), int_field(p.filter), name_field(p.filter_file)});
}

void read_zh_header(sig_source& src, zh_params& p, take count) { read_xa_header(src, p, count); }

void read_dg_header(sig_source& src, dg_params& p, take count)
{
    read_header(src, {int_field(p.n, count), int_field(p.levels), real_field(p.alpha),
                      real_field(p.cast_threshold), real_field(p.detect_threshold),
                      method_field(p.method), int_field(p.filter), name_field(p.filter_file)});
}

void read_wg_header(sig_source& src, wg_params& p, take count)
{
    read_header(src, {int_field(p.n, count), real_field(p.alpha), real_field(p.beta),
                      method_field(p.method), int_field(p.filter), name_field(p.filter_file)});
}

void read_cx_header(sig_source& src, cx_params& p, take count)
{
    read_header(src, {int_field(p.n, count), real_field(p.alpha), real_field(p.mean),
                      real_field(p.deviation)});
}

void read_cv_header(sig_source& src, cv_params& p, take count)
{
    read_header(src, {int_field(p.n, count), real_field(p.alpha), method_field(p.method),
                      int_field(p.filter), name_field(p.filter_file)});
}

// The level follows the filter file name here, unlike in KI and XA. The seed is read with
// take::always, so the file's value replaces one already set. The packed bytes start right after
// the seed line.
void read_xe_header(sig_source& src, xe_params& p, take count)
{
    read_header(src, {int_field(p.n, count), real_field(p.strength), method_field(p.method),
                      int_field(p.filter), name_field(p.filter_file), int_field(p.level),
                      int_field(p.seed, take::always)});
}

void read_kc_header(sig_source& src, kc_params& p, take count)
{
    read_header(src, {int_field(p.n, count), real_field(p.strength), int_field(p.quality),
                      int_field(p.seed, take::always)});
}

void read_fr2_header(sig_source& src, fr2_params& p, take count)
{
    read_header(src, {int_field(p.n, count), real_field(p.alpha), real_field(p.gamma),
                      int_field(p.seed, take::always)});
}

void read_br_header(sig_source& src, br_params& p, take count)
{
    read_header(src, {int_field(p.n, count), int_field(p.skip), int_field(p.pattern1),
                      int_field(p.pattern2), real_field(p.strength), real_field(p.noise_threshold),
                      real_field(p.slope_threshold), int_field(p.block_size),
                      int_field(p.seed, take::always)});
}

std::vector<double> read_values(sig_source& src, int n, int max_count)
{
    // The count comes from outside, so it is checked before it sizes the vector. Zero gives an
    // empty vector.
    if (n < 0 || n > max_count)
        src.refuse();
    std::vector<double> v(static_cast<std::size_t>(n));
    // fscanf skips white space, so values need not stand on lines of their own. A missing or
    // malformed value refuses the file.
    for (double& x : v)
        if (std::fscanf(src.file, "%lf", &x) != 1)
            src.refuse();
    return v;
}

void read_packed_bits(sig_source& src, int n, bit_buffer& dest)
{
    if (n < 0 || n > bit_buffer_bits)
        src.refuse();
    const auto count = static_cast<std::size_t>(packed_bytes(n));
    // For n = 20 three bytes must be there; the check above keeps the count within the buffer.
    if (std::fread(dest.data(), 1, count, src.file) != count)
        src.refuse();
    // The result is ignored, so a file that lacks the newline is still accepted.
    std::getc(src.file);  // the closing newline
}

// Differs from read_packed_bits in accepting a short file.
void read_available_bits(sig_source& src, int n, bit_buffer& dest)
{
    if (n < 0 || n > bit_buffer_bits)
        src.refuse();
    const auto count = static_cast<std::size_t>(packed_bytes(n));
    const std::size_t got = std::fread(dest.data(), 1, count, src.file);
    // Missing bytes become zero, so no bits from an earlier use of the buffer remain in that
    // range. With n = 20 and two bytes read, the third is cleared; bytes past the count are left
    // alone.
    std::fill(dest.begin() + static_cast<std::ptrdiff_t>(got),
              dest.begin() + static_cast<std::ptrdiff_t>(count), 0);
    std::getc(src.file);  // the closing newline
}
