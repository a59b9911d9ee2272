#include "sf.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <new>
#include <utility>
#include <vector>

#include "cost.h"
#include "error.h"
#include "image.h"
#include "packet.h"

namespace {

// Compared with the shorter side: 64 is cut once, to 32, but 65 twice, to 33 and then 17.
constexpr int largest_leaf_side = 32;

double region_cost(const wavelet_node& node, int cost_type, double threshold)
{
    return cost_type >= 0 && cost_type <= 5 ? additive_cost(*node.band, cost_type, threshold)
                                             : nonadditive_cost(node, cost_type, threshold, 0);
}

void release_children(wavelet_node& node)
{
    free_tree(std::move(node.next));
    free_tree(std::move(node.lh));
    free_tree(std::move(node.hl));
    free_tree(std::move(node.hh));
}

// A quadrant node of level 0 holding the w x h block of `region` at (x, y);
// samples beyond the region are 0.
node_ptr quadrant(const double_image& region, int x, int y, int w, int h)
{
    double_image_ptr band = new_double_image(w, h);
    node_ptr node = new_node();
    if (!band || !node)
        return nullptr;
    cut_double_image(*band, region, x, y);
    node->band = std::move(band);
    return node;
}

// Size of the image wavelet_reconstruct makes from the subtree.
std::pair<int, int> reconstructed_size(const wavelet_node* node)
{
    if (!node)
        return {0, 0};
    if (node->band)
        return {node->band->width, node->band->height};
    // Rounding shows up in these sums: a band 33 wide that was split once counts as 17 + 17 = 34.
    const auto a = reconstructed_size(node->next.get());
    return {reconstructed_size(node->lh.get()).first + a.first,
            reconstructed_size(node->hl.get()).second + a.second};
}

// Bounds of one index of a split list, so that a file of endless white
// space or digits is not read on past them: the white space before it (the
// writer puts one space) and its digits (leading zeros included).
constexpr int blank_run_max = 1000;
constexpr int digits_max = 64;

// Reads an integer as "%d" does (white space, an optional sign, digits).
// 1 with the value, 0 at the end of the file, -1 at any other text, a value
// beyond int, or more white space or digits than the bounds allow.
int read_index(std::FILE* file, int& value)
{
    int c = std::getc(file);
    for (int blanks = 0; c != EOF && std::isspace(c); c = std::getc(file))
        if (++blanks > blank_run_max)
            return -1;
    if (c == EOF)
        return 0;
    const bool negative = c == '-';
    if (c == '-' || c == '+')
        c = std::getc(file);
    if (c == EOF || !std::isdigit(c))
        return -1;
    long long v = 0;
    for (int digits = 1; c != EOF && std::isdigit(c); c = std::getc(file), ++digits) {
        v = v * 10 + (c - '0');
        if (v > static_cast<long long>(INT_MAX) + 1 || digits > digits_max)
            return -1;
    }
    if (c != EOF)
        std::ungetc(c, file);
    v = negative ? -v : v;
    if (v > INT_MAX || v < INT_MIN)
        return -1;
    value = static_cast<int>(v);
    return 1;
}

} // namespace

int sf_decompose(wavelet_node& node, int levels, bank_span banks, int kernel, int cost_type,
                 double threshold)
{
    if (!node.band)
        return 0;
    // Each region is a transform of its own, so depth restarts at 0 and the levels of children
    // taken over from alt stay right.
    node.level = 0;
    node.cost = region_cost(node, cost_type, threshold);
    node.alt = best_basis(*node.band, levels, banks, kernel, cost_type, threshold);
    if (!node.alt)
        return 0;
    const double_image& region = *node.band;
    if (std::min(region.width, region.height) <= largest_leaf_side)
        return 1;

    // Rounded up: for a side of 65 the second quadrant starts at 33, and its last column lies
    // beyond the region.
    const int w = (region.width + 1) / 2;
    const int h = (region.height + 1) / 2;
    node.next = quadrant(region, 0, 0, w, h);
    node.lh = quadrant(region, w, 0, w, h);
    node.hl = quadrant(region, 0, h, w, h);
    node.hh = quadrant(region, w, h, w, h);
    if (!node.next || !node.lh || !node.hl || !node.hh)
        return 0;
    for (wavelet_node* q : {node.next.get(), node.lh.get(), node.hl.get(), node.hh.get()})
        if (!sf_decompose(*q, levels, banks, kernel, cost_type, threshold))
            return 0;

    const double total = node.next->cost + node.lh->cost + node.hl->cost + node.hh->cost;
    // The quadrants are pasted next to the top-left one's reconstruction:
    // one that rebuilds larger than its quadrant would shift the others.
    const bool pastes_in_place = reconstructed_size(node.next.get()) == std::pair{w, h};
    if (total > node.cost || !pastes_in_place) {
        release_children(node);
    } else {
        node.cost = total;
        node.band.reset();
    }

    node_ptr alt = std::move(node.alt);
    // The cost is by now no more than that of the plain band, so a cheaper alt must have been
    // split and brings four children.
    if (alt->cost < node.cost) {
        node.cost = alt->cost;
        release_children(node);
        node.next = std::move(alt->next);
        node.lh = std::move(alt->lh);
        node.hl = std::move(alt->hl);
        node.hh = std::move(alt->hh);
        node.band.reset();
    } else {
        node.split = 1;
    }
    free_tree(std::move(alt));
    return 1;
}

// Writes a parent before its children and stops at an unmarked node. Node 2 has children 9 to 12.
// A failed write does not end the walk, but the result is then 0.
int write_split_list(const wavelet_node* node, std::FILE* file, long long index)
{
    if (!node || !node->split)
        return 1;
    int ok = std::fprintf(file, "%lld ", index) > 0;
    const wavelet_node* children[] = {node->next.get(), node->lh.get(), node->hl.get(),
                                      node->hh.get()};
    for (long long k = 0; k < 4; ++k)
        if (children[k] && !write_split_list(children[k], file, 4 * index + 1 + k))
            ok = 0;
    return ok;
}

int read_split_list(wavelet_node& node, std::FILE* file)
{
    std::vector<int> list;
    int value = 0;
    int status = 0;
    while ((status = read_index(file, value)) == 1) {
        try {
            list.push_back(value);
        } catch (const std::bad_alloc&) {
            print_error(error_text(wavelet_error_memory));
            return 0;
        }
    }
    if (status < 0)
        return 0;
    // Marks are set only after the whole file is read, so bad text leaves the tree unchanged; an
    // empty file marks nothing and succeeds.
    mark_split_nodes(&node, list, 0);
    return 1;
}

int list_contains(std::span<const int> list, long long value)
{
    return std::find(list.begin(), list.end(), value) != list.end() ? 1 : 0;
}

// A number counts only if its ancestors are listed too: starting from 0, the list 0, 2 marks both
// nodes, while 2 alone marks none. Order and duplicates do not matter.
void mark_split_nodes(wavelet_node* node, std::span<const int> list, long long index)
{
    if (!node || !list_contains(list, index))
        return;
    node->split = 1;
    wavelet_node* children[] = {node->next.get(), node->lh.get(), node->hl.get(), node->hh.get()};
    for (long long k = 0; k < 4; ++k)
        if (children[k])
            mark_split_nodes(children[k], list, 4 * index + 1 + k);
}
