// The FR2 coefficient module and the start of the FR2 run (see fr2_method.h).
#include "fr2_method.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "bits.h"
#include "diag.h"
#include "fast_dct.h"
#include "rng.h"
#include "statistic.h"

// Both counts are 0 until start_fr2_run stores the checked n, and each program sets only its own.
// The loops below take their length from them, so the run must be started before any of the four
// operations.
int embed_bit_count = 0;
int detect_bit_count = 0;

namespace {

// ---- refusals shared by both programs ---------------------------------------

void check_alpha(double alpha)
{
    // The cells need q = (1 + alpha)/(1 - alpha) above 1; NaN fails every test.
    const double q = (1 + alpha) / (1 - alpha);
    // q > 1 is not implied by the range test: an alpha such as 1e-17 vanishes in 1 + alpha, q
    // becomes exactly 1, and the multiplication loop of fr2_cell_of would never end.
    if (!(alpha > 0 && alpha < 1 && q > 1))
        fail("alpha factor %f out of range\n", alpha);
}

void check_gamma(double gamma)
{
    check_positive_real(gamma, "gamma factor %f out of range\n");
}

// Reached only through -b, so the default 0, which gives each bit the weight 1, does not pass
// through this test.
void check_beta(double beta)
{
    check_positive_real(beta, "beta factor %f out of range\n");
}

void check_norm_factor(double factor)
{
    // NaN and infinity turn every coefficient into NaN; 0 stays allowed
    // (nothing qualifies for the low-frequency bits then).
    if (!(factor >= 0) || std::isinf(factor))
        fail("normalisation factor %f out of range\n", factor);
}

bool fr2_option(fr2_run& run, fr2_role role, int opt, const char* arg)
{
    switch (opt) {
    case 'a':
        run.params.alpha = real_arg(arg, "alpha factor");
        check_alpha(run.params.alpha);
        return true;
    case 'g':
        if (role != fr2_role::embed)
            return false;
        run.params.gamma = real_arg(arg, "gamma factor");
        check_gamma(run.params.gamma);
        return true;
    case 'b':
        if (role != fr2_role::extract)
            return false;
        run.beta = real_arg(arg, "beta factor");
        check_beta(run.beta);
        return true;
    case 'n':
        run.norm_factor = real_arg(arg, "normalisation factor");
        check_norm_factor(run.norm_factor);
        return true;
    default:
        return false;
    }
}

// Header, refusals and payload of the FR2SG file (magic line accepted).
void read_fr2_signature(sig_source& src, fr2_params& p, fr2_role role)
{
    read_fr2_header(src, p);
    if (std::feof(src.file))
        src.refuse();  // the file ends before its seed line
    // n has to be tested before the payload is read, because it decides how many bits go into the
    // fixed-size buffer.
    if (p.n < 1 || p.n > bit_buffer_bits)
        fail("watermark length %d out of range\n", p.n);
    // Alpha is tested again here because it may have come from the file instead of from -a.
    check_alpha(p.alpha);
    if (role == fr2_role::embed)
        check_gamma(p.gamma);
    // The extractor keeps the original bits in buffer 2 so that they can be compared with the
    // detected ones, which go to buffer 3.
    read_packed_bits(src, p.n, role == fr2_role::embed ? bits1() : bits2());
    src.close();
}

// The values start at 0. embed_med_freq relies on this, as it sums its draws straight into the
// fresh vector.
std::vector<double> alloc_values(std::int64_t count)
{
    try {
        return std::vector<double>(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        fail("unable to allocate memory\n");
    }
}

double& at(dmatrix& m, const zigzag_walk& w) { return m[static_cast<int>(w.y())][w.x()]; }
double at(const dmatrix& m, const zigzag_walk& w) { return m[static_cast<int>(w.y())][w.x()]; }

// The search for the next low-frequency coefficient, the same in the embedder
// and the detector: moves the walk to the next coefficient of magnitude
// above 1, reporting the ones passed over; false when the walk leaves the
// matrix first.
bool next_low_coefficient(zigzag_walk& walk, const dmatrix& m, int bit, int verbosity)
{
    // The walk steps before it tests, so a call resumes behind the coefficient found last and no
    // position carries two bits.
    while (walk.next()) {
        // A magnitude of exactly 1 is passed over, since fr2_cell_of would give it k = 0, which is
        // no cell. The negated test lets NaN count as found.
        if (!(std::fabs(at(m, walk)) <= 1))
            return true;
        if (verbosity >= 4)
            std::fprintf(stderr, "%s: bit #%d - skipped (%d/%d)\n", program_name(), bit,
                         static_cast<int>(walk.x()), static_cast<int>(walk.y()));
    }
    return false;
}

}  // namespace

// ---- the run -----------------------------------------------------------------

fr2_run start_fr2_run(int argc, char** argv, fr2_role role, usage_text usage)
{
    const block_tool tool{role == fr2_role::embed ? "a:g:n:h?o:s:v:" : "a:b:n:h?s:o:v:", usage,
                          "FR2SG",
                          role == fr2_role::embed ? sample_use::mark : sample_use::measure};
    fr2_run run;
    run.block = start_block_tool(argc, argv, tool, [&run, role](block_run&, int opt, const char* arg) {
        return fr2_option(run, role, opt, arg);
    });
    // The options are already in run.params at this point, which is what lets them win over the
    // header fields. The bit count can be published only after this call.
    read_fr2_signature(run.block.signature, run.params, role);
    (role == fr2_role::embed ? embed_bit_count : detect_bit_count) = run.params.n;
    return run;
}

gray_image read_fr2_image(fr2_run& run, fr2_role role)
{
    return read_block_image(run.block, [role](const pgm_header& h) {
        if (h.rows < 2)
            fail("image height %d too small, at least 2 rows needed\n", h.rows);
        if (role == fr2_role::embed)
            fr2_setup_dct(h.cols, h.rows);
    });
}

// ---- normalisation and the coefficient domain ---------------------------------

fr2_normalised fr2_normalise(const gray_image& img, double factor, int verbosity)
{
    const int cols = img.cols(), rows = img.rows();
    // The product is formed in 64 bits because cols * rows can overflow an int.
    const double count = static_cast<double>(static_cast<std::int64_t>(cols) * rows);
    double sum = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            sum += img[y][x];
    fr2_normalised n;
    n.mean = sum / count;
    double squares = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const double d = img[y][x] - n.mean;
            squares += d * d;
        }
    const double deviation = std::sqrt(squares / (count - 1));
    if (!(deviation > 0))
        fail("all samples of the image are equal, no deviation to normalise\n");
    // This scale brings the sum of squares of the matrix to factor^2 (N - 1)/N, whatever the
    // contrast and size of the image. For two samples 0 and 2 and factor 1024, the mean is 1, the
    // deviation sqrt(2) and mult_factor 512, so the matrix holds -512 and 512.
    n.mult_factor = factor / (deviation * std::sqrt(count));
    if (verbosity >= 6)
        std::fprintf(stderr, "%s: mean %f, derivation %f, mult_factor %f\n", program_name(), n.mean,
                     deviation, n.mult_factor);

    n.m = alloc_dmatrix(cols, rows);
    if (!n.m)
        fail("unable to allocate memory\n");
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            n.m[y][x] = (img[y][x] - n.mean) * n.mult_factor;
    return n;
}

// The range is tested before the cast because converting NaN or an out-of-range double to an
// integer type is undefined. The caller adds 0.5, so truncation rounds to nearest: 99.6 arrives as
// 100.1 and gives 100.
gray fr2_sample(double w)
{
    if (w > 255)
        return 255;
    if (!(w >= 0))  // below 0, or NaN
        return 0;
    return static_cast<gray>(w);
}

// Must run before either transform of a square image. The three functions share the test cols ==
// rows, so a matrix is either transformed both ways or not at all.
void fr2_setup_dct(int cols, int rows)
{
    if (cols == rows)
        init_dct_NxN(rows, rows);
}

void fr2_forward_dct(dmatrix& m)
{
    if (m.cols() == m.rows())
        fdct_NxN_inplace(m);
}

void fr2_inverse_dct(dmatrix& m)
{
    if (m.cols() == m.rows())
        idct_NxN_inplace(m);
}

// Undoes fr2_normalise and therefore needs the mean and mult_factor stored with this matrix. With
// -n 0 the division would be 0/0, but the embedder has ended before that, as no coefficient
// exceeds 1.
void fr2_denormalise(const fr2_normalised& n, gray_image& img)
{
    for (int y = 0; y < img.rows(); ++y)
        for (int x = 0; x < img.cols(); ++x)
            img[y][x] = fr2_sample(n.m[y][x] / n.mult_factor + n.mean + 0.5);
}

// ---- the walk, the band and the draws ---------------------------------------

zigzag_walk::zigzag_walk(int cols, int rows)
    : cols_(cols), rows_(rows), steps_left_(static_cast<std::int64_t>(cols) * rows)
{
}

// One step from (x, y) in direction d: along the anti-diagonal, then the four
// corrections at the edges, in this order, each on what the ones before left.
bool zigzag_walk::next()
{
    if (!inside_)
        return false;
    y_ += d_;
    x_ -= d_;
    if (x_ < 0) {
        x_ = 0;
        d_ = -1;
    }
    // The right edge comes before the top edge. In a 4 x 4 matrix the step from (3,0) gives
    // (4,-1), which becomes (3,1) here; with the top corrected first, y would go to 0 and then 2,
    // missing (3,1).
    if (x_ >= cols_) {
        x_ = cols_ - 1;
        d_ = +1;
        y_ += 2;
    }
    if (y_ < 0) {
        y_ = 0;
        d_ = +1;
    }
    if (y_ >= rows_) {
        y_ = rows_ - 1;
        d_ = -1;
        // The step has already taken x one to the left, so 2 is added to land one column to the
        // right: in a 4 x 4 matrix (1,3) steps to (0,4) and ends at (2,3).
        x_ += 2;
    }
    inside_ = x_ >= 0 && x_ < cols_ && y_ >= 0 && y_ < rows_ && --steps_left_ > 0;
    return inside_;
}

fr2_band fr2_medium_band(std::int64_t n)
{
    fr2_band b;
    b.start = (35 * n + 49) / 100;
    b.end = (65 * n + 50) / 100;
    b.len = b.end - b.start;
    return b;
}

// For r >= 0 the result runs from -0.5 (remainder 0) to 0.5 (remainder 32767), both included.
double fr2_draw_value(int r) { return static_cast<double>(r % 32768) / 32767.0 - 0.5; }

double fr2_draw() { return fr2_draw_value(rng_next()); }

// ---- the low-frequency cells ------------------------------------------------

fr2_cell fr2_cell_of(double v, double alpha)
{
    const double q = (1 + alpha) / (1 - alpha);
    fr2_cell c;
    double r = v > 0 ? 1 : -1;
    // With alpha = 0.5, q is 3: v = 5 takes r through 1, 3, 9 and ends with k = 2, upper 9 and
    // lower 3. For v = -5 the bounds are -9 and -3 with the same k. Embedder and detector both use
    // this loop, so they place a boundary value alike.
    while (std::fabs(r) < std::fabs(v)) {
        r = r * q;
        ++c.k;
    }
    c.upper = r;
    c.lower = r * (1 - alpha) / (1 + alpha);
    return c;
}

// With alpha = 0.5, v = 5 lies in cell 2, between 3 and 9. Bit 1 keeps the cell and gives (9 +
// 3)/2 = 6. Bit 0 goes down, as 3 is nearer than 9, and gives (3 + 1)/2 = 2. For v = 7 bit 0 goes
// up instead: R = 27 and the result is 18, in cell 3.
double fr2_mark_value(double v, int bit, double alpha)
{
    const double q = (1 + alpha) / (1 - alpha);
    const fr2_cell c = fr2_cell_of(v, alpha);
    const bool wanted_parity = (c.k % 2 == 0) == (bit == 1);
    double R;
    if (wanted_parity)
        R = c.upper;
    else if (std::fabs(v - c.lower) > std::fabs(v - c.upper))
        R = c.upper * q;  // strictly nearer the upper bound: one cell up
    else
        R = c.lower;      // one cell down; a tie goes down
    // R is the outer bound of the chosen cell and the second term its inner bound. The middle
    // leaves room on both sides before a later change of the value flips the parity.
    return (R + R * (1 - alpha) / (1 + alpha)) * 0.5;
}

int fr2_read_value(double v, double alpha) { return fr2_cell_of(v, alpha).k % 2 == 0 ? 1 : 0; }

// ---- the four operations ------------------------------------------------------

int embed_low_freq(dmatrix& m, int cols, int rows, double alpha, int verbosity)
{
    zigzag_walk walk(cols, rows);
    for (int j = 0; j < embed_bit_count; ++j) {
        if (!next_low_coefficient(walk, m, j, verbosity))
            return j;
        double& v = at(m, walk);
        const int b = get_bit1(j);
        const double marked = fr2_mark_value(v, b, alpha);
        if (verbosity >= 4)
            std::fprintf(stderr, "%s: embedding bit #%d (= %d) at (%d/%d): %f -> %f\n",
                         program_name(), j, b, static_cast<int>(walk.x()),
                         static_cast<int>(walk.y()), v, marked);
        // Stored last because v refers to the matrix element, and the line above prints its old
        // value.
        v = marked;
    }
    return embed_bit_count;
}

// Each bit takes len + 1 draws whatever its value, which keeps the slices aligned with those of
// detect_med_freq. With len = 4, a 1 bit adds draws 2 to 5 and a 0 bit draws 1 to 4 of its five.
void embed_med_freq(dmatrix& m, int cols, int rows, double gamma, int seed)
{
    const int n = embed_bit_count;
    const fr2_band band = fr2_medium_band(static_cast<std::int64_t>(cols) * rows);
    std::vector<double> w = alloc_values(band.len);
    rng_seed(seed);
    for (int i = 0; i < n; ++i) {
        const int b = get_bit1(i);
        if (b == 1)
            fr2_draw();  // a 1 bit uses draws 2..len+1 of its slice
        for (double& x : w)
            x = x + fr2_draw();
        if (b == 0)
            fr2_draw();  // a 0 bit draws 1..len
    }
    // A sum of n independent draws grows like sqrt(n), so this division keeps the strength of the
    // pattern about the same for short and long signatures.
    const double root = std::sqrt(static_cast<double>(n));
    for (double& x : w)
        x = x / root;

    // p = 0 is the first position after the DC term. Here and in detect_med_freq the count must
    // start alike, or pattern and coefficients would be offset against each other.
    zigzag_walk walk(cols, rows);
    for (std::int64_t p = 0; p < band.end && walk.next(); ++p)
        if (p >= band.start)
            at(m, walk) += gamma * w[static_cast<std::size_t>(p - band.start)];
}

fr2_low_detection detect_low_freq(const dmatrix& m, int cols, int rows, double alpha, double beta,
                                  int verbosity)
{
    fr2_low_detection d;
    double total = 0, sum = 0;
    zigzag_walk walk(cols, rows);
    for (int j = 0; j < detect_bit_count && next_low_coefficient(walk, m, j, verbosity); ++j) {
        const double v = at(m, walk);
        const int bit = fr2_read_value(v, alpha);
        if (verbosity >= 4)
            std::fprintf(stderr, "%s: detected bit #%d (= %d) at (%d/%d): %f\n", program_name(), j,
                         bit, static_cast<int>(walk.x()), static_cast<int>(walk.y()), v);
        set_bit3(j, bit);
        const double weight = std::pow(std::fabs(v), beta);
        // Bits count as +1 and -1, so agreement adds the weight and disagreement subtracts it.
        // With beta = 0 and 3 of 4 bits right, the result is (3 - 1)/4 = 0.5.
        const int sd = bit == 1 ? 1 : -1;
        const int so = get_bit2(j) == 1 ? 1 : -1;
        total += weight * sd * so;
        sum += weight;
        d.found = j + 1;
    }
    d.correlation = quotient(total, sum);
    return d;
}

// Overwrites buffer 3, so fr2_extract writes out the low-frequency bits before it calls this.
double detect_med_freq(const dmatrix& m, int cols, int rows, int seed)
{
    const fr2_band band = fr2_medium_band(static_cast<std::int64_t>(cols) * rows);
    // The band's coefficients in walk order.
    std::vector<double> c = alloc_values(band.len);
    zigzag_walk walk(cols, rows);
    for (std::int64_t p = 0; p < band.end && walk.next(); ++p)
        if (p >= band.start)
            c[static_cast<std::size_t>(p - band.start)] = at(m, walk);

    // Holds one whole slice; the extra element lets the same draws be read at both offsets, u[k]
    // for a 0 bit and u[k + 1] for a 1 bit.
    std::vector<double> u = alloc_values(band.len + 1);
    rng_seed(seed);
    double s_od = 0, s_o = 0, s_d = 0;
    for (int j = 0; j < detect_bit_count; ++j) {
        for (double& x : u)
            x = fr2_draw();
        double c0 = 0, c1 = 0;
        for (std::size_t k = 0; k < c.size(); ++k) {
            c0 += c[k] * u[k];
            c1 += c[k] * u[k + 1];
        }
        // Equal sums read as 0.
        const int d = c1 > c0 ? 1 : 0;
        set_bit3(j, d);
        const int o = get_bit2(j);
        // Only 1 bits contribute to the three sums. Original 1,1,0,1 and detected 1,0,0,1 give
        // s_od = 2, s_o = 3 and s_d = 2, so the result is 2/sqrt(6), about 0.816.
        s_od += o * d;
        s_o += o;
        s_d += d;
    }
    return quotient(s_od, std::sqrt(s_o) * std::sqrt(s_d));
}
