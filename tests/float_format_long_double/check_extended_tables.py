#!/usr/bin/env python3
"""Checks the extended-precision formatter tables.

usage: check_extended_tables.py GENERATOR GENERATED_DIR

1. Runs the generator and compares its output with the checked-in header.
2. Reads the checked-in header and verifies every entry from its definition
   with exact integer arithmetic, independently of the generator's code.
3. For every binary exponent of the format (subnormals normalised), replays
   the scaling of extended_generator.h with the smallest and the largest
   significand and checks the bounds its arithmetic relies on: the decimal
   exponent estimate is exact, the table indices are in range, the shift
   sigma lies in 127..133, and the computed W = floor(m S B / 2^sigma)
   satisfies W <= Y 2^96 < W + 2 with 10^8 2^96 - 2 < W and W < 2^127.
"""
import os
import re
import subprocess
import sys

failures = []


def fail(msg):
    if len(failures) < 30:
        print(msg)
    failures.append(msg)


def floor_log10_pow2(e):
    """Largest x with 10^x <= 2^e."""
    def at_most(x):
        num, den = (10 ** x, 1) if x >= 0 else (1, 10 ** -x)
        return num << max(-e, 0) <= den << max(e, 0)
    x = int(e * 0.3010299956639812)
    while not at_most(x):
        x -= 1
    while at_most(x + 1):
        x += 1
    return x


def main():
    generator, gen_dir = sys.argv[1], sys.argv[2]
    r = subprocess.run([sys.executable, generator, "--check", gen_dir], capture_output=True, text=True)
    print(r.stdout.strip())
    if r.returncode != 0:
        fail("the checked-in header differs from the generator's output")

    text = open(os.path.join(gen_dir, "extended_format_tables.h")).read()
    step = int(re.search(r"power_step = (\d+);", text).group(1))
    amin = int(re.search(r"large_power_min = (-?\d+);", text).group(1))
    amax = int(re.search(r"large_power_max = (-?\d+);", text).group(1))
    large = [(sum(int(x, 16) << (32 * i) for i, x in enumerate(m.group(1, 2, 3, 4))), int(m.group(5)))
             for m in re.finditer(r"\{\{0x([0-9a-f]+)u, 0x([0-9a-f]+)u, 0x([0-9a-f]+)u, 0x([0-9a-f]+)u\}, (-?\d+)\}",
                                  text)]
    small = [(int(m.group(1), 16), int(m.group(2))) for m in re.finditer(r"\{0x([0-9a-f]+)ull, (\d+)\}", text)]
    if step != 28 or len(large) != amax - amin + 1 or len(small) != step:
        fail("table shapes: step %d, %d large (a %d..%d), %d small" % (step, len(large), amin, amax, len(small)))
        return 1

    exact_rows = 0
    for i, (B, t) in enumerate(large):
        k = step * (amin + i)
        num, den = (10 ** k, 1) if k >= 0 else (1, 10 ** -k)
        # t = floor(log2 10^k): 2^t <= num / den < 2^(t + 1)
        lo_ok = (num << max(-t, 0)) >= (den << max(t, 0))
        hi_ok = (num << max(-(t + 1), 0)) < (den << max(t + 1, 0))
        if not (lo_ok and hi_ok):
            fail("large entry 10^%d: t is not floor(log2 10^k)" % k)
        s = 127 - t
        n2, d2 = (num << s, den) if s >= 0 else (num, den << -s)
        if B != n2 // d2 or not (1 << 127 <= B < 1 << 128):
            fail("large entry 10^%d is not floor(10^k 2^(127 - t))" % k)
        if n2 % d2 == 0:
            exact_rows += 1
    if exact_rows != 2:
        fail("%d exact large entries, not 2 (10^0, 10^28)" % exact_rows)
    for b, (S, shift) in enumerate(small):
        L = (5 ** b).bit_length()
        if S != 5 ** b << (64 - L) or shift != b + L:
            fail("small entry %d" % b)

    recips = [(int(m.group(1), 16), int(m.group(2))) for m in re.finditer(r"\{0x([0-9a-f]+)u, (\d+)\}, // 10\^", text)]
    if len(recips) != 9:
        fail("%d reciprocals, not 9" % len(recips))
    for j, (M, sh) in enumerate(recips, 1):
        d, p = 10 ** j, 32 + sh
        if not (M < 1 << 32 and M * d >= 1 << p and (M * d - (1 << p)) << 31 <= 1 << p):
            fail("reciprocal of 10^%d does not divide every x < 2^31 exactly" % j)
        for x in {0, d - 1, d, (1 << 31) - 1, ((1 << 31) - 1) // d * d, ((1 << 31) - 1) // d * d - 1}:
            if (x * M) >> p != x // d:
                fail("reciprocal of 10^%d fails at %d" % (j, x))

    checked = 0
    for e in range(-16445, 16384):
        X0 = (e * 1292913987) >> 32
        if X0 != floor_log10_pow2(e):
            fail("decimal exponent estimate wrong at e = %d" % e)
            continue
        q = e - 63
        k = 8 - X0
        a = (k + 28 * 200) // 28 - 200
        b = k - 28 * a
        if not (amin <= a <= amax and 0 <= b < 28):
            fail("e = %d: table index out of range" % e)
            continue
        B, t = large[a - amin]
        S, shift = small[b]
        sigma = 95 - q - shift - t
        if not 127 <= sigma <= 133:
            fail("e = %d: sigma %d" % (e, sigma))
            continue
        for m in (1 << 63, (1 << 64) - 1):
            W = (m * S * B) >> sigma
            # Y 2^96 = m 2^(q + 96) 10^k = N / D
            N, D = m, 1
            if q + 96 >= 0:
                N <<= q + 96
            else:
                D <<= -(q + 96)
            if k >= 0:
                N *= 10 ** k
            else:
                D *= 10 ** -k
            if not (W * D <= N < (W + 2) * D):
                fail("e = %d, m = %#x: W is not within 2 units below Y 2^96" % (e, m))
            if not ((10 ** 8 << 96) - 2 < W < 1 << 127):
                fail("e = %d, m = %#x: W outside [10^8 2^96 - 2, 2^127)" % (e, m))
            checked += 1

    print("%d large, %d small entries checked, %d scalings replayed; %d failures"
          % (len(large), len(small), checked, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
