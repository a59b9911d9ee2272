#!/usr/bin/env python3
"""Checks the generators' seeded output against the independent model in
gauss_model.py: every value of the Gaussian generators for several seeds,
means and deviations, the seed line of the bit generators, and the default
seed (seconds x process id).

  gauss_check.py BIN_DIR MODEL_PATH
"""
import os
import subprocess
import sys
import time

HEADER_LINES = {"ki": 8, "xa": 7, "zh": 7, "dg": 9, "wg": 7, "cx": 5, "cv": 6}


def load_model(path):
    sys.dont_write_bytecode = True  # nothing written into the source tree
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    import gauss_model
    return gauss_model


def run(bin_dir, prog, args, data=b""):
    return subprocess.run([os.path.join(bin_dir, prog)] + args, input=data,
                          capture_output=True, check=True).stdout


def wrap32(x):
    x &= 0xFFFFFFFF
    return x - (1 << 32) if x >= (1 << 31) else x


def check_default_seed(bin_dir, model):
    """Without -S (or with -S 0) the seed is seconds x process id, wrapped to
    32 bits: some second of the run must reproduce the output."""
    bad = 0
    cases = [("fr2_sig_gen", ["-n", "8"], lambda seed: "%d" % seed, 4),
             ("kc_sig_gen", ["-n", "8", "-S", "0"], lambda seed: "%d" % model.Model(seed).next(), 4),
             ("ki_sig_gen", ["-n", "1"], lambda seed: "%f" % model.gaussian(seed, 1)[0], 8)]
    for prog, args, expect, line in cases:
        t0 = time.time()
        p = subprocess.Popen([os.path.join(bin_dir, prog)] + args, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, _ = p.communicate(b"A")
        t1 = time.time()
        got = out.split(b"\n")[line].decode()
        seconds = range(int(t0), int(t1) + 1)
        if not any(expect(wrap32(t * p.pid)) == got for t in seconds):
            bad += 1
            print("%s: default seed gives %s, not time x pid %d" % (prog, got, p.pid))
    return bad


def main():
    bin_dir, model = sys.argv[1], load_model(sys.argv[2])
    bad = 0
    for gen, skip in HEADER_LINES.items():
        seed_opt = "-s" if gen == "cv" else "-S"
        for seed, n, mean, dev in [(1, 2001, 0.0, 1.0), (-5, 999, 10.0, 2.5),
                                   (2147483647, 64, -3.0, 0.5), (12, 3, 0.0, 1.0)]:
            out = run(bin_dir, gen + "_sig_gen",
                      [seed_opt, str(seed), "-n", str(n), "-m", repr(mean), "-d", repr(dev)])
            got = out.decode().splitlines()[skip:]
            want = ["%f" % v for v in model.gaussian(seed, n, mean, dev)]
            if got != want:
                bad += 1
                print("%s seed %d n %d: values differ" % (gen, seed, n))
    seed_line = {"kc": 4, "xe": 7, "br": 9}
    for gen, line in seed_line.items():
        for seed in (1, -1, 77, 269167349):
            out = run(bin_dir, gen + "_sig_gen", ["-S", str(seed), "-n", "8"], b"A")
            got = int(out.split(b"\n")[line])
            want = model.Model(seed).next()
            if got != want:
                bad += 1
                print("%s seed %d: seed line %d, expected %d" % (gen, seed, got, want))
    bad += check_default_seed(bin_dir, model)
    print("ok" if bad == 0 else "%d mismatches" % bad)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
