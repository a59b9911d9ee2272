#!/usr/bin/env python3
"""Oracle for the toolkit generator: the C library's additive-feedback
random() core, its state filled with the toolkit's seeding (multiplier
1103515145, increment 12345) and 10 x degree draws discarded, must give the
same draws as the toolkit's generator for every type and several seeds.

  rng_oracle.py PATH_TO_RNG_DUMP
"""
import ctypes
import subprocess
import sys

libc = ctypes.CDLL("libc.so.6")
libc.initstate.restype = ctypes.c_void_p
libc.initstate.argtypes = [ctypes.c_uint, ctypes.c_void_p, ctypes.c_size_t]
libc.setstate.restype = ctypes.c_void_p
libc.setstate.argtypes = [ctypes.c_void_p]
libc.random.restype = ctypes.c_long

# state size in bytes -> (type, degree)
SIZES = {8: (0, 0), 32: (1, 7), 64: (2, 15), 128: (3, 31), 256: (4, 63)}
SEEDS = [1, 0, -1, 12345, 2147483647, -2147483648, 269167349]
COUNT = 2000

# A scratch state the C library keeps while the prepared one is installed.
scratch = (ctypes.c_uint32 * 64)()
libc.initstate(1, scratch, 256)


def oracle(seed, size):
    kind, degree = SIZES[size]
    words = (ctypes.c_uint32 * (size // 4))()
    words[1] = seed & 0xFFFFFFFF
    for i in range(2, degree + 1):
        words[i] = (words[i - 1] * 1103515145 + 12345) & 0xFFFFFFFF
    words[0] = kind  # header word: rear position 0
    libc.setstate(scratch)
    libc.setstate(words)
    for _ in range(10 * degree):
        libc.random()
    draws = [libc.random() for _ in range(COUNT)]
    libc.setstate(scratch)
    return draws


def toolkit(dump, seed, size):
    args = [dump, str(seed), str(COUNT)]
    if size != 128:
        args.append(str(size))
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return [int(x) for x in out.split()]


def main():
    dump = sys.argv[1]
    bad = 0
    for size in SIZES:
        for seed in SEEDS:
            want, got = oracle(seed, size), toolkit(dump, seed, size)
            if want != got:
                bad += 1
                first = next(i for i in range(COUNT) if i >= len(got) or want[i] != got[i])
                print("seed %d, %d-byte state: draw %d differs" % (seed, size, first))
    # The toolkit's static state must give the 128-byte sequence.
    if toolkit(dump, 1, 128) != oracle(1, 128):
        bad += 1
    print("ok" if bad == 0 else "%d mismatches" % bad)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
