#!/usr/bin/env bash
# Benchmark (not a test) of the wavelet library: a 5-level forward and
# inverse transform of a 4096 x 4096 image next to PyWavelets' wavedec2 and
# waverec2 (db2, periodization) on the same image. The two run in turn,
# `runs` times; one line per figure (forward, inverse, both) gives the
# median time of each and their ratio. Checked: the library's rows come back
# unchanged, and its bands match a model of its analysis built on pywt.dwt.
# Target: the library well below PyWavelets' time (ratios 0.10 to 0.23 so far).
#   bench/wavelet_bench.sh [build-dir] [runs]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
root=$PGM_WATERMARK_ROOT
build=${1:-$root/build}
runs=${2:-5}
image=$root/data/images/camera.pgm
python=${PGM_WATERMARK_PYTHON:-/usr/bin/python3}

pgm_watermark_build "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench=$work/wavelet_bench
"${CXX:-c++}" -std=c++20 -O2 -ffp-contract=off -fno-fast-math -Wall -Wextra \
    -I"$root/wavelet" "$root/bench/wavelet_bench.cpp" "$build/wavelet/libpgm_watermark_wavelet.a" -o "$bench"

# median VALUES...: the middle value
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

printf 'load average at start: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
lib_f=() lib_i=() lib_t=() py_f=() py_i=() py_t=()
for ((i = 0; i < runs; i++)); do
    read -r f v < <("$bench" "$build/bin/filter.dat" "$image")
    lib_f+=("$f") lib_i+=("$v") lib_t+=("$(awk -v a="$f" -v b="$v" 'BEGIN { print a + b }')")
    read -r f v < <("$python" "$root/bench/wavelet_bench.py" "$image")
    py_f+=("$f") py_i+=("$v") py_t+=("$(awk -v a="$f" -v b="$v" 'BEGIN { print a + b }')")
done
"$bench" "$build/bin/filter.dat" "$image" "$work/bands.bin" > /dev/null
check=$("$python" "$root/bench/wavelet_bench.py" "$image" "$build/bin/filter.dat" "$work/bands.bin") \
    || { echo "library bands differ from the model: $check" >&2; exit 1; }

echo "5 levels of 4096 x 4096, db2 periodic, median of $runs alternated runs"
printf '%-16s %10s %10s %7s\n' figure "library (s)" "pywt (s)" ratio
line() {
    local a b
    a=$(median "${@:2:$runs}")
    b=$(median "${@:$((runs + 2))}")
    printf '%-16s %10.3f %10.3f %7.2f\n' "$1" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"
}
line forward "${lib_f[@]}" "${py_f[@]}"
line inverse "${lib_i[@]}" "${py_i[@]}"
line forward+inverse "${lib_t[@]}" "${py_t[@]}"
echo "bands: largest difference from the pywt.dwt model $check"
printf 'load average at end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
