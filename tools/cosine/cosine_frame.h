// What the six cosine-transform tools share: the start of a run, the square
// image from standard input and the marked image to standard output, the two
// coefficient walks with the marking and response rules along them, the key
// table of the detectors and the end of a run.
//
// The tools print their own few messages without a program name; refusals
// this frame adds (an operand, an option that is not a number, a walk that
// does not fit, a degenerate key) go through fail() and name the program.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "diag.h"
#include "fct_deviates.h"
#include "fct_matrix.h"

// The key of all three embedders when -k is not given.
constexpr int default_key = 100;
// The detectors report keys 1..detector_keys.
constexpr int detector_keys = 1000;

// The tools' two roles: embedders take -k (and refuse a degenerate key),
// detectors do not know the letter.
enum class tool_role { embedder, detector };

// Options of the whole-image tools (fct_*, hartley_*): -a strength, -s
// positions skipped, -l coefficients marked, -k key (getopt strings
// "a:s:l:k:" and "a:s:l:"); a value that is not wholly a number is refused
// ("invalid <what> '<text>'"), a strength that is NaN or infinite too
// ("strength %f out of range"); there is no range test. A
// letter outside the string gets getopt's own message and is otherwise
// ignored.
struct whole_image_options {
    double strength = 0.2;
    int skip = 5000;
    int count = 10000;
    int key = default_key;
};
whole_image_options parse_whole_image_options(int argc, char** argv, tool_role role);

// Program name, Netpbm's own options and both standard streams in binary
// mode; first thing in main.
void cosine_program_init(int* argc, char** argv);

// Reads the PGM image on standard input; a maxval that the role does not
// take (check_sample_depth: an embedder takes 255 only) is refused, and a
// non-square image prints
// "Cannot Proccess non-square images!" and ends the run with status -11.
// `side` receives N; the result holds the N x N samples.
int_matrix read_square_image(int& side, tool_role role);

// A rows x cols double matrix; one that cannot be allocated (its message is
// printed) ends the run with status 1.
double_matrix need_double_matrix(int rows, int cols);

// Clips every sample of the N x N matrix to 0..255.
void clip_samples(int_matrix& m, int N);

// Writes the matrix as a raw PGM of maxval 255 (samples must lie in 0..255).
void write_pgm_image(const int_matrix& m, std::FILE* f, int cols, int rows);

// The end of an embedder: the N x N marked samples clipped to 0..255 and
// written to standard output, then finish_run's status.
int write_cosine_image(int_matrix& image, int N);

// The 2-D cosine coefficients of the N x N image as a row-major vector; a
// vector that cannot be allocated prints "Unable to allocate the float array"
// on standard output and ends the run with status 1.
double_vector image_coefficients(const int_matrix& image, int N);

// X = the image as doubles and Y = H X, its Hartley transform; a Y that cannot
// be allocated prints "Unable to allocate the double array" and ends the run
// with status 1.
void hartley_coefficients(const int_matrix& image, int N, double_matrix& X, double_matrix& Y);

// Refuses an embedding key whose deviates are degenerate (message, status 1).
void check_key(int key);

// An operand left after the options ends the run: the tools read only
// standard input, and an image named on the command line would silently
// not be the one marked.
void refuse_operands(int argc, char** argv);

// getopt over the role's option string: -k sets `key` (checked afterwards in
// an embedder), every other known letter goes to take(letter, argument);
// unknown letters get getopt's own message and are ignored. Then any operand
// is refused (refuse_operands).
template <typename Take>
void parse_tool_options(int argc, char** argv, tool_role role, const char* embedder_options,
                        const char* detector_options, int& key, Take take)
{
    const char* const optstring = role == tool_role::embedder ? embedder_options : detector_options;
    int c;
    while ((c = getopt(argc, argv, optstring)) != -1) {
        if (c == 'k')
            key = int_arg(optarg, "key");
        else if (c != '?' && c != ':')
            take(c, optarg);
    }
    refuse_operands(argc, argv);
    if (role == tool_role::embedder)
        check_key(key);
}

// Closes both standard streams; the status of the run: 0, or -1 (with a
// message) when standard output could not be written.
int finish_run();

// Diagonal walk over an n x n coefficient array, coefficient (r, c) at
// r * n + c: anti-diagonals d = 1, 2, ... are visited in the order (d, 0),
// (d-1, 1), ..., (0, d), so (0, 0) never is. A counter t numbers the visited
// positions from 1; a position is used when t > skip. The walk stops only
// after a whole anti-diagonal, once count positions are used, so it may use up
// to d more. Only anti-diagonals 1..n-1 lie inside the array; a request they
// cannot satisfy is refused by require_diagonal_walk before any walk.
long long diagonal_positions(int n);
bool diagonal_walk_fits(int n, int skip, int count);
void require_diagonal_walk(int n, int skip, int count);

template <typename Visit>
void diagonal_walk(int n, int skip, int count, Visit visit)
{
    long long t = 0;
    long long used = 0;
    for (int d = 1; d < n; ++d) {
        for (int j = 0; j <= d; ++j) {
            if (++t > skip) {
                visit(static_cast<std::size_t>(d - j) * static_cast<std::size_t>(n) +
                      static_cast<std::size_t>(j));
                ++used;
            }
        }
        if (used >= count)
            return;
    }
}

// Raster walk over an N x N array: rows, then columns, t from 1; a position is
// used when t > skip and fewer than count positions have been used.
template <typename Visit>
void raster_walk(int N, int skip, int count, Visit visit)
{
    const long long size = static_cast<long long>(N) * N;
    long long t = skip < 0 ? 0 : skip;
    for (long long used = 0; t < size && used < count; ++t, ++used)
        visit(static_cast<std::size_t>(t / N), static_cast<std::size_t>(t % N));
}

// Marking rule: v = v + g (strength |v|), g the next Gaussian deviate.
inline void mark_coefficient(double& v, std::int32_t& state, double strength)
{
    const float g = gauss_deviate(state);
    v = v + g * (strength * std::fabs(v));
}

// Marks the coefficients of v (N x N) along the diagonal walk with the
// deviates of `key`.
void embed_diagonal(double_vector& v, int N, int skip, int count, int key, double strength);

// The coefficients of v (n x n) that the diagonal walk visits, in walk order.
std::vector<double> diagonal_run(const double_vector& v, int n, int skip, int count);

// Responses of one or more coefficient runs of one length (each the
// coefficients one walk visits, in walk order) to every key 1..1000: entry
// (k - 1) * nruns + a is the sum of deviate i of key k times runs[a][i], from
// 0 in walk order, divided by the requested count. The keys' deviates are
// drawn side by side.
std::vector<double> key_responses(const std::vector<const double*>& runs, std::size_t length, int count);

// "%ld\t%f" lines of key and diagonal response for keys 1..1000.
void scan_keys_diagonal(const double_vector& v, int N, int skip, int count);

void embed_raster(double_matrix& Y, int N, int skip, int count, int key, double strength);
// "%ld\t%f" lines of key and raster response for keys 1..1000.
void scan_keys_raster(const double_matrix& Y, int N, int skip, int count);
