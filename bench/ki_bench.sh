#!/usr/bin/env bash
# Benchmark (not a test) of ki_embed and ki_extract on 4096 x 4096 and
# 8192 x 8192 images next to Netpbm's pamtopnm copying the same image: the
# KI lines of bench/wavelet_tools_bench.sh (alternated runs, medians, ratios,
# bytes per pixel, results checked through ki_compare).
# Targets: each KI program within 3 times pamtopnm's time, peak memory at
# most 24 bytes per pixel.
#   bench/ki_bench.sh [build-dir] [runs] [sides]
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
exec "$here/wavelet_tools_bench.sh" "${1:-$here/../build}" "${2:-5}" "${3:-4096 8192}" \
    "ki_embed ki_extract"
