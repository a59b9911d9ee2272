"""What the PyWavelets models of the wavelet programs share: the periodic
decomposition of an image with one bank of filter.dat, PGM writing, and the
run of a check over the image and two cuts of it.

The one-level analysis, the filter file reader and the PGM reader are the
wavelet library oracle's (tests/wavelet/pywt_oracle.py).
"""
import os
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "wavelet"))
from pywt_oracle import analysis, read_filters, read_pgm  # noqa: E402,F401


def decompose(image, bank, levels):
    """Detail bands (lh, hl, hh) per level, finest first, and the last LL,
    periodic method 2."""
    high, low = bank["filters"][0], bank["filters"][1]
    details, ll = [], image
    for _ in range(levels):
        row_low = analysis(ll, low[0], low[1], "periodic", axis=1)
        row_high = analysis(ll, high[0], high[1], "periodic", axis=1)
        details.append((analysis(row_low, high[0], high[1], "periodic", axis=0),
                        analysis(row_high, low[0], low[1], "periodic", axis=0),
                        analysis(row_high, high[0], high[1], "periodic", axis=0)))
        ll = analysis(row_low, low[0], low[1], "periodic", axis=0)
    return details, ll


def write_pgm(path, image):
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (image.shape[1], image.shape[0]))
        f.write(image.astype(np.uint8).tobytes())


def run_on_parts(check, high_cols):
    """Runs check(bin_dir, filter_file, image_path, tmp) (its number of
    failures) on the image of the command line (BIN_DIR FILTER_FILE
    IMAGE.pgm), its top 256 rows and its left `high_cols` columns; exits 1
    when any failed."""
    bin_dir, filter_file, image_path = sys.argv[1:4]
    image = read_pgm(image_path)
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, part in (("square.pgm", image), ("wide.pgm", image[:256, :]),
                           ("high.pgm", image[:, :high_cols])):
            path = os.path.join(tmp, name)
            write_pgm(path, part)
            failures += check(bin_dir, filter_file, path, tmp)
    sys.exit(1 if failures else 0)
