// What the XA embedder and extractor share: the reading of the XASG header,
// and the marking and extraction of one detail band.
//
// Both visit the coefficients of the KI band scan (ki_method.h) whose
// magnitude exceeds the fixed threshold 20.0, in scan order, and start again
// at the first watermark value in every band: coefficient k of a band
// carries w[k mod n]. The embedder adds alpha * |c|^1.2 * w; the extractor
// divides the difference by alpha * |o|^(1/1.2), so an unaltered marked
// image gives w * |o|^0.3667, not w.
#pragma once

#include <cstddef>
#include <vector>

#include "sigfile.h"
#include "wavelet.h"
#include "wavelet_frame.h"

inline constexpr double xa_threshold = 20.0;  // on |c|, strict
inline constexpr int xa_max_length = 32000;   // the Gaussian formats' limit

// Reads the XASG header over the run's options (each field while its option
// left it unset; n always) and refuses what check_header_setting refuses.
// It refuses an alpha of 0 or less (the test of -a). With values (the
// embedder) it refuses a length outside 1 .. 32000 and reads the n values;
// without (the extractor) it refuses a length below 1.
xa_params read_xa_signature(wavelet_run& run, bool with_values);

// Marks one band: c' = c + alpha * |c|^1.2 * w[k mod n] at the k-th
// coefficient of the scan with |c| > 20; returns the count of this band. At
// verbosity 4 or more prints "%s: watermarking %s%d, size %d x %d; embedded
// %d coeffs.".
int xa_embed_subband(wavelet_node* node, int type, double alpha, const std::vector<double>& w,
                     int verbosity);

// Extracts one band in two steps, for a received band known only at some
// positions: the original's side (its significant positions, |o| > 20, go
// to `at` row by row; at most capacity of them, a band with more ends the
// run; at verbosity 4 or more "%s: extracting %s%d, size %d x %d; extracted
// %d coeffs."), then the values (r - o) / (alpha * |o|^(1/1.2)) from the
// received coefficients at those positions, in scan order.
struct xa_band_plan {
    std::vector<double> original;  // o at each position of `at`
    std::vector<std::size_t> rank;  // the scan-order place of each
    double alpha = 0.0;
};
xa_band_plan xa_plan_subband(const wavelet_node* original, int type, double alpha,
                             std::vector<std::size_t>& at, std::size_t capacity, int verbosity);
// values (resized to the plan's count) from r[j], the received coefficient
// at the j-th position; returns the count.
int xa_plan_values(const xa_band_plan& plan, const double* r, std::vector<double>& values);
