"""The cosine tools byte for byte against outputs kept from an earlier build.

Usage: fixture_bytes.py <program folder> <fixture folder>

Each case runs one tool on a crop of camera.pgm (64 x 64, and 101 x 101 for
the Hartley pair, a side that no block or lane width of the matrix product
divides) and compares its standard output with the gzipped file made by the
build before the matrix product, the deviates and the key scans were
reworked for speed. Every byte must stay the same; the first differing
line or sample is reported.
"""
import gzip
import os
import subprocess
import sys

# (program, arguments, input file, expected output file)
CASES = [
    ("hartley_embed", ["-k", "7", "-s", "10", "-l", "3000"], "camera_64.pgm", "hartley_embed_64.pgm"),
    ("hartley_detect", ["-s", "10", "-l", "3000"], "hartley_embed_64.pgm", "hartley_detect_64.txt"),
    ("hartley_embed", ["-k", "13", "-s", "100", "-l", "5000", "-a", "0.3"], "camera_101.pgm",
     "hartley_embed_101.pgm"),
    ("hartley_detect", ["-s", "100", "-l", "5000"], "hartley_embed_101.pgm", "hartley_detect_101.txt"),
    ("fct_embed", ["-k", "7", "-s", "200", "-l", "1500"], "camera_64.pgm", "fct_embed_64.pgm"),
    ("fct_detect", ["-s", "200", "-l", "1500"], "fct_embed_64.pgm", "fct_detect_64.txt"),
    ("haar_fct_embed", ["-k", "7", "-m", "300", "-t", "50", "-l", "300", "-s", "50", "-a", "0.3"],
     "camera_64.pgm", "haar_fct_embed_64.pgm"),
    ("haar_fct_detect", ["-m", "300", "-t", "50", "-l", "300", "-s", "50"], "haar_fct_embed_64.pgm",
     "haar_fct_detect_64.txt"),
]


def load(folder, name):
    path = os.path.join(folder, name)
    if os.path.exists(path + ".gz"):
        with gzip.open(path + ".gz", "rb") as f:
            return f.read()
    with open(path, "rb") as f:
        return f.read()


def first_difference(got, want):
    for i, (a, b) in enumerate(zip(got, want)):
        if a != b:
            return "byte %d: %d instead of %d" % (i, a, b)
    return "length %d instead of %d" % (len(got), len(want))


def describe(got, want, text):
    if text:
        for n, (a, b) in enumerate(zip(got.splitlines(), want.splitlines()), 1):
            if a != b:
                return "line %d: %r instead of %r" % (n, a.decode(), b.decode())
    return first_difference(got, want)


def main():
    bindir, fixtures = sys.argv[1], sys.argv[2]
    failures = 0
    for program, args, source, expected in CASES:
        run = subprocess.run([os.path.join(bindir, program)] + args, input=load(fixtures, source),
                             capture_output=True)
        want = load(fixtures, expected)
        if run.returncode != 0 or run.stdout != want:
            failures += 1
            why = ("status %d: %s" % (run.returncode, run.stderr.decode().strip())
                   if run.returncode != 0 else describe(run.stdout, want, expected.endswith(".txt")))
            print("%s %s < %s: %s" % (program, " ".join(args), source, why))
    print("%d of %d outputs differ" % (failures, len(CASES)) if failures
          else "all %d outputs byte for byte as before" % len(CASES))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
