/*
 * Allocation uses the non-throwing new, so a lack of memory comes back as null or -1. A set must
 * pass through pos_set_init before it takes pairs, since a default one has capacity 0.
 */
#include "pos_set.h"

#include <new>

std::unique_ptr<pos_set> pos_set_new(int capacity)
{
    std::unique_ptr<pos_set> set(new (std::nothrow) pos_set);
    if (!set || pos_set_init(*set, capacity) != 0)
        return nullptr;
    return set;
}

int pos_set_init(pos_set& set, int capacity)
{
    if (capacity < 0)
        return -1;
    set.items.reset(new (std::nothrow) pos_pair[static_cast<std::size_t>(capacity)]);
    if (!set.items)
        return -1;
    set.count = 0;
    set.capacity = capacity;
    return 0;
}

int pos_set_add(pos_set& set, int a, int b)
{
    // Duplicates are looked for before capacity, so a pair already in a full set gives -1, not -2.
    for (int k = 0; k < set.count; ++k)
        if (set.items[k].a == a && set.items[k].b == b)
            return -1;
    if (set.count >= set.capacity)
        return -2;
    set.items[set.count++] = {a, b};
    return 0;
}

void pos_set_free(std::unique_ptr<pos_set>& set) { set.reset(); }
