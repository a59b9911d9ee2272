// Wavelet packets and basis selection.
//
// A split node's next, lh, hl and hh children hold the LL, LH, HL and HH
// parts of its band; a node's level is its depth (root 0) and banks[d]
// serves the split of a node of depth d, so wavelet_reconstruct rebuilds
// every tree made here. Each operation returns none after error 3 (memory),
// or after error 2 when the banks hold no entry for a depth to split; a
// failing subtree makes the whole operation fail.
#pragma once

#include "image.h"
#include "tree.h"

// Full packet decomposition of a copy of the image, the root at level
// `depth`. The level count is capped by level_cap of this image's own size
// and compared with the absolute depth, so that a subtree starting deeper
// ends sooner.
node_ptr packet_decompose(const double_image& image, int depth, int levels, bank_span banks,
                          int kernel);

// Best basis of a copy of the image, searched to depth
// min(levels, floor(log2(min(width, height))) - 3): a node is split only
// where its children cost strictly less than its own band (cost.h).
node_ptr best_basis(const double_image& image, int levels, bank_span banks, int kernel,
                    int cost_type, double threshold);
// The search below a node holding its band, at depth `depth`, to depth
// `limit`: sets the node's level and cost. 1, or 0 on failure.
int best_basis_search(wavelet_node& node, int depth, int limit, bank_span banks, int kernel,
                      int cost_type, double threshold);

// The full packet tree of a copy of the image to `levels` (not capped by
// the image size), pruned to the uniform level of least summed additive
// cost (the first on ties; types above 5 give level 0), which is also
// stored in `best`. A level count below 0 counts as 0.
node_ptr best_level(const double_image& image, int levels, int& best, bank_span banks,
                    int kernel, int cost_type, double threshold);
// Splits every node below depth `levels`; each node keeps its band and each
// child gets the additive cost of its band. 1, or 0 on failure (error 3 also
// when the tree of 4^levels nodes could not be addressed at all).
int full_packet_tree(wavelet_node& node, int levels, bank_span banks, int kernel, int cost_type,
                     double threshold);
// Adds the additive cost of every node's band to costs[node level].
void level_costs(const wavelet_node& node, std::span<double> costs, int cost_type,
                 double threshold);
// Keeps exactly the bands of depth `level`: bands above are released,
// subtrees below cut off.
void prune_to_level(wavelet_node& node, int level);

// The tree whose leaves are all the bands of depth `levels`; the image is
// handed over to the tree (with levels 0 it is the root's band).
node_ptr uniform_packet(double_image_ptr image, int levels, bank_span banks, int kernel);
