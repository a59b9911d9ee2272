// In-place ascending sorts of 32-bit unsigned values and of doubles, and the
// selection of the k largest values of an array.
//
// The sorts are a quicksort on an inclusive range: the pivot is the element
// at (or just before) the middle, and its position follows it through the
// swaps; i scans up while its element is below the pivot value and j down
// while its element is above it, each ending at the pivot's position or at an
// element an earlier swap put behind it. A failed comparison ends a scan, so
// no scan leaves the range even with a NaN among doubles (the order is then
// unspecified). The smaller part is sorted by recursion, the larger one by
// the same call, so the depth stays logarithmic.
//
// The selection keeps a heap of k values whose first value is the smallest
// (the k-th largest of the source): dst[0] <= dst[1], and dst[j] <= dst[2j],
// dst[2j + 1] for j >= 1. Callers may read it beyond dst[0], so this order is
// part of the interface.
#pragma once

#include <cstdint>

// Sorts *first..*last (both inclusive) ascending.
void sort_uint_range(std::uint32_t* first, std::uint32_t* last);
void sort_double_range(double* first, double* last);

// Sorts the count values of a; nothing when count is below 2.
void sort_uints(std::uint32_t* a, int count);
void sort_doubles(double* a, int count);

// Writes the k largest of the length source values (each counted as often as
// it occurs) into dst in heap order, the k-th largest first, and returns
// true. Unless 1 <= k <= length / 2 it returns false and leaves dst as it was.
bool select_largest_uints(const std::uint32_t* src, int length, int k, std::uint32_t* dst);
bool select_largest_doubles(const double* src, int length, int k, double* dst);
