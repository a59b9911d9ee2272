#!/usr/bin/env bash
# Every marking method's whole chain on a bundled photograph: generate a
# signature, embed it, attack the marked image with JPEG compression at
# quality 75, extract (or detect) and compare; an unmarked copy after the
# same compression shows what chance gives. Then the keyed cosine and
# Hartley tools: embed with a key, detect, read the response at that key.
#   scripts/demo.sh [build-dir]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
pgm_watermark_setup
build=${1:-$PGM_WATERMARK_ROOT/build}
pgm_watermark_build "$build"
build=$(cd "$build" && pwd)
bin=$build/bin
images=$PGM_WATERMARK_ROOT/data/images

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

jpeg75() { pnmtojpeg -quality=75 "$1" 2>/dev/null | jpegtopnm 2>/dev/null > "$2"; }
# 1000 signature bits for the bit methods, the same on every run: the last
# 125 bytes of a photograph.
tail -c 125 "$images/astronaut.pgm" > bits

# chain METHOD IMAGE "GENERATOR ARGS" "EXTRACTOR ARGS" "COMPARATOR ARGS" HEADLINE
#   the extractor args get the received image appended; the comparator's
#   "-C" headline is printed for the marked, attacked and unmarked copies
chain() {
    local m=$1 image=$images/$2 gen=$3 ext=$4 cmp=$5 what=$6 r
    local lower
    lower=$(echo "$m" | tr 'A-Z' 'a-z')
    # shellcheck disable=SC2086
    "$bin/${lower}_sig_gen" -S 1 $gen -o "$lower.sig"
    "$bin/${lower}_embed" -s "$lower.sig" -o "$lower.marked.pgm" "$image" 2>/dev/null
    jpeg75 "$lower.marked.pgm" "$lower.attacked.pgm"
    jpeg75 "$image" "$lower.unmarked.pgm"
    local psnr
    psnr=$("$bin/pixel_diff" -C -i "$image" "$lower.marked.pgm")
    local values=()
    for r in marked attacked unmarked; do
        # shellcheck disable=SC2086
        "$bin/${lower}_extract" -s "$lower.sig" $ext -o "$lower.$r.wm" "$lower.$r.pgm" 2>/dev/null
        # shellcheck disable=SC2086
        values+=("$("$bin/${lower}_compare" -C $cmp "$lower.$r.wm")")
    done
    printf '  %-4s %-14s %8.2f dB   %9.3f %9.3f %9.3f   %s\n' "$m" "$2" "$psnr" \
        "${values[@]}" "$what"
}

echo "Each method on a bundled image: PSNR of the marked image, then the comparator's"
echo "headline for the marked image, the marked image after JPEG q75, and an unmarked"
echo "image after JPEG q75"
echo
printf '  %-4s %-14s %11s   %9s %9s %9s   %s\n' method image PSNR marked "+ JPEG" unmarked headline
chain KI camera.pgm "-n 1000 -l 4" "-i $images/camera.pgm" "-s ki.sig" "correlation"
chain XA camera.pgm "-n 1000" "-i $images/camera.pgm" "-s xa.sig" "max. block correlation"
chain ZH camera.pgm "-n 1000" "-i $images/camera.pgm" "-s zh.sig" "max. level correlation"
chain XE grass.pgm "-n 1000 -a 0.5 -l 3 bits" "" "-s xe.sig" "bit correlation"
chain DG camera.pgm "-n 1000" "" "" "share of bands detected"
chain KC grass.pgm "-n 1000 bits" "" "-s kc.sig" "bit correlation"
chain BR astronaut.pgm "-n 1000 -k bits" "" "-s br.sig" "bit correlation"
chain FR2 grass.pgm "bits" "" "-s fr2.sig" "total bit correlation (low and medium)"

# keyed TOOL COLUMN: the cosine or Hartley pair TOOL_embed / TOOL_detect on
# camera.pgm with key 77; the detector prints a line per key 1..1000, whose
# COLUMN is the headline response. Printed: that response at key 77 for the
# marked, attacked and unmarked copies, and the largest of the other keys on
# the marked image.
keyed() {
    local t=$1 column=$2 key=77 image values=()
    "$bin/${t}_embed" -k $key < "$images/camera.pgm" > "$t.marked.pgm"
    jpeg75 "$t.marked.pgm" "$t.attacked.pgm"
    for image in "$t.marked.pgm" "$t.attacked.pgm" camera.unmarked.pgm; do
        "$bin/${t}_detect" < "$image" > "$image.keys"
        values+=("$(awk -v k=$key -v c="$column" '$1 == k { print $c }' "$image.keys")")
    done
    values+=("$(awk -v k=$key -v c="$column" '$1 != k && (m == "" || $c > m) { m = $c }
                END { print m }' "$t.marked.pgm.keys")")
    printf '  %-9s %8.2f dB   %9.3f %9.3f %9.3f   %9.3f\n' "$t" \
        "$("$bin/pixel_diff" -C -i "$images/camera.pgm" "$t.marked.pgm")" "${values[@]}"
}

echo
echo "The cosine and Hartley tools, key 77 on camera.pgm: PSNR of the marked image,"
echo "the detector's response at key 77 for the same three images, and the largest"
echo "response of any other key on the marked image"
echo
jpeg75 "$images/camera.pgm" camera.unmarked.pgm
printf '  %-9s %11s   %9s %9s %9s   %9s\n' tools PSNR marked "+ JPEG" unmarked "other key"
keyed haar_fct 6
keyed fct 2
keyed hartley 2
