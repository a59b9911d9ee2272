#!/usr/bin/env bash
# Builds the toolkit once per vector variant of the sample loops and runs the
# tests that compare outputs with stored ones or bit for bit with a plain
# model (CTest labels fixtures and bit_exact) on each. Variants the
# processor does not run are skipped with a note.
#   scripts/variant_tests.sh [variant...]   (default: avx512 avx2 plain)
# Build folders: build-variant-NAME in the source folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
pgm_watermark_setup
variants=("$@")
[ ${#variants[@]} -eq 0 ] && variants=(avx512 avx2 plain)

# runs VARIANT: whether this processor runs the variant's instructions
runs() {
    case $1 in
    avx512) grep -qw avx512f /proc/cpuinfo ;;
    avx2) grep -qw avx2 /proc/cpuinfo ;;
    plain) true ;;
    *) echo "variant_tests.sh: unknown variant '$1' (avx512, avx2 or plain)" >&2; exit 1 ;;
    esac
}

for v in "${variants[@]}"; do
    if ! runs "$v"; then
        echo "variant $v: skipped, this processor does not run it"
        continue
    fi
    build=$PGM_WATERMARK_ROOT/build-variant-$v
    pgm_watermark_build "$build" -DCMAKE_BUILD_TYPE=Release -DPGM_WATERMARK_VECTOR_VARIANTS="$v"
    in_use=$("$build/bench/vector_variant")
    if [ "$in_use" != "$v" ]; then
        echo "variant_tests.sh: the $v build uses $in_use" >&2
        exit 1
    fi
    echo "variant $v:"
    ctest --test-dir "$build" -L 'fixtures|bit_exact' -j "$(nproc)" --output-on-failure --timeout 600
done
