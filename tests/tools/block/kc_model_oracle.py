#!/usr/bin/env python3
"""Independent model of kc_embed and kc_extract on a real image.

The model draws the blocks and pairs with its own copy of the toolkit
generator (additive feedback, degree 31, separation 3, seeding multiplier
1103515145, 310 discards), transforms each block with scipy's orthonormal
DCT, quantises with the scaled JPEG luminance table (halves away from zero),
applies the pair rule, and transforms back with rounding and clipping. The
embedder's output must equal the model sample for sample and the extractor's
KCWM file must equal the model's decisions bit for bit, except where a value
computed by a transform lies within 1e-7 of a rounding boundary (the model
cannot tell which way it goes there; such blocks are counted, skipped and
required to be rare).

  kc_model_oracle.py KC_EMBED KC_EXTRACT IMAGE SCRATCH_DIR
"""
import os
import subprocess
import sys

import numpy as np
from scipy.fft import dctn, idctn

MASK = 0xFFFFFFFF
K = np.array([
    [16, 11, 10, 16, 24, 40, 51, 61], [12, 12, 14, 19, 26, 58, 60, 55],
    [14, 13, 16, 24, 40, 57, 69, 56], [14, 17, 22, 29, 51, 87, 80, 62],
    [18, 22, 37, 56, 68, 109, 103, 77], [24, 35, 55, 64, 81, 104, 113, 92],
    [49, 64, 78, 87, 103, 121, 120, 101], [72, 92, 95, 98, 112, 100, 103, 99]])
MIDBAND = {3, 10, 17, 24, 4, 11, 18, 25, 32, 5, 12, 19, 26, 33, 40,
           13, 20, 27, 34, 41, 28, 35}
EPS = 1e-7


class Rng:
    def __init__(self, seed):
        self.r = [seed & MASK]
        for i in range(1, 31):
            self.r.append((self.r[i - 1] * 1103515145 + 12345) & MASK)
        self.f, self.b = 3, 0
        for _ in range(310):
            self.next()

    def next(self):
        self.r[self.f] = (self.r[self.f] + self.r[self.b]) & MASK
        out = self.r[self.f] >> 1
        self.f += 1
        if self.f >= 31:
            self.f = 0
            self.b += 1
        else:
            self.b += 1
            if self.b >= 31:
                self.b = 0
        return out


def table(q):
    s = 5000 // q if q <= 49 else 200 - 2 * q
    return K.copy() if s == 0 else (K * s + 50) // 100


def rha(e):
    """Rounds half away from zero; also tells whether e sits on a boundary."""
    near = np.abs(np.abs(e) % 1.0 - 0.5) < EPS
    return np.where(e >= 0, np.trunc(e + 0.5), np.trunc(e - 0.5)), bool(near.any())


def draws(rng, n, bc, br):
    used = set()
    for _ in range(n):
        while True:
            c = rng.next() % bc
            r = rng.next() % br
            if (c, r) not in used:
                used.add((c, r))
                break
        while True:
            p1 = rng.next() % 62 + 1
            p2 = rng.next() % 62 + 1
            if p1 != p2 and p1 in MIDBAND and p2 in MIDBAND:
                break
        yield c, r, p1, p2


def rule(a, d, s, bit):
    diff = abs(a) - abs(d)
    f = (abs(diff) + s) * 0.5
    if bit == 1 and diff < s:
        return (a + f if a > 0 else a - f), (d - f if d > 0 else d + f)
    if bit == 0 and diff > -s:
        return (a - f if a > 0 else a + f), (d + f if d > 0 else d - f)
    return a, d


def read_pgm(data):
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields[0] == b"P5" and int(fields[3]) == 255
    cols, rows = int(fields[1]), int(fields[2])
    return np.frombuffer(data[pos + 1:pos + 1 + cols * rows], np.uint8).reshape(rows, cols)


def main():
    embed, extract, image, scratch = sys.argv[1:5]
    n, s, q, seed = 600, 5.0, 75, 1234567
    payload = bytes((i * 73 + 29) % 256 for i in range((n + 7) // 8))
    sig = os.path.join(scratch, "kc_model.sig")
    marked_path = os.path.join(scratch, "kc_model.pgm")
    with open(sig, "wb") as f:
        f.write(b"KCSG\n%d\n%f\n%d\n%d\n" % (n, s, q, seed) + payload + b"\n")
    subprocess.run([embed, "-s", sig, "-o", marked_path, image], check=True)
    wm = subprocess.run([extract, "-s", sig, marked_path], check=True, capture_output=True).stdout
    with open(image, "rb") as f:
        original = read_pgm(f.read())
    with open(marked_path, "rb") as f:
        marked = read_pgm(f.read())

    Q = table(q)
    model = original.astype(np.int64).copy()
    rows, cols = original.shape
    doubtful, changed = set(), set()
    positions = list(draws(Rng(seed), n, cols // 8, rows // 8))
    for i, (c, r, p1, p2) in enumerate(positions):
        x, y = 8 * c, 8 * r
        block = original[y:y + 8, x:x + 8].astype(np.float64)
        qb, near1 = rha(dctn(block - 128.0, norm="ortho") / Q)
        bit = (payload[i // 8] >> (i % 8)) & 1
        a, d = rule(qb[p1 // 8, p1 % 8], qb[p2 // 8, p2 % 8], s, bit)
        qb[p1 // 8, p1 % 8], qb[p2 // 8, p2 % 8] = a, d
        deq, _ = rha(Q * qb)  # exact: Q and qb hold integers and halves
        w, near3 = rha(idctn(deq, norm="ortho") + 128.0)
        model[y:y + 8, x:x + 8] = np.clip(w, 0, 255)
        changed.add((c, r))
        if near1 or near3:
            doubtful.add((c, r))

    bad = 0
    for r in range(rows // 8):
        for c in range(cols // 8):
            got = marked[8 * r:8 * r + 8, 8 * c:8 * c + 8]
            want = model[8 * r:8 * r + 8, 8 * c:8 * c + 8]
            if (c, r) in doubtful:
                continue  # the model cannot tell which way the rounding goes
            if not np.array_equal(got, want):
                bad += 1
                if bad <= 5:
                    print("embedder: block (%d, %d) differs from the model" % (8 * c, 8 * r))

    # Extractor: decisions of the model on the embedder's own output.
    head = b"KCWM\n%d\n" % n
    nbytes = (n + 7) // 8
    if wm[:len(head)] != head or len(wm) != len(head) + nbytes + 1 or wm[-1:] != b"\n":
        print("extractor: KCWM layout wrong")
        return 1
    got_bits = wm[len(head):len(head) + nbytes]
    undecided = 0
    for i, (c, r, p1, p2) in enumerate(positions):
        block = marked[8 * r:8 * r + 8, 8 * c:8 * c + 8].astype(np.float64)
        qb, near = rha(dctn(block - 128.0, norm="ortho") / Q)
        want = 1 if abs(qb[p2 // 8, p2 % 8]) < abs(qb[p1 // 8, p1 % 8]) else 0
        got = (got_bits[i // 8] >> (i % 8)) & 1
        if near:
            undecided += 1
        elif got != want:
            bad += 1
            if bad <= 10:
                print("extractor: bit %d is %d, model %d" % (i, got, want))
    print("blocks %d, near a rounding boundary %d (embed) %d (extract), faults %d"
          % (len(changed), len(doubtful), undecided, bad))
    if len(doubtful) > n // 20 or undecided > n // 20:
        print("too many values on rounding boundaries for a meaningful check")
        return 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
