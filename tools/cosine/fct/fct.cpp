#include "fct.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "fast_dct.h"

namespace {

constexpr double fct_pi = 3.141592653589793;

struct fct_state {
    int n = 0; // current length, 0 before any set-up
    int m = 0; // log2 n
    double two_over_n = 0;
    double sqrt_two_over_n = 0;
    std::vector<double> c; // secant factors
};

struct fct2d_state {
    int ncols = 0;
    int nrows = 0;
    double scale = 0;
};

fct_state fct;
fct2d_state fct2d;

[[noreturn]] void stop(const char* message)
{
    std::fputs(message, stderr);
    std::exit(1);
}

// A length of 0 or less never matches a set-up, so it is refused on every
// call, not only on the first.
void follow_length(int length)
{
    if (length != fct.n || length <= 0)
        fct_init(length);
}

void follow_sizes(int ncols, int nrows)
{
    if (ncols != fct2d.ncols || nrows != fct2d.nrows || ncols <= 0 || nrows <= 0)
        fct2d_init(ncols, nrows);
}

void scale_values(double* p, int length, double factor)
{
    for (int i = 0; i < length; ++i)
        p[i] = p[i] * factor;
}

// Both passes of FCT2D: the raw transform (forward or inverse) of every block,
// then of every set of elements with the same index across the blocks
// (element j of set i at p[j * nrows + i]), the sets side by side, times the
// scale.
void fct2d_passes(double* p, int ncols, int nrows, bool forward)
{
    follow_sizes(ncols, nrows);
    const auto rows = static_cast<std::size_t>(nrows);
    for (int k = 0; k < ncols; ++k)
        (forward ? fct_forward_raw : fct_inverse_raw)(p + static_cast<std::size_t>(k) * rows, nrows);
    follow_length(ncols);
    (forward ? fdct_interleaved : idct_interleaved)(p, rows, 1, nrows, fct.n, fct.m, fct.c.data(),
                                                     fct2d.scale);
}

} // namespace

void fct_init(int length)
{
    const int m = power_of_two_log(length);
    if (m < 0) {
        std::fprintf(stderr, "ERROR in FCT-- length %d not a power of 2\n", length);
        std::exit(1);
    }
    try {
        fct.c.assign(static_cast<std::size_t>(length), 0.0);
    } catch (const std::bad_alloc&) {
        stop("Unable to allocate C array\n");
    }
    fct.n = length;
    fct.m = m;
    fct.two_over_n = 2.0 / length;
    fct.sqrt_two_over_n = std::sqrt(fct.two_over_n);
    fill_secant_table(fct.c.data(), length, m, fct_pi);
}

void fct_forward_raw(double* p, int length)
{
    follow_length(length);
    fdct_sequence(p, fct.n, fct.m, fct.c.data());
}

void fct_inverse_raw(double* p, int length)
{
    follow_length(length);
    idct_sequence(p, fct.n, fct.m, fct.c.data());
}

void fct_inverse_unscaled(double* p, int length) { fct_inverse_raw(p, length); }

void fct_forward_2_over_n(double* p, int length)
{
    fct_forward_raw(p, length);
    scale_values(p, length, fct.two_over_n);
}

void fct_forward_orthonormal(double* p, int length)
{
    fct_forward_raw(p, length);
    scale_values(p, length, fct.sqrt_two_over_n);
}

void fct_inverse_orthonormal(double* p, int length)
{
    follow_length(length);
    scale_values(p, length, fct.sqrt_two_over_n);
    fct_inverse_raw(p, length);
}

void fct2d_init(int ncols, int nrows)
{
    if (ncols <= 0 || nrows <= 0) {
        std::fprintf(stderr, "FCT2D -- ncols=%d or nrows=%d is <=0\n", ncols, nrows);
        std::exit(1);
    }
    fct2d.ncols = ncols;
    fct2d.nrows = nrows;
    fct2d.scale = 2 / std::sqrt(static_cast<double>(nrows) * ncols);
}

void fct2d_forward(double* p, int ncols, int nrows) { fct2d_passes(p, ncols, nrows, true); }

void fct2d_inverse(double* p, int ncols, int nrows) { fct2d_passes(p, ncols, nrows, false); }
