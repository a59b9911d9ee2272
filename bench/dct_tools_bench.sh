#!/usr/bin/env bash
# Benchmark (not a test) of the block DCT programs (kc_embed, kc_extract) and
# the DCT and pixel difference tools (dct_diff, block_dct_diff, pixel_diff)
# next to Netpbm's pamtopnm copying the same image (camera.pgm scaled to
# side x side), the floor of reading and writing it; bench/program_bench.sh
# says how the runs are made and what each line gives.
# Each result is checked by the figure that ends its line: the
# KC chain's bit matches through kc_compare, the difference images' header,
# and each difference tool's MSE, which must equal pixel_diff's (the
# orthonormal transforms keep the sum of squares).
# Targets: at most 3 times pamtopnm, linear time.
#   bench/dct_tools_bench.sh [build-dir] [runs] [sides] [programs]
#   e.g. bench/dct_tools_bench.sh build 5 "1024 4096" "dct_diff pixel_diff"
# A build folder holding only bin/ (programs built elsewhere) is used as it is.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/program_bench.sh"
# [build-dir] [runs] [sides]: sets root, bin, runs, sides and work
bench_start "${1:-}" "${2:-}" "${3:-1024 4096 8192}"
programs=${4:-kc_embed kc_extract dct_diff block_dct_diff pixel_diff}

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

# The signature, marked image and pixel_diff's MSE of the current side.
prepare_side() {
    # 1000 bits from a fixed text: seven copies of the alphabet, and more.
    printf 'abcdefghijklmnopqrstuvwxyz%.0s' 1 2 3 4 5 | head -c 125 \
        | "$bin/kc_sig_gen" -S 1 -o "$work/kc.sig" 2> /dev/null
    "$bin/kc_embed" -s "$work/kc.sig" -o "$work/kc.pgm" "$work/host.pgm"
    pixel_mse=$(mse_of pixel_diff)
}

bench_programs "ratio at most 3.00, linear at most 1.10"
