#!/usr/bin/env bash
# Touches the machine's free memory once, page by page, and gives it back.
# On some virtual machines the first touch of each page of guest memory is
# many times slower than any later one (the host maps it then); a program
# measured on such memory spends most of its time in the kernel, and the
# next run of the same program does not. Run this once after the machine
# starts, before the benchmarks, so that their figures measure the programs.
#   bench/warm_memory.sh [GiB]     # default: the available memory less 2 GiB
set -euo pipefail
if [ $# -gt 0 ]; then
    gib=$1
else
    available_kib=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
    gib=$((available_kib / 1048576 - 2))
fi
if [ "$gib" -le 0 ]; then
    echo "warm_memory: nothing to warm (${gib} GiB)" >&2
    exit 0
fi
command -v python3 > /dev/null || { echo "warm_memory: python3 is needed" >&2; exit 1; }
start=$EPOCHREALTIME
python3 - "$gib" <<'PY'
import mmap, sys
size = int(sys.argv[1]) << 30
block = mmap.mmap(-1, size)
for offset in range(0, size, 4096):
    block[offset] = 1
block.close()
PY
end=$EPOCHREALTIME
awk -v g="$gib" -v a="$start" -v b="$end" 'BEGIN { printf "warmed %d GiB in %.1f s\n", g, b - a }'
