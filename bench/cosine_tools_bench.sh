#!/usr/bin/env bash
# Benchmark (not a test) of hartley_embed, hartley_detect, fct_detect and
# haar_fct_detect on camera.pgm scaled to each side (1024 and 2048 by
# default), next to Netpbm's pamtopnm copying the same image, the floor of
# reading and writing it. Program and pamtopnm run in turn; each figure is
# the median wall time over the runs, with the ratio to pamtopnm's and the
# largest peak resident memory. Every result is checked first: pamtopnm's
# copy equals the image, the marked image has the copy's size and header,
# and each detector's table has 1000 lines that peak at the embedding key.
# Targets (issue of the Hartley product): both Hartley programs at most a
# quarter of the time of the plain triple loop on 2048 and 4096.
#   bench/cosine_tools_bench.sh [build-dir] [runs] [side...]
# PGM_WATERMARK_BENCH_PROGRAMS=<folder> times the programs of that folder
# (an earlier build, say) instead of building build-dir.
set -euo pipefail
# median, vector_variant
source "$(dirname "${BASH_SOURCE[0]}")/program_bench.sh"
root=$PGM_WATERMARK_ROOT
build=${1:-$root/build}
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
sides=("${@:-1024}")
[ $# -eq 0 ] && sides=(1024 2048)
if [ -n "${PGM_WATERMARK_BENCH_PROGRAMS:-}" ]; then
    bin=$PGM_WATERMARK_BENCH_PROGRAMS
    variant=$(vector_variant "$bin/..")
else
    pgm_watermark_build "$build"
    bin=$build/bin
    variant=$(vector_variant "$build")
fi
key=7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# timed INPUT COMMAND...: wall seconds of one run, whose standard output
# goes to a file that did not exist (the earlier run's removed, untimed);
# the peak KiB of the run goes to $work/peak
timed() {
    local input=$1 start end
    shift
    rm -f "$work/out"
    start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/peak" "$@" < "$input" > "$work/out"
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

# peaks_at FILE COLUMN: fails unless FILE has 1000 lines and the largest
# value of COLUMN is on the line of the embedding key
peaks_at() {
    awk -v col="$2" -v key=$key '
        NR == 1 || $col > best { best = $col; at = $1 }
        END { exit !(NR == 1000 && at == key) }' "$1" \
        || { echo "check failed: $1 does not peak at key $key" >&2; exit 1; }
}

# check_marked FILE HOST: fails unless FILE is a PGM of HOST's size and header
check_marked() {
    cmp -s <(head -n 3 "$1") <(head -n 3 "$2") && [ "$(stat -c %s "$1")" = "$(stat -c %s "$2")" ] \
        || { echo "check failed: $1 is not an image like $2" >&2; exit 1; }
}

echo "median of $runs runs, each beside a run of pamtopnm on the same image;" \
    "load at start $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-5s %-16s %10s %10s %8s %10s %-7s %5s\n' side program "wall (s)" "pamtopnm" ratio "peak MiB" \
    variant load
for side in "${sides[@]}"; do
    host=$work/host$side.pgm
    pamscale -xsize "$side" -ysize "$side" "$root/data/images/camera.pgm" > "$host"
    pamtopnm "$host" > "$work/copy.pgm"
    cmp -s "$work/copy.pgm" "$host" || { echo "check failed: pamtopnm's copy differs" >&2; exit 1; }
    "$bin/hartley_embed" -k $key < "$host" > "$work/hartley.pgm"
    "$bin/fct_embed" -k $key < "$host" > "$work/fct.pgm"
    "$bin/haar_fct_embed" -k $key < "$host" > "$work/haar.pgm"
    for marked in hartley fct haar; do check_marked "$work/$marked.pgm" "$work/copy.pgm"; done
    "$bin/hartley_detect" < "$work/hartley.pgm" > "$work/hartley.txt"
    "$bin/fct_detect" < "$work/fct.pgm" > "$work/fct.txt"
    "$bin/haar_fct_detect" < "$work/haar.pgm" > "$work/haar.txt"
    peaks_at "$work/hartley.txt" 2
    peaks_at "$work/fct.txt" 2
    peaks_at "$work/haar.txt" 6

    for case in "hartley_embed $host -k $key" "hartley_detect $work/hartley.pgm" \
                "fct_detect $work/fct.pgm" "haar_fct_detect $work/haar.pgm"; do
        read -r program input options <<< "$case"
        own=() floor=() loads=() peak=0
        for ((i = 0; i < runs; i++)); do
            loads+=("$(cut -d' ' -f1 /proc/loadavg)")
            floor+=("$(timed "$input" pamtopnm)")
            # shellcheck disable=SC2086
            own+=("$(timed "$input" "$bin/$program" $options)")
            m=$(cat "$work/peak")
            ((m > peak)) && peak=$m
        done
        awk -v s="$side" -v p="$program" -v a="$(median "${own[@]}")" -v b="$(median "${floor[@]}")" \
            -v m="$peak" -v v="$variant" -v l="$(median "${loads[@]}")" \
            'BEGIN { printf "%-5s %-16s %10.3f %10.4f %8.1f %10.1f %-7s %5s\n", s, p, a, b, a / b, m / 1024, v, l }'
    done
done
