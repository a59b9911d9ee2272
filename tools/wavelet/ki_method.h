// What the KI embedder and extractor share: the KI band scan, the level
// thresholds and strengths, and the reading of the KISG header.
//
// The KI band scan of a W x H band: an outer counter x runs from 5 to H - 6,
// an inner counter y from 5 to W - 6 (the column counter is bounded by the
// height and the row counter by the width, on purpose). A position outside
// the band counts as a coefficient of value 0, which is never significant,
// so the scan is clipped to the band: columns 5 .. min(H - 6, W - 1), rows
// 5 .. min(W - 6, H - 1), column by column, each column top to bottom. The
// coefficient at column x, row y is sample y * W + x.
#pragma once

#include <cstddef>
#include <vector>

#include "sigfile.h"
#include "wavelet.h"
#include "wavelet_frame.h"

// Inclusive bounds of the clipped scan; empty when first > last.
struct ki_scan_range {
    int x_first, x_last;  // columns
    int y_first, y_last;  // rows
};

ki_scan_range ki_band_scan(int width, int height);

enum class scan_order {
    columns,  // the scan order: column by column, each top to bottom
    rows,     // row by row, for what does not depend on the order
};

// Calls visit(x, y, sample index) for every position of the scan.
template <class Visit>
void for_each_scan_position(const double_image& band, Visit&& visit,
                            scan_order order = scan_order::columns)
{
    const ki_scan_range r = ki_band_scan(band.width, band.height);
    const bool by_columns = order == scan_order::columns;
    const int outer_first = by_columns ? r.x_first : r.y_first;
    const int outer_last = by_columns ? r.x_last : r.y_last;
    const int inner_first = by_columns ? r.y_first : r.x_first;
    const int inner_last = by_columns ? r.y_last : r.x_last;
    const auto w = static_cast<std::size_t>(band.width);
    for (int a = outer_first; a <= outer_last; ++a)
        for (int b = inner_first; b <= inner_last; ++b) {
            const int x = by_columns ? a : b;
            const int y = by_columns ? b : a;
            visit(x, y, static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x));
        }
}

// Sample indices of the scanned coefficients with |c| > t, in scan order.
// Found by two passes row by row (cache-friendly on wide bands) rather than
// by walking the columns.
std::vector<std::size_t> significant_positions(const double_image& band, double t);

// Largest |c| over the scan of the node's band (from 0.0); at verbosity 9
// or more prints "  subband %f".
double subband_max_abs(const wavelet_node* band, int verbosity);
// Largest subband_max_abs of the node's lh, hl and hh children.
double level_max_abs(const wavelet_node* level, int verbosity);
// 2 to the power (floor(ln m / ln 2) - 1); 0 for m = 0. At verbosity 8 or
// more prints "  max %f, threshold %f".
double ki_threshold(double max, int verbosity);
// alpha / 2^(level - 1): the detail strength halves from level to level.
double ki_level_alpha(double alpha, int level);

// Threshold and strength of one detail level.
struct ki_level {
    double threshold;
    double alpha;
};
// ki_threshold of level_max_abs of the level node (the embedder's, or the
// extractor's original) and ki_level_alpha of the detail alpha; at
// verbosity 2 or more prints "%s: level %d, threshold %f, alpha %f".
ki_level ki_level_start(const wavelet_node* node, int level, double alpha, int verbosity);

// Reads the KISG header over the run's options (each field while its option
// left it unset; n always), and, with read_values, the n watermark values;
// refuses a length outside 1 .. 32000, what check_header_setting refuses and
// either alpha as -a and -A refuse it (check_header_alpha).
ki_params read_ki_signature(wavelet_run& run, bool read_values);

// The wavelet setting that a KI signature asks for.
wavelet_setting ki_setup(const ki_params& p);
