// Start-up steps that every program family shares: opening a file named on
// the command line, and taking the one operand that getopt leaves.
#pragma once

#include <cstdio>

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
