"""ki_embed and ki_extract against a KI model built on PyWavelets.

Usage: ki_pywt_oracle.py BIN_DIR FILTER_FILE IMAGE.pgm

Marks the image with a seeded signature (D4, periodic method 2, 4 levels),
extracts from the marked image, and recomputes the extraction from both
images with the one-level analysis of the wavelet library's oracle: level
thresholds from the original's scan maxima, the swapped-bound band scan
clipped to the band, column by column, strict |o| > T, (r - o) / (a * o).
The KIWM count must be the model's and the embedder's; the values must match
to printing precision and follow the signature.
"""
import math
import os
import subprocess

import numpy as np

from wavelet_tool_model import decompose, read_filters, read_pgm, run_on_parts

LEVELS, ALPHA, ALPHA_APPROX, BANK, N = 4, 0.1, 0.02, 1, 1000


def scan(band):
    """(row, column) pairs of the KI scan in scan order."""
    h, w = band.shape
    return [(y, x) for x in range(5, min(h - 6, w - 1) + 1) for y in range(5, min(w - 6, h - 1) + 1)]


def scan_max(band):
    return max((abs(band[p]) for p in scan(band)), default=0.0)


def threshold(m):
    return 0.0 if m == 0 else 2.0 ** (math.floor(math.log(m) / math.log(2.0)) - 1)


def extract(orig, recv):
    out = []
    (o_levels, o_ll), (r_levels, r_ll) = orig, recv
    for level, (o_bands, r_bands) in enumerate(zip(o_levels, r_levels), start=1):
        t = threshold(max(scan_max(b) for b in o_bands))
        a = ALPHA / 2 ** (level - 1)
        for o, r in zip(o_bands, r_bands):
            out += [(r[p] - o[p]) / (a * o[p]) for p in scan(o) if abs(o[p]) > t]
    t = threshold(scan_max(o_ll))
    out += [(r_ll[p] - o_ll[p]) / (ALPHA_APPROX * o_ll[p]) for p in scan(o_ll) if abs(o_ll[p]) > t]
    return np.array(out)


def check(bin_dir, filter_file, image_path, tmp):
    """0 when the tools agree with the model on one image, else 1."""
    bank = read_filters(filter_file)[BANK]
    w = np.random.RandomState(5).normal(size=N)
    sig, marked, kiwm = (os.path.join(tmp, f) for f in ("s.kisg", "m.pgm", "m.kiwm"))
    with open(sig, "w") as f:
        f.write("KISG\n%d\n%f\n%f\n%d\n2\n%d\n%s\n" % (N, ALPHA, ALPHA_APPROX, LEVELS, BANK, filter_file))
        f.writelines("%f\n" % v for v in w)
    embed = subprocess.run([os.path.join(bin_dir, "ki_embed"), "-v", "6", "-s", sig, "-o", marked,
                            image_path], capture_output=True, text=True, check=True)
    subprocess.run([os.path.join(bin_dir, "ki_extract"), "-s", sig, "-i", image_path, "-o", kiwm,
                    marked], check=True)
    lines = open(kiwm).read().split("\n")
    embedded = int(embed.stderr.strip().split("\n")[-1].split("embedded ")[1].split()[0])
    want = extract(decompose(read_pgm(image_path), bank, LEVELS), decompose(read_pgm(marked), bank, LEVELS))
    got = np.array([float(v) for v in lines[2:2 + int(lines[1])]])
    if lines[0] != "KIWM" or len(got) != len(want) or embedded != len(want):
        print("%s: count: KIWM %s %d, ki_embed %d, model %d FAILED"
              % (image_path, lines[0], len(got), embedded, len(want)))
        return 1
    err = np.max(np.abs(got - np.round(want, 6)))
    follows = np.mean(np.abs(got - w[np.arange(len(got)) % N]) < 0.25)
    ok = err <= 1.5e-6 and follows >= 0.9
    print("%s: %d values; max difference %.3g; %.3f near w[i mod n] %s"
          % (image_path, len(got), err, follows, "ok" if ok else "FAILED"))
    return 0 if ok else 1


def main():
    # square, wider than high and higher than wide: the swapped scan bounds
    run_on_parts(check, 256)


if __name__ == "__main__":
    main()
