// Numbered error texts of the wavelet library. The library reports its own
// failures on standard error (without a program name) and returns a failure
// to its caller; it never ends the run.
#pragma once

// Codes the library raises.
constexpr int wavelet_error_memory = 3;     // an image, node or work array cannot be had
constexpr int wavelet_error_open = 5;       // a file cannot be opened or created
constexpr int wavelet_error_pgm_header = 9; // a PGM header is not accepted (unknown-error text)

// Fixed text of a library error code; unknown codes give the unknown-error text.
const char* error_text(int code);

// Writes the text and a newline on standard error.
void print_error(const char* text);
