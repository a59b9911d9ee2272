// The one comparison of the bit comparators (kc_compare, br_compare,
// xe_compare): every extracted bit i is compared with bit i mod n of the
// cyclically repeated signature; the program prints the matches and the
// correlation (matches - mismatches) / m over the m extracted bits.
//
// The signature's bits go to bit buffer 2, the watermark's to bit buffer 3,
// both as packed on disk. Counts outside 0..32768, files shorter than their
// counts and a signature of 0 bits against 1 or more extracted bits are
// refused with that file's invalid-file message; 0 extracted bits print
// "bit matches: 0/0" and an undefined correlation.
#pragma once

#include "sigfile.h"

// What one method's files look like.
struct bit_method {
    const char* signature_magic;  // "KCSG", ...
    const char* watermark_magic;  // "KCWM", ...
    // Reads and drops the signature header fields after the bit count, the
    // seed line included: skip_fields of the format's record.
    void (*skip_header)(sig_source& signature);
};

// The whole run of a bit comparator; returns the exit status.
int run_bit_comparator(int argc, char** argv, const bit_method& method);
