/*
 * Finds bands in a pyramid tree, works out where bands lie in a mosaic, measures how two bands
 * differ and copies square quadrants. The tree lookups all rest on the const node_at, so a bad
 * level or type comes out of them as null or 0.0. The position functions are pure arithmetic on
 * the image size and never touch a tree. No state is kept between calls, and returned pointers
 * still belong to the tree.
 */
#include "subband.h"

#include <cctype>
#include <cmath>

const char* subband_name(int type)
{
    switch (type) {
    case band_ll:
        return "LL";
    case band_lh:
        return "LH";
    case band_hl:
        return "HL";
    case band_hh:
        return "HH";
    default:
        return "XX";
    }
}

int subband_selected(const char*, int, int)
{
    return 1;
}

void subband_origin(int width, int height, int type, int level, int& x, int& y)
{
    x = 0;
    y = 0;
    // For 64 x 48, four halvings leave 4 x 3, so dyadic_depth gives 3 and levels 1 and 2 pass; LH
    // at level 2 then starts at (16, 0). A side of zero or less gives -1, which rejects every
    // level.
    if (level < 1 || level > dyadic_depth(width, height) - 1)
        return;
    if (type == band_lh || type == band_hh)
        x = width >> level;
    if (type == band_hl || type == band_hh)
        y = height >> level;
}

void path_origin(int width, int height, const char* letters, int& x, int& y)
{
    x = 0;
    y = 0;
    if (!letters)
        return;
    // Offsets add up along the path: "HD" on 64 x 64 gives x = 32 + 16 = 48 and y = 16. Other
    // letters add nothing but still use up a k.
    for (int k = 1; letters[k - 1] != '\0'; ++k) {
        if (k >= 31)
            continue;  // a shift that wide adds nothing
        const int c = std::toupper(static_cast<unsigned char>(letters[k - 1]));
        if (c == 'H' || c == 'D')
            x += width >> k;
        if (c == 'V' || c == 'D')
            y += height >> k;
    }
}

// The type is ignored; the two nodes alone decide what is compared.
int compare_subbands(const wavelet_node* a, const wavelet_node* b, int, double& min, double& max,
                     double& sum)
{
    return subband_diff_stats(a, b, min, max, sum);
}

int subband_diff_stats(const wavelet_node* a, const wavelet_node* b, double& min, double& max,
                       double& sum)
{
    // Samples are paired by index and widths are not compared; surplus samples of b are ignored.
    if (!a || !b || !a->band || !b->band || a->band->data.empty() ||
        b->band->data.size() < a->band->data.size())
        return -1;
    const sample_vector& x = a->band->data;
    const sample_vector& z = b->band->data;
    // Seeding from the first sample needs the non-empty check above. Differences 1, -3 and 2 give
    // min 1, max 3 and sum 14.
    double lo = std::fabs(x[0] - z[0]);
    double hi = lo;
    double total = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = std::fabs(x[i] - z[i]);
        total += d * d;
        if (d < lo)
            lo = d;
        if (d > hi)
            hi = d;
    }
    min = lo;
    max = hi;
    sum = total;
    return 0;
}

const wavelet_node* node_at(const wavelet_node* root, int level, int type)
{
    if (level < 1)
        return nullptr;
    // Level 3 HL is root->next->next->hl. In a tree from wavelet_decompose only the deepest next
    // node holds a band, so LL at a finer level finds a node without one.
    const wavelet_node* node = root;
    for (int i = 1; i < level && node; ++i)
        node = node->next.get();
    if (!node)
        return nullptr;
    switch (type) {
    case band_ll:
        return node->next.get();
    case band_lh:
        return node->lh.get();
    case band_hl:
        return node->hl.get();
    case band_hh:
        return node->hh.get();
    default:
        return nullptr;
    }
}

wavelet_node* node_at(wavelet_node* root, int level, int type)
{
    // Casting const away is sound because the root came in as non-const.
    return const_cast<wavelet_node*>(node_at(static_cast<const wavelet_node*>(root), level, type));
}

double_image* band_at(wavelet_node* root, int level, int type)
{
    wavelet_node* node = node_at(root, level, type);
    return node ? node->band.get() : nullptr;
}

double* band_samples(wavelet_node* root, int level, int type)
{
    double_image* band = band_at(root, level, type);
    return band ? band->data.data() : nullptr;
}

double sample_at_index(const wavelet_node* root, int level, int type, int index)
{
    const wavelet_node* node = node_at(root, level, type);
    if (!node || !node->band || index < 0 ||
        static_cast<std::size_t>(index) >= node->band->data.size())
        return 0.0;
    return node->band->data[static_cast<std::size_t>(index)];
}

double sample_at(const wavelet_node* root, int level, int type, int x, int y)
{
    // x is checked against the width by itself, since x == width would otherwise read the next
    // row's first sample.
    const wavelet_node* node = node_at(root, level, type);
    if (!node || !node->band || x < 0 || y < 0 || x >= node->band->width ||
        y >= node->band->height)
        return 0.0;
    return node->band->data[static_cast<std::size_t>(x) +
                            static_cast<std::size_t>(y) * node->band->width];
}

namespace {

// Side and origin of a square quadrant; false for arguments out of range.
bool quadrant(int level, int type, int n, int& m, int& x0, int& y0)
{
    if (n < 0 || level < 0 || level > 30 || type < band_ll || type > band_hh)
        return false;
    // With n = 64, level 2 and type 4, m is 16 and the origin is (16, 16).
    m = n >> level;
    x0 = type == band_lh || type == band_hh ? m : 0;
    y0 = type == band_hl || type == band_hh ? m : 0;
    return true;
}

// Copies the m x m square of src at (sx, sy) to dst at (dx, dy).
void copy_square(double* const* dst, int dx, int dy, const double* const* src, int sx, int sy,
                 int m)
{
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            dst[dy + i][dx + j] = src[sy + i][sx + j];
}

} // namespace

int copy_quadrant_out(double* const* band, const double* const* mosaic, int level, int type,
                      int n)
{
    int m = 0, x0 = 0, y0 = 0;
    if (!quadrant(level, type, n, m, x0, y0))
        return -1;
    copy_square(band, 0, 0, mosaic, x0, y0, m);
    return 0;
}

int copy_quadrant_in(double* const* mosaic, const double* const* band, int level, int type,
                     int n)
{
    int m = 0, x0 = 0, y0 = 0;
    if (!quadrant(level, type, n, m, x0, y0))
        return -1;
    copy_square(mosaic, x0, y0, band, 0, 0, m);
    return 0;
}
