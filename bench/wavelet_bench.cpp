// Times a 5-level forward plus inverse transform of a 4096 x 4096 image
// (the camera image tiled 8 x 8) with the default bank and the periodic
// method, and checks that the rows come back unchanged.
//   wavelet_bench FILTER_FILE IMAGE.pgm [REPEATS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "wavelet.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILTER_FILE IMAGE.pgm [REPEATS]\n", argv[0]);
        return 1;
    }
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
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
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        node_ptr tree = forward_dwt(rows.data());
        if (!tree)
            return 1;
        inverse_dwt(tree.get(), rows.data());
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        if (samples != original) {
            std::fprintf(stderr, "%s: reconstruction differs from the image\n", argv[0]);
            return 1;
        }
    }
    std::printf("library: 5-level forward + inverse of %d x %d: %.3f s (best of %d)\n", side, side,
                best, repeats);
    return 0;
}
