// Decomposition trees, the one-level analysis and synthesis steps, the
// pyramid decomposition and its reconstruction.
//
// Pyramid tree of L levels: the root has level 0; following next k times
// reaches the node of level k. The node of level k - 1 has lh, hl and hh
// children of level k holding their bands (level 1 is the finest); only the
// deepest node has a band of its own, the approximation LL. With no levels
// the root holds a copy of the image. Bands of level k are
// ((w + 1) / 2) x ((h + 1) / 2) of level k - 1.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "filter.h"
#include "image.h"

struct wavelet_node;
using node_ptr = std::unique_ptr<wavelet_node>;

struct wavelet_node {
    double cost = 0.0;
    node_ptr next;  // low-pass continuation (space split: top-left quadrant)
    node_ptr lh;    // LH band (space split: top-right)
    node_ptr hl;    // HL band (space split: bottom-left)
    node_ptr hh;    // HH band (space split: bottom-right)
    node_ptr alt;   // alternative subtree of the space-frequency search
    double_image_ptr band;  // present only at a leaf
    int level = 0;
    int split = 0;  // 1: children are spatial quadrants to paste together
    std::vector<unsigned char> block;  // attachment, released with the tree
    int_image_ptr attached;           // attachment, released with the tree
};

// Per-level banks: banks[i] serves decomposition level i and the synthesis
// of the node of level i.
using bank_span = std::span<const filter_bank* const>;

// Level cap of the decompositions: floor(log2(min(width, height))) - 2 in
// integers; 0 for a shorter side below 8.
int level_cap(int width, int height);
// banks[level]; none after error 2 when the span holds no bank for it.
const filter_bank* level_bank(bank_span banks, int level);

// A node with every field zero or empty; none after error 3.
node_ptr new_node();
// Releases the node and everything it owns.
void free_tree(node_ptr node);

// One analysis level: the four outputs are zeroed images of the halved
// (rounded up) size. 1 on success, 0 after error 3.
int decompose_step(const double_image& in, double_image& ll, double_image& lh, double_image& hl,
                   double_image& hh, const wavelet_filter& high, const wavelet_filter& low,
                   int kernel);
// Adds the synthesis of the four bands to the output. 1 on success, 0 after error 3.
int reconstruct_step(double_image& out, const double_image& ll, const double_image& lh,
                     const double_image& hl, const double_image& hh, const filter_bank& bank,
                     int kernel);

// Pyramid decomposition of a copy of the image, the level count capped at
// floor(log2(min(width, height))) - 2 (negative counts as 0). None after
// error 3, or when fewer banks than levels are given.
node_ptr wavelet_decompose(const double_image& image, int levels, bank_span banks, int kernel);
// The same, taking the image over instead of copying it.
node_ptr wavelet_decompose(double_image_ptr image, int levels, bank_span banks, int kernel);
// Input rows given one at a time: rows(y) points to the `width` samples of
// row y, valid until the next call. A row may be asked for more than once.
using line_source = std::function<const double*(int y)>;
// The same decomposition of a width x height image read through `rows`,
// without holding a copy of the image or of a level's whole row pass.
// `rows_read`, when given, is called once the rows are read for the last
// time, so that the caller can release them before the coarser levels.
// `detail_rows`, when given, receives the lh, hl and hh bands instead of
// the tree: row y of each (`width` samples) of level `level`, top to
// bottom, as soon as it is made; the tree's detail nodes then hold no band,
// and only the deepest LL band is kept.
using detail_row_sink = std::function<void(int level, int y, const double* lh, const double* hl,
                                           const double* hh, int width)>;
node_ptr wavelet_decompose(int width, int height, const line_source& rows, int levels,
                           bank_span banks, int kernel,
                           const std::function<void()>& rows_read = {},
                           const detail_row_sink& detail_rows = {});

// Receives the rows of a reconstruction top to bottom: row y, `width` samples.
using row_sink = std::function<void(int y, const double* line, int width)>;

// Reconstruction of a tree as a new image (odd sizes leave one extra sample
// per axis); none when the tree is incomplete or memory runs out.
double_image_ptr wavelet_reconstruct(const wavelet_node* node, bank_span banks, int kernel);
// The same reconstruction handed to `sink` row by row, without making the
// whole image; 1, or 0 (before any row) when the tree is incomplete or
// memory runs out.
int wavelet_reconstruct(const wavelet_node* node, bank_span banks, int kernel,
                        const row_sink& sink);
// The leaf bands laid out in quadrants in a new width x height image.
double_image_ptr tree_mosaic(const wavelet_node* node, int width, int height);

// How many times both sides can be halved while both are even, minus 1;
// -1 when a side is 0 or less.
int dyadic_depth(int width, int height);
