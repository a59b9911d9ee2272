// Prints the variant of the sample loops in use, one word: avx512, avx2 or
// plain (the benches put it on their lines).
#include "vector_clones.h"

#include <cstdio>

int main()
{
    std::puts(vector_variant_name());
}
