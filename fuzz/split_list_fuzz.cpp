// The split list reader: the input is the list, read into a tree of two
// levels of quadrant children (21 nodes, indices 0..20) so that listed
// indices both name nodes and miss them.
#include <cstdint>

#include "fuzz_input.h"
#include "sf.h"

namespace {

node_ptr tree_of(int depth)
{
    node_ptr node = new_node();
    if (depth > 0) {
        node->next = tree_of(depth - 1);
        node->lh = tree_of(depth - 1);
        node->hl = tree_of(depth - 1);
        node->hh = tree_of(depth - 1);
    }
    return node;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init_harness("split_list_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::memory_file file({reinterpret_cast<const char*>(data), size});
    const node_ptr root = tree_of(2);
    (void)read_split_list(*root, file.get());
    return 0;
}
