#!/usr/bin/env bash
# The KI chain on a bundled photograph: generate a signature, embed it, attack
# the marked image with JPEG compression at quality 75, extract and compare.
#   scripts/demo.sh [build-dir]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
pgm_watermark_setup
build=${1:-$PGM_WATERMARK_ROOT/build}
pgm_watermark_build "$build"
bin=$build/bin
image=$PGM_WATERMARK_ROOT/data/images/camera.pgm

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

jpeg75() { pnmtojpeg -quality=75 "$1" 2>/dev/null | jpegtopnm 2>/dev/null > "$2"; }

"$bin/ki_sig_gen" -S 1 -n 1000 -l 4 -F "$bin/filter.dat" -o camera.kisg
"$bin/ki_embed" -s camera.kisg -o marked.pgm "$image"
jpeg75 marked.pgm attacked.pgm
jpeg75 "$image" unmarked.pgm
for received in marked attacked unmarked; do
    "$bin/ki_extract" -s camera.kisg -i "$image" -o "$received.kiwm" "$received.pgm"
done

psnr=$("$bin/pixel_diff" -C -i "$image" marked.pgm)
corr() { "$bin/ki_compare" -C -s camera.kisg "$1.kiwm"; }

echo "KI chain on camera.pgm (512 x 512): 1000 values, 4 levels, alpha 0.1 / 0.02"
printf '  PSNR of the marked image            %8.2f dB\n' "$psnr"
printf '  correlation, marked                 %8.3f\n' "$(corr marked)"
printf '  correlation, marked + JPEG q75      %8.3f\n' "$(corr attacked)"
printf '  correlation, unmarked + JPEG q75    %8.3f\n' "$(corr unmarked)"
