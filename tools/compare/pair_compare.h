// The one run of the value-pair comparators (wg_compare, cx_compare,
// cv_compare): a signature of n Gaussian values and a watermark file of
// n values ("WGWM", "CXWM", "CVWM": magic line, length line, one value per
// line), read in step, one value of each per position, never stored.
//
// After the comparator frame: the signature magic, the watermark magic, both
// lengths, "watermark length mismatch (original %d, input %d)" when they
// differ, "invalid original watermark length %d" outside 1..max_length, the
// signature header fields after n passed over, then for each pair the
// verbosity line "orig %f input %f" (level above 0, standard error) and the
// sums. A length line may hold any integer (a negative one goes on to the
// two length tests); a missing length line or one without a number, and a
// value that cannot be read, refuse that file with its invalid-file message.
#pragma once

#include "compare_frame.h"

// What one method's files look like.
struct pair_method {
    const char* signature_magic;  // "WGSG", ...
    const char* watermark_magic;  // "WGWM", ...
    int max_length;               // largest n accepted
    // Reads and drops the signature header fields after n.
    void (*skip_header)(sig_source& signature);
};

// Sums over the n value pairs (s from the signature, w from the watermark).
struct pair_sums {
    int n = 0;
    double signature = 0;  // sum of s^2
    double cross = 0;      // sum of s * w
    double watermark = 0;  // sum of w^2
    int agreement = 0;     // +1 where s * w > 0, -1 elsewhere (a product of 0 included)
};

// Reads both files as described above; every refusal ends the run.
pair_sums compare_value_pairs(compare_run& run, const pair_method& method);

// sum(s * w) / sqrt(sum(w^2) * sum(s^2)); NaN when a side is all 0.
double pair_correlation(const pair_sums& sums);

// Agreement counter / n, from -1 (every sign differs) to 1 (every sign agrees).
double agreement_ratio(const pair_sums& sums);

