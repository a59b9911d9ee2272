/*
 * Splits a square image into four half-size bands, and marks a band by changing its cosine
 * coefficients. One routine with two signs computes each band, and split_image stores them in the
 * slot order that the option accessors rely on, with the average band last. An embedder calls
 * image_as_doubles, split_image, embed_band for each band and then haar_merge_clip into the matrix
 * it split, while a detector goes from split_image to band_coefficients. The functions here keep
 * no state of their own between calls.
 */
#include "haar_split.h"

#include <cstdlib>

#include "cosine_frame.h"
#include "diag.h"
#include "fct.h"

namespace {

// The band of the column-pair sign `cs` and the row-pair sign `rs` (+1 half
// sum, -1 half difference), column pairs first.
void haar_band(const double_matrix& X, int N, double_matrix& band, double cs, double rs)
{
    // Integer division leaves out the last row and column of an odd side: N = 5 gives n = 2, so
    // rows and columns 0 to 3 are read.
    const int n = N / 2;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // For the samples 10, 20 above 30, 40 with cs = 1 and rs = -1, top is 15, bottom is 35
            // and the band gets -10.
            const double top = (X[2 * r][2 * c] + cs * X[2 * r][2 * c + 1]) / 2;
            const double bottom = (X[2 * r + 1][2 * c] + cs * X[2 * r + 1][2 * c + 1]) / 2;
            band[r][c] = (top + rs * bottom) / 2;
        }
}

double clip_sample(double x) { return x > 255 ? 255 : x < 0 ? 0 : x; }

} // namespace

haar_options parse_haar_options(int argc, char** argv, tool_role role)
{
    haar_options opt;
    // The switch has no case for k: the key goes through opt.key, handed over beside the letter
    // strings. Letters not given keep the defaults of haar_options.
    parse_tool_options(argc, argv, role, "a:b:t:m:s:l:k:", "a:b:t:m:s:l:", opt.key,
                       [&](int c, const char* arg) {
                           switch (c) {
                           case 'a': opt.avg_strength = finite_real_arg(arg, "strength %f out of range\n"); break;
                           case 'b': opt.band_strength = finite_real_arg(arg, "strength %f out of range\n"); break;
                           case 'l': opt.avg_count = int_arg(arg, "number of coefficients marked in the average band"); break;
                           case 's': opt.avg_skip = int_arg(arg, "number of positions skipped in the average band"); break;
                           case 'm': opt.band_count = int_arg(arg, "number of coefficients marked in each other band"); break;
                           case 't': opt.band_skip = int_arg(arg, "number of positions skipped in each other band"); break;
                           }
                       });
    return opt;
}

int band_count(const haar_options& opt, int b) { return b == average_band ? opt.avg_count : opt.band_count; }
int band_skip(const haar_options& opt, int b) { return b == average_band ? opt.avg_skip : opt.band_skip; }
double band_strength(const haar_options& opt, int b)
{
    return b == average_band ? opt.avg_strength : opt.band_strength;
}

void haar_avg_avg(const double_matrix& X, int N, double_matrix& band) { haar_band(X, N, band, 1, 1); }
void haar_avg_diff(const double_matrix& X, int N, double_matrix& band) { haar_band(X, N, band, 1, -1); }
void haar_diff_avg(const double_matrix& X, int N, double_matrix& band) { haar_band(X, N, band, -1, 1); }
void haar_diff_diff(const double_matrix& X, int N, double_matrix& band) { haar_band(X, N, band, -1, -1); }

void haar_merge_clip(const double_matrix& a, const double_matrix& b, const double_matrix& c,
                     const double_matrix& d, int n, double_matrix& out)
{
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k) {
            const double A = a[r][k], B = b[r][k], C = c[r][k], D = d[r][k];
            // The split has already divided by 4, so plain sums restore the block: bands 25, -10,
            // -5 and 0 give 25 - 10 - 5 + 0 = 10 at the top left. Marked bands can push a sum
            // outside 0..255, hence the clip.
            out[2 * r][2 * k] = clip_sample(A + B + C + D);
            out[2 * r][2 * k + 1] = clip_sample(A + B - C - D);
            out[2 * r + 1][2 * k] = clip_sample(A - B + C - D);
            out[2 * r + 1][2 * k + 1] = clip_sample(A - B - C + D);
        }
}

double_matrix image_as_doubles(const int_matrix& image, int N)
{
    double_matrix X = need_double_matrix(N, N);
    int_to_double_matrix(image, X, N);
    return X;
}

haar_bands split_image(const double_matrix& X, int N)
{
    haar_bands bands;
    bands.n = N / 2;
    for (auto& band : bands.band)
        band = need_double_matrix(bands.n, bands.n);
    haar_avg_diff(X, N, bands.band[0]);
    haar_diff_avg(X, N, bands.band[1]);
    haar_diff_diff(X, N, bands.band[2]);
    haar_avg_avg(X, N, bands.band[average_band]);
    return bands;
}

double_vector band_coefficients(const double_matrix& band, int n)
{
    double_vector v = alloc_double_vector(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    // An empty vector means failure only when n > 0; an image of side 1 has n = 0 and no
    // coefficients.
    if (n > 0 && v.empty())
        std::exit(1);
    double_matrix_to_vector(band, v, n);
    fct2d_forward(v.data(), n, n);
    return v;
}

// Overwrites the band with its marked version. The coefficients come from band_coefficients, as in
// the detector, so a position of the walk names the same coefficient in both tools.
void embed_band(double_matrix& band, int n, int key, int count, int skip, double strength)
{
    double_vector v = band_coefficients(band, n);
    embed_diagonal(v, n, skip, count, key, strength);
    fct2d_inverse(v.data(), n, n);
    vector_to_double_matrix(v, band, n);
}
