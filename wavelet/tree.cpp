#include "tree.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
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

node_ptr new_child(int level)
{
    node_ptr node = new_node();
    if (node)
        node->level = level;
    return node;
}

// Input rows that one output row of an analysis level reads, over both
// filters of the bank: the output row centred on input 2i reads rows
// 2i - j for the taps j of either filter (wrapped or reflected at the ends
// into no more distinct rows).
int analysis_row_span(const filter_bank& bank)
{
    const wavelet_filter& high = bank.filter[0];
    const wavelet_filter& low = bank.filter[1];
    const auto last = [](const wavelet_filter& f) {
        return std::min<long long>(f.end, f.start + static_cast<long long>(f.taps.size()) - 1);
    };
    const long long span = std::max(last(high), last(low)) - std::min(high.start, low.start) + 1;
    return static_cast<int>(std::clamp<long long>(span, 1, INT_MAX / 2));
}

// Rows of the low- and high-pass row filtering of one analysis level (the
// next level's width, one row per input row), made when the column pass
// first asks for them and kept for the most recently used few rows. The
// column pass moves down the input two rows per band row, so each row is
// made about once, and the level never holds its whole row pass.
// The slots hold the rows of one output row and the two that the next one
// adds, when these are fewer than 17 (so that the rows stay in cache), and
// else 17: more than the 16 rows that one output sample asks for at once.
class row_pass_cache {
public:
    row_pass_cache(const line_source& input, int width, const filter_bank& bank, int kernel)
        : input_(input), width_(width), half_((width + 1) / 2), bank_(bank), kernel_(kernel),
          slots_(std::min(analysis_row_span(bank) + 2, max_slots))
    {
        row_.fill(-1);
    }

    // False (after error 3) when the rows cannot be held.
    bool allocate()
    {
        try {
            samples_.assign(static_cast<std::size_t>(slots_) * 2 * static_cast<std::size_t>(half_),
                            0.0);
        } catch (const std::bad_alloc&) {
            print_error(error_text(wavelet_error_memory));
            return false;
        }
        return true;
    }

    const double* low(long long k) { return slot_row(k, 0); }
    const double* high(long long k) { return slot_row(k, 1); }

private:
    static constexpr int max_slots = 17;

    const double* slot_row(long long k, int pass)
    {
        int slot = find(k);
        if (slot < 0)
            slot = fill(k);
        used_[slot] = ++clock_;
        return samples_.data() + (static_cast<std::size_t>(slot) * 2 + pass) * half_;
    }

    int find(long long k) const
    {
        for (int s = 0; s < slots_; ++s)
            if (row_[s] == k)
                return s;
        return -1;
    }

    // Makes row k in the least recently used slot.
    int fill(long long k)
    {
        int slot = 0;
        for (int s = 1; s < slots_; ++s)
            if (used_[s] < used_[slot])
                slot = s;
        double* low = samples_.data() + static_cast<std::size_t>(slot) * 2 * half_;
        double* high = low + half_;
        const double* line = input_(static_cast<int>(k));
        filter_row_pair_store(low, high, half_, line, width_, bank_.filter[1], bank_.filter[0],
                              kernel_);
        row_[slot] = k;
        return slot;
    }

    const line_source& input_;
    const int width_;
    const int half_;
    const filter_bank& bank_;
    const int kernel_;
    const int slots_;
    std::vector<double> samples_;  // per slot: low row, then high row
    std::array<long long, max_slots> row_;    // input row held by each slot, -1 for none
    std::array<unsigned long long, max_slots> used_{};  // when each slot was last asked for
    unsigned long long clock_ = 0;
};

double* image_row(double_image& image, int y)
{
    return image.data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
}

const double* image_row(const double_image& image, long long y)
{
    return image.data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
}

// One analysis level of a width x height input: fills the node's lh, hl
// and hh children (level + 1), or with `detail_rows` hands their rows over
// one by one and leaves the children without band, and returns the LL
// band; none after error 3. Each band row sums the same terms in the same
// order as decompose_step; the bands are written, not added to, so they are
// never zeroed.
double_image_ptr decompose_level(wavelet_node& node, const line_source& input, int width,
                                 int height, const filter_bank& bank, int kernel,
                                 const detail_row_sink& detail_rows)
{
    const int w = (width + 1) / 2;
    const int h = (height + 1) / 2;
    // Handed over row by row, the detail bands take one row each.
    const int detail_height = detail_rows ? 1 : h;
    double_image_ptr ll = new_unfilled_double_image(w, h);
    double_image_ptr lh = new_unfilled_double_image(w, detail_height);
    double_image_ptr hl = new_unfilled_double_image(w, detail_height);
    double_image_ptr hh = new_unfilled_double_image(w, detail_height);
    row_pass_cache rows(input, width, bank, kernel);
    if (!ll || !lh || !hl || !hh || !rows.allocate())
        return nullptr;
    const int level = node.level + 1;
    const wavelet_filter& high = bank.filter[0];
    const wavelet_filter& low = bank.filter[1];
    const row_access low_rows = [&](long long k) { return rows.low(k); };
    const row_access high_rows = [&](long long k) { return rows.high(k); };
    // The four bands' rows together when the cache holds every row they
    // read (see row_pass_cache), else one after the other.
    const bool together = analysis_row_span(bank) + 2 <= 17;
    for (int i = 0; i < h; ++i) {
        const int d = detail_rows ? 0 : i;
        const column_job jobs[] = {
            {image_row(*ll, i), w, height, &low_rows, &low, true},
            {image_row(*lh, d), w, height, &low_rows, &high, true},
            {image_row(*hl, d), w, height, &high_rows, &low, true},
            {image_row(*hh, d), w, height, &high_rows, &high, true},
        };
        if (together)
            filter_column_rows(jobs, i, kernel);
        else
            for (const column_job& job : jobs)
                filter_column_row_store(job.out, job.cols, i, job.n, *job.row, *job.filter,
                                        kernel);
        if (detail_rows)
            detail_rows(level, i, image_row(*lh, 0), image_row(*hl, 0), image_row(*hh, 0), w);
    }
    node.next = new_child(level);
    node.lh = new_child(level);
    node.hl = new_child(level);
    node.hh = new_child(level);
    if (!node.next || !node.lh || !node.hl || !node.hh)
        return nullptr;
    if (!detail_rows) {
        node.lh->band = std::move(lh);
        node.hl->band = std::move(hl);
        node.hh->band = std::move(hh);
    }
    return ll;
}

// Levels 1 .. levels below the root; the first reads `input`, each further
// one the LL band of the level before, which goes once its level is done.
node_ptr decompose_levels(node_ptr root, const line_source& input, int width, int height,
                          int levels, bank_span banks, int kernel,
                          const std::function<void()>& input_read,
                          const detail_row_sink& detail_rows = {})
{
    double_image_ptr current;
    wavelet_node* node = root.get();
    for (int i = 0; i < levels; ++i) {
        const filter_bank* bank = level_bank(banks, i);
        if (!bank)
            return nullptr;
        const double_image* in = current.get();
        const line_source level_input =
            in ? line_source([in](int y) { return image_row(*in, y); }) : input;
        double_image_ptr ll = decompose_level(*node, level_input, in ? in->width : width,
                                              in ? in->height : height, *bank, kernel,
                                              detail_rows);
        if (!ll)
            return nullptr;
        if (!current && input_read)
            input_read();
        current = std::move(ll);
        node = node->next.get();
    }
    node->band = std::move(current);
    return root;
}

// Where synthesize_rows writes output row y (`width` samples).
using row_target = std::function<double*(int y)>;

// Synthesis of the four bands of one level, a row at a time: output row y
// of the column syntheses (LL and LH into the low row, HL and HH into the
// high row), then the row synthesis of the two into target(y), handed to
// `sink` when one is given. Each output sample sums the same terms in the
// same order as reconstruct_step (the first of each sum's parts is
// written, the second added). Everything is allocated before the first
// row; 0 after error 3.
int synthesize_rows(const double_image& a, const double_image& b, const double_image& c,
                    const double_image& d, const filter_bank& bank, int kernel,
                    const row_target& target, const row_sink& sink)
{
    const bool orthogonal = bank.type == bank_orthogonal;
    const wavelet_filter& low = bank.filter[orthogonal ? 1 : 3];
    const wavelet_filter& high = bank.filter[orthogonal ? 0 : 2];
    const int width = b.width + a.width;
    const int height = c.height + a.height;
    std::vector<double> low_row;
    std::vector<double> high_row;
    try {
        low_row.resize(static_cast<std::size_t>(a.width));
        high_row.resize(static_cast<std::size_t>(c.width));
    } catch (const std::bad_alloc&) {
        print_error(error_text(wavelet_error_memory));
        return 0;
    }
    const auto rows_of = [](const double_image& image) {
        return row_access([&image](long long k) { return image_row(image, k); });
    };
    const row_access a_rows = rows_of(a);
    const row_access b_rows = rows_of(b);
    const row_access c_rows = rows_of(c);
    const row_access d_rows = rows_of(d);
    for (int y = 0; y < height; ++y) {
        const column_job jobs[] = {
            {low_row.data(), a.width, a.height, &a_rows, &low, true},
            {low_row.data(), std::min(b.width, a.width), b.height, &b_rows, &high, false},
            {high_row.data(), c.width, c.height, &c_rows, &low, true},
            {high_row.data(), std::min(d.width, c.width), d.height, &d_rows, &high, false},
        };
        filter_column_rows(jobs, y, kernel);
        double* line = target(y);
        if (a.width == c.width) {
            filter_row_pair(line, width, low_row.data(), high_row.data(), a.width, low, high,
                            kernel);
        } else {
            filter_row_store(line, width, low_row.data(), a.width, low, kernel);
            filter_row(line, width, high_row.data(), c.width, high, kernel);
        }
        if (sink)
            sink(y, line, width);
    }
    return 1;
}

band_ref reconstruct_node(const wavelet_node* node, bank_span banks, int kernel);

// The reconstructions of a node's next, lh, hl and hh children; false when
// one is missing or fails.
struct child_bands {
    band_ref a, b, c, d;
};

bool reconstruct_children(const wavelet_node* node, bank_span banks, int kernel, child_bands& out)
{
    out.a = reconstruct_node(node->next.get(), banks, kernel);
    if (!out.a.image)
        return false;
    out.b = reconstruct_node(node->lh.get(), banks, kernel);
    if (!out.b.image)
        return false;
    out.c = reconstruct_node(node->hl.get(), banks, kernel);
    if (!out.c.image)
        return false;
    out.d = reconstruct_node(node->hh.get(), banks, kernel);
    return out.d.image != nullptr;
}

band_ref reconstruct_node(const wavelet_node* node, bank_span banks, int kernel)
{
    if (!node)
        return {};
    if (node->band)
        return borrowed(node->band.get());
    child_bands ch;
    if (!reconstruct_children(node, banks, kernel, ch))
        return {};
    const double_image& a = *ch.a.image;
    const int width = ch.b.image->width + a.width;
    const int height = ch.c.image->height + a.height;
    // A synthesis writes every sample; quadrants pasted together may not.
    double_image_ptr r = node->split ? new_double_image(width, height)
                                     : new_unfilled_double_image(width, height);
    if (!r)
        return {};
    if (node->split) {
        paste_double_image(*r, a, 0, 0);
        paste_double_image(*r, *ch.b.image, a.width, 0);
        paste_double_image(*r, *ch.c.image, 0, a.height);
        paste_double_image(*r, *ch.d.image, a.width, a.height);
        return made(std::move(r));
    }
    const filter_bank* bank = level_bank(banks, node->level);
    double_image& out = *r;
    const row_target into_image = [&out](int y) { return image_row(out, y); };
    if (!bank || !synthesize_rows(a, *ch.b.image, *ch.c.image, *ch.d.image, *bank, kernel,
                                  into_image, {}))
        return {};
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
    return result.image ? copy_double_image(*result.image) : nullptr;
}

} // namespace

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

const filter_bank* level_bank(bank_span banks, int level)
{
    if (level < 0 || static_cast<std::size_t>(level) >= banks.size() || !banks[static_cast<std::size_t>(level)]) {
        print_error(error_text(2));
        return nullptr;
    }
    return banks[static_cast<std::size_t>(level)];
}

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
    if (std::min(levels, level_cap(image.width, image.height)) <= 0) {
        double_image_ptr copy = copy_double_image(image);  // the root keeps the copy
        return copy ? wavelet_decompose(std::move(copy), levels, banks, kernel) : nullptr;
    }
    // The levels read the caller's rows directly: no copy of the image.
    const line_source rows = [&image](int y) { return image_row(image, y); };
    return wavelet_decompose(image.width, image.height, rows, levels, banks, kernel);
}

node_ptr wavelet_decompose(double_image_ptr image, int levels, bank_span banks, int kernel)
{
    node_ptr root = new_node();
    if (!image || !root)
        return nullptr;
    const double_image& in = *image;
    levels = std::min(levels, level_cap(in.width, in.height));
    if (levels <= 0) {
        root->band = std::move(image);
        return root;
    }
    // The image goes as soon as the finest level is made.
    const line_source rows = [&in](int y) { return image_row(in, y); };
    return decompose_levels(std::move(root), rows, in.width, in.height, levels, banks, kernel,
                            [&image] { image.reset(); });
}

node_ptr wavelet_decompose(int width, int height, const line_source& rows, int levels,
                           bank_span banks, int kernel, const std::function<void()>& rows_read,
                           const detail_row_sink& detail_rows)
{
    node_ptr root = new_node();
    if (!root)
        return nullptr;
    levels = std::min(levels, level_cap(width, height));
    if (levels > 0)
        return decompose_levels(std::move(root), rows, width, height, levels, banks, kernel,
                                rows_read, detail_rows);
    double_image_ptr copy = new_double_image(width, height);
    if (!copy)
        return nullptr;
    for (int y = 0; y < height; ++y) {
        const double* line = rows(y);
        std::copy(line, line + width, image_row(*copy, y));
    }
    if (rows_read)
        rows_read();
    root->band = std::move(copy);
    return root;
}

double_image_ptr wavelet_reconstruct(const wavelet_node* node, bank_span banks, int kernel)
{
    return own_result(reconstruct_node(node, banks, kernel));
}

int wavelet_reconstruct(const wavelet_node* node, bank_span banks, int kernel, const row_sink& sink)
{
    if (!node)
        return 0;
    if (node->band || node->split) {
        const band_ref r = reconstruct_node(node, banks, kernel);
        if (!r.image)
            return 0;
        for (int y = 0; y < r.image->height; ++y)
            sink(y, image_row(*r.image, y), r.image->width);
        return 1;
    }
    child_bands ch;
    if (!reconstruct_children(node, banks, kernel, ch))
        return 0;
    const filter_bank* bank = level_bank(banks, node->level);
    if (!bank)
        return 0;
    std::vector<double> line;
    try {
        line.resize(static_cast<std::size_t>(std::max(ch.b.image->width + ch.a.image->width, 0)));
    } catch (const std::bad_alloc&) {
        print_error(error_text(wavelet_error_memory));
        return 0;
    }
    const row_target into_line = [&line](int) { return line.data(); };
    return synthesize_rows(*ch.a.image, *ch.b.image, *ch.c.image, *ch.d.image, *bank, kernel,
                           into_line, sink);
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
