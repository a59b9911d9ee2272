// Cost functions of the basis searches: a lower cost is better.
//
// Types 0 .. 5 are additive (a sum over a band's samples; a split node
// costs the sum of its children). Types 6 .. 15 are measured over all
// coefficients of a subtree's leaves taken together. Any other type costs 0.
//
// Additive, band x, threshold t:
//   0  number of samples with |x| > t
//   1  sum of x^2 ln(1 / x^2)        2  -sum of x^2 ln(x^2)
//   3  sum of |x|                    4  (sum of x^2)^0.5
//   5  sum of ln(x^4)
// (1, 2 and 5 skip zeros; a sample whose square underflows adds nothing to
// 1 and 2, and 5 takes 4 ln|x| where x^4 underflows.)
//
// Non-additive, v = the gathered leaf coefficients sorted in descending
// order (magnitudes for 7 .. 12, signed values for 13 .. 15):
//   6  negative entropy of the energy distribution
//   7, 8    weak norm, p = 1, 2
//   9, 10   energy fraction, p = 1, 2, with the threshold
//   11, 12  concentration, p = 1, 2
//   13  Kolmogorov-Smirnov uniformity   14  Kuiper uniformity
//   15  histogram
// A measure whose divisor is 0 (no coefficients, all zero, all equal)
// costs 0.0, like a band of zeros in the additive types.
#pragma once

#include <cstddef>
#include <span>

#include "image.h"
#include "tree.h"

// Additive cost (types 0 .. 5) of a band; 0.0 for any other type.
double additive_cost(const double_image& band, int type, double threshold);

// Non-additive cost (types 6 .. 15) of a node; 0.0 for any other type.
// leaves 0: the node's own band when it has one, else its leaves;
// leaves 1: the leaves below the node, its own band set aside.
// The measure runs over the coefficients actually gathered. 0.0 after
// error 3 when the work array cannot be had.
double nonadditive_cost(const wavelet_node& node, int type, double threshold, int leaves);

// Sum of x^2 over the band.
double band_energy(const double_image& band);
// The node's band_energy when it has a band, else the sum over next, lh, hl, hh.
double tree_energy(const wavelet_node* node);
// Sum of p ln(1 / p), p = x^2 / energy, over the leaf samples (p = 0 adds nothing).
double entropy_sum(const wavelet_node* node, double energy);
// Number of samples in the leaves of the subtree (the node's band when it has one).
std::size_t leaf_coefficient_count(const wavelet_node* node);
// Appends the leaf samples (node's band, else next, lh, hl, hh depth first)
// to array[count ..], advancing count; never writes past the array.
void gather_leaf_coefficients(const wavelet_node* node, std::span<double> array,
                              std::size_t& count);
// Every value replaced by its magnitude.
void abs_values(std::span<double> values);
// Sum of the values, each raised to the power p (taken as is when p = 1).
double power_sum(std::span<const double> values, double p);
// Sort order of the measures: larger values first.
bool compare_descending(double a, double b);

// The measures, on values sorted by compare_descending.
// Largest of 0 and k^(1/p) v_k over k = 1 .. n - 1.
double weak_norm_cost(std::span<const double> v, double p);
// Least |C - t S| over the running sums C of v_k^p (zeros skipped), over S.
double energy_fraction_cost(std::span<const double> v, double p, double t);
// n - T / S, T the sum of the running sums of v_k^p (zeros skipped).
double concentration_cost(std::span<const double> v, double p);
// On u_i = (v_i - v_0) / (v_{n-1} - v_0): 1 / (2n) + max |u_i - (2i - 1) / (2n)|.
double uniformity_ks_cost(std::span<const double> v);
// 1 / n + D+ - D-, the extremes (with 0) of i / n - u_i.
double uniformity_kuiper_cost(std::span<const double> v);
// -sum over 100 bins of width 0.01 of c s / (n S): c values u of sum s per
// bin, S the sum of all u.
double histogram_cost(std::span<const double> v);
