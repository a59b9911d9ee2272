"""The block DCT and difference tools byte for byte against outputs kept
from an earlier build.

Usage: fixture_bytes.py <program folder> <fixture folder>

Each case runs one tool on a 64 x 64 crop of camera.pgm (camera_64.pgm) and
its KC-marked copy (kc_embed_64.pgm, itself a case), or on a 16 x 16 crop
against the zero image, and compares its standard output with the file made
by the build before the block transform and the whole-image DCT were
reworked for speed. Every byte must stay the same; the first differing byte
is reported.
"""
import os
import subprocess
import sys

# (program, arguments with fixture names, expected output file)
CASES = [
    ("kc_embed", ["-s", "kc.sig", "camera_64.pgm"], "kc_embed_64.pgm"),
    ("kc_extract", ["-s", "kc.sig", "kc_embed_64.pgm"], "kc_extract_64.wm"),
    ("dct_diff", ["-i", "camera_64.pgm", "kc_embed_64.pgm"], "dct_diff_64.pgm"),
    ("dct_diff", ["-P", "-i", "camera_64.pgm", "kc_embed_64.pgm"], "dct_diff_64.txt"),
    ("dct_diff", ["-m", "1", "camera_16.pgm"], "dct_diff_16.pgm"),
    ("block_dct_diff", ["-m", "40", "-i", "camera_64.pgm", "kc_embed_64.pgm"], "block_dct_diff_64.pgm"),
    ("block_dct_diff", ["-P", "-i", "camera_64.pgm", "kc_embed_64.pgm"], "block_dct_diff_64.txt"),
    ("pixel_diff", ["-i", "camera_64.pgm", "kc_embed_64.pgm"], "pixel_diff_64.pgm"),
    ("pixel_diff", ["-P", "-i", "camera_64.pgm", "kc_embed_64.pgm"], "pixel_diff_64.txt"),
    # Added before dct_diff and pixel_diff were reworked for memory: the
    # zero image's measures, pixel_diff's factor and PSNR-only paths, and both
    # tools on maxval 100 copies of the pair (pamdepth 100).
    ("dct_diff", ["-P", "camera_16.pgm"], "dct_diff_16.txt"),
    ("dct_diff", ["-i", "camera_64_m100.pgm", "kc_embed_64_m100.pgm"], "dct_diff_64_maxval100.pgm"),
    ("pixel_diff", ["-m", "3", "-i", "camera_64.pgm", "kc_embed_64.pgm"], "pixel_diff_64_m3.pgm"),
    ("pixel_diff", ["-C", "-i", "camera_64.pgm", "kc_embed_64.pgm"], "pixel_diff_64_C.txt"),
    ("pixel_diff", ["-i", "camera_64_m100.pgm", "kc_embed_64_m100.pgm"], "pixel_diff_64_maxval100.pgm"),
]

FILES = {"kc.sig", "camera_64.pgm", "camera_16.pgm", "kc_embed_64.pgm", "camera_64_m100.pgm",
         "kc_embed_64_m100.pgm"}


def first_difference(got, want):
    for i, (a, b) in enumerate(zip(got, want)):
        if a != b:
            return "byte %d: %d instead of %d" % (i, a, b)
    return "length %d instead of %d" % (len(got), len(want))


def main():
    bindir, fixtures = sys.argv[1], sys.argv[2]
    failures = 0
    for program, args, expected in CASES:
        argv = [os.path.join(fixtures, a) if a in FILES else a for a in args]
        run = subprocess.run([os.path.join(bindir, program)] + argv, capture_output=True)
        with open(os.path.join(fixtures, expected), "rb") as f:
            want = f.read()
        if run.returncode != 0 or run.stdout != want:
            failures += 1
            why = ("status %d: %s" % (run.returncode, run.stderr.decode().strip())
                   if run.returncode != 0 else first_difference(run.stdout, want))
            print("%s %s: %s" % (program, " ".join(args), why))
    print("%d of %d outputs differ" % (failures, len(CASES)) if failures
          else "all %d outputs byte for byte as before" % len(CASES))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
