// The run that the wavelet-domain embedders and extractors share.
//
// A program describes itself in a `wavelet_tool` record (option letters,
// usage lines, signature magic, which files it takes and how) and runs as
// named steps:
//
//     wavelet_run run = start_wavelet_tool(argc, argv, tool);  // options, files, magic
//     ...method: read its header fields over run.options (while unset)...
//     check_header_setting(run, setting);   // level and filtering method
//     read_images(run);                     // input (and original), sizes
//     check_level(run, level);              // KI, XA, ZH only
//     setup_transform(run, setting);        // init_dwt; failure ends the run
//     node_ptr root = decompose(std::move(run.image), levels);
//     ...method: walk the tree (for_each_detail_level, for_each_band)...
//     write_marked_image(run, root.get());  // embedders (begins the output)
//     begin_output(run); ...write...        // extractors
//     return finish_wavelet_tool(run);      // closes the output; 0
//
// Options are applied in command-line order: -o, -s and -i open their file
// at once (an -o file is created, not emptied); the operand (or standard
// input, "(stdin)") is opened after them. Then the output is refused when it
// is one of those inputs or the -F file, and once the filter definition file
// that the run reads is located (named by -F or the header, or the default),
// when it is that file (setup_transform). The output is
// emptied only when every input has been read and checked, right before it
// is written, so that a refused run leaves an existing -o file as it was.
// Every refusal is one message through fail() and exit status 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "diag.h"
#include "pgm_image.h"
#include "sigfile.h"
#include "wavelet.h"
#include "wavelet_setting.h"

// An image's samples as the transform reads them: one byte each, a quarter
// of Netpbm's gray rows (the tools take maxval 255 at most). Grown row by
// row as the file delivers them, like gray_image.
class byte_image {
public:
    byte_image() = default;
    byte_image(int cols, gray maxval) : cols_(cols), maxval_(maxval) {}
    byte_image(byte_image&&) noexcept = default;
    byte_image& operator=(byte_image&&) noexcept = default;
    byte_image(const byte_image&) = delete;
    byte_image& operator=(const byte_image&) = delete;

    int cols() const { return cols_; }
    int rows() const { return static_cast<int>(row_ptrs_.size()); }
    gray maxval() const { return maxval_; }
    const unsigned char* const* data() const { return row_ptrs_.data(); }

    // Appends a row of cols samples of at most 255; a row that cannot be
    // had ends the run.
    void add_row(const gray* samples);

private:
    std::vector<std::unique_ptr<unsigned char[]>> samples_;  // one block per row
    std::vector<const unsigned char*> row_ptrs_;
    int cols_ = 0;
    gray maxval_ = 0;
};

// What distinguishes one wavelet tool's frame from another's.
struct wavelet_tool {
    const char* optstring = nullptr;    // getopt letters
    usage_text usage;                   // usage lines ("%s": program name)
    const char* magic = nullptr;        // signature magic, e.g. "KISG"
    sig_mode signature_mode = sig_mode::text;  // binary: the file carries packed bits
    bool takes_original = false;        // -i, required (KI, XA, ZH extractors)
    bool binary_output = true;          // image or bits out: standard output switched, -o "wb"
    const char* alpha_range = "alpha factor %f out of range\n";
    const char* level_range = "decomposition level %d out of range\n";
    const char* threshold_range = nullptr;  // -t (DG): casting or detection threshold
    sample_use samples = sample_use::measure;  // mark: an embedder (maxval 255 only)
};

// The usage lines and record of xa_embed and zh_embed, which take the same
// options and differ only in their signature's magic.
inline constexpr const char* detail_embedder_lines[] = {
    "usage: %s [-a n] [-e n] [-f n] [-F n] [-h] [-l n] [-o file] [-v n] -s file file\n\n",
    "\t-a n\t\talpha factor/embedding strength\n",
    "\t-e n\t\twavelet filtering method\n",
    "\t-f n\t\tfilter number\n",
    "\t-F file\t\tfilter definition file\n",
    "\t-h\t\tprint usage\n",
    "\t-l n\t\tdecomposition level\n",
    "\t-o file\t\toutput (watermarked) file\n",
    "\t-s file\t\tsignature to embed in input image\n",
    "\t-v n\t\tverbosity level\n",
};
constexpr wavelet_tool detail_embedder_tool(const char* magic)
{
    return {
        .optstring = "a:e:f:F:h?o:l:s:v:",
        .usage = detail_embedder_lines,
        .magic = magic,
        .samples = sample_use::mark,
    };
}

// Option values; each starts unset (0, 0.0, -1 for the method, empty name)
// so that a signature header field fills it only while it stays unset.
struct wavelet_options {
    double alpha = 0;         // -a
    double alpha_approx = 0;  // -A
    wavelet_setting wavelet;  // -l, -e, -f, -F
    double threshold = 0;     // -t
    int length = 0;           // -n
    int verbosity = 0;        // -v
};

struct wavelet_run {
    const wavelet_tool* tool = nullptr;
    wavelet_options options;
    sig_source signature;  // magic line already read and accepted
    std::FILE* input = stdin;
    std::string input_name = "(stdin)";
    std::FILE* original = nullptr;
    std::string original_name;
    std::FILE* out = stdout;
    std::string out_name = "(stdout)";
    byte_image image;           // the input image (read_images)
    byte_image original_image;  // the original, when the tool takes one
    gray maxval = 0;            // the input's, kept for the output once its rows are gone
};

// Steps 1 to 7 of the run: program name, Netpbm's options, binary streams,
// options, operand, required files, signature magic line.
wavelet_run start_wavelet_tool(int argc, char** argv, const wavelet_tool& tool);

// Prints the usage text of the tool on standard error and exits with the
// status given (see usage_exit).
[[noreturn]] void wavelet_usage(const wavelet_tool& tool, int status);

// Longest watermark of the Gaussian formats (-n of dg_extract and the
// generators).
inline constexpr int gaussian_max_length = 32000;

// The tests of the options, which the same fields read from a header pass
// too, whichever gave the value. A level of 0 or less: the tool's -l
// message. A filter number of 0 or less: "filter number %d out of range".
void check_level_value(const wavelet_tool& tool, int level);
void check_filter_number(int filter);
// The setting once the header is read: its level and filter number as
// above, and a filtering method other than 0, 2 and 4, the kernel pairs
// that invert each other ("wavelet filtering method %d out of range"; the
// option refuses a negative one at once): the odd methods and 6 or more
// decompose or rebuild with no matching kernel.
void check_header_setting(const wavelet_run& run, const wavelet_setting& setting);
// A watermark length outside 1 .. max_length ("watermark length %d out of
// range"), the test of -n.
void check_watermark_length(int n, int max_length);
// An alpha of 0 or less (or not finite) from the header ("0.000000" reads
// back as unset) is refused with the -a message; a threshold likewise with
// the -t message: the test of the option that sets them.
void check_header_alpha(const wavelet_run& run, double alpha);
void check_header_threshold(const wavelet_run& run, double threshold);

// Reads the input image and, when the tool takes one, the original; refuses
// a maxval that the tool's sample use does not take (check_sample_depth) and
// images of different sizes on the headers; closes both image streams.
void read_images(wavelet_run& run);

// Refuses a level that the image size does not allow:
// level > dyadic_depth(cols, rows) - 1. Returns that maximum.
int check_level(const wavelet_run& run, int level);

// Refuses an image whose width or height is not a multiple of 2^levels
// ("image size %d x %d is not a multiple of %d, needed for %d levels"): the
// embedders that rebuild the image need every level to halve exactly, or the
// reconstruction does not give back the unchanged coefficients.
void check_dyadic_size(const wavelet_run& run, int levels);

// init_dwt with the image size and the setting, its level as the number of
// levels (a method that decomposes deeper or less deep passes a copy with its
// own level). The filter definition file is located first
// (locate_filter_file) and the output refused when it is that file; a failed
// set-up (the library has printed why) ends the run with status 1.
void setup_transform(const wavelet_run& run, const wavelet_setting& setting);

// forward_dwt of the image; a failed decomposition, or a tree with fewer
// than `levels` levels, ends the run with status 1.
node_ptr decompose(const byte_image& image, int levels);
// The same for an image that is not needed afterwards: its rows are
// released as soon as the transform has read them.
node_ptr decompose(byte_image&& image, int levels);

// Room for n elements in v, or the run ends with "malloc() failed" (the
// message of the extractors' value arrays).
template <class T>
void reserve_values(std::vector<T>& v, std::size_t n)
{
    try {
        v.reserve(n);
    } catch (const std::bad_alloc&) {
        fail("malloc() failed\n\n");
    }
}

// Coefficients of one band to pick from a decomposition: the sample indices
// `at`, in any order, and after pick_coefficients the coefficients there,
// in the same order.
struct picked_band {
    std::vector<std::size_t> at;
    std::vector<double> values;
};
// The picks of a whole tree: per detail level, finest first, those of its
// lh, hl and hh bands; then those of the deepest LL band.
struct tree_picks {
    std::vector<std::array<picked_band, 3>> detail;
    picked_band ll;
};
// The coefficients of the image's decomposition at the picked positions,
// taken from each detail row as the transform makes it: the run holds
// neither the detail bands nor the rows longer than needed, only the LL
// bands on the way down. The tree must have as many levels as the picks
// (the transform set up as for the tree they were chosen on): another
// depth, an index outside its band or a failed decomposition ends the run
// with status 1.
void pick_coefficients(byte_image&& image, tree_picks& picks);

// Number of levels of a pyramid tree (nodes that have a next node).
int tree_levels(const wavelet_node* root);

// The walk over a tree, finest level first: calls visit(node, level) for
// every node that has a next node; its lh, hl and hh children hold the
// detail bands of that level (lh->level). Returns the node where the walk
// stops, whose band is the approximation band. Node is wavelet_node or
// const wavelet_node.
template <class Node, class Visit>
Node* for_each_detail_level(Node* root, Visit&& visit)
{
    Node* node = root;
    for (; node && node->next; node = node->next.get())
        visit(node, node->lh->level);
    return node;
}

// Two trees in step (an extractor's original and received trees): calls
// visit(a, b, level) with the level of a's lh child and stops as soon as
// either node has no next node. Returns the two nodes where it stopped.
template <class Node, class Visit>
std::pair<Node*, Node*> for_each_detail_level(Node* a, Node* b, Visit&& visit)
{
    for (; a && b && a->next && b->next; a = a->next.get(), b = b->next.get())
        visit(a, b, a->lh->level);
    return {a, b};
}

// The detail bands of a level node in walk order: visit(band node, type)
// for lh (band_lh), hl (band_hl) and hh (band_hh).
template <class Node, class Visit>
void for_each_band(Node* level, Visit&& visit)
{
    visit(level->lh.get(), band_lh);
    visit(level->hl.get(), band_hl);
    visit(level->hh.get(), band_hh);
}

// The same over two level nodes in step: visit(a band, b band, type).
template <class Node, class Visit>
void for_each_band(Node* a, Node* b, Visit&& visit)
{
    visit(a->lh.get(), b->lh.get(), band_lh);
    visit(a->hl.get(), b->hl.get(), band_hl);
    visit(a->hh.get(), b->hh.get(), band_hh);
}

// The nodes of the walk, finest level first.
std::vector<wavelet_node*> level_nodes(wavelet_node* root);
// The node where the walk stops: its band is the approximation band.
wavelet_node* deepest_node(wavelet_node* root);

// Empties an -o file (begin_output of startup.h): called once every input
// has been read and checked, right before the first byte is written.
void begin_output(const wavelet_run& run);

// Reconstructs the tree and writes it as raw PGM with the input's size and
// maxval, each row as soon as it is made (the input's rows are not needed:
// the embedders decompose the image they give up); the output is begun with
// the first row. A failed reconstruction ends the run with status 1 before
// any row is written.
void write_marked_image(wavelet_run& run, const wavelet_node* root);

// Closes the output (a failed write ends the run with status 1); returns 0,
// the status that main returns.
int finish_wavelet_tool(wavelet_run& run);
