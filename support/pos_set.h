// A fixed-capacity set of integer pairs that refuses duplicates: the KC and
// BR programs keep their pseudo-randomly drawn block positions distinct
// with it. Pairs are kept in the order added and searched linearly.
#pragma once

#include <memory>

struct pos_pair {
    int a;
    int b;
};

struct pos_set {
    int count = 0;                      // pairs stored
    int capacity = 0;                   // pairs the item array holds
    std::unique_ptr<pos_pair[]> items;  // the first count are in use
};

// A new empty set for capacity pairs, or null when capacity is negative or
// the memory cannot be had.
std::unique_ptr<pos_set> pos_set_new(int capacity);
// Empties the set and gives it a new item array; 0, or -1 when capacity is
// negative or the array cannot be allocated.
int pos_set_init(pos_set& set, int capacity);
// -1 when (a, b) is already in the set (the set is unchanged), -2 when the
// set is full, else appends the pair and returns 0.
int pos_set_add(pos_set& set, int a, int b);
void pos_set_free(std::unique_ptr<pos_set>& set);
