"""wavelet_diff, dct_diff and block_dct_diff against PyWavelets and scipy.

Usage: diff_oracle.py BIN_DIR DATA_DIR

Pair: camera.pgm and a copy with seeded noise (clipped to 0..255), so that
every band and coefficient differs.
- wavelet_diff with a filter file whose bank 1 is Haar: each -q band's MSE,
  dmin and dmax equal those of pywt.wavedec2(..., 'haar',
  mode='periodization') (LH = cH, HL = cV, HH = cD) within 1e-6 relative;
  the headers name size and origin; the difference image holds every band
  at its mosaic place with -m 4, -m -1 and the automatic scale.
- dct_diff and block_dct_diff: the difference image is min(255, trunc(m |d|))
  of scipy's orthonormal dctn of the whole image or of each 8x8 block; a
  difference of 1 is allowed only where m |d| lies within 1e-6 of an integer.
"""
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
import pywt
from scipy.fft import dctn

HAAR = """{
Name Haar
Type orthogonal
  {
  Type antisymm
  Length 2
  Start -1
  End 0
  -0.707106781186548
  0.707106781186548
  }
  {
  Type symm
  Length 2
  Start -1
  End 0
  0.707106781186548
  0.707106781186548
  }
}
"""

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def read_pgm(data):
    m = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    w, h = int(m.group(1)), int(m.group(2))
    return np.frombuffer(data[m.end():m.end() + w * h], dtype=np.uint8).reshape(h, w).astype(np.float64)


def write_pgm(path, image):
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (image.shape[1], image.shape[0]))
        f.write(image.astype(np.uint8).tobytes())


def run(bin_dir, tool, args):
    r = subprocess.run([os.path.join(bin_dir, tool)] + args, capture_output=True)
    if r.returncode != 0:
        sys.exit("%s %s: status %d: %s" % (tool, args, r.returncode, r.stderr.decode()))
    return r.stdout


def expected_samples(values, factor):
    """min(255, trunc(m v)) and where m v lies within 1e-6 of an integer."""
    v = factor * np.abs(values)
    near = np.abs(v - np.round(v)) < 1e-6
    return np.minimum(255, np.trunc(v)), near


def compare_image(got, want, near, what):
    diff = np.abs(got - want)
    check(diff.max() <= 1 and np.all(near[diff == 1]),
          "%s: %d samples differ, %d beyond the rounding allowance"
          % (what, np.count_nonzero(diff), np.count_nonzero((diff > 1) | ((diff == 1) & ~near))))


def haar_bands(image, levels):
    """[(name, level, band)] in the tool's order, finest level first, LL last."""
    c = pywt.wavedec2(image, "haar", mode="periodization", level=levels)
    out = []
    for level in range(1, levels + 1):
        ch, cv, cd = c[levels - level + 1]
        out += [("LH", level, ch), ("HL", level, cv), ("HH", level, cd)]
    out.append(("LL", levels, c[0]))
    return out


def origin(name, level, cols, rows):
    x = cols >> level if name in ("LH", "HH") else 0
    y = rows >> level if name in ("HL", "HH") else 0
    return x, y


def check_wavelet(bin_dir, tmp, inp, orig, x, o):
    haar = os.path.join(tmp, "haar.dat")
    with open(haar, "w") as f:
        f.write(HAAR + HAAR)
    levels = 3
    rows, cols = x.shape
    ours = haar_bands(x, levels)
    theirs = haar_bands(o, levels)
    base = ["-F", haar, "-f", "1", "-l", str(levels), "-i", orig]

    text = run(bin_dir, "wavelet_diff", base + ["-q", "-P", inp]).decode()
    blocks = re.findall(r"^(\w\w)(\d+) \((\d+) x (\d+)\) at (\d+) x (\d+)\n  PSNR: .*\n  RMS: .*\n"
                        r"  MSE: (\S+)\n  dmin, dmax: (\S+), (\S+)\n", text, re.M)
    check(len(blocks) == 3 * levels + 1, "wavelet_diff -q: %d band blocks" % len(blocks))
    diffs = []
    for blk, (name, level, a), (_, _, b) in zip(blocks, ours, theirs):
        d = np.abs(a - b)
        diffs.append(d)
        h, w = d.shape
        ox, oy = origin(name, level, cols, rows)
        check(blk[:6] == (name, str(level), str(w), str(h), str(ox), str(oy)),
              "band header %s vs %s%d (%d x %d) at %d x %d" % (blk[:6], name, level, w, h, ox, oy))
        for got, want, label in ((float(blk[6]), np.mean(d * d), "MSE"),
                                 (float(blk[7]), d.min(), "dmin"), (float(blk[8]), d.max(), "dmax")):
            check(abs(got - want) <= 1e-6 * max(abs(want), 1e-3),
                  "%s%d %s %.9g vs pywt %.9g" % (name, level, label, got, want))

    # the mosaic with each scale: expected real sample value per position
    gmin = min(d.min() for d in diffs)
    gmax = max(d.max() for d in diffs)
    for m in ("4", "-1", "0"):
        got = read_pgm(run(bin_dir, "wavelet_diff", base + ["-m", m, inp]))
        real = np.full(x.shape, -1.0)
        for (name, level, _), d in zip(ours, diffs):
            if m == "4":
                v = 4 * d
            else:
                lo, hi = (d.min(), d.max()) if m == "-1" else (gmin, gmax)
                v = (d - lo) / (hi - lo) * 255
            ox, oy = origin(name, level, cols, rows)
            real[oy:oy + d.shape[0], ox:ox + d.shape[1]] = v
        check(np.all(real >= 0), "the bands tile the image")
        want = np.clip(np.trunc(real), 0, 255)
        # the taps are read at single precision: allow 1 near an integer
        near = np.abs(real - np.round(real)) < 1e-4
        compare_image(got, want, near, "wavelet_diff -m %s" % m)


def check_dct(bin_dir, inp, orig, x, o):
    s, r = dctn(x - 128, norm="ortho"), dctn(o - 128, norm="ortho")
    for m in ("16", "1"):
        want, near = expected_samples(s - r, int(m))
        compare_image(read_pgm(run(bin_dir, "dct_diff", ["-m", m, "-i", orig, inp])), want, near,
                      "dct_diff -m %s" % m)
    # the zero image: the input's coefficients against a constant -128 plane
    want, near = expected_samples(s - dctn(np.zeros_like(x) - 128, norm="ortho"), 16)
    compare_image(read_pgm(run(bin_dir, "dct_diff", ["-i", "-", inp])), want, near, "dct_diff -i -")

    rows, cols = x.shape
    blocks = np.zeros_like(x)
    for by in range(0, rows, 8):
        for bx in range(0, cols, 8):
            blocks[by:by + 8, bx:bx + 8] = (dctn(x[by:by + 8, bx:bx + 8] - 128, norm="ortho")
                                            - dctn(o[by:by + 8, bx:bx + 8] - 128, norm="ortho"))
    for m in ("16", "3"):
        want, near = expected_samples(blocks, int(m))
        compare_image(read_pgm(run(bin_dir, "block_dct_diff", ["-m", m, "-i", orig, inp])), want,
                      near, "block_dct_diff -m %s" % m)


def main():
    bin_dir, data_dir = sys.argv[1], sys.argv[2]
    orig = os.path.join(data_dir, "images", "camera.pgm")
    o = read_pgm(open(orig, "rb").read())
    noise = np.random.RandomState(11).normal(scale=6.0, size=o.shape)
    x = np.clip(np.round(o + noise), 0, 255)
    with tempfile.TemporaryDirectory() as tmp:
        inp = os.path.join(tmp, "noisy.pgm")
        write_pgm(inp, x)
        check_wavelet(bin_dir, tmp, inp, orig, x, o)
        check_dct(bin_dir, inp, orig, x, o)
    if failures:
        sys.exit("%d checks failed" % len(failures))
    print("all checks passed")


if __name__ == "__main__":
    main()
