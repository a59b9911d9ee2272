// Wavelet transform library: chief header.
//
// A wavelet program calls init_dwt once with the image size and the wavelet
// options, forward_dwt to turn the gray rows into a pyramid tree and
// inverse_dwt to write the (possibly changed) tree back into the rows.
//
// Walking the tree that forward_dwt returns: start at the root; while the
// node has a next node, its lh, hl and hh children hold the bands of level
// lh->level (1 is the finest), named by subband_name types 2, 3 and 4; then
// continue with next. The node where the walk stops holds the approximation
// band (type 1, LL) of the deepest level.
#pragma once

#include <functional>
#include <memory>

#include "cost.h"
#include "error.h"
#include "filter.h"
#include "image.h"
#include "kernels.h"
#include "packet.h"
#include "sf.h"
#include "subband.h"
#include "tree.h"

// Netpbm's sample type, declared identically so that a gray** from Netpbm
// passes unchanged.
typedef unsigned int gray;

// Default filter definition file, looked for in the current folder.
constexpr const char* default_filter_file = "filter.dat";

// Sets up the transform: loads the filter file (name null = "filter.dat";
// the list is reused while the name stays the same), selects bank
// filter_number (counted from 0) for every level, remembers the level count
// (below 0 counts as 0), the wavelet filtering method (analysis kernel
// `method`, synthesis kernel method + 1), width and height.
// On failure prints "init_dwt(): unable to open filter definition file %s\n"
// and returns -1, keeping the previous banks, levels, method and size; also
// for a bank number outside the file's banks. Returns 0 on success.
int init_dwt(int width, int height, const char* filter_file, int filter_number, int levels,
             int method);

// Puts the bank into every level entry of the set-up, in place of the file's
// bank, and keeps it until the next init_dwt. Returns 0, or -1 (nothing
// installed) before any successful init_dwt.
int install_filter_bank(std::unique_ptr<filter_bank> bank);

// Decomposes the rows (of the size given to init_dwt); none after error 3.
node_ptr forward_dwt(const gray* const* rows);
// The same; `rows_read` is called as soon as the rows are read for the last
// time (after the finest level), so that the caller can release them early.
node_ptr forward_dwt(const gray* const* rows, const std::function<void()>& rows_read);
// The same for rows of one byte per sample (maxval 255 at most): the same
// values, a quarter of the memory. `detail_rows`, when given, receives the
// detail bands row by row instead of the tree (see wavelet_decompose).
node_ptr forward_dwt(const unsigned char* const* rows, const std::function<void()>& rows_read,
                     const detail_row_sink& detail_rows = {});

// Full wavelet packet decomposition of the rows (of the size given to
// init_dwt) with packet_decompose and the same banks, levels and method;
// none after error 2 or 3.
node_ptr forward_dwpt(const gray* const* rows);

// The set-up that init_dwt keeps: per-level banks (levels + 1 entries),
// levels, method, width and height.
struct dwt_settings_view {
    bank_span banks;
    int levels = 0;
    int method = 0;
    int width = 0;
    int height = 0;
};
dwt_settings_view dwt_settings();

// Reconstructs the tree and writes the rounded samples, clipped to 0 .. 255,
// into the rows; samples the reconstruction does not cover become 0.
// The tree is not changed.
void inverse_dwt(const wavelet_node* root, gray* const* rows);
// The same rows handed to `sink` top to bottom as they are made (row y,
// `width` samples of the set-up), without holding the whole image: 1, or 0
// before any row when the reconstruction fails (memory, incomplete tree).
using gray_row_sink = std::function<void(int y, const gray* row)>;
int inverse_dwt(const wavelet_node* root, const gray_row_sink& sink);
