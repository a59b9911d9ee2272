// What the XE embedder and extractor share: the triple walk over the
// approximation band of the embedding level, the lattice of a triple, the
// rule for triples that have no usable lattice, and the XESG header.
//
// The triple walk of a W x H band: rows top to bottom; in each row the
// triples (r, c), (r, c+1), (r, c+2) for c = 0, 3, 6, ... while c < W - 3,
// so the last column never belongs to a triple and a band of width 3 or less
// has none: m = H x ceil((W - 3) / 3) triples for W > 3. The triple index k
// counts them from 0 in walk order.
//
// A triple is sorted by three compare-exchanges, each exchanging only when
// the second value is strictly smaller: (c, c+1), then (the larger of those,
// c+2), then the first pair again. Equal values keep their column order, and
// the column that ends in the middle is the one whose value carries the bit.
//
// The lattice of a sorted triple lo <= mid <= hi has the step
// D = alpha (|hi| - |lo|) / 2 and the points lo + iD, i = 0, 1, 2, ...; a
// bit is the parity of the index of the point the middle value sits on. Both
// walks along the lattice add their step over and over (a closed form would
// round ties differently). A triple is degenerate when its lattice cannot be
// walked: D is not a finite number above 0, mid lies more than 65536 steps
// above lo, lo + D == lo, or a step leaves its point where it was. The
// embedder then leaves the triple as it is and the extractor reads 0.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>

#include "sigfile.h"
#include "wavelet.h"
#include "wavelet_frame.h"

// The triples of a band of the given width and height.
int xe_triple_count(int width, int height);

// A triple after sorting: its values in order and the column of the middle.
struct xe_triple {
    double lo, mid, hi;
    int mid_column;
};

// Sorts the triple that starts at column c of a row.
xe_triple xe_sort_triple(const double* row, int c);

// Calls visit(k, r, c, triple) for every triple of the band in walk order.
template <class Visit>
void for_each_xe_triple(const double_image& band, Visit&& visit)
{
    const auto w = static_cast<std::size_t>(band.width);
    int k = 0;
    for (int r = 0; r < band.height; ++r) {
        const double* row = band.data.data() + static_cast<std::size_t>(r) * w;
        for (int c = 0; c < band.width - 3; c += 3)
            visit(k++, r, c, xe_sort_triple(row, c));
    }
}

// The nearest lattice point to mid whose index has the parity of bit b
// (ties to the upper point, which may lie above hi); none for a degenerate
// triple.
std::optional<double> xe_quantize_middle(double alpha, double lo, double mid, double hi, int b);

// The parity of the index of the lattice point nearest to mid (ties to the
// upper point); none for a degenerate triple.
std::optional<int> xe_detect_bit(double alpha, double lo, double mid, double hi);

// The embedder's walk: triple k carries bit k mod n of bit buffer 1 (n is
// at least 1); the coefficient that ended in the middle gets the new value,
// a degenerate triple stays as it is. At verbosity 2 or more one line per
// triple.
void xe_embed_band(double_image& band, const xe_params& sig, int verbosity);

// The extractor's walk: bit k of bit buffer 1 := the bit of triple k (a
// degenerate triple reads 0) for the first 32768 triples; the rest are
// walked and not stored. At verbosity 2 or more one line per triple, with
// the stored bit k mod n (k itself when n is 0). Returns the number of
// triples.
int xe_extract_band(const double_image& band, const xe_params& sig, int verbosity);

// Reads the XESG header over the run's options (each field while its option
// left it unset; n and the seed always) and the packed bits into bit buffer
// 1; seeds the generator with the stored seed (nothing is drawn). Refuses a
// bit count below min_bits ("watermark length %d out of range"), an alpha of
// 0 or less and what check_header_setting refuses; read_packed_bits refuses
// a count above 32768 and a short payload.
xe_params read_xe_signature(wavelet_run& run, int min_bits);

// The wavelet setting that an XE signature asks for.
wavelet_setting xe_setup(const xe_params& p);

// The verbosity 1 line of both programs ("embedding %d bits with strength
// ...", the extractor's too).
void xe_report_start(const wavelet_run& run, const xe_params& p);

// The record of an XE program: its usage lines, its sample use, and what
// both programs share (options, magic, packed-bit signature, binary output,
// the XE range messages; the -l message prints no value).
constexpr wavelet_tool xe_tool(usage_text usage, sample_use samples)
{
    return {
        .optstring = "a:e:f:F:h?l:o:s:v:",
        .usage = usage,
        .magic = "XESG",
        .signature_mode = sig_mode::binary,
        .alpha_range = "embedding strength factor %f out of range\n",
        .level_range = "embedding level out of range\n",
        .samples = samples,
    };
}
