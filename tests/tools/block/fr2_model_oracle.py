#!/usr/bin/env python3
"""Independent model of fr2_embed and fr2_extract: its own generator, its own
walk and cells, scipy's orthonormal DCT. On crops of a real image (one square,
one not), the extractor's FR2WM file must equal the model's bit for bit, and
the marked image the model's within 1 per sample (the transforms round
differently in the last bits).

  fr2_model_oracle.py FR2_EMBED FR2_EXTRACT IMAGE.pgm WORK_DIR
"""
import math
import os
import subprocess
import sys

import numpy as np
from scipy.fft import dctn, idctn


class Rng:
    """Additive feedback over 31 words, x^31 + x^3 + 1, the words filled by
    the step w' = 1103515145 w + 12345 from the seed, 310 draws discarded."""

    def __init__(self, seed):
        s = [seed & 0xFFFFFFFF]
        for _ in range(30):
            s.append((s[-1] * 1103515145 + 12345) & 0xFFFFFFFF)
        self.s, self.f, self.r = s, 3, 0
        for _ in range(310):
            self.next()

    def next(self):
        s = self.s
        s[self.f] = (s[self.f] + s[self.r]) & 0xFFFFFFFF
        out = s[self.f] >> 1
        self.f = (self.f + 1) % 31
        self.r = (self.r + 1) % 31
        return out

    def draw(self):
        return (self.next() % 32768) / 32767.0 - 0.5


def walk(cols, rows):
    x = y = 0
    d = 1
    while True:
        y += d
        x -= d
        if x < 0:
            x, d = 0, -1
        if x >= cols:
            x, d, y = cols - 1, 1, y + 2
        if y < 0:
            y, d = 0, 1
        if y >= rows:
            y, d, x = rows - 1, -1, x + 2
        if not (0 <= x < cols and 0 <= y < rows):
            return
        yield x, y


def band(n):
    return (35 * n + 49) // 100, (65 * n + 50) // 100


def cell(v, alpha):
    q = (1 + alpha) / (1 - alpha)
    r, k = (1.0 if v > 0 else -1.0), 0
    while abs(r) < abs(v):
        r, k = r * q, k + 1
    return k, r, r * (1 - alpha) / (1 + alpha)


def coefficients(img, factor):
    n = img.size
    mean = img.sum() / n
    dev = math.sqrt(((img - mean) ** 2).sum() / (n - 1))
    mult = factor / (dev * math.sqrt(n))
    m = (img - mean) * mult
    rows, cols = img.shape
    return (dctn(m, norm="ortho") if rows == cols else m), mean, mult


def low_positions(m, count):
    rows, cols = m.shape
    out = []
    for x, y in walk(cols, rows):
        if len(out) == count:
            break
        if abs(m[y, x]) > 1:
            out.append((x, y))
    return out


def embed(img, bits, alpha, gamma, seed, factor=1024.0):
    m, mean, mult = coefficients(img.astype(float), factor)
    rows, cols = m.shape
    q = (1 + alpha) / (1 - alpha)
    for j, (x, y) in enumerate(low_positions(m, len(bits))):
        v = m[y, x]
        k, r, t = cell(v, alpha)
        if (k % 2 == 0) == (bits[j] == 1):
            R = r
        elif abs(v - t) > abs(v - r):
            R = r * q
        else:
            R = t
        m[y, x] = (R + R * (1 - alpha) / (1 + alpha)) * 0.5
    start, end = band(cols * rows)
    length = end - start
    rng = Rng(seed)
    w = np.zeros(length)
    for b in bits:
        if b:
            rng.draw()
        w += np.array([rng.draw() for _ in range(length)])
        if not b:
            rng.draw()
    w /= math.sqrt(len(bits))
    for p, (x, y) in enumerate(walk(cols, rows)):
        if p >= end:
            break
        if p >= start:
            m[y, x] += gamma * w[p - start]
    if rows == cols:
        m = idctn(m, norm="ortho")
    return np.clip(np.floor(m / mult + mean + 0.5), 0, 255).astype(int)


def pack(bits):
    out = bytearray((len(bits) + 7) // 8)
    for i, b in enumerate(bits):
        out[i // 8] |= b << (i % 8)
    return bytes(out)


def extract(img, n, alpha, seed, factor=1024.0):
    m, _, _ = coefficients(img.astype(float), factor)
    rows, cols = m.shape
    low = [0] * n
    for j, (x, y) in enumerate(low_positions(m, n)):
        low[j] = 1 if cell(m[y, x], alpha)[0] % 2 == 0 else 0
    start, end = band(cols * rows)
    length = end - start
    c = np.zeros(length)
    for p, (x, y) in enumerate(walk(cols, rows)):
        if p >= end:
            break
        if p >= start:
            c[p - start] = m[y, x]
    rng = Rng(seed)
    med = []
    for _ in range(n):
        u = np.array([rng.draw() for _ in range(length + 1)])
        med.append(1 if float(c @ u[1:]) > float(c @ u[:-1]) else 0)
    count = f"{n}\n".encode()
    return b"FR2WM\n" + count + pack(low) + b"\n" + count + pack(med) + b"\n"


def read_pgm(path):
    data = open(path, "rb").read()
    parts = data.split(maxsplit=4)
    cols, rows = int(parts[1]), int(parts[2])
    return np.frombuffer(parts[4][: cols * rows], dtype=np.uint8).reshape(rows, cols)


def write_pgm(path, img):
    rows, cols = img.shape
    with open(path, "wb") as f:
        f.write(f"P5\n{cols} {rows}\n255\n".encode() + img.astype(np.uint8).tobytes())


def main():
    embed_tool, extract_tool, image, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    full = read_pgm(image)
    failures = 0
    for name, crop, seed in (("square", full[100:228, 200:328], 1), ("wide", full[50:130, 10:106], -5)):
        path = os.path.join(work, f"fr2_{name}.pgm")
        write_pgm(path, crop)
        n = 40
        bits = [(i * 7 + i // 3) % 2 for i in range(n)]
        sig = os.path.join(work, f"fr2_{name}.sig")
        with open(sig, "wb") as f:
            f.write(f"FR2SG\n{n}\n0.250000\n1.000000\n{seed}\n".encode() + pack(bits) + b"\n")
        marked = os.path.join(work, f"fr2_{name}_marked.pgm")
        subprocess.run([embed_tool, "-s", sig, "-o", marked, path], check=True)
        got = read_pgm(marked).astype(int)
        want = embed(crop, bits, 0.25, 1.0, seed)
        diff = np.abs(got - want)
        off = int((diff > 0).sum())
        if diff.max() > 1 or off > crop.size // 1000 + 2:
            print(f"{name}: marked image differs from the model: max {diff.max()}, {off} samples")
            failures += 1
        wm = subprocess.run([extract_tool, "-s", sig, marked], check=True, capture_output=True).stdout
        want_wm = extract(got, n, 0.25, seed)
        if wm != want_wm:
            print(f"{name}: FR2WM differs from the model:\n {wm!r}\n {want_wm!r}")
            failures += 1
        else:
            print(f"{name}: FR2WM equal, {off} samples off by 1")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
