// What the signature generators share: number conversion and option tests,
// the usage printer, the output and take-over files opened while the options
// are parsed, the seed choice, the Gaussian draw, and the signature bits read
// from raw bytes or one text line.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bits.h"
#include "diag.h"
#include "sigfile.h"

// ---- conversions and option tests -------------------------------------------

// An argument that is not wholly a number: "invalid <what> '<text>'".
// Refuse with "<what> %f out of range" / "<what> %d out of range", status 1.
double positive_real(const char* arg, const char* what);        // > 0, finite
// The same test, only warned about: the run goes on with the value (NaN
// and infinities are refused all the same).
double positive_real_warned(const char* arg, const char* what);
int positive_int(const char* arg, const char* what);            // > 0
int int_in_range(const char* arg, int lo, int hi, const char* what);
// Wavelet filtering method: a negative value is only warned about.
int filtering_method(const char* arg);
// A file name from an option; over 255 characters ends the run.
std::string file_name_arg(const char* arg);

// ---- the run's files and seed -----------------------------------------------

// The output: standard output, or the "-o" file opened (created, not
// emptied) at once; a failed open ends the run. It is refused when it is one
// of the inputs (check_output, once they are open) and emptied only right
// before the signature is written, every input read and checked (begin), so
// that a refused run leaves an existing file as it was.
struct output_file {
    std::FILE* file = stdout;
    std::string name = "(stdout)";
    void open(const char* arg, const char* mode);
    // Empties an -o file (begin_output of startup.h).
    void begin();
    // Closes the output; a failed write or close ends the run with status 1.
    void finish();
};

// Settings every generator has: output, take-over file and seed.
struct siggen_run {
    output_file out;
    sig_source takeover;  // opened by "-s"; empty when not given
    int seed = 0;         // "-S"; 0 means time x process id
};

// The "-S" value, or the time-and-process-id product when it is 0.
int chosen_seed(int seed);

// ---- Gaussian values --------------------------------------------------------

// n values mean + deviation x u x f by the polar method over draw(): each u
// is 2 (r mod 32768) / 32768 - 1 of one draw, a pair is redrawn while
// s = u1^2 + u2^2 is 1 or more or is 0, f = sqrt(-2 ln s / s); u1's value is
// written before u2's, and an odd n drops the second value of the last pair.
std::vector<double> gaussian_values(int n, double mean, double deviation, int (*draw)());

// Settings of the Gaussian generators beyond siggen_run. The watermark
// length is the record's n; the mean and deviation of the draw are the
// run's own, or the record's where the format records them (CX).
struct gauss_run : siggen_run {
    int& n;             // -n
    double& mean;       // -m
    double& deviation;  // -d
    explicit gauss_run(int& record_n) : n(record_n), mean(own_mean_), deviation(own_deviation_) {}
    gauss_run(int& record_n, double& record_mean, double& record_deviation)
        : n(record_n), mean(record_mean), deviation(record_deviation)
    {
    }
    gauss_run(const gauss_run&) = delete;
    gauss_run& operator=(const gauss_run&) = delete;

private:
    double own_mean_ = 0.0;
    double own_deviation_ = 1.0;
};

// Handles the options the Gaussian generators share (-d, -m, -n, -o, -s,
// -S); false for any other option.
bool gauss_option(int opt, const char* arg, gauss_run& run);
// Any operand left after the options: usage text, status 1.
void refuse_operands(int argc, usage_text usage);

// A program's own options: true when it took the option.
using option_handler = std::function<bool(int opt, const char* arg)>;
// Parses the command line with getopt: the program's own options first, then
// the shared ones; anything else, and any operand, gives the usage text
// (status 0 for -h and -?, 1 otherwise); then refuses an output that is the
// -s file.
void parse_gauss_command_line(int argc, char** argv, const char* optstring, usage_text usage,
                              gauss_run& run, const option_handler& own);

// -e, -f and -F of the wavelet methods' records.
template <class Params>
bool filter_option(int opt, const char* arg, Params& p)
{
    switch (opt) {
    case 'e': p.method = filtering_method(arg); return true;
    case 'f': p.filter = positive_int(arg, "filter number"); return true;
    case 'F': p.filter_file = file_name_arg(arg); return true;
    default: return false;
    }
}

// The XA and ZH generators share their fields (options -a, -l and the
// filter options; take-over of n, alpha, level, method, filter and file)
// and their usage text but for its level and mean lines.
std::array<const char*, 13> xa_usage(const char* level_line, const char* mean_line);
// Their whole run, from the command line to the closed output.
void run_xa_generator(int argc, char** argv, const char* optstring, usage_text usage,
                      const char* magic, xa_params p, void (*writer)(std::FILE*, const xa_params&));

// Reads the take-over file's magic line (a file of magic's method), when
// "-s" opened one; false when there is none.
bool takeover_magic(sig_source& src, const char* magic);
// Reads the take-over file's magic line and the header fields of p's format
// up to its seed line, each stored while its setting is unset, then closes
// the file.
template <class Params>
void take_over(sig_source& src, const char* magic, Params& p)
{
    if (takeover_magic(src, magic))
        read_fields(src, p, field_use::take_over);
    src.close();
}
// Seeds the generator as chosen and draws the run's n values.
std::vector<double> draw_values(const gauss_run& run);

// ---- signature bits ---------------------------------------------------------

// Settings of the bit generators beyond siggen_run.
struct bit_run : siggen_run {
    int& n;  // the record's bit count: -n, the take-over or the text line
    std::FILE* in = stdin;
    std::string in_name = "(stdin)";
    std::size_t magic_line;  // longest magic line of the -s file
    explicit bit_run(int& record_n, std::size_t longest_magic = magic_line_max)
        : n(record_n), magic_line(longest_magic)
    {
    }
    bit_run(const bit_run&) = delete;
    bit_run& operator=(const bit_run&) = delete;
};

// Handles -n (1..1000), -o (bytes), -s and -S; false for any other option.
bool bit_option(int opt, const char* arg, bit_run& run);
// Parses a bit generator's command line with getopt after switching the
// standard streams to binary mode: the program's own options first, then
// -n, -o, -s and -S; anything else gives the usage text (status 0 for -h
// and -?, 1 otherwise). Returns the input operand (see single_operand).
const char* parse_bit_command_line(int argc, char** argv, const char* optstring,
                                   usage_text usage, bit_run& run, const option_handler& own);
// Opens the input operand as bytes (standard input when null), then refuses
// an output that is the input or the -s file.
void open_input(bit_run& run, const char* operand);
// A bit count taken over from an old file must fit a bit buffer.
void check_taken_count(int n);
// Seeds with the chosen seed and returns the first draw (the seed line of
// the XESG, KCSG and BRSG files).
int first_draw_seed(int seed);
// Fills bits from the input: ceil(n/8) raw bytes when n is 1 or more, else
// one text line of up to 128 characters (a longer one is refused), n := 8 x
// characters read; then closes a named input.
void read_signature_bits(bit_run& run, bit_buffer& bits);

// ---- usage lines shared by several generators -------------------------------

inline constexpr const char* usage_d = "\t-d n\t\tdeviation (default 1.0)\n";
inline constexpr const char* usage_e = "\t-e n\t\twavelet filtering method (default 2)\n";
inline constexpr const char* usage_f = "\t-f n\t\tfilter number (default 1)\n";
inline constexpr const char* usage_F = "\t-F file\t\tfilter definition file (default 'filter.dat')\n";
inline constexpr const char* usage_h = "\t-h\t\tprint usage\n";
inline constexpr const char* usage_m = "\t-m n \t\tmean value (default 0.0)\n";
inline constexpr const char* usage_n = "\t-n n\t\twatermark length (default 1000)\n";
inline constexpr const char* usage_o = "\t-o file\t\toutput file\n";
inline constexpr const char* usage_s = "\t-s file\t\tuse signature file's embedding information\n";
inline constexpr const char* usage_S = "\t-S n\t\tseed\n";
inline constexpr const char* usage_bits_n = "\t-n n\t\twatermark bit length\n";

// The end of a Gaussian generator's run: n values drawn into the record,
// the file written with the method's writer, the output closed.
template <class Params>
void draw_and_write(gauss_run& run, Params& p, void (*writer)(std::FILE*, const Params&))
{
    p.values = draw_values(run);
    run.out.begin();
    writer(run.out.file, p);
    run.out.finish();
}

// The end of a bit generator's run: the bits read into bit buffer 1, the file
// written with the method's writer, the output closed.
template <class Params>
void read_and_write_bits(bit_run& run, Params& p,
                         void (*writer)(std::FILE*, const Params&, const unsigned char*))
{
    read_signature_bits(run, bits1());
    run.out.begin();
    writer(run.out.file, p, bits1().data());
    run.out.finish();
}
