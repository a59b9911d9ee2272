"""The cosine-transform tools against a model written with numpy and scipy.

Usage: cosine_model.py <bin folder> <512 x 512 PGM image>

The model computes each embedder's output from the image with its own
deviate generator (the minimal standard generator under the mask
123459876), the coefficient walks, scipy's orthonormal DCT, the Hartley
transform as (Re F - Im F) / sqrt(N) of numpy's FFT along the columns, and
the Haar bands by slicing. Marked samples must match within 1 (the tools
truncate, so rounding differences of the transforms can flip a sample) and
nearly all exactly; the detector tables must match the model's responses for
every key within the printed precision.
"""
import math
import subprocess
import sys

import numpy as np
from scipy.fft import dctn, idctn

MASK = 123459876
TWO_PI = 6.283185307179586


def read_pgm(data):
    parts = data.split(b"\n", 3)
    assert parts[0] == b"P5" and parts[2] == b"255", parts[:3]
    cols, rows = (int(v) for v in parts[1].split())
    return np.frombuffer(parts[3], dtype=np.uint8).reshape(rows, cols).astype(float)


def uniforms(state):
    """Uniform deviates of int64 states (an array of keys), updating them."""
    s = state ^ MASK
    k = s // 127773
    s = 16807 * (s - k * 127773) - 2836 * k
    s = np.where(s < 0, s + 2147483647, s)
    state[...] = s ^ MASK
    return (s * 4.656612875245797e-10).astype(np.float32)


def gauss(state):
    """Gaussian deviates of the states; libm's log and cos for one state (the
    embedders' bits), numpy's for many (the detectors' tables, compared to the
    printed precision)."""
    u1 = uniforms(state).astype(float)
    if state.size == 1:
        q = np.float32(math.sqrt(-2 * math.log(u1[0])))
        u2 = float(uniforms(state)[0])
        return np.array([np.float32(math.cos(TWO_PI * u2) * float(q))])
    q = np.sqrt(-2 * np.log(u1)).astype(np.float32).astype(float)
    u2 = uniforms(state).astype(float)
    return (np.cos(TWO_PI * u2) * q).astype(np.float32)


def diagonal_walk(n, skip, count):
    used, t, d = [], 0, 1
    while True:
        for j in range(d + 1):
            t += 1
            if t > skip:
                used.append((d - j, j))
        if len(used) >= count:
            return used
        d += 1


def raster_walk(n, skip, count):
    first = max(skip, 0)
    return [(t // n, t % n) for t in range(first, min(n * n, first + count))]


def mark(coef, walk, key, strength):
    state = np.array([key], dtype=np.int64)
    for r, c in walk:
        g = float(gauss(state)[0])
        coef[r, c] = coef[r, c] + g * (strength * abs(coef[r, c]))


def responses(coef, walk, count, keys=1000):
    state = np.arange(1, keys + 1, dtype=np.int64)
    total = np.zeros(keys)
    for r, c in walk:
        total += gauss(state).astype(float) * coef[r, c]
    return total / count


def hartley(x):
    f = np.fft.fft(x, axis=0)
    return (f.real - f.imag) / np.sqrt(x.shape[0])


def finish(x):
    return np.clip(np.trunc(x), 0, 255)


def model_fct(img, key, skip, count, strength):
    coef = dctn(img, norm="ortho")
    mark(coef, diagonal_walk(img.shape[0], skip, count), key, strength)
    return finish(idctn(coef, norm="ortho"))


def model_hartley(img, key, skip, count, strength):
    coef = hartley(img)
    mark(coef, raster_walk(img.shape[0], skip, count), key, strength)
    return finish(hartley(coef))


def haar_bands(x):
    x00, x01, x10, x11 = x[0::2, 0::2], x[0::2, 1::2], x[1::2, 0::2], x[1::2, 1::2]
    return [(x00 + x01 - x10 - x11) / 4, (x00 - x01 + x10 - x11) / 4,
            (x00 - x01 - x10 + x11) / 4, (x00 + x01 + x10 + x11) / 4]


def model_haar(img, key, walks, strengths):
    bands = []
    for band, (skip, count), strength in zip(haar_bands(img), walks, strengths):
        coef = dctn(band, norm="ortho")
        mark(coef, diagonal_walk(band.shape[0], skip, count), key, strength)
        bands.append(idctn(coef, norm="ortho"))
    b, c, d, a = bands
    out = np.empty_like(img)
    out[0::2, 0::2] = np.clip(a + b + c + d, 0, 255)
    out[0::2, 1::2] = np.clip(a + b - c - d, 0, 255)
    out[1::2, 0::2] = np.clip(a - b + c - d, 0, 255)
    out[1::2, 1::2] = np.clip(a - b - c + d, 0, 255)
    return np.trunc(out)


def run(bindir, tool, args, data):
    out = subprocess.run([bindir + "/" + tool] + args, input=data, capture_output=True, check=True)
    return out.stdout


def table(text):
    return np.array([[float(v) for v in line.split("\t")] for line in text.decode().splitlines()])


def check_image(name, got, want, failures):
    diff = np.abs(got - want)
    exact = np.mean(diff == 0)
    print("%s: largest sample difference %d, %.4f of the samples exact" % (name, diff.max(), exact))
    if diff.max() > 1 or exact < 0.99:
        failures.append(name)


def check_table(name, got, want, failures):
    err = np.max(np.abs(got - want) - 1e-6 * np.abs(want))
    print("%s: largest response difference beyond the printed precision %.3g" % (name, err))
    if got.shape[0] != 1000 or err > 2e-6:
        failures.append(name)


def main():
    bindir, image = sys.argv[1], sys.argv[2]
    data = open(image, "rb").read()
    img = read_pgm(data)
    failures = []

    fct_args = ["-k", "37", "-s", "100", "-l", "1500", "-a", "0.3"]
    marked = run(bindir, "fct_embed", fct_args, data)
    check_image("fct_embed", read_pgm(marked), model_fct(img, 37, 100, 1500, 0.3), failures)
    got = table(run(bindir, "fct_detect", ["-s", "100", "-l", "1500"], marked))
    coef = dctn(read_pgm(marked), norm="ortho")
    want = responses(coef, diagonal_walk(512, 100, 1500), 1500)
    check_table("fct_detect", got[:, 1], want, failures)

    hartley_args = ["-k", "37", "-s", "10", "-l", "1500"]
    marked = run(bindir, "hartley_embed", hartley_args, data)
    check_image("hartley_embed", read_pgm(marked), model_hartley(img, 37, 10, 1500, 0.2), failures)
    got = table(run(bindir, "hartley_detect", ["-s", "10", "-l", "1500"], marked))
    want = responses(hartley(read_pgm(marked)), raster_walk(512, 10, 1500), 1500)
    check_table("hartley_detect", got[:, 1], want, failures)

    haar_args = ["-k", "37", "-t", "20", "-m", "700", "-s", "10", "-l", "500", "-a", "0.15", "-b", "0.25"]
    walks = [(20, 700)] * 3 + [(10, 500)]
    marked = run(bindir, "haar_fct_embed", haar_args, data)
    check_image("haar_fct_embed", read_pgm(marked),
                model_haar(img, 37, walks, [0.25, 0.25, 0.25, 0.15]), failures)
    got = table(run(bindir, "haar_fct_detect", ["-t", "20", "-m", "700", "-s", "10", "-l", "500"],
                    marked))
    bands = haar_bands(read_pgm(marked))
    cols = [responses(dctn(band, norm="ortho"), diagonal_walk(256, skip, count), count)
            for band, (skip, count) in zip(bands, walks)]
    for i, want in enumerate(cols):
        check_table("haar_fct_detect column %d" % (i + 1), got[:, i + 1], want, failures)
    check_table("haar_fct_detect mean", got[:, 5], sum(cols) * 0.25, failures)

    if failures:
        print("failed:", failures)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
