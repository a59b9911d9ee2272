"""PyWavelets' wavedec2 plus waverec2 (5 levels, db2, periodization) on the
same 4096 x 4096 image the library's benchmark uses; prints the best time."""
import sys
import time

import numpy as np
import pywt


def read_pgm(path):
    data = open(path, "rb").read()
    fields = data.split(maxsplit=4)
    w, h = int(fields[1]), int(fields[2])
    return np.frombuffer(data[-w * h:], dtype=np.uint8).reshape(h, w).astype(np.float64)


image = np.tile(read_pgm(sys.argv[1]), (8, 8))
repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
best = float("inf")
for _ in range(repeats):
    t0 = time.perf_counter()
    coeffs = pywt.wavedec2(image, "db2", mode="periodization", level=5)
    back = pywt.waverec2(coeffs, "db2", mode="periodization")
    best = min(best, time.perf_counter() - t0)
assert np.max(np.abs(back - image)) < 1e-6
print("pywt:    5-level wavedec2 + waverec2 of %d x %d: %.3f s (best of %d)"
      % (image.shape[1], image.shape[0], best, repeats))
