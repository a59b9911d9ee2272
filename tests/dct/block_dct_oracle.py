"""The 8x8 block transform against scipy's orthonormal type-II DCT.

Usage: block_dct_oracle.py <probe executable>

Forward: coefficients of random and constant blocks equal
scipy.fft.dctn(X - 128, norm='ortho') within 1e-9.
Inverse: samples of random coefficient blocks equal
clip(round_half_away(idctn(Y, norm='ortho') + 128), 0, 255) exactly.
"""
import subprocess
import sys

import numpy as np
from scipy.fft import dctn, idctn


def run_probe(probe, mode, blocks, fmt):
    text = "".join(" ".join(fmt % v for v in b.ravel()) + "\n" for b in blocks)
    out = subprocess.run([probe, mode], input=text, capture_output=True, text=True, check=True)
    return np.array([[float(v) for v in line.split()] for line in out.stdout.splitlines()])


def main():
    probe = sys.argv[1]
    rng = np.random.default_rng(20261226)
    blocks = [rng.integers(0, 256, size=(8, 8)) for _ in range(300)]
    blocks += [np.full((8, 8), c) for c in (0, 128, 200, 255)]
    got = run_probe(probe, "f", blocks, "%d")
    want = np.array([dctn(b.astype(float) - 128.0, norm="ortho").ravel() for b in blocks])
    err = np.max(np.abs(got - want))
    if err > 1e-9:
        print("forward transform differs from scipy by %g" % err)
        return 1

    coeffs = [rng.normal(0, 60, size=(8, 8)) for _ in range(300)]
    coeffs[0][0, 0] = 3000.0  # clips to 255
    coeffs[1][0, 0] = -3000.0  # clips to 0
    got = run_probe(probe, "i", coeffs, "%.17g")
    w = np.array([idctn(c, norm="ortho").ravel() + 128.0 for c in coeffs])
    want = np.clip(np.where(w >= 0, np.trunc(w + 0.5), np.trunc(w - 0.5)), 0, 255)
    if not np.array_equal(got, want):
        print("inverse transform differs from scipy in %d samples" % np.sum(got != want))
        return 1
    print("forward max error %g; inverse exact on %d blocks" % (err, len(coeffs)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
