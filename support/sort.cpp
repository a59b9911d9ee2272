#include "sort.h"

#include <cstddef>
#include <utility>

namespace {

template <typename T>
void quicksort(T* a, std::ptrdiff_t lo, std::ptrdiff_t hi)
{
    while (lo < hi) {
        std::ptrdiff_t p = lo + (hi - lo) / 2;  // the pivot's position, which follows its swaps
        std::ptrdiff_t i = lo;
        std::ptrdiff_t j = hi;
        do {
            // Each scan ends at the pivot's position at the latest; once the
            // pivot has moved behind it, at an element that a swap placed
            // there (not below, resp. not above, the pivot value).
            while (i != p && a[i] < a[p])
                ++i;
            while (j != p && a[p] < a[j])
                --j;
            if (i < j) {
                std::swap(a[i], a[j]);
                if (i == p)
                    p = j;
                else if (j == p)
                    p = i;
            }
            if (i <= j) {
                ++i;
                if (j > lo)
                    --j;
            }
        } while (i <= j);
        // lo..j holds nothing above the pivot value, i..hi nothing below it.
        if (j - lo < hi - i) {
            quicksort(a, lo, j);
            lo = i;
        } else {
            quicksort(a, i, hi);
            hi = j;
        }
    }
}

template <typename T>
void sort_range(T* first, T* last)
{
    if (first && last && first < last)
        quicksort(first, 0, last - first);
}

// The heap of the k largest: dst starts as the first k source values sorted;
// a later value above dst[0] replaces it and sinks (children of 0 are 1 and,
// as the scan is written, 2; children of c >= 1 are 2c and 2c + 1).
template <typename T>
bool select_largest(const T* src, int length, int k, T* dst)
{
    if (k < 1 || k > length / 2)
        return false;
    for (int i = 0; i < k; ++i)
        dst[i] = src[i];
    sort_range(dst, dst + k - 1);
    for (int s = k; s < length; ++s) {
        const T x = src[s];
        if (!(x > dst[0]))
            continue;
        dst[0] = x;
        int p = 0;
        int c = 1;
        while (c < k) {
            if (c + 1 < k && dst[c + 1] < dst[c])
                ++c;
            if (!(dst[c] < dst[p]))
                break;
            std::swap(dst[c], dst[p]);
            p = c;
            c = 2 * c;
        }
    }
    return true;
}

}  // namespace

void sort_uint_range(std::uint32_t* first, std::uint32_t* last) { sort_range(first, last); }

void sort_double_range(double* first, double* last) { sort_range(first, last); }

void sort_uints(std::uint32_t* a, int count)
{
    if (count > 1)
        sort_uint_range(a, a + count - 1);
}

void sort_doubles(double* a, int count)
{
    if (count > 1)
        sort_double_range(a, a + count - 1);
}

bool select_largest_uints(const std::uint32_t* src, int length, int k, std::uint32_t* dst)
{
    return select_largest(src, length, k, dst);
}

bool select_largest_doubles(const double* src, int length, int k, double* dst)
{
    return select_largest(src, length, k, dst);
}
