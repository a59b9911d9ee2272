"""The cost functions against independent numpy formulas.

Usage: cost_oracle.py COST_DUMP FILTER_FILE IMAGE.pgm

The helper measures a 64 x 64 block's packet tree; every cost is
recomputed here from the coefficients it writes: the additive types on the
first leaf's band, the non-additive types on all leaf coefficients.
"""
import subprocess
import sys

import numpy as np

THRESHOLD = 8.0


def additive(x, t):
    x2 = x * x
    nz = x2 != 0
    return [
        np.count_nonzero(np.abs(x) > t),
        np.sum(x2[nz] * np.log(1.0 / x2[nz])),
        -np.sum(x2[nz] * np.log(x2[nz])),
        np.sum(np.abs(x)),
        np.sqrt(np.sum(x2)),
        np.sum(np.log(x[x != 0] ** 4)),
    ]


def nonadditive(v, t):
    n = len(v)
    e = v * v
    p = e[e != 0] / e.sum()
    entropy = -np.sum(p * np.log(1.0 / p))
    mags = np.sort(np.abs(v))[::-1]
    k = np.arange(n, dtype=float)
    weak = [max(0.0, np.max(k[1:] ** (1.0 / q) * mags[1:])) for q in (1, 2)]

    def fraction(q):
        w = mags[mags != 0] ** q
        return np.min(np.abs(np.cumsum(w) - t * w.sum())) / w.sum()

    def concentration(q):
        w = mags[mags != 0] ** q
        return n - np.cumsum(w).sum() / w.sum()

    s = np.sort(v)[::-1]
    u = (s - s[0]) / (s[-1] - s[0])
    ks = 1.0 / (2 * n) + np.max(np.abs(u - (2 * k - 1) / (2 * n)))
    d = k / n - u
    kuiper = 1.0 / n + max(0.0, d.max()) - min(0.0, d.min())
    # Bin b holds the u below its edge 0.01 (b + 1) not taken by an earlier bin.
    bins = np.minimum(np.floor(u / 0.01).astype(int), 99)
    hist = -sum(np.count_nonzero(bins == b) * u[bins == b].sum() for b in range(100)) / (n * u.sum())
    return [entropy, *weak, fraction(1), fraction(2), concentration(1), concentration(2),
            ks, kuiper, hist]


def main():
    dump, filters, image = sys.argv[1:4]
    out = subprocess.run([dump, filters, image, str(THRESHOLD)], check=True,
                         stdout=subprocess.PIPE).stdout
    costs = np.frombuffer(out[:128], dtype=np.float64)
    first, total = np.frombuffer(out[128:136], dtype=np.int32)
    leaves = np.frombuffer(out[136:], dtype=np.float64)
    assert len(leaves) == total == 64 * 64, (len(leaves), total)
    expected = additive(leaves[:first], THRESHOLD) + nonadditive(leaves, THRESHOLD)
    failures = 0
    for ty, (got, want) in enumerate(zip(costs, expected)):
        # The histogram's edges are repeated sums: a value within rounding of
        # an edge may fall either side, so it gets a looser bound.
        tol = 1e-4 if ty == 15 else 1e-9
        if not np.isclose(got, want, rtol=tol, atol=1e-12):
            print(f"type {ty}: library {got!r}, numpy {want!r}")
            failures += 1
    print(f"{16 - failures} of 16 cost types agree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
