#include "filter.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

// Grammar of the filter definition file, line by line (blank lines and lines
// whose first non-blank character is '#' may stand anywhere):
//
//   {                          opens a bank (rest of the line ignored)
//   Name <text>
//   Type orthogonal | biorthogonal | other
//   {                          one block per filter: 2 or 4
//   Type nosymm | symm | antisymm
//   Length <n>
//   Start <s>
//   End <e>                    e - s + 1 must equal n
//   <n coefficient lines>
//   }
//   ...
//   }                          closes the bank
//
// Any failure rejects the whole file, and so does a NUL byte anywhere or a
// line longer than 199 characters (a carriage return before the newline not
// counted): the reader never reads on past that bound.

namespace {

using line_text = std::optional<std::string>;

bool is_blank(unsigned char c)
{
    return std::isspace(c) != 0;
}

// A file that holds a NUL byte or an over-long line, or cannot be read, is
// not a filter definition file: thrown by the line reader, caught by
// read_filter_file.
struct broken_filter_file {};

constexpr std::size_t filter_line_max = 199;

// One physical line without its newline; false at end of file. Throws as
// soon as the line passes filter_line_max characters (one more is room for
// a carriage return), so a file without line ends is never read to its end.
bool read_physical_line(std::FILE* in, std::string& line)
{
    line.clear();
    bool read_any = false;
    int c = 0;
    while ((c = std::fgetc(in)) != EOF) {
        read_any = true;
        if (c == '\n')
            break;
        if (c == '\0' || line.size() > filter_line_max)
            throw broken_filter_file{};
        line.push_back(static_cast<char>(c));
    }
    if (std::ferror(in) || (line.size() > filter_line_max && line.back() != '\r'))
        throw broken_filter_file{};
    return read_any;
}

// Next significant line, trimmed at both ends; none at end of file.
line_text read_filter_line(std::FILE* in)
{
    std::string piece;
    for (;;) {
        if (!read_physical_line(in, piece))
            return std::nullopt;
        std::string_view text(piece);
        while (!text.empty() && is_blank(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        while (!text.empty() && is_blank(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        if (text.empty() || text.front() == '#')
            continue;
        return std::string(text);
    }
}

// The value of a keyword line: the text before the first space must be the
// keyword; the value is the rest with leading white space removed.
std::optional<std::string_view> read_keyword_value(const std::string& line,
                                                   std::string_view keyword)
{
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || std::string_view(line).substr(0, space) != keyword)
        return std::nullopt;
    std::string_view value = std::string_view(line).substr(space + 1);
    while (!value.empty() && is_blank(static_cast<unsigned char>(value.front())))
        value.remove_prefix(1);
    if (value.empty())
        return std::nullopt;
    return value;
}

std::optional<std::string> read_keyword_string(std::FILE* in, std::string_view keyword)
{
    const line_text line = read_filter_line(in);
    if (!line)
        return std::nullopt;
    const auto value = read_keyword_value(*line, keyword);
    if (!value)
        return std::nullopt;
    return std::string(*value);
}

// A leading integer of the value ("%d" rule: text after it is ignored),
// within +-max_filter_index.
std::optional<int> read_keyword_int(std::FILE* in, std::string_view keyword)
{
    const auto value = read_keyword_string(in, keyword);
    if (!value)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(value->c_str(), &end, 10);
    if (end == value->c_str() || errno == ERANGE || number > max_filter_index ||
        number < -max_filter_index)
        return std::nullopt;
    return static_cast<int>(number);
}

// One coefficient, read at single precision and widened ("%f" rule: text
// after the number is ignored). A number too large for a float, NaN and the
// infinities (the words "nan", "inf", "infinity" in any case and sign) are
// refused: no transform can use them.
std::optional<double> parse_coefficient(const std::string& line)
{
    char* end = nullptr;
    const float number = std::strtof(line.c_str(), &end);
    if (end == line.c_str() || !std::isfinite(number))
        return std::nullopt;
    return static_cast<double>(number);
}

bool starts_with(const line_text& line, char c)
{
    return line && line->front() == c;
}

std::optional<int> word_index(std::string_view word, std::initializer_list<std::string_view> words)
{
    int i = 0;
    for (const std::string_view w : words) {
        if (w == word)
            return i;
        ++i;
    }
    return std::nullopt;
}

// One filter block, after its '{' line.
bool read_filter(std::FILE* in, wavelet_filter& filter)
{
    const auto type = read_keyword_string(in, "Type");
    const auto symmetry = type ? word_index(*type, {"nosymm", "symm", "antisymm"}) : std::nullopt;
    if (!symmetry)
        return false;
    const auto length = read_keyword_int(in, "Length");
    const auto start = length ? read_keyword_int(in, "Start") : std::nullopt;
    const auto end = start ? read_keyword_int(in, "End") : std::nullopt;
    if (!end || *length < 0 || *end - *start + 1 != *length)
        return false;
    filter.symmetry = *symmetry;
    filter.start = *start;
    filter.end = *end;
    filter.length = *length;
    filter.taps.clear();
    for (int k = 0; k < *length; ++k) {
        const line_text line = read_filter_line(in);
        const auto tap = line ? parse_coefficient(*line) : std::nullopt;
        if (!tap)
            return false;
        filter.taps.push_back(*tap);
    }
    return starts_with(read_filter_line(in), '}');
}

// One bank block, after its '{' line.
bool read_filter_bank(std::FILE* in, filter_bank& bank)
{
    const auto name = read_keyword_string(in, "Name");
    const auto type_word = name ? read_keyword_string(in, "Type") : std::nullopt;
    const auto type =
        type_word ? word_index(*type_word, {"orthogonal", "biorthogonal", "other"}) : std::nullopt;
    if (!type)
        return false;
    bank.name = *name;
    bank.type = *type;
    const int filters = bank.type == bank_orthogonal ? 2 : 4;
    for (int i = 0; i < filters; ++i) {
        if (!starts_with(read_filter_line(in), '{'))
            return false;
        wavelet_filter& filter = bank.filter[static_cast<std::size_t>(i)];
        if (!read_filter(in, filter))
            return false;
        filter.position = i == 0 || i == 2 ? 1 : 0;
    }
    return starts_with(read_filter_line(in), '}');
}

bool read_bank_list(std::FILE* in, filter_bank_list& list)
{
    for (line_text line = read_filter_line(in); line; line = read_filter_line(in)) {
        if (line->front() != '{')
            return false;
        std::unique_ptr<filter_bank> bank(new (std::nothrow) filter_bank);
        if (!bank || !read_filter_bank(in, *bank))
            return false;
        list.banks.push_back(std::move(bank));
    }
    return true;
}

} // namespace

std::unique_ptr<filter_bank_list> read_filter_file(const char* path)
{
    std::FILE* in = std::fopen(path, "r");
    if (!in)
        return nullptr;
    std::unique_ptr<filter_bank_list> list(new (std::nothrow) filter_bank_list);
    bool good = false;
    if (list) {
        try {
            good = read_bank_list(in, *list);
        } catch (const std::bad_alloc&) {
            good = false;
        } catch (const broken_filter_file&) {
            good = false;
        }
    }
    std::fclose(in);
    if (!good)
        return nullptr;
    return list;
}

wavelet_filter new_filter(int n)
{
    wavelet_filter filter;
    if (n > 0) {
        filter.taps.assign(static_cast<std::size_t>(n), 0.0);
        filter.length = n;
    }
    return filter;
}

double filter_energy_centre(const wavelet_filter* filter)
{
    if (!filter)
        return 0.0;
    double weighted = 0.0;
    double energy = 0.0;
    for (std::size_t k = 0; k < filter->taps.size(); ++k) {
        const double e = filter->taps[k] * filter->taps[k];
        weighted += e * (filter->start + static_cast<double>(k));
        energy += e;
    }
    return energy == 0.0 ? 0.0 : weighted / energy;
}
