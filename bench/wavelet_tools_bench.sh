#!/usr/bin/env bash
# Benchmark (not a test) of the wavelet-domain programs next to Netpbm's
# pamtopnm copying the same image, the floor of reading and writing it.
# For each side (camera.pgm scaled to side x side) every program and its
# peer run in turn, `runs` times; one line per program and size gives the
# median wall time of each, their ratio, the program's median user and
# kernel (sys) CPU time, the time per megapixel, the ratio to the next
# smaller size's time per megapixel (1.00: time linear in the pixels) and
# the peak resident memory per pixel. Each program runs once untimed
# before its timed runs: some virtual machines give memory a process frees
# back to their host after a few seconds, and the next process to touch it
# then pays the host's page faults, many times the program's own work; that
# cost shows as sys time.
# Each result is checked: pamtopnm's copy against the image, every run's
# output against the first run's, and the chain through the comparator
# (ki_compare, xe_compare, dg_compare, xa_compare, zh_compare), whose
# figure ends the line.
# Targets: at most 3 times pamtopnm, linear time, at most 24 bytes per pixel.
#   bench/wavelet_tools_bench.sh [build-dir] [runs] [sides] [programs]
#   e.g. bench/wavelet_tools_bench.sh build 5 "1024 4096 8192" "ki_embed ki_extract"
# A build folder holding only bin/ (programs built elsewhere) is used as it is.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
root=$PGM_WATERMARK_ROOT
build=${1:-$root/build}
runs=${2:-5}
sides=${3:-1024 4096 8192}
programs=${4:-ki_embed ki_extract xe_embed xe_extract dg_embed dg_extract xa_embed xa_extract zh_embed zh_extract
    wavelet_diff}
if [ -f "$build/CMakeCache.txt" ] || [ ! -d "$build/bin" ]; then
    pgm_watermark_build "$build"
fi
bin=$(cd "$build/bin" && pwd)
filters=$bin/filter.dat

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# median VALUES...: the middle value
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# timed OUT COMMAND...: runs the command with standard output to OUT; sets
# `seconds` (wall), `kib` (peak resident memory), `user` and `sys` (CPU seconds)
timed() {
    local out=$1 start end
    shift
    start=$EPOCHREALTIME
    /usr/bin/time -f '%M %U %S' -o "$work/peak" "$@" > "$out" 2> "$work/err" \
        || { echo "failed: $* ($(cat "$work/err"))" >&2; exit 1; }
    end=$EPOCHREALTIME
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
    read -r kib user sys < "$work/peak"
}

# The command line of a program on the image of the current side; its
# output goes to standard output.
command_of() {
    case $1 in
    ki_embed) echo "$bin/ki_embed -F $filters -s $work/ki.sig $work/host.pgm" ;;
    ki_extract) echo "$bin/ki_extract -F $filters -s $work/ki.sig -i $work/host.pgm $work/ki.pgm" ;;
    xe_embed) echo "$bin/xe_embed -F $filters -s $work/xe.sig $work/host.pgm" ;;
    xe_extract) echo "$bin/xe_extract -F $filters -s $work/xe.sig $work/xe.pgm" ;;
    dg_embed) echo "$bin/dg_embed -F $filters -s $work/dg.sig $work/host.pgm" ;;
    dg_extract) echo "$bin/dg_extract -F $filters -s $work/dg.sig $work/dg.pgm" ;;
    xa_embed) echo "$bin/xa_embed -F $filters -s $work/xa.sig $work/host.pgm" ;;
    xa_extract) echo "$bin/xa_extract -F $filters -s $work/xa.sig -i $work/host.pgm $work/xa.pgm" ;;
    zh_embed) echo "$bin/zh_embed -F $filters -s $work/zh.sig $work/host.pgm" ;;
    zh_extract) echo "$bin/zh_extract -F $filters -s $work/zh.sig -i $work/host.pgm $work/zh.pgm" ;;
    wavelet_diff) echo "$bin/wavelet_diff -F $filters -i $work/host.pgm $work/ki.pgm" ;;
    *) echo "unknown program $1" >&2; exit 1 ;;
    esac
}

# A comparator's report on one line; of the XA and ZH ones, which give a
# figure per band or level, only the last (the largest correlation).
last_figure() {
    case $1 in
    xa | zh) tail -n 1 | tr '\n' ' ' ;;
    *) tr '\n' ' ' ;;
    esac
}

# The comparator's figure for a program's output (the chain it belongs to).
check_of() {
    local program=$1 out=$2
    case $program in
    ki_embed | xe_embed | dg_embed | xa_embed | zh_embed)
        local m=${program%_embed}
        "$bin/${m}_extract" -F "$filters" -s "$work/$m.sig" \
            $(case $m in ki | xa | zh) echo "-i $work/host.pgm" ;; esac) -o "$work/check.wm" "$out"
        "$bin/${m}_compare" -s "$work/$m.sig" "$work/check.wm" 2>&1 | last_figure "$m" ;;
    ki_extract | xe_extract | dg_extract | xa_extract | zh_extract)
        local m=${program%_extract}
        "$bin/${m}_compare" -s "$work/$m.sig" "$out" 2>&1 | last_figure "$m" ;;
    wavelet_diff)
        pamfile "$out" | sed 's/.*PGM/PGM/' ;;
    esac
}

printf 'load average at start: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-13s %5s %9s %9s %6s %6s %6s %8s %6s %7s  %s\n' program side "wall (s)" "floor (s)" "ratio" \
    user sys "s/Mpixel" linear "B/pixel" check
declare -A per_mpixel
for side in $sides; do
    pixels=$((side * side))
    pamscale -xsize "$side" -ysize "$side" "$root/data/images/camera.pgm" > "$work/host.pgm"
    "$bin/ki_sig_gen" -S 1 -n 1000 -l 4 -F "$filters" -o "$work/ki.sig"
    "$bin/xe_sig_gen" -S 1 -F "$filters" -o "$work/xe.sig" "$work/host.pgm" 2>/dev/null
    "$bin/dg_sig_gen" -S 1 -n 1000 -F "$filters" -o "$work/dg.sig"
    "$bin/xa_sig_gen" -S 1 -n 1000 -F "$filters" -o "$work/xa.sig"
    "$bin/zh_sig_gen" -S 1 -n 1000 -F "$filters" -o "$work/zh.sig"
    for m in ki xe dg xa zh; do
        "$bin/${m}_embed" -F "$filters" -s "$work/$m.sig" -o "$work/$m.pgm" "$work/host.pgm"
    done
    for program in $programs; do
        read -r -a cmd <<< "$(command_of "$program")"
        walls=() floors=() users=() syss=() peak=0
        timed "$work/out.0" "${cmd[@]}"
        for ((i = 0; i < runs; i++)); do
            timed "$work/copy.pgm" pamtopnm "$work/host.pgm"
            floors+=("$seconds")
            cmp -s "$work/copy.pgm" "$work/host.pgm" || { echo "pamtopnm copy differs" >&2; exit 1; }
            timed "$work/out.$i" "${cmd[@]}"
            walls+=("$seconds") users+=("$user") syss+=("$sys")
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
        printf '%-13s %5d %9.3f %9.3f %6.2f %6.2f %6.2f %8.4f %6s %7.1f  %s\n' "$program" "$side" \
            "$wall" "$floor" "$(awk -v a="$wall" -v b="$floor" 'BEGIN { print a / b }')" \
            "$(median "${users[@]}")" "$(median "${syss[@]}")" "$rate" "$linear" \
            "$(awk -v k="$peak" -v p="$pixels" 'BEGIN { print k * 1024 / p }')" \
            "$(check_of "$program" "$work/out.0" | sed "s|$bin/||g")"
        rm -f "$work/out.0"
    done
done
printf 'load average at end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
echo "targets: ratio at most 3.00, linear at most 1.10, at most 24 bytes per pixel"
