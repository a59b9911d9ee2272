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
# pamtopnm; before every run of either side its output file is removed (not
# timed), so that both write a file that did not exist. One line per program
# and side gives the median wall time of each, their ratio, the program's
# median user and kernel (sys) CPU time, the time per megapixel, the ratio
# to the next smaller side's time per megapixel (1.00: time linear in the
# pixels), the peak resident memory per pixel, the vector variant the
# programs run, the median load (first figure of /proc/loadavg before each
# pair of runs) and the check figure. pamtopnm's copy is compared with the
# image and every run's output with the untimed run's.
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
    variant=$(vector_variant "$build")
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

# vector_variant BUILD: the vector variant that BUILD's programs run on this
# processor, as its bench/vector_variant prints it; for a build without
# that printer, the build's choice (PGM_WATERMARK_VECTOR_VARIANTS, or the
# older PGM_WATERMARK_VECTOR_CLONES switch) narrowed to the widest
# instruction set that /proc/cpuinfo lists; "unknown" for a folder without
# either.
vector_variant() {
    local cache=$1/CMakeCache.txt choice widest=plain
    if [ -x "$1/bench/vector_variant" ]; then
        "$1/bench/vector_variant"
        return
    fi
    [ -f "$cache" ] || { echo unknown; return; }
    choice=$(sed -n 's/^PGM_WATERMARK_VECTOR_VARIANTS:[A-Z]*=//p' "$cache")
    if [ -z "$choice" ]; then
        case $(sed -n 's/^PGM_WATERMARK_VECTOR_CLONES:[A-Z]*=//p' "$cache") in
        OFF | off | 0 | FALSE | false | NO | no) choice=plain ;;
        *) choice=all ;;
        esac
    fi
    if grep -qw avx512f /proc/cpuinfo; then
        widest=avx512
    elif grep -qw avx2 /proc/cpuinfo; then
        widest=avx2
    fi
    case $choice in
    all) echo "$widest" ;;
    avx512) [ "$widest" = avx512 ] && echo avx512 || echo "avx512 (not run here)" ;;
    avx2) [ "$widest" = plain ] && echo "avx2 (not run here)" || echo avx2 ;;
    *) echo "$choice" ;;
    esac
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
    local program=$1 cmd walls=() floors=() users=() syss=() loads=() peak=0 i
    read -r -a cmd <<< "$(command_of "$program")"
    timed "$work/out.ref" "${cmd[@]}"
    for ((i = 0; i < runs; i++)); do
        # Both sides write a file that does not exist; the removes are not timed.
        rm -f "$work/copy.pgm" "$work/out.pgm"
        loads+=("$(cut -d' ' -f1 /proc/loadavg)")
        timed "$work/copy.pgm" pamtopnm "$work/host.pgm"
        floors+=("$seconds")
        cmp -s "$work/copy.pgm" "$work/host.pgm" || { echo "pamtopnm copy differs" >&2; exit 1; }
        timed "$work/out.pgm" "${cmd[@]}"
        walls+=("$seconds") users+=("$user") syss+=("$sys")
        ((kib > peak)) && peak=$kib
        cmp -s "$work/out.pgm" "$work/out.ref" || { echo "$program: runs differ" >&2; exit 1; }
    done
    rm -f "$work/copy.pgm" "$work/out.pgm"
    local wall floor rate linear
    wall=$(median "${walls[@]}")
    floor=$(median "${floors[@]}")
    rate=$(awk -v w="$wall" -v p="$pixels" 'BEGIN { printf "%.4f", w / (p / 1048576) }')
    linear=$(awk -v r="$rate" -v s="${per_mpixel[$program]:-}" \
        'BEGIN { if (s == "") print "-"; else printf "%.2f", r / s }')
    per_mpixel[$program]=$rate
    printf '%-15s %5d %9.3f %9.3f %6.2f %6.2f %6.2f %8.4f %6s %7.1f %-7s %5s  %s\n' "$program" \
        "$side" "$wall" "$floor" "$(awk -v a="$wall" -v b="$floor" 'BEGIN { print a / b }')" \
        "$(median "${users[@]}")" "$(median "${syss[@]}")" "$rate" "$linear" \
        "$(awk -v k="$peak" -v p="$pixels" 'BEGIN { print k * 1024 / p }')" "$variant" \
        "$(median "${loads[@]}")" "$(check_of "$program" "$work/out.ref" | sed "s|$bin/||g")"
    rm -f "$work/out.ref"
}

# bench_programs TARGETS: every program on every side
bench_programs() {
    declare -gA per_mpixel=()
    printf 'load average at start: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
    printf '%-15s %5s %9s %9s %6s %6s %6s %8s %6s %7s %-7s %5s  %s\n' program side "wall (s)" \
        "floor (s)" ratio user sys "s/Mpixel" linear "B/pixel" variant load check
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
