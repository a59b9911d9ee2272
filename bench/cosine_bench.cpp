// Times the fast NxN DCT and FCT2D over one N x N plane (4096 by default),
// forward and inverse, best of three runs each, and writes the plane and both
// forward results as raw doubles for the scipy timing and check of
// cosine_bench.sh.
//   cosine_bench N plane.bin fast_dct.bin fct2d.bin
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dmatrix.h"
#include "fast_dct.h"
#include "fct.h"

namespace {

constexpr int runs = 3;

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool write_doubles(const char* name, const double* v, std::size_t n)
{
    std::FILE* f = std::fopen(name, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(v, sizeof(double), n, f) == n;
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s N plane.bin fast_dct.bin fct2d.bin\n", argv[0]);
        return 1;
    }
    const int n = std::atoi(argv[1]);
    const std::size_t size = static_cast<std::size_t>(n) * n;
    std::vector<double> plane(size);
    for (std::size_t k = 0; k < size; ++k)
        plane[k] = static_cast<double>((k * 2654435761u) % 256);
    if (!write_doubles(argv[2], plane.data(), size))
        return 1;

    dmatrix p = alloc_dmatrix(n, n);
    init_dct_NxN(n, n);
    double forward = 1e300, inverse = 1e300;
    for (int run = 0; run < runs; ++run) {
        std::copy(plane.begin(), plane.end(), p.data());
        auto start = std::chrono::steady_clock::now();
        fdct_NxN_inplace(p);
        forward = std::min(forward, seconds_since(start));
        if (run == 0 && !write_doubles(argv[3], p.data(), size))
            return 1;
        start = std::chrono::steady_clock::now();
        idct_NxN_inplace(p);
        inverse = std::min(inverse, seconds_since(start));
    }
    std::printf("fast_dct  forward %.3f s  inverse %.3f s\n", forward, inverse);

    std::vector<double> q(size);
    forward = inverse = 1e300;
    for (int run = 0; run < runs; ++run) {
        std::copy(plane.begin(), plane.end(), q.begin());
        auto start = std::chrono::steady_clock::now();
        fct2d_forward(q.data(), n, n);
        forward = std::min(forward, seconds_since(start));
        if (run == 0 && !write_doubles(argv[4], q.data(), size))
            return 1;
        start = std::chrono::steady_clock::now();
        fct2d_inverse(q.data(), n, n);
        inverse = std::min(inverse, seconds_since(start));
    }
    std::printf("FCT2D     forward %.3f s  inverse %.3f s\n", forward, inverse);
    return 0;
}
