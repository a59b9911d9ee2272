"""One decomposition level of every bank of filter.dat against PyWavelets.

Usage: pywt_oracle.py BAND_DUMP FILTER_FILE IMAGE.pgm

The library's analysis computes y[i] = sum_k t[k] * x[2i - start - k] with
the taps t as written in the file. PyWavelets' dwt computes
cA[o] = sum_k dec_lo[k] * x[2o + 1 - k]; passing t as dec_lo (with a zero
tap in front when start is even) makes the two meet at one fixed offset.
Zero padding is mode 'zero', the periodic extension mode 'periodic'.
Also checks the file's taps against PyWavelets' own wavelets.
"""
import subprocess
import sys

import numpy as np
import pywt


def read_filters(path):
    """Banks of the file as lists of (start, taps): enough for filter.dat."""
    banks, bank, lines = [], None, []
    for raw in open(path):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        lines.append(line)
    i = 0
    while i < len(lines):
        if lines[i].startswith("{") and lines[i + 1].startswith("Name "):
            bank = {"name": lines[i + 1][5:].strip(), "type": lines[i + 2].split()[1], "filters": []}
            banks.append(bank)
            i += 3
            continue
        if lines[i].startswith("{"):
            length = int(lines[i + 2].split()[1])
            start = int(lines[i + 3].split()[1])
            # the library reads coefficients at single precision
            taps = [float(np.float32(v)) for v in lines[i + 5:i + 5 + length]]
            bank["filters"].append((start, np.array(taps)))
            i += 5 + length + 1
            continue
        i += 1
    return banks


def analysis(x, start, taps, mode, axis):
    """The library's analysis along one axis, computed through pywt.dwt."""
    t = list(taps)
    if start % 2 == 0:
        t = [0.0] + t
        offset = -start // 2
    else:
        offset = (-start - 1) // 2
    w = pywt.Wavelet("t", filter_bank=(t, t, t, t))
    ca = pywt.dwt(x, w, mode=mode, axis=axis)[0]
    n = x.shape[axis]
    m = (n + 1) // 2
    ca = np.moveaxis(ca, axis, 0)
    out = np.zeros((m,) + ca.shape[1:])
    for i in range(m):
        o = i + offset
        if 0 <= o < ca.shape[0]:
            out[i] = ca[o]
        elif mode == "periodic":
            raise SystemExit("periodic output index %d outside pywt's range" % o)
    return np.moveaxis(out, 0, axis)


def read_pgm(path):
    data = open(path, "rb").read()
    fields = data.split(maxsplit=4)
    w, h = int(fields[1]), int(fields[2])
    return np.frombuffer(data[-w * h:], dtype=np.uint8).reshape(h, w).astype(np.float64)


def library_bands(dump, filter_file, bank, method, image):
    out = subprocess.run([dump, filter_file, str(bank), str(method), image],
                         check=True, capture_output=True).stdout
    bands, pos = [], 0
    for _ in range(4):
        w, h = np.frombuffer(out, dtype=np.int32, count=2, offset=pos)
        pos += 8
        bands.append(np.frombuffer(out, dtype=np.float64, count=w * h, offset=pos).reshape(h, w))
        pos += 8 * w * h
    return bands


def check_taps(banks):
    """The file's taps are the published coefficients (float precision)."""
    def strip(a):
        return np.trim_zeros(np.array(a))
    expected = [
        [pywt.Wavelet("haar").dec_hi, pywt.Wavelet("haar").dec_lo],
        [pywt.Wavelet("db2").rec_hi, pywt.Wavelet("db2").rec_lo],
        [strip(pywt.Wavelet("bior4.4").dec_hi), strip(pywt.Wavelet("bior4.4").dec_lo),
         strip(pywt.Wavelet("bior4.4").rec_hi)[::-1], strip(pywt.Wavelet("bior4.4").rec_lo)[::-1]],
        [strip(pywt.Wavelet("bior2.2").dec_hi), strip(pywt.Wavelet("bior2.2").dec_lo),
         strip(pywt.Wavelet("bior2.2").rec_hi)[::-1], strip(pywt.Wavelet("bior2.2").rec_lo)[::-1]],
        [pywt.Wavelet("db4").rec_hi, pywt.Wavelet("db4").rec_lo],
    ]
    failures = 0
    for b, want in enumerate(expected):
        for slot, taps in enumerate(want):
            got = banks[b]["filters"][slot][1]
            if len(got) != len(taps) or np.max(np.abs(got - np.array(taps))) > 1e-7:
                print("bank %d slot %d: taps differ from the published ones" % (b, slot))
                failures += 1
    return failures


def main():
    dump, filter_file, image_path = sys.argv[1:4]
    banks = read_filters(filter_file)
    failures = check_taps(banks)
    image = read_pgm(image_path)
    for b, bank in enumerate(banks):
        high, low = bank["filters"][0], bank["filters"][1]
        for method, mode in ((2, "periodic"), (0, "zero")):
            got = library_bands(dump, filter_file, b, method, image_path)
            row_low = analysis(image, low[0], low[1], mode, axis=1)
            row_high = analysis(image, high[0], high[1], mode, axis=1)
            want = [analysis(row_low, low[0], low[1], mode, axis=0),    # LL
                    analysis(row_low, high[0], high[1], mode, axis=0),  # LH: high along columns
                    analysis(row_high, low[0], low[1], mode, axis=0),   # HL
                    analysis(row_high, high[0], high[1], mode, axis=0)]  # HH
            for name, g, w in zip(("LL", "LH", "HL", "HH"), got, want):
                err = np.max(np.abs(g - w)) if g.shape == w.shape else np.inf
                ok = err <= 1e-9 * max(1.0, np.max(np.abs(w)))
                print("bank %d (%s) %s %s: max difference %.3g %s"
                      % (b, bank["name"], mode, name, err, "ok" if ok else "FAILED"))
                failures += not ok
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
