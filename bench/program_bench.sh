# Sourced by the program benchmarks (wavelet_tools_bench.sh,
# dct_tools_bench.sh): times programs next to Netpbm's pamtopnm copying the
# same image, the floor of reading and writing it.
#
# The sourcing script calls bench_start with its arguments, sets `programs`
# and defines three functions:
#   prepare_side     makes $work/host.pgm (camera.pgm at $side x $side is
#                    made before it is called) and whatever its programs read
#   command_of NAME  the command line of a program; its output goes to
#                    standard output
#   check_of NAME OUT  the figure that ends the program's line, from its
#                    output OUT; it stops the bench when the output is wrong
# and then calls bench_programs TARGETS (the line printed at the end).
#
# Each program runs once untimed, then `runs` times, each run after one of
# pamtopnm. One line per program and side gives the median wall time of each,
# their ratio, the program's median user and kernel (sys) CPU time, the time
# per megapixel, the ratio to the next smaller side's time per megapixel
# (1.00: time linear in the pixels), the peak resident memory per pixel and
# the check figure. pamtopnm's copy is compared with the image and every
# run's output with the first run's.
# The untimed run: some virtual machines give memory a process frees back to
# their host after a few seconds, and the next process to touch it then pays
# the host's page faults, many times the program's own work; that cost
# shows as sys time.

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"

# bench_start BUILD RUNS SIDES: builds BUILD (default build/) unless it is a
# folder holding only bin/ (programs built elsewhere), and sets `root`,
# `bin`, `runs` (default 5), `sides` and `work`, a scratch folder removed at
# the end
bench_start() {
    root=$PGM_WATERMARK_ROOT
    local build=${1:-$root/build}
    runs=${2:-5}
    sides=$3
    if [ -f "$build/CMakeCache.txt" ] || [ ! -d "$build/bin" ]; then
        pgm_watermark_build "$build"
    fi
    bin=$(cd "$build/bin" && pwd)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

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

# bench_program NAME: the program's line for the current side
bench_program() {
    local program=$1 cmd walls=() floors=() users=() syss=() peak=0 i
    read -r -a cmd <<< "$(command_of "$program")"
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
    local wall floor rate linear
    wall=$(median "${walls[@]}")
    floor=$(median "${floors[@]}")
    rate=$(awk -v w="$wall" -v p="$pixels" 'BEGIN { printf "%.4f", w / (p / 1048576) }')
    linear=$(awk -v r="$rate" -v s="${per_mpixel[$program]:-}" \
        'BEGIN { if (s == "") print "-"; else printf "%.2f", r / s }')
    per_mpixel[$program]=$rate
    printf '%-15s %5d %9.3f %9.3f %6.2f %6.2f %6.2f %8.4f %6s %7.1f  %s\n' "$program" "$side" \
        "$wall" "$floor" "$(awk -v a="$wall" -v b="$floor" 'BEGIN { print a / b }')" \
        "$(median "${users[@]}")" "$(median "${syss[@]}")" "$rate" "$linear" \
        "$(awk -v k="$peak" -v p="$pixels" 'BEGIN { print k * 1024 / p }')" \
        "$(check_of "$program" "$work/out.0" | sed "s|$bin/||g")"
    rm -f "$work/out.0"
}

# bench_programs TARGETS: every program on every side
bench_programs() {
    declare -gA per_mpixel=()
    printf 'load average at start: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
    printf '%-15s %5s %9s %9s %6s %6s %6s %8s %6s %7s  %s\n' program side "wall (s)" \
        "floor (s)" ratio user sys "s/Mpixel" linear "B/pixel" check
    for side in $sides; do
        pixels=$((side * side))
        pamscale -xsize "$side" -ysize "$side" "$root/data/images/camera.pgm" > "$work/host.pgm"
        prepare_side
        for program in $programs; do
            bench_program "$program"
        done
    done
    printf 'load average at end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
    echo "targets: $1"
}
