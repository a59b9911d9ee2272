// Switching standard input and output to binary mode, for the programs whose
// images or packed bits travel through them. Each returns the previous mode.
#pragma once

int set_stdin_binary();
int set_stdout_binary();
int binary_stdin();
int binary_stdout();
// Standard input first, then standard output.
int binary_stdio();
