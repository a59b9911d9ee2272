#include "tree.h"

#include <algorithm>
#include <climits>
#include <new>

#include "error.h"
#include "kernels.h"

namespace {

// A band reached during a reconstruction: a leaf band of the tree (borrowed)
// or an image made on the way (owned).
struct band_ref {
    const double_image* image = nullptr;
    double_image_ptr owned;
};

band_ref borrowed(const double_image* image)
{
    return band_ref{image, nullptr};
}

band_ref made(double_image_ptr image)
{
    const double_image* p = image.get();
    return band_ref{p, std::move(image)};
}

double_image_ptr copy_image(const double_image& image)
{
    double_image_ptr copy = new_double_image(image.width, image.height);
    if (copy) {
        copy->data = image.data;
        copy->min = image.min;
        copy->max = image.max;
        copy->bits = image.bits;
    }
    return copy;
}

// Work image of the one-level steps, zeroed for each use. It is kept for the
// run so that its memory is reused from level to level and call to call.
double_image* work_image(int width, int height)
{
    static double_image work;
    if (width < 0 || height < 0 || static_cast<long long>(width) * height > INT_MAX) {
        print_error(error_text(wavelet_error_memory));
        return nullptr;
    }
    try {
        work.data.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0);
    } catch (const std::bad_alloc&) {
        print_error(error_text(wavelet_error_memory));
        return nullptr;
    }
    work.width = width;
    work.height = height;
    work.size = width * height;
    return &work;
}

double_image_ptr new_half_image(const double_image& image)
{
    return new_double_image((image.width + 1) / 2, (image.height + 1) / 2);
}

// floor(log2(side)) - 2 in integers; no level for a side below 8.
int level_cap(int width, int height)
{
    int side = std::min(width, height);
    if (side < 8)
        return 0;
    int log2 = 0;
    while (side > 1) {
        side >>= 1;
        ++log2;
    }
    return log2 - 2;
}

node_ptr new_child(int level)
{
    node_ptr node = new_node();
    if (node)
        node->level = level;
    return node;
}

const filter_bank* level_bank(bank_span banks, int level)
{
    if (level < 0 || static_cast<std::size_t>(level) >= banks.size() || !banks[static_cast<std::size_t>(level)]) {
        print_error(error_text(2));
        return nullptr;
    }
    return banks[static_cast<std::size_t>(level)];
}

band_ref reconstruct_node(const wavelet_node* node, bank_span banks, int kernel)
{
    if (!node)
        return {};
    if (node->band)
        return borrowed(node->band.get());
    const band_ref a = reconstruct_node(node->next.get(), banks, kernel);
    if (!a.image)
        return {};
    const band_ref b = reconstruct_node(node->lh.get(), banks, kernel);
    if (!b.image)
        return {};
    const band_ref c = reconstruct_node(node->hl.get(), banks, kernel);
    if (!c.image)
        return {};
    const band_ref d = reconstruct_node(node->hh.get(), banks, kernel);
    if (!d.image)
        return {};
    double_image_ptr r =
        new_double_image(b.image->width + a.image->width, c.image->height + a.image->height);
    if (!r)
        return {};
    if (node->split) {
        paste_double_image(*r, *a.image, 0, 0);
        paste_double_image(*r, *b.image, a.image->width, 0);
        paste_double_image(*r, *c.image, 0, a.image->height);
        paste_double_image(*r, *d.image, a.image->width, a.image->height);
    } else {
        const filter_bank* bank = level_bank(banks, node->level);
        if (!bank || !reconstruct_step(*r, *a.image, *b.image, *c.image, *d.image, *bank, kernel))
            return {};
    }
    return made(std::move(r));
}

band_ref mosaic_node(const wavelet_node* node, int width, int height)
{
    if (!node)
        return {};
    if (node->band)
        return borrowed(node->band.get());
    const int w = (width + 1) / 2;
    const int h = (height + 1) / 2;
    const band_ref a = mosaic_node(node->next.get(), w, h);
    const band_ref b = mosaic_node(node->lh.get(), w, h);
    const band_ref c = mosaic_node(node->hl.get(), w, h);
    const band_ref d = mosaic_node(node->hh.get(), w, h);
    if (!a.image || !b.image || !c.image || !d.image)
        return {};
    double_image_ptr mosaic = new_double_image(width, height);
    if (!mosaic)
        return {};
    paste_double_image(*mosaic, *a.image, 0, 0);
    paste_double_image(*mosaic, *b.image, w, 0);
    paste_double_image(*mosaic, *c.image, 0, h);
    paste_double_image(*mosaic, *d.image, w, h);
    return made(std::move(mosaic));
}

// The result as an image of the caller's own: a borrowed leaf band is copied.
double_image_ptr own_result(band_ref result)
{
    if (result.owned)
        return std::move(result.owned);
    return result.image ? copy_image(*result.image) : nullptr;
}

} // namespace

node_ptr new_node()
{
    node_ptr node(new (std::nothrow) wavelet_node);
    if (!node)
        print_error(error_text(wavelet_error_memory));
    return node;
}

void free_tree(node_ptr node)
{
    if (!node)
        return;
    free_tree(std::move(node->next));
    free_tree(std::move(node->lh));
    free_tree(std::move(node->hl));
    free_tree(std::move(node->hh));
    free_tree(std::move(node->alt));
    node->band.reset();
    node->attached.reset();
    node->block.clear();
    node.reset();
}

int decompose_step(const double_image& in, double_image& ll, double_image& lh, double_image& hl,
                   double_image& hh, const wavelet_filter& high, const wavelet_filter& low,
                   int kernel)
{
    double_image* t = work_image(ll.width, in.height);
    if (!t)
        return 0;
    filter_rows(*t, in, low, kernel);
    filter_columns(ll, *t, low, kernel);
    filter_columns(lh, *t, high, kernel);
    t = work_image(hl.width, in.height);
    if (!t)
        return 0;
    filter_rows(*t, in, high, kernel);
    filter_columns(hl, *t, low, kernel);
    filter_columns(hh, *t, high, kernel);
    return 1;
}

int reconstruct_step(double_image& out, const double_image& ll, const double_image& lh,
                     const double_image& hl, const double_image& hh, const filter_bank& bank,
                     int kernel)
{
    const bool orthogonal = bank.type == bank_orthogonal;
    const wavelet_filter& low = bank.filter[orthogonal ? 1 : 3];
    const wavelet_filter& high = bank.filter[orthogonal ? 0 : 2];
    double_image* t = work_image(ll.width, out.height);
    if (!t)
        return 0;
    filter_columns(*t, ll, low, kernel);
    filter_columns(*t, lh, high, kernel);
    filter_rows(out, *t, low, kernel);
    t = work_image(hl.width, out.height);
    if (!t)
        return 0;
    filter_columns(*t, hl, low, kernel);
    filter_columns(*t, hh, high, kernel);
    filter_rows(out, *t, high, kernel);
    return 1;
}

node_ptr wavelet_decompose(const double_image& image, int levels, bank_span banks, int kernel)
{
    double_image_ptr copy = copy_image(image);
    return copy ? wavelet_decompose(std::move(copy), levels, banks, kernel) : nullptr;
}

node_ptr wavelet_decompose(double_image_ptr image, int levels, bank_span banks, int kernel)
{
    double_image_ptr current = std::move(image);
    node_ptr root = new_node();
    if (!current || !root)
        return nullptr;
    levels = std::min(levels, level_cap(current->width, current->height));
    if (levels <= 0) {
        root->band = std::move(current);
        return root;
    }
    wavelet_node* node = root.get();
    for (int i = 0; i < levels; ++i) {
        const filter_bank* bank = level_bank(banks, i);
        if (!bank)
            return nullptr;
        double_image_ptr ll = new_half_image(*current);
        double_image_ptr lh = new_half_image(*current);
        double_image_ptr hl = new_half_image(*current);
        double_image_ptr hh = new_half_image(*current);
        if (!ll || !lh || !hl || !hh ||
            !decompose_step(*current, *ll, *lh, *hl, *hh, bank->filter[0], bank->filter[1], kernel))
            return nullptr;
        node->next = new_child(i + 1);
        node->lh = new_child(i + 1);
        node->hl = new_child(i + 1);
        node->hh = new_child(i + 1);
        if (!node->next || !node->lh || !node->hl || !node->hh)
            return nullptr;
        node->lh->band = std::move(lh);
        node->hl->band = std::move(hl);
        node->hh->band = std::move(hh);
        current = std::move(ll);
        node = node->next.get();
    }
    node->band = std::move(current);
    return root;
}

double_image_ptr wavelet_reconstruct(const wavelet_node* node, bank_span banks, int kernel)
{
    return own_result(reconstruct_node(node, banks, kernel));
}

double_image_ptr tree_mosaic(const wavelet_node* node, int width, int height)
{
    return own_result(mosaic_node(node, width, height));
}

int dyadic_depth(int width, int height)
{
    if (width <= 0 || height <= 0)
        return -1;
    int count = 0;
    while (width % 2 == 0 && height % 2 == 0) {
        width /= 2;
        height /= 2;
        ++count;
    }
    return count - 1;
}
