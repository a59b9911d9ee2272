#!/usr/bin/env bash
# Benchmark of the wavelet library: a 5-level forward plus inverse transform
# of a 4096 x 4096 image next to PyWavelets' wavedec2 plus waverec2 on the
# same image. Target: the library at most 0.3 times PyWavelets' time.
#   bench/wavelet_bench.sh [build-dir] [repeats]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
root=$PGM_WATERMARK_ROOT
build=${1:-$root/build}
repeats=${2:-5}
image=$root/data/images/camera.pgm

pgm_watermark_build "$build"
bench=$build/bench/wavelet_bench
mkdir -p "$build/bench"
"${CXX:-c++}" -std=c++20 -O2 -ffp-contract=off -fno-fast-math -Wall -Wextra \
    -I"$root/wavelet" "$root/bench/wavelet_bench.cpp" "$build/wavelet/libpgm_watermark_wavelet.a" -o "$bench"

lib=$("$bench" "$build/bin/filter.dat" "$image" "$repeats")
py=$(/usr/bin/python3 "$root/bench/wavelet_bench.py" "$image" "$repeats")
echo "$lib"
echo "$py"
awk -v a="$(echo "$lib" | awk '{print $(NF-4)}')" -v b="$(echo "$py" | awk '{print $(NF-4)}')" \
    'BEGIN { printf "ratio:   %.2f (target at most 0.30)\n", a / b }'
