// One timed 5-level forward and inverse transform of a 4096 x 4096 image
// (the camera image tiled 8 x 8) with the default bank and the periodic
// method; checks that the rows come back unchanged and prints the two
// times in seconds. With a dump file, also writes the bands of the forward
// transform there (per level, finest first: LH, HL, HH as rows of doubles,
// then the LL band) for the comparison with PyWavelets.
//   wavelet_bench FILTER_FILE IMAGE.pgm [DUMP]
#include <chrono>
#include <cstdio>
#include <vector>

#include "wavelet.h"

namespace {

bool dump_band(std::FILE* out, const wavelet_node* node)
{
    const sample_vector& d = node->band->data;
    return std::fwrite(d.data(), sizeof(double), d.size(), out) == d.size();
}

bool dump_tree(const char* path, const wavelet_node* root)
{
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    bool ok = true;
    const wavelet_node* node = root;
    for (; node->next; node = node->next.get())
        ok = ok && dump_band(out, node->lh.get()) && dump_band(out, node->hl.get()) &&
             dump_band(out, node->hh.get());
    ok = ok && dump_band(out, node);
    return std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILTER_FILE IMAGE.pgm [DUMP]\n", argv[0]);
        return 1;
    }
    const double_image_ptr tile = read_pgm_double(argv[2]);
    if (!tile)
        return 1;
    constexpr int side = 4096;
    std::vector<gray> samples(static_cast<std::size_t>(side) * side);
    std::vector<gray*> rows(side);
    for (int y = 0; y < side; ++y) {
        rows[y] = samples.data() + static_cast<std::size_t>(y) * side;
        for (int x = 0; x < side; ++x)
            rows[y][x] = static_cast<gray>(
                tile->data[static_cast<std::size_t>(x % tile->width) +
                           static_cast<std::size_t>(y % tile->height) * tile->width]);
    }
    const std::vector<gray> original = samples;
    if (init_dwt(side, side, argv[1], 1, 5, 2) != 0)
        return 1;
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    node_ptr tree = forward_dwt(rows.data());
    if (!tree)
        return 1;
    const auto t1 = clock::now();
    inverse_dwt(tree.get(), rows.data());
    const auto t2 = clock::now();
    if (samples != original) {
        std::fprintf(stderr, "%s: reconstruction differs from the image\n", argv[0]);
        return 1;
    }
    if (argc > 3 && !dump_tree(argv[3], tree.get())) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    std::printf("%.6f %.6f\n", std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t1).count());
    return 0;
}
