// Orthogonal filter banks built from angles instead of the filter definition
// file, and installed for every level of the transform that init_dwt set up.
//
// "pollen": a two-angle family of six-tap filters h0 .. h5 (they sum to 2 and
// have energy 2), a bank of type other with four filters.
// "param": a lattice of n angles giving an orthonormal filter of 2n + 2 taps
// (energy 1, orthogonal to its shifts by even amounts, sum sqrt 2), an
// orthogonal bank of two filters.
//
// Kinds of filter: 1 analysis high-pass, 2 analysis low-pass, 3 synthesis
// high-pass, 4 synthesis low-pass. Taps below 1e-15 in magnitude are 0, and
// only the span from the first to the last non-zero tap is written; low-pass
// kinds write it reversed. The two families use opposite signs for the
// high-pass kinds (pollen: + at odd indices, lattice: + at even indices), and
// pollen halves its analysis kinds.
//
// Installed filters start at -(Length / 2) and end at Length / 2 - 1. An
// installed bank stays in use until the next init_dwt puts the file's bank
// back.
#pragma once

// Writes the taps of one pollen filter into out (6 entries; those after the
// taps are 0) and returns their count. Returns -1 for an unknown kind, or
// for an angle outside -3.1415926536 .. 3.1415926536 (the upper bound
// excluded) after printing "alpha %f out of range" or "beta %f out of range"
// on standard error.
int pollen_taps(double* out, double alpha, double beta, int kind);

// Builds the "pollen" bank and installs it for every level. Returns 0, or -1
// (installing nothing, the previous banks stay) for an angle out of range
// (its message printed once for each of the four filters) or without a
// preceding init_dwt.
int set_pollen_filter(double alpha, double beta);

// Writes the taps of the lattice filter of the n angles into out (2n + 2
// entries; those after the taps are 0) and returns their count. Returns -1
// for an unknown kind, for n below 0 or 2n + 2 beyond an int, or when its
// work arrays cannot be had ("gen_param_filter(): malloc() failed" on
// standard error).
int gen_param_filter(double* out, int n, const double* angles, int kind);

// Builds the "param" bank of the n angles and installs it for every level.
// Returns 0, or -1 (installing nothing) when gen_param_filter fails or
// without a preceding init_dwt.
int set_param_filter(const double* angles, int n);
