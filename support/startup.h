// Start-up steps that every program family shares: opening a file named on
// the command line, and taking the one operand that getopt leaves.
#pragma once

#include <cstdio>
#include <initializer_list>

#include "diag.h"

// Opens a named file in the fopen mode given. A name over max_file_name
// characters, or a file that cannot be opened, ends the run with status 1;
// the latter with "unable to open <what> file <name>" (what: "input",
// "output", "signature", "original" ...).
std::FILE* open_named(const char* name, const char* what, const char* mode);

// The operand after getopt's options: null when there is none or when it
// begins with '-' (only possible after "--", or "-" alone: standard input);
// more than one operand prints the usage text and ends the run with status 1.
const char* single_operand(int argc, char** argv, usage_text usage);

// An output file named by an option: opened for writing at once in the
// fopen mode given ("w" or "wb"), created when missing but not emptied, so
// that a name that is also one of the run's inputs, or a run refused later,
// loses nothing; the stream that an earlier use opened (not a standard
// stream) is closed first, so the last file named wins. A failed open ends
// the run with "unable to open output file <name>". begin_output empties it
// once every input has been read and checked.
void reopen_output(std::FILE*& out, const char* name, const char* mode);

// One input of the run that the output must not be: its open stream, or
// (file null) its name alone for a file that is not open at the time of the
// check (a file a library opens); a null name and file mark an input not
// given.
struct named_input {
    std::FILE* file = nullptr;
    const char* name = nullptr;
    const char* what = "input";  // "input", "signature", "original image" ...
};

// Refuses an output that is a regular file and the same file (device and
// inode) as one of the inputs: "output file <name> is also the <what> file
// <name>", status 1; an output that this run's reopen_output created is
// removed first (it can only be a file located later, as the filter file
// in the working folder, which it would hide in later runs). Nothing is
// emptied: a run checks each input as soon as it knows which file it is,
// before reading it or at least before the output is begun. Standard output and outputs that are not regular files
// (/dev/null, a pipe) pass.
void check_output(std::FILE* out, const char* out_name, std::initializer_list<named_input> inputs);

// Empties an output that is a regular file, right before its first byte is
// written: once every input has been read and every check that can refuse
// the run has passed, so that a refused run leaves an existing file as it
// was. Standard output and other outputs are left as they are.
void begin_output(std::FILE* out, const char* out_name);
