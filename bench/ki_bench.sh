#!/usr/bin/env bash
# Benchmark of ki_embed and ki_extract on a 4096 x 4096 image (camera.pgm
# scaled up) next to Netpbm's pamtopnm copying the same image, the floor of
# reading and writing it. Reports the median wall, user and system time of
# each program over the runs and its peak resident memory, per pixel too.
# Targets: each KI program within 3 times pamtopnm's time, peak memory at
# most 24 bytes per pixel.
#   bench/ki_bench.sh [build-dir] [runs]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
root=$PGM_WATERMARK_ROOT
build=${1:-$root/build}
runs=${2:-5}
pgm_watermark_build "$build"
bin=$build/bin

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
side=4096
pixels=$((side * side))
pamscale -xsize $side -ysize $side "$root/data/images/camera.pgm" > "$work/host.pgm"
"$bin/ki_sig_gen" -S 1 -n 1000 -l 4 -F "$bin/filter.dat" -o "$work/sig.kisg"
"$bin/ki_embed" -s "$work/sig.kisg" -o "$work/marked.pgm" "$work/host.pgm"

# median VALUES...: the middle value
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# measure NAME COMMAND...: median wall, user and system seconds and the
# largest peak KiB over the runs
measure() {
    local name=$1 wall=() user=() sys=() peak=0 i e u s m
    shift
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" > "$work/out" 2>/dev/null
        read -r e u s m < "$work/time"
        wall+=("$e") user+=("$u") sys+=("$s")
        ((m > peak)) && peak=$m
    done
    echo "$name $(median "${wall[@]}") $(median "${user[@]}") $(median "${sys[@]}") $peak"
}

results=$(
    measure pamtopnm pamtopnm "$work/host.pgm"
    measure ki_embed "$bin/ki_embed" -s "$work/sig.kisg" "$work/host.pgm"
    measure ki_extract "$bin/ki_extract" -s "$work/sig.kisg" -i "$work/host.pgm" "$work/marked.pgm"
)
echo "$results" | awk -v px=$pixels -v side=$side -v runs="$runs" '
    NR == 1 { floor = $2 }
    { rows[NR] = $0 }
    END {
        printf "%d x %d image, median of %d runs\n", side, side, runs
        printf "%-11s %9s %8s %8s %8s %10s %8s\n", "program", "wall (s)", "x floor", "user", "system",
               "peak (MiB)", "B/pixel"
        for (i = 1; i <= NR; i++) {
            split(rows[i], f, " ")
            printf "%-11s %9.3f %8.2f %8.2f %8.2f %10.1f %8.1f\n", f[1], f[2], f[2] / floor, f[3], f[4],
                   f[5] / 1024, f[5] * 1024 / px
        }
        print "targets: time at most 3.00 x floor, peak at most 24 bytes per pixel"
    }'
