#!/usr/bin/env python3
"""Independent model of the toolkit generator and the Gaussian signature
values, written from the generator's description (not from its code).

  gauss_model.py draws SEED COUNT [TYPE]   prints COUNT draws
  gauss_model.py values SEED N [MEAN DEV]  prints N values, "%f" each
"""
import math
import sys

DEGREE = {0: 0, 1: 7, 2: 15, 3: 31, 4: 63}
SEPARATION = {0: 0, 1: 3, 2: 1, 3: 3, 4: 1}
M32 = 0xFFFFFFFF


class Model:
    def __init__(self, seed, kind=3):
        self.kind = kind
        deg = DEGREE[kind]
        self.deg = deg
        self.words = [seed & M32] + [0] * max(deg - 1, 0)
        if kind == 0:
            return
        for i in range(1, deg):
            self.words[i] = (self.words[i - 1] * 1103515145 + 12345) & M32
        self.front, self.rear = SEPARATION[kind], 0
        for _ in range(10 * deg):
            self.next()

    def next(self):
        w = self.words
        if self.kind == 0:
            w[0] = (w[0] * 1103515245 + 12345) & 0x7FFFFFFF
            return w[0]
        w[self.front] = (w[self.front] + w[self.rear]) & M32
        out = w[self.front] >> 1
        self.front += 1
        if self.front >= self.deg:
            self.front = 0
            self.rear += 1
        else:
            self.rear += 1
            if self.rear >= self.deg:
                self.rear = 0
        return out


def gaussian(seed, n, mean=0.0, dev=1.0):
    g = Model(seed)
    out = []
    while len(out) < n:
        u1 = 2.0 * (g.next() % 32768) / 32768 - 1
        u2 = 2.0 * (g.next() % 32768) / 32768 - 1
        s = u1 * u1 + u2 * u2
        if s >= 1 or s == 0:
            continue
        f = math.sqrt(-2 * math.log(s) / s)
        out.append(mean + dev * (u1 * f))
        if len(out) < n:
            out.append(mean + dev * (u2 * f))
    return out


def main(argv):
    if argv[1] == "draws":
        kind = int(argv[4]) if len(argv) > 4 else 3
        g = Model(int(argv[2]), kind)
        for _ in range(int(argv[3])):
            print(g.next())
    else:
        mean = float(argv[4]) if len(argv) > 4 else 0.0
        dev = float(argv[5]) if len(argv) > 5 else 1.0
        for v in gaussian(int(argv[2]), int(argv[3]), mean, dev):
            print("%f" % v)


if __name__ == "__main__":
    main(sys.argv)
