"""The fast transforms and the cosine tools bit for bit against a plain model.

Usage: bit_exact_model.py <program folder> <probe folder>

The model runs the fast DCT loop by loop in the order the algorithm is
defined (1-based bit reversal, butterflies level by level with the groups
innermost, partial sums chain by chain), in Python doubles, with the
secant tables of both libraries (pi = 3.1415926536 for the block DCT
library, 3.141592653589793 for FCT). Python's float arithmetic and libm are
those of the tools, so the library's reordered, tiled passes must give the
same bits: any change in the order of the additions (or a fused
multiply-add) shows here, while the scipy oracles only see it within their
tolerance.

Checked: fdct_1d, idct_1d, fdct_NxN_inplace, idct_NxN_inplace (through
fast_dct_probe), FCT raw forward and inverse, FCT2D forward and inverse
(through fct_probe), and the outputs of the three embedders and the three
detectors on a 32 x 32 image, byte for byte.
"""
import math
import os
import struct
import subprocess
import sys

# The coefficient walk is the scipy model's (imported without leaving compiled
# files in the source tree).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cosine_model  # noqa: E402

DC = 0.7071067814
MASK = 123459876


# ---- the fast transform, literally -------------------------------------------

def secant_table(n, pi):
    m = n.bit_length() - 1
    t = [0.0] * n
    for i in range(n // 2):
        t[n // 2 + i] = float(4 * i + 1)
    for i in range(1, m):
        b = 2 ** (i - 1)
        for j in range(1, b + 1):
            t[b + j - 1] = float(2 ** (m - i)) * t[n // 2 + j - 1]
    for k in range(1, n):
        t[k] = 1 / (2 * math.cos(t[k] * pi / (2 * n)))
    return t, m


def bit_reverse(v, lo, n):
    if n <= 2:
        return
    j = 1
    for i in range(1, n + 1):
        if i < j:
            v[lo + i - 1], v[lo + j - 1] = v[lo + j - 1], v[lo + i - 1]
        k = n // 2
        while j > k:
            j -= k
            k = (k + 1) // 2
        j += k


def swap_odd_half(v, n):
    for k in range(n // 4):
        v[n - 1 - k], v[n // 2 + k] = v[n // 2 + k], v[n - 1 - k]


def butterflies(v, t, m, forward):
    """Level m down to 1 (forward) or 1 up to m; at level L, b = 2^(L-1),
    factor i = 1..b outermost, groups innermost."""
    for level in (range(m, 0, -1) if forward else range(1, m + 1)):
        b = 2 ** (level - 1)
        for i in range(1, b + 1):
            c = t[b + i - 1]
            for g in range(2 ** (m - level)):
                lo = 2 * b * g + i - 1
                hi = lo + b
                if forward:
                    x = v[hi]
                    v[hi] = (v[lo] - x) * c
                else:
                    x = c * v[hi]
                    v[hi] = v[lo] - x
                v[lo] = v[lo] + x


def forward_1d(v, pi):
    n = len(v)
    t, m = secant_table(n, pi)
    bit_reverse(v, 0, n)
    bit_reverse(v, 0, n // 2)
    bit_reverse(v, n // 2, n // 2)
    swap_odd_half(v, n)
    butterflies(v, t, m, True)
    bit_reverse(v, 0, n)
    for level in range(m - 1, 0, -1):
        b = 2 ** (level - 1)
        for i in range(1, b + 1):
            idx = b + i - 1
            for _ in range(2 ** (m - level) - 1):
                v[idx] = v[idx] + v[idx + 2 * b]
                idx += 2 * b
    v[0] = v[0] * DC


def inverse_1d(v, pi):
    n = len(v)
    t, m = secant_table(n, pi)
    v[0] = v[0] * DC
    for level in range(1, m):
        a = 2 ** (level - 1)
        for j in range(1, a + 1):
            idx = n - j
            for _ in range(2 ** (m - level) - 1):
                v[idx] = v[idx] + v[idx - 2 * a]
                idx -= 2 * a
    bit_reverse(v, 0, n)
    butterflies(v, t, m, False)
    swap_odd_half(v, n)
    bit_reverse(v, 0, n // 2)
    bit_reverse(v, n // 2, n // 2)
    bit_reverse(v, 0, n)


def rows_1d(p, n, forward, pi):
    for r in range(n):
        row = p[r * n:(r + 1) * n]
        (forward_1d if forward else inverse_1d)(row, pi)
        p[r * n:(r + 1) * n] = row


def plane_2d(p, n, forward, pi):
    """Every row, then every column times 2 / sqrt(n n), in place."""
    rows_1d(p, n, forward, pi)
    scale = 2 / math.sqrt(float(n) * n)
    for c in range(n):
        col = [p[r * n + c] for r in range(n)]
        (forward_1d if forward else inverse_1d)(col, pi)
        for r in range(n):
            p[r * n + c] = col[r] * scale


# ---- deviates, walks, conversions --------------------------------------------

def to_float(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def to_int32(x):
    x &= 0xFFFFFFFF
    return x - 2 ** 32 if x >= 2 ** 31 else x


def uniform(state):
    s = to_int32(state[0] ^ MASK)
    k = int(s / 127773)  # truncating division
    s = 16807 * (s - k * 127773) - 2836 * k
    if s < 0:
        s += 2147483647
    state[0] = to_int32(s ^ MASK)
    return to_float(s * 4.656612875245797e-10)


def gauss(state):
    u1 = uniform(state)
    q = to_float(math.sqrt(-2 * math.log(u1)))
    u2 = uniform(state)
    return to_float(math.cos(6.283185307179586 * u2) * q)


def diagonal_walk(n, skip, count):
    """The walk of the scipy model, as flat row-major indices."""
    return [r * n + c for r, c in cosine_model.diagonal_walk(n, skip, count)]


def responses(values, walk, count):
    """Per key 1..1000: the sum of deviate times value along the walk, over
    the requested count."""
    out = []
    for k in range(1, 1001):
        state, total = [k], 0.0
        for i in walk:
            total = total + gauss(state) * values[i]
        out.append(total / count)
    return out


def sample(x):
    """Truncation toward zero, then 0..255."""
    return max(0, min(255, math.trunc(x)))


def clip(x):
    return 255.0 if x > 255 else 0.0 if x < 0 else x


# ---- running the programs ----------------------------------------------------

def run(path, args, data):
    return subprocess.run([path] + args, input=data, capture_output=True, check=True).stdout


def probe_values(path, mode, n, values):
    text = " ".join("%.17g" % v for v in values).encode()
    return [float(v) for v in run(path, [mode, str(n)], text).split()]


def check(name, got, want, failures):
    differing = sum(1 for a, b in zip(got, want) if a != b) + abs(len(got) - len(want))
    print("%s: %d of %d values differ" % (name, differing, len(want)))
    if differing:
        failures.append(name)


def check_probes(bindir, failures):
    libraries = [("fast_dct_probe", 3.1415926536, "f1", "i1"),
                 ("fct_probe", 3.141592653589793, "raw", "iraw")]
    seed = 12345
    for probe, pi, one_forward, one_inverse in libraries:
        for n in (1, 2, 4, 8, 32, 64):
            values = []
            for _ in range(n * n):
                seed = (seed * 1103515245 + 12345) % 2 ** 31
                values.append(float(seed % 256) - 100.25)
            for mode, forward, two_d in ((one_forward, True, False), (one_inverse, False, False),
                                         ("f2", True, True), ("i2", False, True)):
                want = list(values)
                (plane_2d if two_d else rows_1d)(want, n, forward, pi)
                got = probe_values(bindir + "/" + probe, mode, n, values)
                check("%s %s N=%d" % (probe, mode, n), got, want, failures)


def check_tools(bindir, failures):
    n = 32
    image = [(r * 37 + c * 91 + r * c * 13) % 256 for r in range(n) for c in range(n)]
    header = b"P5\n%d %d\n255\n" % (n, n)
    pgm = header + bytes(image)
    pi = 3.141592653589793
    key = 37

    def samples(out):
        return list(out[len(header):]) if out.startswith(header) else []

    # fct_embed and fct_detect
    skip, count, strength = 10, 300, 0.3
    v = [float(x) for x in image]
    plane_2d(v, n, True, pi)
    state = [key]
    for i in diagonal_walk(n, skip, count):
        v[i] = v[i] + gauss(state) * (strength * abs(v[i]))
    plane_2d(v, n, False, pi)
    want = [sample(x) for x in v]
    marked = run(bindir + "/fct_embed",
                 ["-k", str(key), "-s", str(skip), "-l", str(count), "-a", str(strength)], pgm)
    check("fct_embed", samples(marked), want, failures)

    coef = [float(x) for x in samples(marked)]
    plane_2d(coef, n, True, pi)
    lines = ["%d\t%f" % (k + 1, r)
             for k, r in enumerate(responses(coef, diagonal_walk(n, skip, count), count))]
    table = run(bindir + "/fct_detect", ["-s", str(skip), "-l", str(count)], marked)
    check("fct_detect", table.decode().splitlines(), lines, failures)

    # hartley_embed: Y = H X, raster walk, X = H Y
    skip, count, strength = 5, 200, 0.4
    root = math.sqrt(float(n))
    h = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(n):
            t = (i * 6.283185307179586) * j / n
            h[i][j] = (math.cos(t) + math.sin(t)) / root

    def times_h(x):
        y = [[0.0] * n for _ in range(n)]
        for i in range(n):
            for j in range(n):
                total = 0.0
                for k in range(n):
                    total += h[i][k] * x[k][j]
                y[i][j] = total
        return y

    y = times_h([[float(image[r * n + c]) for c in range(n)] for r in range(n)])
    state = [key]
    for t in range(skip, min(n * n, skip + count)):
        r, c = divmod(t, n)
        y[r][c] = y[r][c] + gauss(state) * (strength * abs(y[r][c]))
    x = times_h(y)
    want = [sample(x[r][c]) for r in range(n) for c in range(n)]
    marked = run(bindir + "/hartley_embed",
                 ["-k", str(key), "-s", str(skip), "-l", str(count), "-a", str(strength)], pgm)
    check("hartley_embed", samples(marked), want, failures)

    got = samples(marked)
    y = times_h([[float(got[r * n + c]) for c in range(n)] for r in range(n)])
    flat = [y[r][c] for r in range(n) for c in range(n)]
    walk = list(range(skip, min(n * n, skip + count)))
    lines = ["%d\t%f" % (k + 1, r) for k, r in enumerate(responses(flat, walk, count))]
    table = run(bindir + "/hartley_detect", ["-s", str(skip), "-l", str(count)], marked)
    check("hartley_detect", table.decode().splitlines(), lines, failures)

    # haar_fct_embed: bands in two halvings, each marked in its cosine domain
    half = n // 2

    def band(pixels, cs, rs):
        rows = [[float(pixels[r * n + c]) for c in range(n)] for r in range(n)]
        out = []
        for r in range(half):
            for c in range(half):
                top = (rows[2 * r][2 * c] + cs * rows[2 * r][2 * c + 1]) / 2
                bottom = (rows[2 * r + 1][2 * c] + cs * rows[2 * r + 1][2 * c + 1]) / 2
                out.append((top + rs * bottom) / 2)
        return out

    def split(pixels):
        """avg_diff, diff_avg, diff_diff, then the average band."""
        return [band(pixels, 1, -1), band(pixels, -1, 1), band(pixels, -1, -1),
                band(pixels, 1, 1)]

    bands = split(image)
    walks = [(3, 50, 0.25)] * 3 + [(7, 40, 0.15)]
    for b, (skip, count, strength) in enumerate(walks):
        v = bands[b]
        plane_2d(v, half, True, pi)
        state = [key]
        for i in diagonal_walk(half, skip, count):
            v[i] = v[i] + gauss(state) * (strength * abs(v[i]))
        plane_2d(v, half, False, pi)
    b_, c_, d_, a_ = bands
    merged = [[0.0] * n for _ in range(n)]
    for r in range(half):
        for k in range(half):
            i = r * half + k
            a, b, c, d = a_[i], b_[i], c_[i], d_[i]
            merged[2 * r][2 * k] = clip(a + b + c + d)
            merged[2 * r][2 * k + 1] = clip(a + b - c - d)
            merged[2 * r + 1][2 * k] = clip(a - b + c - d)
            merged[2 * r + 1][2 * k + 1] = clip(a - b - c + d)
    want = [sample(merged[r][c]) for r in range(n) for c in range(n)]
    marked = run(bindir + "/haar_fct_embed",
                 ["-k", str(key), "-t", "3", "-m", "50", "-b", "0.25",
                  "-s", "7", "-l", "40", "-a", "0.15"], pgm)
    check("haar_fct_embed", samples(marked), want, failures)

    columns = []
    for v, (skip, count, _) in zip(split(samples(marked)), walks):
        plane_2d(v, half, True, pi)
        columns.append(responses(v, diagonal_walk(half, skip, count), count))
    lines = ["%d\t%f\t%f\t%f\t%f\t%f" % (k + 1, r1, r2, r3, r4, (r1 + r2 + r3 + r4) * 0.25)
             for k, (r1, r2, r3, r4) in enumerate(zip(*columns))]
    table = run(bindir + "/haar_fct_detect", ["-t", "3", "-m", "50", "-s", "7", "-l", "40"], marked)
    check("haar_fct_detect", table.decode().splitlines(), lines, failures)


def main():
    failures = []
    check_probes(sys.argv[2], failures)
    check_tools(sys.argv[1], failures)
    print("failed: %s" % failures if failures else "every value the same")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
