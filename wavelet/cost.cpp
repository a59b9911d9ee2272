/*
 * Scores wavelet coefficients for the basis searches, either sample by sample over one band or
 * over a whole subtree. The subtree route counts the leaf samples, gathers them into one array,
 * takes magnitudes where the type needs them, sorts in descending order and hands the result to
 * one measure. Type 6 skips the array and walks the tree twice, first for the energy and then for
 * the entropy. The measures rely on that descending order, and nothing is kept between calls.
 */
#include "cost.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "error.h"

namespace {

constexpr int first_nonadditive = 6;
constexpr int last_nonadditive = 15;

// ln(1 / y) for y > 0; where 1 / y overflows, -ln(y), its value.
double log_reciprocal(double y)
{
    // For y = 1e-310 the reciprocal is infinite, while -ln(y) is still about 713.8.
    const double r = 1.0 / y;
    return std::isinf(r) ? -std::log(y) : std::log(r);
}

// ln(x^4) for x != 0; 4 ln|x| where x^4 underflows.
double log_fourth_power(double x)
{
    const double x2 = x * x;
    const double x4 = x2 * x2;
    // With x = 1e-100 the fourth power is 0 and its logarithm would be minus infinity; 4 ln|x|
    // gives about -921.
    return x4 == 0.0 ? 4.0 * std::log(std::fabs(x)) : std::log(x4);
}

double power_of(double v, double p)
{
    return p == 1.0 ? v : std::pow(v, p);
}

// The subtrees a non-additive cost measures: the node itself, or with
// `leaves` set and a band of its own, its four children.
template <typename Visit>
void for_each_measured(const wavelet_node& node, int leaves, Visit visit)
{
    // Children may be null, because the tree functions called by the visitors count a null node as
    // nothing. A node without a band is visited itself, and those functions then descend to its
    // children anyway.
    if (leaves && node.band) {
        visit(node.next.get());
        visit(node.lh.get());
        visit(node.hl.get());
        visit(node.hh.get());
    } else {
        visit(&node);
    }
}

double negative_entropy(const wavelet_node& node, int leaves)
{
    double energy = 0.0;
    // The total over all measured subtrees must be complete before the second walk, which divides
    // by it. Samples 3 and 4 give energy 25, shares 0.36 and 0.64, and a result of about -0.653.
    for_each_measured(node, leaves, [&](const wavelet_node* n) { energy += tree_energy(n); });
    if (energy == 0.0)
        return 0.0;
    double sum = 0.0;
    for_each_measured(node, leaves, [&](const wavelet_node* n) { sum += entropy_sum(n, energy); });
    return -sum;
}

double sorted_measure(std::span<const double> v, int type, double threshold)
{
    switch (type) {
    case 7: return weak_norm_cost(v, 1.0);
    case 8: return weak_norm_cost(v, 2.0);
    case 9: return energy_fraction_cost(v, 1.0, threshold);
    case 10: return energy_fraction_cost(v, 2.0, threshold);
    case 11: return concentration_cost(v, 1.0);
    case 12: return concentration_cost(v, 2.0);
    case 13: return uniformity_ks_cost(v);
    case 14: return uniformity_kuiper_cost(v);
    // Only type 15 gets here, since the caller has already turned away types outside the range and
    // handled type 6.
    default: return histogram_cost(v);
    }
}

// Normalised sorted values: u_i = (v_i - v_0) * (1 / (v_{n-1} - v_0)),
// from 0 (the largest) up to 1; empty when every value is equal.
std::vector<double> normalised(std::span<const double> v)
{
    std::vector<double> u;
    if (v.empty() || v.back() == v.front())
        return u;
    // The first value is the largest, so this scale is negative and turns the falling input into a
    // rising output: 5, 3, 1 has scale -0.25 and becomes 0, 0.5, 1.
    const double scale = 1.0 / (v.back() - v.front());
    u.reserve(v.size());
    for (const double x : v)
        u.push_back((x - v.front()) * scale);
    return u;
}

} // namespace

double additive_cost(const double_image& band, int type, double threshold)
{
    double cost = 0.0;
    for (const double x : band.data) {
        const double x2 = x * x;
        switch (type) {
        case 0: cost += std::fabs(x) > threshold ? 1.0 : 0.0; break;
        // The test is on the square, not on x: a tiny x can have a square of 0, and 0 times an
        // infinite logarithm would make the whole sum NaN.
        case 1: if (x2 != 0.0) cost += x2 * log_reciprocal(x2); break;
        case 2: if (x2 != 0.0) cost -= x2 * std::log(x2); break;
        case 3: cost += std::fabs(x); break;
        case 4: cost += x2; break;
        case 5: if (x != 0.0) cost += log_fourth_power(x); break;
        default: return 0.0;
        }
    }
    // The root is taken once, over the finished sum: samples 3 and 4 cost 5.
    return type == 4 ? std::pow(cost, 0.5) : cost;
}

double nonadditive_cost(const wavelet_node& node, int type, double threshold, int leaves)
{
    if (type < first_nonadditive || type > last_nonadditive)
        return 0.0;
    if (type == first_nonadditive)
        return negative_entropy(node, leaves);
    std::size_t n = 0;
    for_each_measured(node, leaves, [&](const wavelet_node* c) { n += leaf_coefficient_count(c); });
    if (n == 0)
        return 0.0;
    std::vector<double> v;
    try {
        v.resize(n);
    } catch (const std::bad_alloc&) {
        print_error(error_text(wavelet_error_memory));
        return 0.0;
    }
    std::size_t count = 0;
    // The running count carries over from one visit to the next, so four children land one behind
    // another in the array.
    for_each_measured(node, leaves, [&](const wavelet_node* c) { gather_leaf_coefficients(c, v, count); });
    // This has to precede the sort, or a large negative coefficient would end up last instead of
    // among the first.
    if (type <= 12)
        abs_values(v);
    std::sort(v.begin(), v.end(), compare_descending);
    return sorted_measure(v, type, threshold);
}

double band_energy(const double_image& band)
{
    double sum = 0.0;
    for (const double x : band.data)
        sum += x * x;
    return sum;
}

double tree_energy(const wavelet_node* node)
{
    if (!node)
        return 0.0;
    // A band ends the descent, so the samples of nodes below it are not counted a second time.
    if (node->band)
        return band_energy(*node->band);
    return tree_energy(node->next.get()) + tree_energy(node->lh.get()) +
           tree_energy(node->hl.get()) + tree_energy(node->hh.get());
}

double entropy_sum(const wavelet_node* node, double energy)
{
    if (!node)
        return 0.0;
    if (!node->band)
        return entropy_sum(node->next.get(), energy) + entropy_sum(node->lh.get(), energy) +
               entropy_sum(node->hl.get(), energy) + entropy_sum(node->hh.get(), energy);
    double sum = 0.0;
    for (const double x : node->band->data) {
        // The energy must not be 0 here; the caller returns before this walk in that case.
        const double p = x * x / energy;
        if (p != 0.0)
            sum += p * log_reciprocal(p);
    }
    return sum;
}

std::size_t leaf_coefficient_count(const wavelet_node* node)
{
    if (!node)
        return 0;
    // This must follow the same descent as gather_leaf_coefficients, because the result sizes the
    // array that function fills.
    if (node->band)
        return node->band->data.size();
    return leaf_coefficient_count(node->next.get()) + leaf_coefficient_count(node->lh.get()) +
           leaf_coefficient_count(node->hl.get()) + leaf_coefficient_count(node->hh.get());
}

void gather_leaf_coefficients(const wavelet_node* node, std::span<double> array,
                              std::size_t& count)
{
    if (!node)
        return;
    if (node->band) {
        const sample_vector& samples = node->band->data;
        // The comparison keeps the unsigned subtraction from wrapping. With 10 places, 8 of them
        // filled, a band of 5 samples contributes 2.
        const std::size_t room = count < array.size() ? array.size() - count : 0;
        const std::size_t taken = std::min(room, samples.size());
        std::copy_n(samples.begin(), taken, array.begin() + static_cast<std::ptrdiff_t>(count));
        count += taken;
        return;
    }
    gather_leaf_coefficients(node->next.get(), array, count);
    gather_leaf_coefficients(node->lh.get(), array, count);
    gather_leaf_coefficients(node->hl.get(), array, count);
    gather_leaf_coefficients(node->hh.get(), array, count);
}

void abs_values(std::span<double> values)
{
    for (double& x : values)
        x = std::fabs(x);
}

double power_sum(std::span<const double> values, double p)
{
    double sum = 0.0;
    for (const double x : values)
        sum += power_of(x, p);
    return sum;
}

bool compare_descending(double a, double b)
{
    // Equal values must compare false, as std::sort requires a strict ordering.
    return a > b;
}

double weak_norm_cost(std::span<const double> v, double p)
{
    double largest = 0.0;
    for (std::size_t k = 1; k < v.size(); ++k)
        largest = std::max(largest, std::pow(static_cast<double>(k), 1.0 / p) * v[k]);
    return largest;
}

double energy_fraction_cost(std::span<const double> v, double p, double t)
{
    const double total = power_sum(v, p);
    if (total == 0.0)
        return 0.0;
    double running = 0.0;
    double least = 0.0;
    bool first = true;
    for (const double x : v) {
        if (x == 0.0)
            continue;
        running += power_of(x, p);
        const double d = std::fabs(running - t * total);
        // The flag lets the first distance in, since none could be below the initial 0. For 4, 3,
        // 2, 1 with p = 1 and t = 0.5 the target is 5, the running sums are 4, 7, 9, 10, and the
        // cost is 1 / 10.
        if (first || d < least)
            least = d;
        first = false;
    }
    return least / total;
}

double concentration_cost(std::span<const double> v, double p)
{
    const double total = power_sum(v, p);
    if (total == 0.0)
        return 0.0;
    double running = 0.0;
    double sum_of_running = 0.0;
    for (const double x : v) {
        // Skipping matters here, as a zero would add the running sum once more. 4, 0, 0, 0 with p
        // = 1 costs 4 - 4 / 4 = 3; the zeros still count in the size.
        if (x == 0.0)
            continue;
        running += power_of(x, p);
        sum_of_running += running;
    }
    return static_cast<double>(v.size()) - sum_of_running / total;
}

double uniformity_ks_cost(std::span<const double> v)
{
    const std::vector<double> u = normalised(v);
    if (u.empty())
        return 0.0;
    const double n = static_cast<double>(u.size());
    double d = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i)
        d = std::max(d, std::fabs(u[i] - (2.0 * static_cast<double>(i) - 1.0) / (2.0 * n)));
    return 1.0 / (2.0 * n) + d;
}

double uniformity_kuiper_cost(std::span<const double> v)
{
    const std::vector<double> u = normalised(v);
    if (u.empty())
        return 0.0;
    const double n = static_cast<double>(u.size());
    double above = 0.0;
    double below = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i) {
        const double e = static_cast<double>(i) / n - u[i];
        above = std::max(above, e);
        below = std::min(below, e);
    }
    // The lower extreme is at most 0, so subtracting it adds its size. For u = 0, 0.5, 1 the cost
    // is 1/3 + 0 + 1/3.
    return 1.0 / n + above - below;
}

double histogram_cost(std::span<const double> v)
{
    const std::vector<double> u = normalised(v);
    double total = 0.0;
    for (const double x : u)
        total += x;
    if (total == 0.0)
        return 0.0;
    const double n = static_cast<double>(u.size());
    double g = 0.0;
    double edge = 0.01;
    std::size_t j = 0;
    for (int bin = 0; bin < 100; ++bin) {
        double c = 0.0;
        double s = 0.0;
        // The values rise, so j never moves back and one pass serves all bins; a value equal to
        // the edge waits for the next bin. Among u = 0, 0.5, 1, a bin holding just 0.5 adds 1 *
        // 0.5 / (3 * 1.5), about 0.111.
        for (; j < u.size() && u[j] < edge; ++j) {
            c += 1.0;
            s += u[j];
        }
        g += c * s / (n * total);
        edge += 0.01;
    }
    return -g;
}
