"""scipy's side of cosine_bench.sh.

  cosine_bench.py time N DIR   one timed dctn and idctn (norm "ortho") of the
                               plane in DIR: "scipy forward|inverse <seconds>"
  cosine_bench.py check N DIR  the forward results in DIR against dctn and the
                               inverse results against idctn of the same
                               coefficients and against the plane
"""
import sys
import time

import numpy as np
from scipy.fft import dctn, idctn

# Largest difference allowed, relative to the largest coefficient or sample:
# the libraries' c(0) of 0.7071067814 alone puts the DC term 6e-10 off in
# each direction, so a round trip twice that.
TOLERANCE = 1e-9
ROUND_TRIP_TOLERANCE = 2e-9


def main():
    mode, n, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    x = np.fromfile(folder + "/plane.bin").reshape(n, n)
    if mode == "time":
        start = time.perf_counter()
        coef = dctn(x, norm="ortho")
        print("scipy forward %.6f" % (time.perf_counter() - start))
        start = time.perf_counter()
        idctn(coef, norm="ortho")
        print("scipy inverse %.6f" % (time.perf_counter() - start))
        return 0
    coef = dctn(x, norm="ortho")
    failed = 0
    for name in ("fast_dct", "fct2d"):
        forward = np.fromfile(folder + "/" + name + ".bin").reshape(n, n)
        inverse = np.fromfile(folder + "/" + name + "_inverse.bin").reshape(n, n)
        checks = [("forward against dctn", forward, coef, np.max(np.abs(coef)), TOLERANCE),
                  ("inverse against idctn", inverse, idctn(forward, norm="ortho"), np.max(np.abs(x)),
                   TOLERANCE),
                  ("inverse against the plane", inverse, x, np.max(np.abs(x)), ROUND_TRIP_TOLERANCE)]
        for what, got, want, scale, tolerance in checks:
            error = np.max(np.abs(got - want)) / scale
            ok = error <= tolerance
            failed += not ok
            print("check %-8s %-26s largest difference %.3g (tolerance %g) %s"
                  % (name, what, error, tolerance, "ok" if ok else "FAILED"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
