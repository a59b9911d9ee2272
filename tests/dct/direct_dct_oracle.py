"""The direct-form DCT against scipy's DCT.

Usage: direct_dct_oracle.py <probe executable>

fdct_direct = dctn(samples - 128, norm='ortho') on M x N blocks of random samples 0..255 (square, non-square and one-row or
one-column shapes), and idct_direct of those coefficients gives back the
samples exactly, as clip(trunc(idctn(coef) + 128.5), 0, 255) does. The tolerance
follows from the 11-digit pi of the cosine matrices: about 3e-12 of the sum of
the magnitudes of the shifted samples (3e-9 on a 3 x 5 block), so 1e-11 of
that sum.
"""
import subprocess
import sys

import numpy as np
from scipy.fft import dctn, idctn

TOLERANCE = 1e-11  # times the sum of |samples - 128|
SHAPES = [(3, 5), (5, 3), (1, 7), (7, 1), (1, 1), (2, 2), (8, 8), (6, 10), (9, 4), (16, 12)]


def run_probe(probe, samples):
    m, n = samples.shape
    text = "\n".join(" ".join(str(int(v)) for v in row) for row in samples) + "\n"
    out = subprocess.run([probe, str(m), str(n)], input=text, capture_output=True, text=True,
                         check=True)
    lines = out.stdout.splitlines()
    coef = np.array([[float(v) for v in line.split()] for line in lines[:m]])
    back = np.array([[int(v) for v in line.split()] for line in lines[m:]])
    return coef, back


def main():
    probe = sys.argv[1]
    rng = np.random.default_rng(61030)
    failures = []
    for m, n in SHAPES:
        samples = rng.integers(0, 256, size=(m, n))
        coef, back = run_probe(probe, samples)
        want = dctn(samples - 128.0, norm="ortho")
        err = np.max(np.abs(coef - want))
        model_back = np.clip(np.trunc(idctn(want, norm="ortho") + 128.5), 0, 255)
        tolerance = TOLERANCE * np.sum(np.abs(samples - 128.0))
        ok = err <= tolerance and np.array_equal(back, samples) and np.array_equal(back, model_back)
        print("%d x %d abs error %.3g, round trip %s %s"
              % (m, n, err, "exact" if np.array_equal(back, samples) else "differs",
                 "ok" if ok else "FAIL"))
        if not ok:
            failures.append((m, n))
    if failures:
        print("failed:", failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
