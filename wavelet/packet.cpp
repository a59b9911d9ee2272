/*
 * Splits an image into a tree of wavelet bands and keeps the part of the tree that forms the
 * chosen basis. One split turns a band into four half-size bands that become the node's children,
 * using the bank of the node's own depth, so levels must be set before splitting. The best-basis
 * search decides node by node on the way back up; the uniform methods build the whole tree with
 * its bands first and then prune it to one depth. In a finished tree a node holds either its band
 * or four children.
 */
#include "packet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "cost.h"
#include "error.h"
#include "wavelet.h"

namespace {

// Cost types 0 to 5 can be summed over bands, so a search may add up child costs; other numbers go
// to nonadditive_cost.
constexpr int last_additive = 5;

struct quad_bands {
    double_image_ptr ll, lh, hl, hh;
};

// One analysis level of `in` with banks[depth]; false after error 2 or 3.
bool analyse(const double_image& in, int depth, bank_span banks, int kernel, quad_bands& out)
{
    const filter_bank* bank = level_bank(banks, depth);
    if (!bank)
        return false;
    // Halves round up: a band 5 samples wide gives children 3 wide, so an odd last column keeps a
    // place.
    const int w = (in.width + 1) / 2;
    const int h = (in.height + 1) / 2;
    out.ll = new_double_image(w, h);
    out.lh = new_double_image(w, h);
    out.hl = new_double_image(w, h);
    out.hh = new_double_image(w, h);
    return out.ll && out.lh && out.hl && out.hh &&
           decompose_step(in, *out.ll, *out.lh, *out.hl, *out.hh, bank->filter[0],
                          bank->filter[1], kernel);
}

node_ptr node_at_level(int level)
{
    node_ptr node = new_node();
    if (node)
        node->level = level;
    return node;
}

// Takes over the band even when it is null, so a failed copy appears as a node without a band;
// callers test root->band for that.
node_ptr leaf(int level, double_image_ptr band)
{
    node_ptr node = node_at_level(level);
    if (node)
        node->band = std::move(band);
    return node;
}

// Gives the node four children of the next level holding the analysis of
// its band; the node keeps the band. False on failure.
bool split_node(wavelet_node& node, bank_span banks, int kernel)
{
    quad_bands q;
    if (!analyse(*node.band, node.level, banks, kernel, q))
        return false;
    node.next = leaf(node.level + 1, std::move(q.ll));
    node.lh = leaf(node.level + 1, std::move(q.lh));
    node.hl = leaf(node.level + 1, std::move(q.hl));
    node.hh = leaf(node.level + 1, std::move(q.hh));
    return node.next && node.lh && node.hl && node.hh;
}

void release_children(wavelet_node& node)
{
    free_tree(std::move(node.next));
    free_tree(std::move(node.lh));
    free_tree(std::move(node.hl));
    free_tree(std::move(node.hh));
}

double band_cost(const wavelet_node& node, int cost_type, double threshold)
{
    return cost_type >= 0 && cost_type <= last_additive
               ? additive_cost(*node.band, cost_type, threshold)
               : nonadditive_cost(node, cost_type, threshold, 0);
}

// Whether a full packet tree `depth` levels deep has a node count that can
// be addressed at all (4^depth leaves); deeper trees fail at once with
// error 3 instead of recursing until memory or the stack runs out.
bool addressable_depth(int depth)
{
    std::uintmax_t nodes = 1;
    std::uintmax_t level_nodes = 1;
    const std::uintmax_t limit = PTRDIFF_MAX / sizeof(wavelet_node);
    for (int d = 0; d < depth; ++d) {
        // Testing before the multiplication keeps the products from wrapping. Depth 2 counts 1,
        // then 1 + 4 = 5, then 5 + 16 = 21 nodes.
        if (level_nodes > limit / 4)
            return false;
        level_nodes *= 4;
        nodes += level_nodes;
        if (nodes > limit)
            return false;
    }
    return true;
}

// Parents keep their bands, so each level holds about as many samples as the image again: 3 levels
// take about four times its memory. The starting node's own cost is not set.
bool build_packet_tree(wavelet_node& node, int levels, bank_span banks, int kernel,
                       int cost_type, double threshold)
{
    if (node.level >= levels)
        return true;
    if (!split_node(node, banks, kernel))
        return false;
    for (wavelet_node* child : {node.next.get(), node.lh.get(), node.hl.get(), node.hh.get()}) {
        child->cost = additive_cost(*child->band, cost_type, threshold);
        if (!build_packet_tree(*child, levels, banks, kernel, cost_type, threshold))
            return false;
    }
    return true;
}

} // namespace

// Follows the LL chain in a loop and recurses for the other three bands, each call capping the
// levels again by its own band size. With enough levels asked for, a 64 x 64 image has cap 6 - 2 =
// 4, but its 32 x 32 LH band at depth 1 has 5 - 2 = 3, so the LL chain reaches depth 4 and that
// subtree ends at 3.
node_ptr packet_decompose(const double_image& image, int depth, int levels, bank_span banks,
                          int kernel)
{
    double_image_ptr current = copy_double_image(image);
    node_ptr root = node_at_level(depth);
    if (!current || !root)
        return nullptr;
    levels = std::min(levels, level_cap(image.width, image.height));
    wavelet_node* node = root.get();
    while (depth < levels) {
        quad_bands q;
        if (!analyse(*current, depth, banks, kernel, q))
            return nullptr;
        ++depth;
        if (!(node->next = node_at_level(depth)) ||
            !(node->lh = packet_decompose(*q.lh, depth, levels, banks, kernel)) ||
            !(node->hl = packet_decompose(*q.hl, depth, levels, banks, kernel)) ||
            !(node->hh = packet_decompose(*q.hh, depth, levels, banks, kernel)))
            return nullptr;
        current = std::move(q.ll);
        node = node->next.get();
    }
    node->band = std::move(current);
    return root;
}

node_ptr forward_dwpt(const gray* const* rows)
{
    const dwt_settings_view setup = dwt_settings();
    double_image_ptr image = new_double_image(setup.width, setup.height);
    if (!image)
        return nullptr;
    // The index is computed in size_t because y * width can pass the int range, as 49999 * 50000 =
    // 2499950000 does.
    for (int y = 0; y < setup.height; ++y)
        for (int x = 0; x < setup.width; ++x)
            image->data[static_cast<std::size_t>(x) +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(setup.width)] =
                rows[y][x];
    return packet_decompose(*image, 0, setup.levels, setup.banks, setup.method);
}

node_ptr best_basis(const double_image& image, int levels, bank_span banks, int kernel,
                    int cost_type, double threshold)
{
    node_ptr root = leaf(0, copy_double_image(image));
    if (!root || !root->band)
        return nullptr;
    // One level less deep than the pyramid: floor(log2(side)) - 3, none below 8.
    const int limit = std::min(levels, level_cap(image.width, image.height) - 1);
    if (!best_basis_search(*root, 0, limit, banks, kernel, cost_type, threshold))
        return nullptr;
    return root;
}

// Works bottom-up: when the children are compared with the band, each child already carries the
// cost of the best basis below it. The band must stay until then, being both the source of the
// split and the fallback.
int best_basis_search(wavelet_node& node, int depth, int limit, bank_span banks, int kernel,
                      int cost_type, double threshold)
{
    node.level = depth;
    node.cost = band_cost(node, cost_type, threshold);
    if (depth >= limit)
        return 1;
    if (!split_node(node, banks, kernel))
        return 0;
    for (wavelet_node* child : {node.next.get(), node.lh.get(), node.hl.get(), node.hh.get()})
        if (!best_basis_search(*child, depth + 1, limit, banks, kernel, cost_type, threshold))
            return 0;
    const double children =
        cost_type >= 0 && cost_type <= last_additive
            ? node.next->cost + node.lh->cost + node.hl->cost + node.hh->cost
            : nonadditive_cost(node, cost_type, threshold, 1);
    // A tie keeps the band: children costing 2 + 3 + 1 + 4 = 10 do not replace a band costing 10.
    // The losing side is freed.
    if (children < node.cost) {
        node.cost = children;
        node.band.reset();
    } else {
        release_children(node);
    }
    return 1;
}

node_ptr best_level(const double_image& image, int levels, int& best, bank_span banks,
                    int kernel, int cost_type, double threshold)
{
    levels = std::max(levels, 0);
    node_ptr root = leaf(0, copy_double_image(image));
    if (!root || !root->band)
        return nullptr;
    if (!full_packet_tree(*root, levels, banks, kernel, cost_type, threshold))
        return nullptr;
    std::vector<double> costs;
    try {
        costs.assign(static_cast<std::size_t>(levels) + 1, 0.0);
    } catch (const std::bad_alloc&) {
        print_error(error_text(wavelet_error_memory));
        return nullptr;
    }
    // The sums need the bands of every depth, so this must run before prune_to_level frees them.
    level_costs(*root, costs, cost_type, threshold);
    int least = 0;
    for (int level = 1; level <= levels; ++level)
        if (costs[static_cast<std::size_t>(level)] < costs[static_cast<std::size_t>(least)])
            least = level;
    prune_to_level(*root, least);
    best = least;
    return root;
}

int full_packet_tree(wavelet_node& node, int levels, bank_span banks, int kernel, int cost_type,
                     double threshold)
{
    if (!addressable_depth(levels - node.level)) {
        print_error(error_text(wavelet_error_memory));
        return 0;
    }
    return build_packet_tree(node, levels, banks, kernel, cost_type, threshold) ? 1 : 0;
}

void level_costs(const wavelet_node& node, std::span<double> costs, int cost_type,
                 double threshold)
{
    if (node.band && node.level >= 0 && static_cast<std::size_t>(node.level) < costs.size())
        costs[static_cast<std::size_t>(node.level)] +=
            additive_cost(*node.band, cost_type, threshold);
    for (const wavelet_node* child : {node.next.get(), node.lh.get(), node.hl.get(), node.hh.get()})
        if (child)
            level_costs(*child, costs, cost_type, threshold);
}

// Every branch must reach the given level: bands above it are freed without looking at what lies
// below, so a shorter branch would lose its samples.
void prune_to_level(wavelet_node& node, int level)
{
    if (node.level < level) {
        node.band.reset();
        for (wavelet_node* child : {node.next.get(), node.lh.get(), node.hl.get(), node.hh.get()})
            if (child)
                prune_to_level(*child, level);
    } else {
        release_children(node);
    }
}

node_ptr uniform_packet(double_image_ptr image, int levels, bank_span banks, int kernel)
{
    node_ptr root = new_node();
    if (!root || !image)
        return nullptr;
    root->band = std::move(image);
    levels = std::max(levels, 0);
    // Cost type 2 and threshold 1.0 only fill the children's cost fields; levels alone fixes the
    // depth that is kept.
    if (!full_packet_tree(*root, levels, banks, kernel, 2, 1.0))
        return nullptr;
    prune_to_level(*root, levels);
    return root;
}
