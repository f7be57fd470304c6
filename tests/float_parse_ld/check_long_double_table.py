#!/usr/bin/env python3
"""Checks src/float_parse/generated/long_double_table.h.

usage: check_long_double_table.py GENERATOR TABLE_HEADER

- the checked-in header is exactly what the generator prints;
- every one of the 9904 entries equals 10^e * 2^(95 - f(e)) rounded to
  nearest, recomputed here with Fractions, f(e) = floor(log2(10^e)) found by
  comparing powers (not by bit lengths as the generator does);
- the exponent estimate of the core (floor_log2_pow10_wide, read from
  src/frame/exponent_estimates.h) equals f(e) for every e of the range;
- the telling rows, and exactness for exactly the entries 0..41.
"""
import os
import re
import subprocess
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from exponent_estimates import floor_log2_pow10_wide  # noqa: E402  (the estimate the core compiles)

E_MIN, E_MAX = -4970, 4933

TELLING = {
    -4970: (0x818CDFA88F9898A9005F3E1D, -16510),
    -1: (0xCCCCCCCCCCCCCCCCCCCCCCCD, -4),
    0: (0x800000000000000000000000, 0),
    1: (0xA00000000000000000000000, 3),
    41: (0x92EFD1B8D0CF37BE5AA1CAE5, 136),
    42: (0xB7ABC627050305ADF14A3D9E, 139),
    4933: (0x867BEFA9D9CF5A4011117731, 16387),
}


def main():
    generator, header = sys.argv[1], sys.argv[2]
    failures = []
    text = open(header).read()
    printed = subprocess.run([sys.executable, generator], check=True, capture_output=True, text=True).stdout
    if printed != text:
        failures.append("the checked-in table differs from the generator's output")

    words = [int(w, 16) for w in re.findall(r"0x([0-9A-F]{8})", text)]
    if len(words) != 3 * (E_MAX - E_MIN + 1):
        failures.append(f"{len(words)} words, expected {3 * (E_MAX - E_MIN + 1)}")
        words += [0] * (3 * (E_MAX - E_MIN + 1) - len(words))

    # f(e) walking up from f(0) = 0 in both directions with exact powers
    f = {0: 0}
    for e in range(1, E_MAX + 1):
        k = f[e - 1] + 3
        while Fraction(2) ** (k + 1) <= Fraction(10) ** e:
            k += 1
        f[e] = k
    for e in range(-1, E_MIN - 1, -1):
        k = f[e + 1] - 3
        while Fraction(2) ** k > Fraction(10) ** e:
            k -= 1
        f[e] = k

    exact = []
    for k, e in enumerate(range(E_MIN, E_MAX + 1)):
        entry = (words[3 * k] << 64) | (words[3 * k + 1] << 32) | words[3 * k + 2]
        scaled = Fraction(10) ** e * Fraction(2) ** (95 - f[e])
        lower = scaled.numerator // scaled.denominator
        want = lower + (1 if scaled - lower > Fraction(1, 2) else 0)
        if scaled - lower == Fraction(1, 2):
            failures.append(f"e = {e}: a tie")
        if entry != want:
            failures.append(f"e = {e}: {entry:#x}, expected {want:#x}")
        if not entry >> 95:
            failures.append(f"e = {e}: bit 95 clear")
        if scaled == entry:
            exact.append(e)
        formula = floor_log2_pow10_wide(e)
        if formula != f[e]:
            failures.append(f"e = {e}: formula gives {formula}, floor(log2(10^e)) = {f[e]}")
        if e in TELLING and (entry, f[e]) != TELLING[e]:
            failures.append(f"e = {e}: telling row {entry:#x}, f = {f[e]}")
    if exact != list(range(0, 42)):
        failures.append(f"exact entries are {exact[:3]}..{exact[-3:]}, expected 0..41")

    for msg in failures[:30]:
        print(msg)
    print(f"{E_MAX - E_MIN + 1} entries checked, {len(exact)} exact, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
