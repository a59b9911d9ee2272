#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, runs them side by side and prints
# one line per harness.
#
#   scripts/fuzz.sh [seconds] [harness...]   each harness for that long (default 60);
#                                            all six when none is named
#
#   FUZZ_RUNS=n     stop each harness after n executions instead (no time limit)
#   FUZZ_PARALLEL=k harnesses run at once (default: all that are named)
#
# e.g. scripts/fuzz.sh 1800   every harness for 30 minutes, all at once.
#
# The table gives per harness: executions, coverage (cov: edges, ft: features),
# corpus size, the resident memory (timed runs) a third into the run and just
# before its end (memory that a harness loses grows between the two; one that
# holds its memory flat keeps it), the peak, and the findings of this run. New inputs go to build-fuzz/corpus/<harness> (seeded from
# fuzz/corpus/<harness>); a crash, hang, leak, memory overrun or sanitizer
# report leaves its input in build-fuzz/artifacts/<harness>/ and makes the
# script end with status 1. Each harness's log is build-fuzz/<harness>.log.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

all_harnesses=(sigfile_fuzz watermark_fuzz filter_fuzz wavelet_pgm_fuzz pgm_image_fuzz split_list_fuzz)
case ${1:-} in
-h | --help) sed -n '2,/^set /p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
esac

pgm_watermark_setup
pgm_watermark_setup "$PGM_WATERMARK_FUZZ_PACKAGES"

seconds=${1:-60}
[ $# -gt 0 ] && shift
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=("${all_harnesses[@]}")
parallel=${FUZZ_PARALLEL:-${#harnesses[@]}}
build=$PGM_WATERMARK_ROOT/build-fuzz
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

CC=clang CXX=clang++ cmake -S "$PGM_WATERMARK_ROOT" -B "$build" -DPGM_WATERMARK_FUZZ=ON \
    -DPGM_WATERMARK_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target pgm_watermark_fuzzers -- --no-print-directory >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PGM_WATERMARK_ROOT/fuzz/lsan.supp

limit=(-max_total_time="$seconds")
[ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")

# Findings of this run only: artifacts newer than this mark.
start_mark=$build/.fuzz_start
touch "$start_mark"

run_one() {
    local h=$1 pid
    mkdir -p "$build/corpus/$h" "$build/artifacts/$h"
    rm -f "$build/$h.rss"*
    # -close_fd_mask=2: the refusals' messages are not shown; sanitizer and
    # libFuzzer reports still are. Only memory actually touched counts
    # (-rss_limit_mb); the readers may reserve rows they never fill.
    "$build/fuzz/$h" "${limit[@]}" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=65536 \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$build/artifacts/$h/" \
        "$build/corpus/$h" "$PGM_WATERMARK_ROOT/fuzz/corpus/$h" >"$build/$h.log" 2>&1 &
    pid=$!
    if [ -z "${FUZZ_RUNS:-}" ]; then
        sleep $((seconds / 3))
        resident_mb "$pid" >"$build/$h.rss.third"
        [ "$seconds" -lt 6 ] || sleep $((seconds - seconds / 3 - 2))
        resident_mb "$pid" >"$build/$h.rss.end"
    fi
    wait "$pid"
}

# The resident memory of a running process in MB; nothing once it has ended.
resident_mb() {
    awk '/^VmRSS:/ { print int($2 / 1024) "Mb" }' "/proc/$1/status" 2>/dev/null || true
}

# The figure after "name: " in a libFuzzer status line.
status_figure() { sed -n "s/.* $1: \([0-9]*\).*/\1/p" <<<"$2"; }

status=0
pids=()
for h in "${harnesses[@]}"; do
    run_one "$h" &
    pids+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 0.2; done
done
for p in "${pids[@]}"; do wait "$p" || status=1; done

printf '%-18s %11s %6s %6s %6s %8s %8s %8s %s\n' \
    harness executions cov ft corpus 'rss@1/3' rss@end rss_peak findings
for h in "${harnesses[@]}"; do
    log=$build/$h.log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
    line=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
    third=$(cat "$build/$h.rss.third" 2>/dev/null || true)
    end=$(cat "$build/$h.rss.end" 2>/dev/null || true)
    [ -n "$peak" ] || peak=$(status_figure rss "$line")
    found=$(find "$build/artifacts/$h" -type f -newer "$start_mark" | wc -l)
    printf '%-18s %11s %6s %6s %6s %8s %8s %6sMb %s\n' "$h" "${runs:-?}" \
        "$(status_figure cov "$line")" "$(status_figure ft "$line")" \
        "$(status_figure corp "$line" | sed 's,/.*,,')" "${third:--}" "${end:--}" "${peak:-?}" "$found"
    [ "$found" -eq 0 ] || { status=1; echo "  see $log and $build/artifacts/$h/"; }
done
exit $status
