"""scipy's side of cosine_bench.sh.

  cosine_bench.py time N DIR   one timed dctn and idctn (norm "ortho") of the
                               plane in DIR after an untimed pair:
                               "scipy forward|inverse <seconds>"
  cosine_bench.py check N DIR  the forward results in DIR against dctn and the
                               inverse results against idctn of the same
                               coefficients and against the plane
"""
import sys
import time

import numpy as np
from scipy.fft import dctn, idctn

# Largest difference allowed, relative to the largest coefficient or sample,
# per library: (one direction, round trip). The libraries' c(0) of
# 0.7071067814 alone puts the DC term 6e-10 off in each direction; the block
# DCT library's secant table also takes pi to ten decimals, which adds up to
# 2.2e-9 in an inverse of 4096 samples.
TOLERANCES = {"fast_dct": (5e-9, 1e-8), "fct2d": (1e-9, 2e-9)}


def main():
    mode, n, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    x = np.fromfile(folder + "/plane.bin").reshape(n, n)
    if mode == "time":
        # One untimed pass first, as the library's side does: plans made and
        # memory in use before the clock runs.
        idctn(dctn(x, norm="ortho"), norm="ortho")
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
        one_way, round_trip = TOLERANCES[name]
        checks = [("forward against dctn", forward, coef, np.max(np.abs(coef)), one_way),
                  ("inverse against idctn", inverse, idctn(forward, norm="ortho"), np.max(np.abs(x)), one_way),
                  ("inverse against the plane", inverse, x, np.max(np.abs(x)), round_trip)]
        for what, got, want, scale, tolerance in checks:
            error = np.max(np.abs(got - want)) / scale
            ok = error <= tolerance
            failed += not ok
            print("check %-8s %-26s largest difference %.3g (tolerance %g) %s"
                  % (name, what, error, tolerance, "ok" if ok else "FAILED"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
