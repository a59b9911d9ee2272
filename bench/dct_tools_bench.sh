#!/usr/bin/env bash
# Benchmark (not a test) of the block DCT programs (kc_embed, kc_extract) and
# the DCT and pixel difference tools (dct_diff, block_dct_diff, pixel_diff)
# next to Netpbm's pamtopnm copying the same image, the floor of reading and
# writing it. For each side (camera.pgm scaled to side x side) every program
# and its peer run in turn, `runs` times; one line per program and size gives
# the median wall time of each, their ratio, the time per megapixel, the
# ratio to the next smaller size's time per megapixel (1.00: time linear in
# the pixels) and the peak resident memory per pixel.
# Each result is checked: pamtopnm's copy against the image, every run's
# output against the first run's, and the figure that ends the line: the
# KC chain's bit matches through kc_compare, the difference images' header,
# and each difference tool's MSE, which must equal pixel_diff's (the
# orthonormal transforms keep the sum of squares).
# Targets: at most 3 times pamtopnm, linear time.
#   bench/dct_tools_bench.sh [build-dir] [runs] [sides] [programs]
#   e.g. bench/dct_tools_bench.sh build 5 "1024 4096" "dct_diff pixel_diff"
# A build folder holding only bin/ (programs built elsewhere) is used as it is.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
root=$PGM_WATERMARK_ROOT
build=${1:-$root/build}
runs=${2:-5}
sides=${3:-1024 4096 8192}
programs=${4:-kc_embed kc_extract dct_diff block_dct_diff pixel_diff}
if [ -f "$build/CMakeCache.txt" ] || [ ! -d "$build/bin" ]; then
    pgm_watermark_build "$build"
fi
bin=$(cd "$build/bin" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# median VALUES...: the middle value
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# timed OUT COMMAND...: runs the command with standard output to OUT; sets
# `seconds` (wall) and `kib` (peak resident memory)
timed() {
    local out=$1 start end
    shift
    start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/peak" "$@" > "$out" 2> "$work/err" \
        || { echo "failed: $* ($(cat "$work/err"))" >&2; exit 1; }
    end=$EPOCHREALTIME
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
    kib=$(cat "$work/peak")
}

# The command line of a program on the image of the current side; its
# output goes to standard output.
command_of() {
    case $1 in
    kc_embed) echo "$bin/kc_embed -s $work/kc.sig $work/host.pgm" ;;
    kc_extract) echo "$bin/kc_extract -s $work/kc.sig $work/kc.pgm" ;;
    dct_diff) echo "$bin/dct_diff -i $work/host.pgm $work/kc.pgm" ;;
    block_dct_diff) echo "$bin/block_dct_diff -i $work/host.pgm $work/kc.pgm" ;;
    pixel_diff) echo "$bin/pixel_diff -i $work/host.pgm $work/kc.pgm" ;;
    *) echo "unknown program $1" >&2; exit 1 ;;
    esac
}

# The MSE that a difference tool prints with -P.
mse_of() {
    "$bin/$1" -P -i "$work/host.pgm" "$work/kc.pgm" | awk '$1 == "MSE:" { print $2 }'
}

# The check figure of a program's output; a difference tool's MSE must be
# pixel_diff's to the precision printed, or the bench stops.
check_of() {
    local program=$1 out=$2
    case $program in
    kc_embed)
        "$bin/kc_extract" -s "$work/kc.sig" -o "$work/check.wm" "$out"
        "$bin/kc_compare" -s "$work/kc.sig" "$work/check.wm" 2>&1 | tr '\n' ' ' ;;
    kc_extract)
        "$bin/kc_compare" -s "$work/kc.sig" "$out" 2>&1 | tr '\n' ' ' ;;
    dct_diff | block_dct_diff | pixel_diff)
        local mse
        mse=$(mse_of "$program")
        awk -v a="$mse" -v b="$pixel_mse" 'BEGIN { exit !(a - b < 1e-5 && b - a < 1e-5) }' \
            || { echo "$program: MSE $mse, pixel_diff's $pixel_mse" >&2; exit 1; }
        echo "$(pamfile "$out" | sed 's/.*PGM/PGM/'), MSE $mse" ;;
    esac
}

printf 'load average at start: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-15s %5s %9s %9s %6s %8s %6s %7s  %s\n' program side "wall (s)" "floor (s)" "ratio" \
    "s/Mpixel" linear "B/pixel" check
declare -A per_mpixel
for side in $sides; do
    pixels=$((side * side))
    pamscale -xsize "$side" -ysize "$side" "$root/data/images/camera.pgm" > "$work/host.pgm"
    # 1000 bits from a fixed text: seven copies of the alphabet, and more.
    printf 'abcdefghijklmnopqrstuvwxyz%.0s' 1 2 3 4 5 | head -c 125 \
        | "$bin/kc_sig_gen" -S 1 -o "$work/kc.sig" 2> /dev/null
    "$bin/kc_embed" -s "$work/kc.sig" -o "$work/kc.pgm" "$work/host.pgm"
    pixel_mse=$(mse_of pixel_diff)
    for program in $programs; do
        read -r -a cmd <<< "$(command_of "$program")"
        walls=() floors=() peak=0
        for ((i = 0; i < runs; i++)); do
            timed "$work/copy.pgm" pamtopnm "$work/host.pgm"
            floors+=("$seconds")
            cmp -s "$work/copy.pgm" "$work/host.pgm" || { echo "pamtopnm copy differs" >&2; exit 1; }
            timed "$work/out.$i" "${cmd[@]}"
            walls+=("$seconds")
            ((kib > peak)) && peak=$kib
            if ((i > 0)); then
                cmp -s "$work/out.$i" "$work/out.0" || { echo "$program: runs differ" >&2; exit 1; }
                rm "$work/out.$i"
            fi
        done
        wall=$(median "${walls[@]}")
        floor=$(median "${floors[@]}")
        rate=$(awk -v w="$wall" -v p="$pixels" 'BEGIN { printf "%.4f", w / (p / 1048576) }')
        linear=$(awk -v r="$rate" -v s="${per_mpixel[$program]:-}" \
            'BEGIN { if (s == "") print "-"; else printf "%.2f", r / s }')
        per_mpixel[$program]=$rate
        printf '%-15s %5d %9.3f %9.3f %6.2f %8.4f %6s %7.1f  %s\n' "$program" "$side" "$wall" \
            "$floor" "$(awk -v a="$wall" -v b="$floor" 'BEGIN { print a / b }')" "$rate" "$linear" \
            "$(awk -v k="$peak" -v p="$pixels" 'BEGIN { print k * 1024 / p }')" \
            "$(check_of "$program" "$work/out.0" | sed "s|$bin/||g")"
        rm -f "$work/out.0"
    done
done
printf 'load average at end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
echo "targets: ratio at most 3.00, linear at most 1.10"
