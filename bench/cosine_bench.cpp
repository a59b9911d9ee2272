// One timed run of the fast NxN DCT and of FCT2D over one N x N plane,
// forward and inverse, each after an untimed pass, printed as "<transform>
// <direction> <seconds>" lines for cosine_bench.sh, which alternates these
// runs with scipy's (whose side also runs an untimed pass first). Given a
// folder, it also writes the plane, both forward results and both inverse
// results (of the forward ones) there as raw doubles for the check.
//   cosine_bench N [folder]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dmatrix.h"
#include "fast_dct.h"
#include "fct.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool write_doubles(const std::string& name, const double* v, std::size_t n)
{
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(v, sizeof(double), n, f) == n;
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s N [folder]\n", argv[0]);
        return 1;
    }
    const int n = std::atoi(argv[1]);
    const std::string folder = argc == 3 ? std::string(argv[2]) + "/" : "";
    const std::size_t size = static_cast<std::size_t>(n) * n;
    std::vector<double> plane(size);
    for (std::size_t k = 0; k < size; ++k)
        plane[k] = static_cast<double>((k * 2654435761u) % 256);
    if (!folder.empty() && !write_doubles(folder + "plane.bin", plane.data(), size))
        return 1;

    dmatrix p = alloc_dmatrix(n, n);
    init_dct_NxN(n, n);
    std::copy(plane.begin(), plane.end(), p.data());
    fdct_NxN_inplace(p);
    idct_NxN_inplace(p);
    std::copy(plane.begin(), plane.end(), p.data());
    auto start = std::chrono::steady_clock::now();
    fdct_NxN_inplace(p);
    std::printf("fast_dct forward %.6f\n", seconds_since(start));
    if (!folder.empty() && !write_doubles(folder + "fast_dct.bin", p.data(), size))
        return 1;
    start = std::chrono::steady_clock::now();
    idct_NxN_inplace(p);
    std::printf("fast_dct inverse %.6f\n", seconds_since(start));
    if (!folder.empty() && !write_doubles(folder + "fast_dct_inverse.bin", p.data(), size))
        return 1;

    std::vector<double> q(plane);
    fct2d_forward(q.data(), n, n);
    fct2d_inverse(q.data(), n, n);
    std::copy(plane.begin(), plane.end(), q.begin());
    start = std::chrono::steady_clock::now();
    fct2d_forward(q.data(), n, n);
    std::printf("FCT2D forward %.6f\n", seconds_since(start));
    if (!folder.empty() && !write_doubles(folder + "fct2d.bin", q.data(), size))
        return 1;
    start = std::chrono::steady_clock::now();
    fct2d_inverse(q.data(), n, n);
    std::printf("FCT2D inverse %.6f\n", seconds_since(start));
    if (!folder.empty() && !write_doubles(folder + "fct2d_inverse.bin", q.data(), size))
        return 1;
    return 0;
}
