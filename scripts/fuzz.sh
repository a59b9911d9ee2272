#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, and runs each in turn.
#
#   scripts/fuzz.sh [seconds] [harness...]   each harness for that long (default 60)
#
#   FUZZ_RUNS=n     stop each harness after n executions instead (no time limit)
#   FUZZ_PARALLEL=k harnesses run at once (default 4)
#
# New inputs go to build-fuzz/corpus/<harness> (seeded from fuzz/corpus/<harness>);
# a crash, hang, leak or sanitizer report leaves its input in
# build-fuzz/artifacts/<harness>/ and makes the script end with status 1.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
pgm_watermark_setup
pgm_watermark_setup "$PGM_WATERMARK_FUZZ_PACKAGES"

seconds=${1:-60}
[ $# -gt 0 ] && shift
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(sigfile_fuzz watermark_fuzz filter_fuzz wavelet_pgm_fuzz
                                         pgm_image_fuzz split_list_fuzz)
build=$PGM_WATERMARK_ROOT/build-fuzz

CC=clang CXX=clang++ cmake -S "$PGM_WATERMARK_ROOT" -B "$build" -DPGM_WATERMARK_FUZZ=ON \
    -DPGM_WATERMARK_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target pgm_watermark_fuzzers -- --no-print-directory >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PGM_WATERMARK_ROOT/fuzz/lsan.supp

limit=(-max_total_time="$seconds")
[ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")

run_one() {
    local h=$1
    mkdir -p "$build/corpus/$h" "$build/artifacts/$h"
    # -close_fd_mask=2: the refusals' messages are not shown; sanitizer and
    # libFuzzer reports still are. Only memory actually touched counts
    # (-rss_limit_mb); the readers may reserve rows they never fill.
    "$build/fuzz/$h" "${limit[@]}" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=65536 \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$build/artifacts/$h/" \
        "$build/corpus/$h" "$PGM_WATERMARK_ROOT/fuzz/corpus/$h" >"$build/$h.log" 2>&1
}

status=0
pids=()
for h in "${harnesses[@]}"; do
    run_one "$h" &
    pids+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "${FUZZ_PARALLEL:-4}" ]; do sleep 0.2; done
done
for p in "${pids[@]}"; do wait "$p" || status=1; done

printf '%-18s %10s %6s %6s %6s %s\n' harness executions cov ft corpus findings
for h in "${harnesses[@]}"; do
    log=$build/$h.log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    line=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
    corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$line")
    found=$(find "$build/artifacts/$h" -type f | wc -l)
    printf '%-18s %10s %6s %6s %6s %s\n' "$h" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$found"
    [ "$found" -eq 0 ] || { status=1; echo "  see $log and $build/artifacts/$h/"; }
done
exit $status
