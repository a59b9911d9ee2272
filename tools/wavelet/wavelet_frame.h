// The run that the wavelet-domain embedders and extractors share.
//
// A program describes itself in a `wavelet_tool` record (option letters,
// usage lines, signature magic, which files it takes and how) and runs as
// named steps:
//
//     wavelet_run run = start_wavelet_tool(argc, argv, tool);  // options, files, magic
//     ...method: read its header fields over run.options (while unset)...
//     read_images(run);                     // input (and original), sizes
//     check_level(run, level);              // KI, XA, ZH only
//     setup_transform(run, dwt);            // init_dwt; failure ends the run
//     node_ptr root = decompose(run.image, levels);
//     ...method: walk the tree (level_nodes, deepest_node)...
//     write_marked_image(run, root.get());  // embedders
//     return finish_wavelet_tool(run);      // closes the output; 0
//
// Options are applied in command-line order: -o, -s and -i open their file
// at once (so an -o file is created or emptied before any input is read);
// the operand (or standard input, "(stdin)") is opened after them. Every
// refusal is one message through fail() and exit status 1.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "pgm_image.h"
#include "sigfile.h"
#include "wavelet.h"

// What distinguishes one wavelet tool's frame from another's.
struct wavelet_tool {
    const char* optstring = nullptr;    // getopt letters
    const char* const* usage = nullptr; // usage lines ("%s": program name), null-terminated
    const char* magic = nullptr;        // signature magic, e.g. "KISG"
    sig_mode signature_mode = sig_mode::text;  // binary: the file carries packed bits
    bool takes_original = false;        // -i, required (KI, XA, ZH extractors)
    bool binary_output = true;          // image or bits out: standard output switched, -o "wb"
    const char* alpha_range = "alpha factor %f out of range\n";
    const char* level_range = "decomposition level %d out of range\n";
    const char* threshold_range = nullptr;  // -t (DG): casting or detection threshold
};

// Option values; each starts unset (0, 0.0, -1 for the method, empty name)
// so that a signature header field fills it only while it stays unset.
struct wavelet_options {
    double alpha = 0;         // -a
    double alpha_approx = 0;  // -A
    int level = 0;            // -l
    int method = -1;          // -e
    int filter = 0;           // -f
    std::string filter_file;  // -F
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
    gray_image image;           // the input image (read_images)
    gray_image original_image;  // the original, when the tool takes one
};

// Steps 1 to 7 of the run: program name, Netpbm's options, binary streams,
// options, operand, required files, signature magic line.
wavelet_run start_wavelet_tool(int argc, char** argv, const wavelet_tool& tool);

// Prints the usage text of the tool on standard error and exits 0.
[[noreturn]] void wavelet_usage(const wavelet_tool& tool);

// Checks shared by the methods once the header is read: a level below 0
// (tool's -l message) and, for the methods with values, a watermark length
// outside 1 .. max_length ("watermark length %d out of range").
void check_header_level(const wavelet_run& run, int level);
void check_watermark_length(int n, int max_length);
// An alpha of 0 or less from the header ("0.000000" reads back as unset)
// is refused with the -a message.
void check_header_alpha(const wavelet_run& run, double alpha);

// Reads the input image and, when the tool takes one, the original; refuses
// images of different sizes; closes both image streams.
void read_images(wavelet_run& run);

// Refuses a level that the image size does not allow:
// level > dyadic_depth(cols, rows) - 1. Returns that maximum.
int check_level(const wavelet_run& run, int level);

// The transform set-up of a run.
struct dwt_setup {
    int levels = 0;
    int method = -1;
    int filter = 0;
    std::string filter_file;  // empty: the library's default "filter.dat"
};

// init_dwt with the image size; a failed set-up (the library has printed
// why) ends the run with status 1.
void setup_transform(const wavelet_run& run, const dwt_setup& dwt);

// forward_dwt of the image; a failed decomposition, or a tree with fewer
// than `levels` levels, ends the run with status 1.
node_ptr decompose(gray_image& image, int levels);
// The same for an image that is not needed afterwards: its rows are
// released as soon as the transform has read them.
node_ptr decompose(gray_image&& image, int levels);

// Number of levels of a pyramid tree (nodes that have a next node).
int tree_levels(const wavelet_node* root);
// The nodes of the walk, finest level first: each holds the lh, hl and hh
// bands of level lh->level.
std::vector<wavelet_node*> level_nodes(wavelet_node* root);
// The node where the walk stops: its band is the approximation band.
wavelet_node* deepest_node(wavelet_node* root);

// Reconstructs the tree into the input rows and writes them as raw PGM with
// the input's maxval.
void write_marked_image(wavelet_run& run, const wavelet_node* root);

// Closes the output (a failed write ends the run with status 1); returns 0,
// the status that main returns.
int finish_wavelet_tool(wavelet_run& run);
