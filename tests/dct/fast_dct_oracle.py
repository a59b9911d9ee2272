"""The fast NxN DCT against scipy's DCT.

Usage: fast_dct_oracle.py <probe executable>

Two-dimensional: fdct_NxN_inplace = dctn(p, norm='ortho'), idct_NxN_inplace =
idctn(p, norm='ortho'), fdct_NxN = dctn(samples - 128, norm='ortho'), each
within 1e-8 relative to the largest value, for N = 1 .. 256.
One-dimensional: fdct_1d = sqrt(N/2) dct(x, norm='ortho') and idct_1d =
sqrt(N/2) idct(X, norm='ortho') (the unnormalised pair, c(0) = 0.7071067814).
"""
import subprocess
import sys

import numpy as np
from scipy.fft import dct, dctn, idct, idctn

TOLERANCE = 1e-8


def run_probe(probe, mode, values):
    n = values.shape[0]
    text = "\n".join(" ".join("%.17g" % v for v in row) for row in values) + "\n"
    out = subprocess.run([probe, mode, str(n)], input=text, capture_output=True, text=True,
                         check=True)
    return np.array([[float(v) for v in line.split()] for line in out.stdout.splitlines()])


def relative_error(got, want):
    scale = max(np.max(np.abs(want)), 1e-300)
    return np.max(np.abs(got - want)) / scale


def check_cases(probe, cases):
    """Runs each (mode, values, expected) case; returns the failed (mode, N)."""
    failures = []
    for mode, values, want in cases:
        n = values.shape[0]
        err = relative_error(run_probe(probe, mode, values), want)
        status = "ok" if err <= TOLERANCE else "FAIL"
        print("%s N=%d relative error %.3g %s" % (mode, n, err, status))
        if err > TOLERANCE:
            failures.append((mode, n))
    if failures:
        print("failed:", failures)
    return 1 if failures else 0


def main():
    probe = sys.argv[1]
    rng = np.random.default_rng(61020)
    cases = []
    for n in (1, 2, 4, 8, 32, 256):
        samples = rng.integers(0, 256, size=(n, n)).astype(float)
        plane = rng.normal(0.0, 100.0, size=(n, n))
        root = np.sqrt(n / 2.0)
        cases += [
            ("f2", plane, dctn(plane, norm="ortho")),
            ("i2", plane, idctn(plane, norm="ortho")),
            ("s2", samples, dctn(samples - 128.0, norm="ortho")),
            ("f1", plane, root * dct(plane, axis=1, norm="ortho")),
            ("i1", plane, root * idct(plane, axis=1, norm="ortho")),
        ]
    return check_cases(probe, cases)


if __name__ == "__main__":
    sys.exit(main())
