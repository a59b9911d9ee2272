#!/usr/bin/env bash
# Benchmark (not a test) of the wavelet-domain programs next to Netpbm's
# pamtopnm copying the same image (camera.pgm scaled to side x side), the
# floor of reading and writing it; bench/program_bench.sh says how the
# runs are made and what each line gives.
# Each result is checked through the comparator of its chain
# (ki_compare, xe_compare, dg_compare, xa_compare, zh_compare), whose
# figure ends the line.
# Targets: at most 3 times pamtopnm, linear time, at most 24 bytes per pixel.
#   bench/wavelet_tools_bench.sh [build-dir] [runs] [sides] [programs]
#   e.g. bench/wavelet_tools_bench.sh build 5 "1024 4096 8192" "ki_embed ki_extract"
# A build folder holding only bin/ (programs built elsewhere) is used as it is.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/program_bench.sh"
# [build-dir] [runs] [sides]: sets root, bin, runs, sides and work
bench_start "${1:-}" "${2:-}" "${3:-1024 4096 8192}"
programs=${4:-ki_embed ki_extract xe_embed xe_extract dg_embed dg_extract xa_embed xa_extract zh_embed zh_extract
    wavelet_diff}
filters=$bin/filter.dat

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

# The signatures and marked images of the current side.
prepare_side() {
    "$bin/ki_sig_gen" -S 1 -n 1000 -l 4 -F "$filters" -o "$work/ki.sig"
    "$bin/xe_sig_gen" -S 1 -F "$filters" -o "$work/xe.sig" "$work/host.pgm" 2>/dev/null
    "$bin/dg_sig_gen" -S 1 -n 1000 -F "$filters" -o "$work/dg.sig"
    "$bin/xa_sig_gen" -S 1 -n 1000 -F "$filters" -o "$work/xa.sig"
    "$bin/zh_sig_gen" -S 1 -n 1000 -F "$filters" -o "$work/zh.sig"
    for m in ki xe dg xa zh; do
        "$bin/${m}_embed" -F "$filters" -s "$work/$m.sig" -o "$work/$m.pgm" "$work/host.pgm"
    done
}

bench_programs "ratio at most 3.00, linear at most 1.10, at most 24 bytes per pixel"
