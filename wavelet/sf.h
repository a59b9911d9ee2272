// Space-frequency decomposition and the split list file.
//
// sf_decompose splits an image region into four spatial quadrants (a
// quadtree) where that does not raise the cost, and at every region weighs
// the best wavelet packet basis of the region (packet.h), keeping whichever
// is cheapest. A spatial split has split flag 1 (its children are pasted
// together on reconstruction), an adopted frequency split flag 0, so
// wavelet_reconstruct rebuilds the region from the tree. Every region node
// has level 0.
//
// Split list file: the indices of the nodes that carry the split flag, in
// preorder, each written "%d " (no header, no line breaks). The root has
// index 0; the children of index a are next 4a + 1, lh 4a + 2, hl 4a + 3,
// hh 4a + 4.
#pragma once

#include <cstdio>
#include <span>

#include "tree.h"

// The decomposition of the region the node holds as its band. Regions whose
// shorter side is 32 or less are leaves. A region of an odd side is cut into
// quadrants of the rounded-up half size (the samples beyond it are 0), and
// its reconstruction has one extra row or column; a quadrant split is kept
// only where the top-left quadrant's tree rebuilds exactly that quadrant,
// so that the others are pasted back in place. 1, or 0 after error 3 or
// when the node holds no band.
int sf_decompose(wavelet_node& node, int levels, bank_span banks, int kernel, int cost_type,
                 double threshold);

// Writes the indices of the node and its descendants that carry the split
// flag, the node having index `index` (0 for the root). 1, or 0 when the
// file reports a write error.
int write_split_list(const wavelet_node* node, std::FILE* file, long long index);
// Reads a split list and sets the split flag of the listed nodes of a tree
// of the written one's shape. Indices naming no node are ignored. 1, or 0
// (every flag unchanged) when the file holds text that is not an integer, a
// run of more than 1000 white space characters or an index of more than 64
// digits, or the list cannot be held (error 3).
int read_split_list(wavelet_node& node, std::FILE* file);
// 1 when the value is in the list.
int list_contains(std::span<const int> list, long long value);
// Sets the split flag of the node when its index is listed, and then marks
// its existing children with indices 4a + 1 .. 4a + 4.
void mark_split_nodes(wavelet_node* node, std::span<const int> list, long long index);
