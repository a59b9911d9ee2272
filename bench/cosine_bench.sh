#!/usr/bin/env bash
# Benchmark (not a test): the fast NxN DCT and FCT2D of one 4096 x 4096 plane
# next to scipy.fft.dctn / idctn (norm "ortho") on the same data, best of three
# runs each, with a check that the three forward results agree.
#   bench/cosine_bench.sh [build-dir] [side]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
root=$PGM_WATERMARK_ROOT
build=${1:-$root/build}
pgm_watermark_build "$build"
build=$(cd "$build" && pwd)
side=${2:-4096}
python=${PGM_WATERMARK_PYTHON:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"${CXX:-c++}" -std=c++20 -O2 -ffp-contract=off -fno-fast-math \
    -I"$root/dct" -I"$root/support" -I"$root/tools/cosine/fct" \
    "$root/bench/cosine_bench.cpp" \
    "$build/tools/cosine/fct/libpgm_watermark_fct.a" "$build/dct/libpgm_watermark_dct.a" \
    -o "$work/cosine_bench"

echo "plane $side x $side"
"$work/cosine_bench" "$side" "$work/plane.bin" "$work/fast_dct.bin" "$work/fct2d.bin"

"$python" - "$side" "$work" <<'PY'
import sys
import time

import numpy as np
from scipy.fft import dctn, idctn

n, work = int(sys.argv[1]), sys.argv[2]
plane = np.fromfile(work + "/plane.bin").reshape(n, n)
forward = inverse = float("inf")
for run in range(3):
    start = time.perf_counter()
    coef = dctn(plane, norm="ortho")
    forward = min(forward, time.perf_counter() - start)
    start = time.perf_counter()
    idctn(coef, norm="ortho")
    inverse = min(inverse, time.perf_counter() - start)
print("scipy     forward %.3f s  inverse %.3f s  (dctn / idctn, norm ortho)" % (forward, inverse))
scale = np.max(np.abs(coef))
for name in ("fast_dct", "fct2d"):
    got = np.fromfile(work + "/" + name + ".bin").reshape(n, n)
    print("%s forward: largest difference from scipy %.3g of the largest coefficient"
          % (name, np.max(np.abs(got - coef)) / scale))
PY
