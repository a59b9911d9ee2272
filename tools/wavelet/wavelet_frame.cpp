// The shared run of the wavelet-domain tools (see wavelet_frame.h).
#include "wavelet_frame.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <unistd.h>
#include <vector>

#include "binary_stdio.h"
#include "diag.h"
#include "startup.h"
#include "vector_clones.h"

namespace {

void apply_option(wavelet_run& run, int opt, const char* arg)
{
    const wavelet_tool& t = *run.tool;
    wavelet_options& o = run.options;
    switch (opt) {
    case 'a':
        o.alpha = positive_real_arg(arg, t.alpha_range);
        break;
    case 'A':
        o.alpha_approx = positive_real_arg(arg, "alpha factor %f out of range\n");
        break;
    case 'e':
        // which methods work is tested after the header (check_filtering_method)
        o.wavelet.method = ranged_int_arg(arg, 0, INT_MAX, "wavelet filtering method %d out of range\n");
        break;
    case 'f':
        o.wavelet.filter = int_arg(arg, "filter number");
        check_filter_number(o.wavelet.filter);
        break;
    case 'F':
        check_file_name(arg);
        o.wavelet.filter_file = arg;
        break;
    case 'i':
        reopen_option_file(run.original, arg, "rb", "original image");
        run.original_name = arg;
        break;
    case 'l':
        o.wavelet.level = int_arg(arg, range_words(t.level_range).c_str());
        check_level_value(t, o.wavelet.level);
        break;
    case 'n':
        o.length = int_arg(arg, "watermark length");
        check_watermark_length(o.length, gaussian_max_length);
        break;
    case 'o':
        reopen_output(run.out, arg, t.binary_output ? "wb" : "w");
        run.out_name = arg;
        break;
    case 's':
        run.signature = open_signature(arg, t.signature_mode);
        break;
    case 't':
        o.threshold = positive_real_arg(arg, t.threshold_range);
        break;
    case 'v':
        o.verbosity = verbosity_arg(arg);
        break;
    default:  // -h, -? (status 0); unknown letters, missing arguments (status 1)
        wavelet_usage(t, usage_requested(opt) ? 0 : 1);
    }
}

void open_operand(wavelet_run& run, int argc, char** argv)
{
    // Without an operand the null name leaves run.input and run.input_name at their defaults,
    // standard input and "(stdin)".
    if (const char* name = single_operand(argc, argv, run.tool->usage)) {
        run.input = open_image_file(name, "input", false);
        run.input_name = name;
    }
}

}  // namespace

void wavelet_usage(const wavelet_tool& tool, int status)
{
    usage_exit(tool.usage, status);
}

wavelet_run start_wavelet_tool(int argc, char** argv, const wavelet_tool& tool)
{
    set_program_name(argv[0]);
    keep_freed_memory(tool.samples == sample_use::mark);  // embedders rebuild the image
    image_program_init(&argc, argv);
    if (tool.binary_output)
        binary_stdio();
    else
        binary_stdin();

    wavelet_run run;
    run.tool = &tool;
    int opt;
    while ((opt = next_option(argc, argv, tool.optstring)) != -1)
        apply_option(run, opt, optarg);
    open_operand(run, argc, argv);
    // A filter definition file that -F names is checked here; the one that
    // the header names or the default resolves to, once it is located
    // (setup_transform).
    const std::string& filter_file = run.options.wavelet.filter_file;
    check_output(run.out, run.out_name.c_str(),
                 {{run.input, run.input_name.c_str(), "input"},
                  {run.original, run.original_name.c_str(), "original image"},
                  {run.signature.file, run.signature.name.c_str(), "signature"},
                  {nullptr, filter_file.empty() ? nullptr : filter_file.c_str(),
                   "filter definition"}});

    if (tool.takes_original && !run.original)
        fail("original image file not specified, use -i file option\n");
    if (!run.signature)
        fail("signature file not specified, use -s file option\n");
    expect_magic(run.signature, tool.magic);
    return run;
}

void check_level_value(const wavelet_tool& tool, int level)
{
    if (level <= 0)
        fail(tool.level_range, level);
}

void check_filter_number(int filter)
{
    if (filter <= 0)
        fail("filter number %d out of range\n", filter);
}

void check_header_setting(const wavelet_run& run, const wavelet_setting& setting)
{
    check_level_value(*run.tool, setting.level);
    check_filtering_method(setting.method);
    check_filter_number(setting.filter);
}

void check_watermark_length(int n, int max_length)
{
    if (n < 1 || n > max_length)
        fail("watermark length %d out of range\n", n);
}

void check_header_alpha(const wavelet_run& run, double alpha)
{
    check_positive_real(alpha, run.tool->alpha_range);
}

void check_header_threshold(const wavelet_run& run, double threshold)
{
    check_positive_real(threshold, run.tool->threshold_range);
}

namespace {

// Netpbm's samples of a row as bytes (read_images has refused maxvals above
// 255): once per sample of every image read, so compiled for the build's
// vector variants (vector_clones.h).
VECTOR_CLONES
void narrow_row(unsigned char* row, const gray* samples, std::size_t count)
{
    // The cast keeps the low eight bits, so a sample of 256 would become 0. The depth check on the
    // header has to come before any row.
    for (std::size_t x = 0; x < count; ++x)
        row[x] = static_cast<unsigned char>(samples[x]);
}

}  // namespace

void byte_image::add_row(const gray* samples)
{
    // A negative width would turn into a huge size in the cast, so it counts as 0. A zero-length
    // new still returns a non-null pointer, so the test below sees only a real allocation failure.
    const auto count = static_cast<std::size_t>(cols_ > 0 ? cols_ : 0);
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[count]);
    if (!row)
        fail("out of memory for an image row of %d samples\n", cols_);
    narrow_row(row.get(), samples, count);
    // The table points at the heap block, not at the unique_ptr that owns it, so it stays valid
    // when samples_ grows or the whole image is moved. The pointer has to be taken before the move
    // below empties row.
    row_ptrs_.push_back(row.get());
    samples_.push_back(std::move(row));
}

namespace {

// A row buffer for Netpbm's reader; a buffer that cannot be had ends the run.
std::vector<gray> gray_row_buffer(int cols)
{
    // One buffer serves all rows of an image, and both images when there are two, because add_row
    // copies the samples out.
    try {
        return std::vector<gray>(static_cast<std::size_t>(cols));
    } catch (const std::bad_alloc&) {
        fail("out of memory for an image row of %d samples\n", cols);
    }
}

}  // namespace

namespace {

// Room for the run, rows and bands, before the rows are read, so that they
// too come in large pages (pages never touched cost nothing); about the
// measured peaks: 12.05 to 12.3 bytes a sample with an original (one tree
// and both images' rows), 10.6 to 10.95 else.
void reserve_run_memory(const wavelet_run& run, const pgm_header& header)
{
    const int peak_bytes = run.tool->takes_original ? 12 : 11;
    reserve_heap(static_cast<std::size_t>(std::max(header.cols, 0)) *
                 static_cast<std::size_t>(std::max(header.rows, 0)) *
                 static_cast<std::size_t>(peak_bytes));
}

}  // namespace

void read_images(wavelet_run& run)
{
    const sample_use use = run.tool->samples;
    const pgm_header in_header = read_pgm_header(run.input, run.input_name.c_str());
    check_sample_depth(in_header, use, "input", run.input_name.c_str());
    if (run.tool->takes_original) {
        const pgm_header orig_header = read_pgm_header(run.original, run.original_name.c_str());
        check_sample_depth(orig_header, use, "original", run.original_name.c_str());
        check_same_size(in_header, orig_header, run.input_name.c_str(), run.original_name.c_str());
        reserve_run_memory(run, in_header);
        // Row by row in turn, input row i, then original row i: the file that
        // ends first is the one whose read error ends the run.
        std::vector<gray> row = gray_row_buffer(in_header.cols);
        run.image = byte_image(in_header.cols, in_header.maxval);
        run.original_image = byte_image(orig_header.cols, orig_header.maxval);
        for (int r = 0; r < in_header.rows; ++r) {
            read_gray_row(run.input, in_header, row.data());
            run.image.add_row(row.data());
            read_gray_row(run.original, orig_header, row.data());
            run.original_image.add_row(row.data());
        }
        std::fclose(run.original);
        run.original = nullptr;
    } else {
        // Grown row by row: a header that promises more rows than the file
        // holds ends with Netpbm's read error, having kept only the rows read.
        reserve_run_memory(run, in_header);
        std::vector<gray> row = gray_row_buffer(in_header.cols);
        run.image = byte_image(in_header.cols, in_header.maxval);
        for (int r = 0; r < in_header.rows; ++r) {
            read_gray_row(run.input, in_header, row.data());
            run.image.add_row(row.data());
        }
    }
    run.maxval = run.image.maxval();
    if (run.input != stdin)
        std::fclose(run.input);
    run.input = nullptr;
}

int check_level(const wavelet_run& run, int level)
{
    const int cols = run.image.cols();
    const int rows = run.image.rows();
    // With a dyadic depth of 9 the maximum is 8: level 8 passes and level 9 ends the run. Zero and
    // negative levels are not tested here; the lower bound belongs to check_header_setting.
    const int max = dyadic_depth(cols, rows) - 1;
    if (level > max)
        fail("decomposition level %d not possible (max. %d), image size is %d x %d\n", level, max,
             cols, rows);
    return max;
}

void check_dyadic_size(const wavelet_run& run, int levels)
{
    const int cols = run.image.cols();
    const int rows = run.image.rows();
    // 64-bit step: a level count from a file may exceed what an int shifts
    const long long step = 1LL << std::clamp(levels, 0, 62);
    if (cols % step != 0 || rows % step != 0)
        fail("image size %d x %d is not a multiple of %lld, needed for %d levels\n", cols, rows,
             step, levels);
}

void setup_transform(const wavelet_run& run, const wavelet_setting& setting)
{
    init_wavelet_transform(run.image.cols(), run.image.rows(), setting, run.out,
                           run.out_name.c_str());
}

namespace {

// Refuses a failed decomposition or a tree shallower than `levels`.
node_ptr checked_tree(node_ptr root, int levels, int cols, int rows)
{
    if (!root)
        fail("wavelet decomposition failed\n");
    // The levels are counted in the tree that was really built. A deeper tree than asked for
    // passes, and ownership goes back to the caller.
    const int depth = tree_levels(root.get());
    if (depth < levels)
        fail("decomposition level %d not possible (max. %d), image size is %d x %d\n", levels,
             depth, cols, rows);
    return root;
}

}  // namespace

node_ptr decompose(const byte_image& image, int levels)
{
    // The empty second argument means no release callback: the caller keeps the image and its
    // samples.
    return checked_tree(forward_dwt(image.data(), {}), levels, image.cols(), image.rows());
}

node_ptr decompose(byte_image&& image, int levels)
{
    // The size is saved first because the callback below resets the image, and checked_tree still
    // needs both numbers for its message.
    const int cols = image.cols();
    const int rows = image.rows();
    node_ptr root = forward_dwt(image.data(), [&image] { image = byte_image(); });
    // Covers a return from forward_dwt without the callback having run. After a callback it only
    // replaces one empty image with another.
    image = byte_image();
    return checked_tree(std::move(root), levels, cols, rows);
}

namespace {

// A band's picks in ascending index order, for taking them row by row.
struct pick_cursor {
    picked_band* band = nullptr;
    std::vector<std::size_t> order;  // positions into band->at, by ascending index
    std::size_t next = 0;
};

pick_cursor cursor_of(picked_band& band)
{
    pick_cursor c{&band, std::vector<std::size_t>(band.at.size()), 0};
    for (std::size_t k = 0; k < c.order.size(); ++k)
        c.order[k] = k;
    std::stable_sort(c.order.begin(), c.order.end(),
                     [&band](std::size_t a, std::size_t b) { return band.at[a] < band.at[b]; });
    band.values.assign(band.at.size(), 0.0);
    return c;
}

// Takes the picks that lie in row y (`width` samples) of the band.
void take_row(pick_cursor& c, std::size_t y, const double* row, std::size_t width)
{
    const std::size_t end = (y + 1) * width;
    for (; c.next < c.order.size(); ++c.next) {
        const std::size_t k = c.order[c.next];
        const std::size_t i = c.band->at[k];
        if (i >= end)
            break;
        c.band->values[k] = row[i - y * width];
    }
}

}  // namespace

void pick_coefficients(byte_image&& image, tree_picks& picks)
{
    const int levels = static_cast<int>(picks.detail.size());
    std::vector<std::array<pick_cursor, 3>> cursors;
    try {
        cursors.reserve(picks.detail.size());
        for (std::array<picked_band, 3>& level : picks.detail)
            cursors.push_back({cursor_of(level[0]), cursor_of(level[1]), cursor_of(level[2])});
        picks.ll.values.assign(picks.ll.at.size(), 0.0);
    } catch (const std::bad_alloc&) {
        fail("malloc() failed\n\n");
    }
    const detail_row_sink take = [&cursors](int level, int y, const double* lh, const double* hl,
                                            const double* hh, int width) {
        if (level < 1 || static_cast<std::size_t>(level) > cursors.size())
            fail("wavelet decomposition failed\n");
        const double* const rows[] = {lh, hl, hh};
        for (int k = 0; k < 3; ++k)
            take_row(cursors[static_cast<std::size_t>(level - 1)][static_cast<std::size_t>(k)],
                     static_cast<std::size_t>(y), rows[k], static_cast<std::size_t>(width));
    };
    const int cols = image.cols();
    const int rows = image.rows();
    const node_ptr root =
        checked_tree(forward_dwt(image.data(), [&image] { image = byte_image(); }, take), levels,
                     cols, rows);
    image = byte_image();
    for (const std::array<pick_cursor, 3>& level : cursors)
        for (const pick_cursor& c : level)
            if (c.next != c.order.size())
                fail("wavelet decomposition failed\n");  // an index past its band
    const double_image& ll = *deepest_node(root.get())->band;
    for (std::size_t k = 0; k < picks.ll.at.size(); ++k) {
        if (picks.ll.at[k] >= ll.data.size())
            fail("wavelet decomposition failed\n");
        picks.ll.values[k] = ll.data[picks.ll.at[k]];
    }
}

int tree_levels(const wavelet_node* root)
{
    // The last node has no next and is not counted: a chain of four nodes gives 3, a null root or
    // a lone node gives 0.
    int n = 0;
    for (const wavelet_node* node = root; node && node->next; node = node->next.get())
        ++n;
    return n;
}

std::vector<wavelet_node*> level_nodes(wavelet_node* root)
{
    // The pointers are borrowed from the tree and valid only while root lives. The approximation
    // node at the end is not among them.
    std::vector<wavelet_node*> nodes;
    for_each_detail_level(root, [&nodes](wavelet_node* node, int) { nodes.push_back(node); });
    return nodes;
}

wavelet_node* deepest_node(wavelet_node* root)
{
    // The visitor does nothing, since only the stopping node is wanted. A null root gives null,
    // and a tree without detail levels gives root itself.
    return for_each_detail_level(root, [](wavelet_node*, int) {});
}

void write_marked_image(wavelet_run& run, const wavelet_node* root)
{
    const dwt_settings_view size = dwt_settings();
    bool started = false;
    const gray_row_sink write_row = [&](int, const gray* row) {
        if (!started) {
            begin_output(run);
            write_pgm_header(run.out, size.width, size.height, run.maxval);
        }
        started = true;
        write_gray_row(run.out, row, size.width, run.maxval);
    };
    if (!inverse_dwt(root, write_row))
        fail("wavelet reconstruction failed\n");
}

void begin_output(const wavelet_run& run)
{
    begin_output(run.out, run.out_name.c_str());
}

int finish_wavelet_tool(wavelet_run& run)
{
    // Buffered rows may reach the file only at the close, so status 0 must not be returned before
    // it has succeeded.
    close_output(run.out, run.out_name.c_str());
    run.out = nullptr;
    run.signature.close();
    return 0;
}
