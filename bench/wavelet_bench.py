"""PyWavelets' side of the wavelet benchmark on the image the library's side
uses (camera.pgm tiled 8 x 8, 4096 x 4096).

  wavelet_bench.py IMAGE.pgm          one timed wavedec2 and waverec2 (5 levels,
                                      db2, periodization); prints the two times
  wavelet_bench.py IMAGE.pgm FILTER_FILE DUMP
                                      compares the library's bands in DUMP with a
                                      model of its 5-level analysis built on
                                      pywt.dwt; prints the largest difference
"""
import os
import sys
import time

import numpy as np
import pywt

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "wavelet"))
from pywt_oracle import analysis, read_filters, read_pgm  # noqa: E402

LEVELS = 5
image = np.tile(read_pgm(sys.argv[1]), (8, 8))

if len(sys.argv) == 2:
    t0 = time.perf_counter()
    coeffs = pywt.wavedec2(image, "db2", mode="periodization", level=LEVELS)
    t1 = time.perf_counter()
    back = pywt.waverec2(coeffs, "db2", mode="periodization")
    t2 = time.perf_counter()
    assert np.max(np.abs(back - image)) < 1e-6
    print("%.6f %.6f" % (t1 - t0, t2 - t1))
    sys.exit(0)

bank = read_filters(sys.argv[2])[1]
high, low = bank["filters"][0], bank["filters"][1]
dump = np.fromfile(sys.argv[3], dtype=np.float64)
pos, worst, ll = 0, 0.0, image
for level in range(LEVELS):
    row_low = analysis(ll, low[0], low[1], "periodic", axis=1)
    row_high = analysis(ll, high[0], high[1], "periodic", axis=1)
    ll = analysis(row_low, low[0], low[1], "periodic", axis=0)
    bands = [analysis(row_low, high[0], high[1], "periodic", axis=0),
             analysis(row_high, low[0], low[1], "periodic", axis=0),
             analysis(row_high, high[0], high[1], "periodic", axis=0)]
    for band in bands + ([ll] if level == LEVELS - 1 else []):
        got = dump[pos:pos + band.size].reshape(band.shape)
        pos += band.size
        worst = max(worst, float(np.max(np.abs(got - band))))
if pos != dump.size:
    raise SystemExit("dump holds %d samples, the model %d" % (dump.size, pos))
print("%.3g" % worst)
sys.exit(0 if worst < 1e-6 else 1)
