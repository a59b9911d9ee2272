// The run that the block-domain embedders and extractors share.
//
// A program describes itself in a `block_tool` record (option letters,
// usage lines, signature magic), handles its method's own option letters,
// and runs as named steps:
//
//     block_run run = start_block_tool(argc, argv, tool, own_option);
//     ...method: header fields and payload from run.signature, checks, seed...
//     gray_image img = read_block_image(run, check_header);  // sizes, then rows
//     ...method: mark or read the blocks...
//     begin_output(run);                 // every input read: an -o file is emptied
//     ...write the marked image or the watermark file to run.out...
//     return finish_block_tool(run);  // closes the output; 0
//
// Options are applied in command-line order: -o and -s open their file at
// once (an -o file is created, not emptied); the operand (or standard input)
// is opened after them. Then the output is refused when it is one of the
// inputs. It is emptied only once every input has been read and checked
// (begin_output), so that a refused run leaves an existing -o file as it
// was. Every refusal is one message through fail() and exit status 1.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "diag.h"
#include "pgm_image.h"
#include "sigfile.h"

// What distinguishes one block tool's frame from another's.
struct block_tool {
    const char* optstring = nullptr;     // getopt letters
    usage_text usage;  // usage lines ("%s": program name)
    const char* magic = nullptr;         // signature magic, e.g. "KCSG"
    sample_use samples = sample_use::measure;  // mark: an embedder (maxval 255 only)
    std::size_t magic_line = magic_line_max;   // longest magic line taken
};

struct block_run {
    sig_source signature;   // the -s file, opened in binary mode; magic line accepted
    std::FILE* in = stdin;  // the image
    std::string in_name = "(stdin)";
    sample_use samples = sample_use::measure;  // the tool's
    std::FILE* out = stdout;
    std::string out_name = "(stdout)";
    int verbosity = 0;      // -v
};

// The method's own letters (-l, -q, ... of KC): the handler stores the value
// and returns true, or returns false for a letter that is not its own, which
// prints the usage text.
using block_option = std::function<bool(block_run& run, int opt, const char* arg)>;

// Program name, Netpbm's options, binary standard streams, the options (-o,
// -s, -v, -h, -? here; every other letter through `own_option`), the
// operand, the required -s ("signature file not specified, use -s file
// option") and the magic line of the signature file.
block_run start_block_tool(int argc, char** argv, const block_tool& tool,
                           const block_option& own_option);

// Reads the image header, refuses a maxval that the tool's sample use does
// not take (check_sample_depth), and hands it to the method's tests (sizes,
// capacity, and any set-up that must come before the rows), then reads the
// rows and closes the input.
gray_image read_block_image(block_run& run,
                            const std::function<void(const pgm_header&)>& check_header);

// Refuses an image whose width, then height, is not a multiple of `side`:
// "image width %d not a multiple of %d", "image height %d not a multiple of
// %d".
void check_block_grid(const pgm_header& h, int side);

// Empties an -o file (begin_output of startup.h): called once every input
// has been read and checked, right before the first byte is written.
void begin_output(const block_run& run);

// Closes the output (a failed write ends the run with status 1) and the
// signature file; returns 0, the status that main returns.
int finish_block_tool(block_run& run);
