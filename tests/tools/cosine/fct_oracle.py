"""The fast cosine transform library and the Hartley transform against scipy
and numpy.

Usage: fct_oracle.py <probe executable>

FCT2D: fct2d_forward = dctn(p, norm='ortho') with p[r, c] (r the vertical
frequency), fct2d_inverse = idctn(p, norm='ortho').
FCT: the raw forward transform = 0.5 dct(x) (scipy's unnormalised type II)
with element 0 further times 0.7071067814; the raw inverse =
sqrt(N/2) idct(X, norm='ortho'); the orthonormal pair = dct/idct(norm='ortho').
Hartley: Y = (Re F - Im F) / sqrt(N), F the FFT of X along the columns.
All within 1e-8 relative to the largest value.
"""
import os
import sys

import numpy as np
from scipy.fft import dct, dctn, idct, idctn

# The probe protocol and error measure are those of the fast DCT oracle
# (imported without leaving compiled files in the source tree).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "dct"))
from fast_dct_oracle import check_cases  # noqa: E402

C0 = 0.7071067814


def raw_forward(x):
    y = 0.5 * dct(x, axis=1)
    y[:, 0] *= C0
    return y


def hartley(x):
    f = np.fft.fft(x, axis=0)
    return (f.real - f.imag) / np.sqrt(x.shape[0])


def main():
    probe = sys.argv[1]
    rng = np.random.default_rng(81010)
    sizes = {"f2": (1, 2, 8, 64, 256), "i2": (1, 2, 8, 64, 256), "raw": (1, 4, 16, 512),
             "iraw": (1, 4, 16, 512), "ortho": (2, 32), "iortho": (2, 32),
             "hartley": (1, 2, 5, 64, 100)}
    models = {
        "f2": lambda p: dctn(p, norm="ortho"),
        "i2": lambda p: idctn(p, norm="ortho"),
        "raw": raw_forward,
        "iraw": lambda p: np.sqrt(p.shape[0] / 2.0) * idct(p, axis=1, norm="ortho"),
        "ortho": lambda p: dct(p, axis=1, norm="ortho"),
        "iortho": lambda p: idct(p, axis=1, norm="ortho"),
        "hartley": hartley,
    }
    cases = []
    for mode, model in models.items():
        for n in sizes[mode]:
            values = rng.integers(0, 256, size=(n, n)).astype(float) - 100.0
            cases.append((mode, values, model(values)))
    return check_cases(probe, cases)


if __name__ == "__main__":
    sys.exit(main())
