#!/usr/bin/env bash
# Benchmark (not a test): the fast NxN DCT and FCT2D of one N x N plane
# (4096 by default), forward and inverse, next to scipy.fft.dctn / idctn
# (norm "ortho") on the same plane. The library run and scipy's run take
# turns, one process each, and every figure is the median over the runs.
# The results are checked: both forward transforms against dctn, both
# inverse ones against idctn of the same coefficients and the round trip
# against the plane, each within a tolerance relative to the largest value
# (FCT2D 1e-9 one way and 2e-9 round trip, the block DCT library 5e-9 and
# 1e-8: its secant table takes pi to ten decimals; see cosine_bench.py).
#   bench/cosine_bench.sh [build-dir] [side] [runs]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
root=$PGM_WATERMARK_ROOT
build=${1:-$root/build}
pgm_watermark_build "$build"
build=$(cd "$build" && pwd)
side=${2:-4096}
runs=${3:-5}
python=${PGM_WATERMARK_PYTHON:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"${CXX:-c++}" -std=c++20 -O2 -ffp-contract=off -fno-fast-math \
    -I"$root/dct" -I"$root/support" -I"$root/tools/cosine/fct" \
    "$root/bench/cosine_bench.cpp" \
    "$build/tools/cosine/fct/libpgm_watermark_fct.a" "$build/dct/libpgm_watermark_dct.a" \
    -o "$work/cosine_bench"

# The files for scipy's runs and the check, then the timed runs in turn.
"$work/cosine_bench" "$side" "$work" > /dev/null
for ((i = 0; i < runs; i++)); do
    "$work/cosine_bench" "$side"
    "$python" "$root/bench/cosine_bench.py" time "$side" "$work"
done > "$work/times"

echo "plane $side x $side, median of $runs alternated runs, load $(cut -d' ' -f1-3 /proc/loadavg)"
awk '
    { t[$1 " " $2] = t[$1 " " $2] " " $3 }
    function median(list,   v, n, i, j, x) {
        n = split(list, v, " ")
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { x = v[j]; v[j] = v[j - 1]; v[j - 1] = x }
        return v[int((n + 1) / 2)]
    }
    END {
        for (d = 1; d <= 2; d++) {
            dir = d == 1 ? "forward" : "inverse"
            peer = median(t["scipy " dir])
            for (p = 1; p <= 2; p++) {
                name = p == 1 ? "fast_dct" : "FCT2D"
                m = median(t[name " " dir])
                printf "%-8s %s %.4f s   scipy %.4f s   ratio %.2f\n", name, dir, m, peer, m / peer
            }
        }
    }' "$work/times"
"$python" "$root/bench/cosine_bench.py" check "$side" "$work"
