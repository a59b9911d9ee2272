// The one run of the block-correlation comparators (xa_compare, zh_compare):
// a signature of n Gaussian values against a watermark file of blocks of
// values (XAWM: one block per detail band; ZHWM: one per decomposition
// level).
//
// Each block b is correlated with the signature, value i against its
// partner s[i mod n] (XA: a band may hold more values than the signature)
// or s[i] (ZH: a level holds at most n values, a longer block is refused):
//     r_b = sum(x * t) / sqrt(sum(x^2) * sum(t^2)).
// Every value also falls on position i mod n, whose sum and count give the
// per-position means y[j]; the cumulative correlation is that of y with s
// over the positions that received a value. The maximum starts at -10000
// and takes every block correlation and the cumulative one that is strictly
// greater, so an undefined (NaN, "nan") correlation never becomes it.
//
// After the comparator frame: the signature magic, the watermark magic, n
// and the watermark's length m, "watermark length mismatch (original %d,
// input %d)" when they differ (before the range), "invalid original
// watermark length %d" outside 1..32000, the rest of the signature header
// and its values, then the block count and the blocks. At verbosity 3 or
// more every value prints "%s: level %d; orig %f input %f" on standard
// error as it is read. The report is written once every block has been
// read, so a refused file leaves the output empty.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "compare_frame.h"

// What one method's files look like.
struct block_method {
    const char* signature_magic;  // "XASG", "ZHSG"
    const char* watermark_magic;  // "XAWM", "ZHWM"
    const char* block_name;       // "subband", "level": the block lines' word
    bool cyclic_partner;          // s[i mod n] (XA) or s[i] (ZH)
};

// Sums of one run: the current block's, the per-position ones and the maximum.
struct correlation_state {
    std::vector<double> s;             // the signature values
    bool cyclic_partner = true;
    std::vector<double> position_sum;  // A[j]
    std::vector<int> position_count;   // K[j]
    double cross = 0, values = 0, partners = 0;  // the current block's sums
    double maximum = -10000;

    correlation_state(std::vector<double> signature, bool cyclic);
};

// Whether a block of c values fits the method (ZH: at most n).
bool block_fits(const correlation_state& st, int c);
// Value i of the current block; returns its signature partner.
double add_value(correlation_state& st, std::size_t i, double x);
// Ends the current block: its correlation (NaN when undefined), taken as
// the maximum when strictly greater; the block sums start again at 0.
double end_block(correlation_state& st);
// The correlation of the per-position means with the signature, taken as
// the maximum when strictly greater.
double cumulative_correlation(correlation_state& st);

// The whole run after start_comparator; every refusal ends it.
void compare_blocks(compare_run& run, const block_method& method);
