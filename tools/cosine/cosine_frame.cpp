/*
 * Turns the image on standard input into a coefficient array, then either marks coefficients along
 * a walk or correlates them with the deviates of each key from 1 to 1000. Embedding pairs the i-th
 * visited coefficient with deviate i of one key; detection rebuilds that pairing by collecting
 * coefficients along the same walk, so both sides depend on the same visiting order and skip.
 * Refusals and failed allocations end the process on the spot, while a failed write comes back as
 * finish_run's status. finish_run closes both standard streams, so it has to be the last step that
 * touches them.
 */
#include "cosine_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "binary_stdio.h"
#include "diag.h"
#include "fct.h"
#include "hartley.h"
#include "pgm_image.h"

namespace {

// A matrix that could not be allocated (its message is printed) ends the run.
template <typename Matrix>
void require_allocated(const Matrix& m, int rows)
{
    // A matrix of 0 rows is empty without any failure, so only an empty result for a positive row
    // count ends the run.
    if (rows > 0 && m.empty())
        std::exit(1);
}

} // namespace

whole_image_options parse_whole_image_options(int argc, char** argv, tool_role role)
{
    whole_image_options opt;
    // The key is filled in by parse_tool_options itself, so the lambda sees only the letters a, s
    // and l.
    parse_tool_options(argc, argv, role, "a:s:l:k:", "a:s:l:", opt.key, [&](int c, const char* arg) {
        switch (c) {
        case 'a': opt.strength = finite_real_arg(arg, "strength %f out of range\n"); break;
        case 's': opt.skip = int_arg(arg, "number of positions skipped"); break;
        case 'l': opt.count = int_arg(arg, "number of coefficients marked"); break;
        }
    });
    return opt;
}

void refuse_operands(int argc, char** argv)
{
    // optind is the first unread argument only once getopt has returned -1, so this runs after the
    // option loop.
    if (optind < argc)
        fail("operand %s not taken: the image is read from standard input\n", argv[optind]);
}

void cosine_program_init(int* argc, char** argv)
{
    set_program_name(argv[0]);
    image_program_init(argc, argv);
    binary_stdio();
}

int_matrix read_square_image(int& side, tool_role role)
{
    const pgm_header h = read_pgm_header(stdin, "(stdin)");
    check_sample_depth(h, role == tool_role::embedder ? sample_use::mark : sample_use::measure,
                       "input", "(stdin)");
    const gray_image img = read_gray_rows(stdin, h);
    if (img.rows() != img.cols()) {
        std::fputs("Cannot Proccess non-square images!\n", stderr);
        // The system keeps the low eight bits of the status, so a shell sees 245.
        std::exit(-11);
    }
    side = img.rows();
    int_matrix m = alloc_int_matrix(img.rows(), img.cols());
    require_allocated(m, img.rows());
    for (int r = 0; r < img.rows(); ++r)
        for (int c = 0; c < img.cols(); ++c)
            m[r][c] = static_cast<int>(img[r][c]);
    return m;
}

double_matrix need_double_matrix(int rows, int cols)
{
    double_matrix m = alloc_double_matrix(rows, cols);
    require_allocated(m, rows);
    return m;
}

void clip_samples(int_matrix& m, int N)
{
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            m[r][c] = m[r][c] > 255 ? 255 : m[r][c] < 0 ? 0 : m[r][c];
}

// One row buffer at a time: no second copy of the whole image.
void write_pgm_image(const int_matrix& m, std::FILE* f, int cols, int rows)
{
    write_pgm_header(f, cols, rows, 255);
    std::vector<gray> row(static_cast<std::size_t>(cols));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            row[static_cast<std::size_t>(c)] = static_cast<gray>(m[r][c]);
        write_gray_row(f, row.data(), cols, 255);
    }
}

double_vector image_coefficients(const int_matrix& image, int N)
{
    init_norm_tables();
    double_vector v = alloc_zeroed_vector(static_cast<std::size_t>(N) * static_cast<std::size_t>(N));
    if (N > 0 && v.empty()) {
        std::fputs("Unable to allocate the float array\n", stdout);
        std::exit(1);
    }
    int_matrix_to_vector(image, v, N);
    fct2d_forward(v.data(), N, N);
    return v;
}

void hartley_coefficients(const int_matrix& image, int N, double_matrix& X, double_matrix& Y)
{
    X = need_double_matrix(N, N);
    // Allocated directly, not through need_double_matrix, because a failure here prints a message
    // of its own.
    Y = alloc_double_matrix(N, N);
    if (N > 0 && Y.empty()) {
        std::fputs("Unable to allocate the double array\n", stderr);
        std::exit(1);
    }
    int_to_double_matrix(image, X, N);
    hartley_transform(X, Y, N);
}

int write_cosine_image(int_matrix& image, int N)
{
    // Clipping has to come first: write_pgm_image casts each int to gray without a range check.
    clip_samples(image, N);
    write_pgm_image(image, stdout, N, N);
    return finish_run();
}

void check_key(int key)
{
    if (key_is_degenerate(key))
        fail("watermark key %d gives no random deviates, choose another key\n", key);
}

int finish_run()
{
    std::fclose(stdin);
    // Flush and error state are taken before fclose, after which the stream may no longer be used.
    // The result is kept so that an earlier write error still counts when the close itself
    // succeeds.
    const bool bad = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (std::fclose(stdout) != 0 || bad) {
        warn("unable to write standard output\n");
        return -1;
    }
    return 0;
}

long long diagonal_positions(int n)
{
    if (n < 2)
        return 0;
    // Anti-diagonal d holds d + 1 positions, so n = 4 gives 2 + 3 + 4 = 9 = 3 * 6 / 2. The cast
    // widens the product before it is formed; at n = 50000 it would overflow an int.
    return static_cast<long long>(n - 1) * (n + 2) / 2;
}

// Anti-diagonal 1 is always walked, and the positions used grow with every
// further anti-diagonal, so the walk stays inside exactly when anti-diagonals
// 1..n-1 exist and, for a positive count, hold count positions beyond skip.
bool diagonal_walk_fits(int n, int skip, int count)
{
    if (n < 2)
        return false;
    if (count <= 0)
        return true;
    // A negative skip passes over nothing, as the walk's counter starts at 1, so it must not add
    // to the positions available.
    const long long passed = skip > 0 ? skip : 0;
    // With the default skip 5000 and count 10000, n = 173 fits (15050 positions) and n = 172 does
    // not (14877).
    return diagonal_positions(n) - passed >= count;
}

void require_diagonal_walk(int n, int skip, int count)
{
    if (!diagonal_walk_fits(n, skip, count))
        fail("cannot mark %d coefficients after skipping %d: the anti-diagonals of a %d x %d "
             "array hold %lld positions\n",
             count, skip, n, n, diagonal_positions(n));
}

void embed_diagonal(double_vector& v, int N, int skip, int count, int key, double strength)
{
    require_diagonal_walk(N, skip, count);
    // The generator state starts at the key and moves on by one deviate per visited position, even
    // where the coefficient is 0 and stays unchanged. Any change to the visiting order would
    // therefore shift the pairing the detector relies on.
    std::int32_t state = key;
    diagonal_walk(N, skip, count, [&](std::size_t i) { mark_coefficient(v[i], state, strength); });
}

std::vector<double> diagonal_run(const double_vector& v, int n, int skip, int count)
{
    // The result can be longer than count because the walk finishes its last anti-diagonal: skip 0
    // and count 4 yield 2 + 3 = 5 coefficients.
    std::vector<double> run;
    diagonal_walk(n, skip, count, [&](std::size_t i) { run.push_back(v[i]); });
    return run;
}

std::vector<double> key_responses(const std::vector<const double*>& runs, std::size_t length, int count)
{
    // Blocks of keys over stretches of the runs keep the deviates in the
    // cache; each sum goes on along its run from one stretch to the next.
    constexpr int block = 64;
    constexpr std::size_t stretch = 1024;
    const std::size_t nruns = runs.size();
    std::vector<double> sums(static_cast<std::size_t>(detector_keys) * nruns, 0.0);
    std::vector<float> deviates(static_cast<std::size_t>(block) * stretch);
    for (int k0 = 1; k0 <= detector_keys; k0 += block) {
        // The last block is short: fifteen blocks cover keys 1 to 960, and k0 = 961 leaves 40.
        const int keys = std::min(block, detector_keys - k0 + 1);
        std::int32_t states[block];
        // States are seeded once per block, outside the stretch loop, so each key's deviates
        // continue from one stretch to the next; seeding inside would repeat the first 1024.
        for (int j = 0; j < keys; ++j)
            states[j] = k0 + j;
        for (std::size_t i0 = 0; i0 < length; i0 += stretch) {
            const std::size_t n = std::min(stretch, length - i0);
            gauss_deviates_of_keys(states, keys, n, deviates.data());
            for (int j = 0; j < keys; ++j) {
                // Rows of deviates lie n apart, not stretch apart, so a short final stretch is
                // packed more tightly in the buffer.
                const float* const g = deviates.data() + static_cast<std::size_t>(j) * n;
                for (std::size_t a = 0; a < nruns; ++a) {
                    double& sum = sums[static_cast<std::size_t>(k0 - 1 + j) * nruns + a];
                    const double* const run = runs[a] + i0;
                    for (std::size_t i = 0; i < n; ++i)
                        sum = sum + g[i] * run[i];
                }
            }
        }
    }
    // The divisor is the requested count, not the run length: a diagonal run may be longer, and a
    // raster run that reaches the end of the array shorter.
    for (double& sum : sums)
        sum = sum / count;
    return sums;
}

void scan_keys_diagonal(const double_vector& v, int N, int skip, int count)
{
    // Must precede diagonal_run, which would otherwise return a shorter run without complaint when
    // the array is too small.
    require_diagonal_walk(N, skip, count);
    const std::vector<double> run = diagonal_run(v, N, skip, count);
    const std::vector<double> response = key_responses({run.data()}, run.size(), count);
    for (long k = 1; k <= detector_keys; ++k)
        std::printf("%ld\t%f\n", k, response[static_cast<std::size_t>(k - 1)]);
}

void embed_raster(double_matrix& Y, int N, int skip, int count, int key, double strength)
{
    std::int32_t state = key;
    // No fit test is made here, since the raster walk stops at the array's end: N = 100 with skip
    // 5000 and count 10000 marks just the 5000 positions left.
    raster_walk(N, skip, count,
                [&](std::size_t r, std::size_t c) { mark_coefficient(Y[r][c], state, strength); });
}

void scan_keys_raster(const double_matrix& Y, int N, int skip, int count)
{
    std::vector<double> run;
    raster_walk(N, skip, count, [&](std::size_t r, std::size_t c) { run.push_back(Y[r][c]); });
    const std::vector<double> response = key_responses({run.data()}, run.size(), count);
    for (long k = 1; k <= detector_keys; ++k)
        std::printf("%ld\t%f\n", k, response[static_cast<std::size_t>(k - 1)]);
}
