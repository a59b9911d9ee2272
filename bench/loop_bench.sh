#!/usr/bin/env bash
# Benchmark (not a test) of the sample loops of each vector variant that
# this processor runs, beside plain scalar loops doing the same work
# (bench/loop_bench.cpp): one build per variant (build-variant-NAME in the
# source folder, only the benchmark built), then one table of nanoseconds
# per element and the ratio to the scalar loop, a column pair per variant.
# Target: no ratio above 1.
#   bench/loop_bench.sh [runs] [variant...]   (default: 5; avx512 avx2 plain)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
pgm_watermark_setup
root=$PGM_WATERMARK_ROOT
runs=${1:-5}
[ $# -gt 0 ] && shift
variants=("$@")
[ ${#variants[@]} -eq 0 ] && variants=(avx512 avx2 plain)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'load average at start: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
ran=()
for v in "${variants[@]}"; do
    case $v in
    avx512) grep -qw avx512f /proc/cpuinfo || { echo "variant $v: skipped, not run by this processor"; continue; } ;;
    avx2) grep -qw avx2 /proc/cpuinfo || { echo "variant $v: skipped, not run by this processor"; continue; } ;;
    plain) ;;
    *) echo "loop_bench.sh: unknown variant '$v' (avx512, avx2 or plain)" >&2; exit 1 ;;
    esac
    build=$root/build-variant-$v
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPGM_WATERMARK_VECTOR_VARIANTS="$v" >/dev/null
    cmake --build "$build" -j 8 --target loop_bench -- --no-print-directory >/dev/null
    "$build/bench/loop_bench" "$runs" > "$work/$v"
    ran+=("$v")
done
[ ${#ran[@]} -gt 0 ] || exit 0

# One row per loop: the variant's ns per element and ratio, per variant.
awk -v names="${ran[*]}" '
    BEGIN { n = split(names, v, " ") }
    FNR == 1 { f++; next }
    FNR == 2 { next }
    {
        name = substr($0, 1, 25); sub(/ +$/, "", name)
        if (f == 1) order[++rows] = name
        split(substr($0, 26), c, " ")
        ns[name, f] = c[1]; scalar[name, f] = c[2]; ratio[name, f] = c[3]
        if ($0 ~ /DIFFER/) bad = 1
    }
    END {
        printf "%-26s", "loop (ns/elem, ratio)"
        for (i = 1; i <= n; i++) printf "  %-17s", v[i] " / scalar"
        printf "\n"
        for (r = 1; r <= rows; r++) {
            printf "%-26s", order[r]
            for (i = 1; i <= n; i++)
                printf "  %6.3f %6.3f %4.2f", ns[order[r], i], scalar[order[r], i], ratio[order[r], i]
            printf "\n"
        }
        if (bad) { print "RESULTS DIFFER from the scalar loops"; exit 1 }
    }' $(for v in "${ran[@]}"; do echo "$work/$v"; done)
