"""dg_embed and dg_extract against a DG model built on PyWavelets.

Usage: dg_pywt_oracle.py BIN_DIR FILTER_FILE IMAGE.pgm

Marks the image with a seeded signature (D4, periodic method 2; the embedder
always works on three levels), runs the detector on the host and on the
marked image, and recomputes both from the images with the one-level
analysis of the wavelet library's oracle:
  - the detector: per detail band, finest level first, LH, HL, HH, over the
    coefficients with c > T (signed, strict), M = their number,
    z = sum c * w[i mod n], S = sum |c|, i = y * W + x; the DGWM lines must
    agree to 1e-6 relative;
  - the embedder: over the host coefficients with |c| > T_cast, the change
    between the decompositions of host and marked image must correlate with
    alpha * |c| * w[i mod n] at 0.9 or more in every band (rounding to
    integer samples and clipping at 0 and 255 spread the rest).
"""
import os
import subprocess

import numpy as np

from wavelet_tool_model import decompose, read_filters, read_pgm, run_on_parts

ALPHA, CAST, DETECT, BANK, N = 0.2, 40.0, 50.0, 1, 1000


def detail_bands(image, bank, levels):
    """The detail bands, finest level first, LH, HL, HH within a level."""
    return [band for level in decompose(image, bank, levels)[0] for band in level]


def position_values(w, band):
    """w[i mod n] for every position of the band, in its storage shape."""
    return w[np.arange(band.size) % len(w)].reshape(band.shape)


def detect(bands, w):
    out = []
    for b in bands:
        above = b > DETECT
        out.append((int(above.sum()), float((b * position_values(w, b))[above].sum()),
                    float(np.abs(b[above]).sum())))
    return out


def read_dgwm(path):
    lines = open(path).read().split("\n")
    levels = int(lines[1])
    bands = [tuple(f(x) for f, x in zip((int, float, float), line.split()))
             for line in lines[3:3 + 3 * levels]]
    return lines[0], levels, bands


def check_detector(name, got, want):
    magic, levels, bands = got
    if magic != "DGWM" or levels != 3 or len(bands) != len(want):
        print("%s: DGWM header %s %d, %d bands FAILED" % (name, magic, levels, len(bands)))
        return 1
    failures = 0
    for k, ((m, z, s), (wm, wz, ws)) in enumerate(zip(bands, want)):
        ok = m == wm and abs(z - wz) <= 1e-6 * abs(wz) + 1e-6 and abs(s - ws) <= 1e-6 * ws + 1e-6
        if not ok:
            print("%s: band %d: DGWM %d %f %f, model %d %f %f FAILED" % (name, k, m, z, s, wm, wz, ws))
            failures += 1
    print("%s: %d bands, M = %s %s" % (name, len(bands), [b[0] for b in bands],
                                      "ok" if not failures else "FAILED"))
    return 1 if failures else 0


def check_embedder(name, host_bands, marked_bands, w):
    worst = 1.0
    for h, m in zip(host_bands, marked_bands):
        cast = np.abs(h) > CAST
        expected = (ALPHA * np.abs(h) * position_values(w, h))[cast]
        worst = min(worst, np.corrcoef((m - h)[cast], expected)[0, 1])
    ok = worst >= 0.9
    print("%s: change against alpha |c| w[i mod n]: worst band correlation %.3f %s"
          % (name, worst, "ok" if ok else "FAILED"))
    return 0 if ok else 1


def check(bin_dir, filter_file, image_path, tmp):
    """Number of failed checks on one image."""
    bank = read_filters(filter_file)[BANK]
    w = np.random.RandomState(3).normal(size=N)
    sig, marked = os.path.join(tmp, "s.dgsg"), os.path.join(tmp, "m.pgm")
    with open(sig, "w") as f:
        f.write("DGSG\n%d\n3\n%f\n%f\n%f\n2\n%d\n%s\n" % (N, ALPHA, CAST, DETECT, BANK, filter_file))
        f.writelines("%f\n" % v for v in w)
    w = np.array([float("%f" % v) for v in w])  # the values as the file holds them
    subprocess.run([os.path.join(bin_dir, "dg_embed"), "-s", sig, "-o", marked, image_path], check=True)
    host_bands = detail_bands(read_pgm(image_path), bank, 3)
    marked_bands = detail_bands(read_pgm(marked), bank, 3)
    failures = check_embedder(image_path, host_bands, marked_bands, w)
    for name, path, bands in (("host", image_path, host_bands), ("marked", marked, marked_bands)):
        dgwm = os.path.join(tmp, name + ".dgwm")
        subprocess.run([os.path.join(bin_dir, "dg_extract"), "-s", sig, "-o", dgwm, path], check=True)
        failures += check_detector("%s (%s)" % (image_path, name), read_dgwm(dgwm), detect(bands, w))
    return failures


def main():
    # square, wider than high and higher than wide: the row-major index
    run_on_parts(check, 128)


if __name__ == "__main__":
    main()
