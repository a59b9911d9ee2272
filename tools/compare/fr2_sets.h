// The files of fr2_compare: the FR2 signature's bits and the two bit sets
// (low and medium frequencies) of an FR2WM file, as packed on disk.
//
// FR2SG: magic line, bit count n, the rest of the header, packed bits.
// FR2WM: magic line, then for each set its count line and packed bits.
// Counts outside 0..32768 and files shorter than their counts are refused
// with that file's invalid-file message.
#pragma once

#include "sigfile.h"

// Reads the signature into bit buffer 1; returns n.
int read_fr2_signature(sig_source& signature);

struct fr2_set_counts {
    int low = 0;     // nl, bits in bit buffer 2
    int medium = 0;  // nm, bits in bit buffer 3
};
// Reads the low set into bit buffer 2 and the medium set into bit buffer 3.
fr2_set_counts read_fr2_watermark(sig_source& watermark);
