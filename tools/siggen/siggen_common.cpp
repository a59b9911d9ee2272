/*
 * Turns the command line of a signature generator into a run: option values are converted and
 * range-tested, input, output and take-over files are opened, and the Gaussian values or the
 * packed signature bits are produced. The parsers offer each option first to the method's own
 * handler and then to the shared one, and end with the usage text when neither takes it. State
 * travels in a gauss_run or bit_run, where a seed of 0 stands for none chosen. For the bit formats
 * the order is parse, open_input, then read_signature_bits, which closes the input.
 */
#include "siggen_common.h"

#include <cmath>
#include <cstdlib>
#include <getopt.h>

#include "binary_stdio.h"
#include "diag.h"
#include "rng.h"
#include "startup.h"

// ---- conversions and option tests -------------------------------------------

namespace {

// "<what> %f out of range\n", the range message of a real option.
std::string range_format(const char* what) { return std::string(what) + " %f out of range\n"; }

}  // namespace

double positive_real(const char* arg, const char* what)
{
    // The message becomes a format string, so a percent sign in what would be read as a
    // conversion. The temporary string lives until the call returns.
    return positive_real_arg(arg, range_format(what).c_str());
}

double positive_real_warned(const char* arg, const char* what)
{
    return warned_positive_real_arg(arg, range_format(what).c_str());
}

// Zero is refused as well as negatives; field_reader treats an int of 0 as not set, so it could
// not be told from a missing option.
int positive_int(const char* arg, const char* what)
{
    const int v = int_arg(arg, what);
    if (v <= 0)
        fail("%s %d out of range\n", what, v);
    return v;
}

int int_in_range(const char* arg, int lo, int hi, const char* what)
{
    const int v = int_arg(arg, what);
    if (v < lo || v > hi)
        fail("%s %d out of range\n", what, v);
    return v;
}

// A negative method only warns and is still returned. field_reader counts a negative method as
// unset, so a signature file can then supply it, while 0 is a real choice.
int filtering_method(const char* arg)
{
    const int v = int_arg(arg, "wavelet filtering method");
    if (v < 0)
        warn("wavelet filtering method %d out of range\n", v);
    return v;
}

std::string file_name_arg(const char* arg)
{
    check_file_name(arg);
    return arg;
}

// ---- the run's files and seed -----------------------------------------------

void output_file::open(const char* arg, const char* mode)
{
    reopen_output(file, arg, mode);  // a repeated -o: the last file named wins
    name = arg;
}

void output_file::begin() { begin_output(file, name.c_str()); }

void output_file::finish()
{
    close_output(file, name.c_str());
    file = nullptr;
}

// Giving seed 0 explicitly has the same effect as giving none.
int chosen_seed(int seed) { return seed != 0 ? seed : default_seed(); }

// ---- Gaussian values --------------------------------------------------------

namespace {

// Maps a non-negative draw to a multiple of 1/16384 in [-1, 1): 0 gives -1, 16384 gives 0 and
// 32767 gives just under 1.
double uniform(int r) { return 2.0 * (r % 32768) / 32768 - 1; }

}  // namespace

// Polar method: a point drawn in the square is kept only inside the unit circle and yields two
// independent normal values. Draws 24576 and 16384 give u1 = 0.5, u2 = 0, s = 0.25 and f of about
// 3.33, so the values are mean + 1.665 * deviation and mean. A count of 0 or below gives an empty
// vector.
std::vector<double> gaussian_values(int n, double mean, double deviation, int (*draw)())
{
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    while (static_cast<int>(values.size()) < n) {
        // Two statements fix the order of the draws; inside one expression it could vary and
        // change the values a seed gives.
        const double u1 = uniform(draw());
        const double u2 = uniform(draw());
        const double s = u1 * u1 + u2 * u2;
        // s of 0 would divide by zero and take the logarithm of 0. A rejected pair still uses up
        // two draws.
        if (s >= 1 || s == 0)
            continue;
        const double f = std::sqrt(-2 * std::log(s) / s);
        values.push_back(mean + deviation * (u1 * f));
        // For an odd n the second value of the last pair is dropped.
        if (static_cast<int>(values.size()) < n)
            values.push_back(mean + deviation * (u2 * f));
    }
    return values;
}

bool gauss_option(int opt, const char* arg, gauss_run& run)
{
    switch (opt) {
    case 'd': run.deviation = positive_real(arg, "deviation"); return true;
    case 'm': run.mean = finite_real_arg(arg, "mean value %f out of range\n"); return true;
    case 'n': run.n = int_in_range(arg, 1, 32000, "watermark length"); return true;
    case 'o': run.out.open(arg, "w"); return true;
    // For a repeated option the move assignment closes the signature file opened before.
    case 's': run.takeover = open_signature(arg, sig_mode::text); return true;
    case 'S': run.seed = int_arg(arg, "seed"); return true;
    default: return false;
    }
}

void refuse_operands(int argc, usage_text usage)
{
    if (optind < argc)
        usage_exit(usage, 1);
}

void parse_gauss_command_line(int argc, char** argv, const char* optstring, usage_text usage,
                              gauss_run& run, const option_handler& own)
{
    int c;
    while ((c = next_option(argc, argv, optstring)) != -1)
        if (!own(c, optarg) && !gauss_option(c, optarg, run))
            option_usage_exit(usage, c);
    refuse_operands(argc, usage);
    // Done after the loop because the output and signature options may come in either order.
    check_output(run.out.file, run.out.name.c_str(),
                 {{run.takeover.file, run.takeover.name.c_str(), "signature"}});
}

namespace {

bool xa_option(int opt, const char* arg, xa_params& p)
{
    switch (opt) {
    case 'a': p.alpha = positive_real(arg, "alpha factor"); return true;
    case 'l': p.level = positive_int(arg, "decomposition level"); return true;
    default: return filter_option(opt, arg, p);
    }
}

}  // namespace

// The array keeps the pointers level_line and mean_line themselves, so both strings must outlive
// it.
std::array<const char*, 13> xa_usage(const char* level_line, const char* mean_line)
{
    return {"usage: %s [-a n] [-d n] [-e n] [-f n] [-F file] [-l n] [-m n] [-n n] [-o file] "
            "[-s file] [-S n]\n\n",
            "\t-a n\t\talpha factor (default 0.2)\n",
            usage_d, usage_e, usage_f, usage_F, usage_h, level_line, mean_line,
            usage_n, usage_o, usage_s, usage_S};
}

void run_xa_generator(int argc, char** argv, const char* optstring, usage_text usage,
                      const char* magic, xa_params p, void (*writer)(std::FILE*, const xa_params&))
{
    gauss_run run(p.n);
    parse_gauss_command_line(argc, argv, optstring, usage, run,
                             [&](int c, const char* arg) { return xa_option(c, arg, p); });
    // Runs after parsing, so that p already holds the command line's values, which win over those
    // of the file.
    take_over(run.takeover, magic, p);
    draw_and_write(run, p, writer);
}

// False means only that no signature file was given; a wrong magic line ends the run in
// expect_magic.
bool takeover_magic(sig_source& src, const char* magic)
{
    if (!src)
        return false;
    expect_magic(src, magic);
    return true;
}

std::vector<double> draw_values(const gauss_run& run)
{
    rng_seed(chosen_seed(run.seed));
    return gaussian_values(run.n, run.mean, run.deviation, rng_next);
}

// ---- signature bits ---------------------------------------------------------

bool bit_option(int opt, const char* arg, bit_run& run)
{
    switch (opt) {
    case 'n': run.n = int_in_range(arg, 1, 1000, "watermark length"); return true;
    case 'o': run.out.open(arg, "wb"); return true;
    case 's':
        run.takeover = open_signature(arg, sig_mode::binary);
        // Must follow the assignment above, which overwrites magic_line with the default of a
        // fresh sig_source.
        run.takeover.magic_line = run.magic_line;
        return true;
    case 'S': run.seed = int_arg(arg, "seed"); return true;
    default: return false;
    }
}

const char* parse_bit_command_line(int argc, char** argv, const char* optstring,
                                   usage_text usage, bit_run& run, const option_handler& own)
{
    binary_stdio();
    int c;
    while ((c = next_option(argc, argv, optstring)) != -1)
        if (!own(c, optarg) && !bit_option(c, optarg, run))
            option_usage_exit(usage, c);
    return single_operand(argc, argv, usage);
}

// Without an operand the input stream and its name stay as they were. The output check waits until
// here because the operand is known only after parsing.
void open_input(bit_run& run, const char* operand)
{
    if (operand) {
        run.in = open_named(operand, "input", "rb");
        run.in_name = operand;
    }
    check_output(run.out.file, run.out.name.c_str(),
                 {{run.in, run.in_name.c_str(), "input"},
                  {run.takeover.file, run.takeover.name.c_str(), "signature"}});
}

// The option limits the length to 1000, but a count taken from a file has not passed that test;
// this one keeps it within bit_buffer.
void check_taken_count(int n)
{
    if (n > bit_buffer_bits)
        fail("watermark length %d out of range\n", n);
}

// Reseeds the generator and uses up its first draw, so later draws continue from the second.
int first_draw_seed(int seed)
{
    rng_seed(chosen_seed(seed));
    return rng_next();
}

namespace {

// Longest text line taken as signature bits.
constexpr int max_text_line = 128;

// Reads up to 128 characters, stopping before a carriage return or newline;
// every character read (a NUL included) becomes one packed byte. A line
// longer than that is refused.
int read_text_line(std::FILE* in, bit_buffer& bits)
{
    int count = 0;
    while (count < max_text_line) {
        const int c = std::getc(in);
        if (c == EOF)
            break;
        if (c == '\n' || c == '\r') {
            std::ungetc(c, in);
            break;
        }
        bits[static_cast<std::size_t>(count++)] = static_cast<unsigned char>(c);
    }
    // A longer line is refused rather than cut: its bits would be lost.
    const int next = std::getc(in);
    if (next != EOF && next != '\n' && next != '\r')
        fail("text line of signature bits longer than %d characters\n", max_text_line);
    if (next != EOF)
        std::ungetc(next, in);
    return count;
}

}  // namespace

namespace {

void read_bits_from(bit_run& run, bit_buffer& bits)
{
    if (run.n >= 1) {
        // A length of 12 reads 2 bytes.
        const auto count = static_cast<std::size_t>(packed_bytes(run.n));
        if (std::fread(bits.data(), 1, count, run.in) != count)
            fail("failed to read all %d signature bits from %s\n", run.n, run.in_name.c_str());
        return;
    }
    // Tells an empty input, which is an error, from an empty line, which gives 0 bits.
    const int c = std::getc(run.in);
    if (c == EOF)
        fail("failed to read signature bits from %s\n", run.in_name.c_str());
    std::ungetc(c, run.in);
    // Each character counts as 8 bits, so the line "abc" sets the length to 24.
    run.n = 8 * read_text_line(run.in, bits);
    warn("got %d signature bits\n", run.n);
}

}  // namespace

void read_signature_bits(bit_run& run, bit_buffer& bits)
{
    read_bits_from(run, bits);
    if (run.in != stdin)
        std::fclose(run.in);
    run.in = nullptr;
}
