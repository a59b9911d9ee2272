"""xa_embed/xa_extract and zh_embed/zh_extract against models built on PyWavelets.

Usage: xazh_pywt_oracle.py BIN_DIR FILTER_FILE IMAGE.pgm

Marks the image (and cuts of it wider than high and higher than wide) with
seeded signatures (D4, periodic method 2), extracts from the marked image
and recomputes the extraction from host and marked image with the wavelet
library's one-level analysis:
  XA: every detail band of L levels, the swapped-bound band scan clipped to
      the band, column by column, strict |o| > 20, (r - o) / (a |o|^(1/1.2));
      block counts equal to xa_embed's -v 4 counts;
  ZH: every level of the deepest decomposition, the detail values taken
      interleaved (LH, HL, HH per position), T the K-th largest by numpy's
      sort with K = min(n + 1, 3 count), strict O > T, (R / O - 1) / a.
The values must match to printing precision; on the levels the embedders
marked they must correlate with the signature (XA: w |o|^(1.2 - 1/1.2); ZH: w).
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from ki_pywt_oracle import scan  # noqa: E402
from wavelet_tool_model import decompose as model_decompose  # noqa: E402
from wavelet_tool_model import read_filters, read_pgm, write_pgm  # noqa: E402

BANK, N, ALPHA = 1, 1000, 0.2


def decompose(image, bank, levels):
    """Detail bands (lh, hl, hh) per level, finest first."""
    return model_decompose(image, bank, levels)[0]


def signature(path, magic, level, filter_file, seed):
    w = np.random.RandomState(seed).normal(size=N)
    with open(path, "w") as f:
        f.write("%s\n%d\n%f\n%d\n2\n%d\n%s\n" % (magic, N, ALPHA, level, BANK, filter_file))
        f.writelines("%f\n" % v for v in w)
    return np.array([float("%f" % v) for v in w])


def blocks(path, magic):
    """(second line, third line, blocks) of an XAWM or ZHWM file."""
    lines = open(path).read().split("\n")
    assert lines[0] == magic, lines[0]
    out, i = [], 3
    for _ in range(int(lines[2]) if magic == "XAWM" else 10 ** 9):
        if i >= len(lines) - 1:
            break
        c = int(lines[i])
        out.append(np.array([float(v) for v in lines[i + 1:i + 1 + c]]))
        i += c + 1
    return int(lines[1]), int(lines[2]), out


def xa_model(orig, recv):
    out = []
    for o_bands, r_bands in zip(orig, recv):
        for o, r in zip(o_bands, r_bands):
            out.append(np.array([(r[p] - o[p]) / (ALPHA * abs(o[p]) ** 0.8333333333333334)
                                 for p in scan(o) if abs(o[p]) > 20.0]))
    return out


def zh_model(orig, recv):
    out = []
    for o_bands, r_bands in zip(orig, recv):
        o = np.stack(o_bands, axis=-1).reshape(-1)
        r = np.stack(r_bands, axis=-1).reshape(-1)
        k = min(N + 1, o.size)
        t = np.sort(o)[o.size - k]
        marked = np.nonzero(o > t)[0][:N]
        out.append(np.where(o[marked] == 0, 0.0, (r[marked] / np.where(o[marked] == 0, 1, o[marked]) - 1) / ALPHA))
    return out


def agree(name, got, want):
    if len(got) != len(want) or any(len(g) != len(w) for g, w in zip(got, want)):
        print("%s: counts %s, model %s FAILED" % (name, [len(g) for g in got], [len(w) for w in want]))
        return False
    err = max((np.max(np.abs(g - np.round(w, 6))) for g, w in zip(got, want) if len(g)), default=0.0)
    if err > 1.5e-6:
        print("%s: max difference %.3g FAILED" % (name, err))
        return False
    return True


def run(bin_dir, prog, *args):
    return subprocess.run([os.path.join(bin_dir, prog)] + list(args), capture_output=True, text=True,
                          check=True)


def check_xa(bin_dir, filter_file, bank, path, tmp):
    sig, marked, wm = (os.path.join(tmp, f) for f in ("s.xasg", "xa.pgm", "m.xawm"))
    w = signature(sig, "XASG", 2, filter_file, 3)
    embed = run(bin_dir, "xa_embed", "-v", "4", "-s", sig, "-o", marked, path)
    run(bin_dir, "xa_extract", "-s", sig, "-i", path, "-o", wm, marked)
    counts = [int(line.split("embedded ")[1].split()[0]) for line in embed.stderr.strip().split("\n")]
    n, b, got = blocks(wm, "XAWM")
    want = xa_model(decompose(read_pgm(path), bank, 2), decompose(read_pgm(marked), bank, 2))
    ok = n == N and b == 6 and counts == [len(g) for g in got] and agree(path + " XA", got, want)
    # unaltered marked image: w[j mod n] |o|^0.3667, up to the rounding of the samples
    orig = decompose(read_pgm(path), bank, 2)
    bands = [band for level in orig for band in level]
    follows = []
    for g, o in zip(got, bands):
        mags = np.array([abs(o[p]) for p in scan(o) if abs(o[p]) > 20.0])
        expected = w[np.arange(len(g)) % N] * mags ** (1.2 - 1 / 1.2)
        follows.append(np.corrcoef(g, expected)[0, 1])
    ok = ok and min(follows) >= 0.9
    print("%s XA: blocks %s; correlation with w |o|^0.3667 at least %.3f %s"
          % (path, [len(g) for g in got], min(follows), "ok" if ok else "FAILED"))
    return ok


def check_zh(bin_dir, filter_file, bank, path, tmp, level, depth, follow):
    sig, marked, wm = (os.path.join(tmp, f) for f in ("s.zhsg", "zh.pgm", "m.zhwm"))
    w = signature(sig, "ZHSG", level, filter_file, 4)
    run(bin_dir, "zh_embed", "-s", sig, "-o", marked, path)
    run(bin_dir, "zh_extract", "-s", sig, "-i", path, "-o", wm, marked)
    n, lvl, got = blocks(wm, "ZHWM")
    want = zh_model(decompose(read_pgm(path), bank, depth), decompose(read_pgm(marked), bank, depth))
    ok = n == N and lvl == level and len(got) == depth and agree(path + " ZH", got, want)
    follows = min(np.corrcoef(g, w[:len(g)])[0, 1] for g in got[:follow])
    ok = ok and follows >= 0.85
    print("%s ZH: blocks %s; correlation with w on levels 1 to %d at least %.3f %s"
          % (path, [len(g) for g in got], follow, follows, "ok" if ok else "FAILED"))
    return ok


def main():
    bin_dir, filter_file, image_path = sys.argv[1:4]
    bank = read_filters(filter_file)[BANK]
    image = read_pgm(image_path)
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        cuts = (("square.pgm", image), ("wide.pgm", image[:256, :]), ("high.pgm", image[:, :256]))
        for name, part in cuts:
            path = os.path.join(tmp, name)
            write_pgm(path, part)
            ok &= check_xa(bin_dir, filter_file, bank, path, tmp)
        # 512 x 512: 7 levels, all marked; the cuts: 6 levels, marked to level 3.
        # Where K reaches below the positive values (square level 5, a cut's
        # level 4) near-zero originals are marked and their ratios are noise.
        for (name, _), (level, depth, follow) in zip(cuts, ((7, 7, 4), (3, 6, 3), (3, 6, 3))):
            ok &= check_zh(bin_dir, filter_file, bank, os.path.join(tmp, name), tmp, level, depth, follow)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
