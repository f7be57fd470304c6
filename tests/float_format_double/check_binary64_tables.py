#!/usr/bin/env python3
"""Checks the binary64 formatter tables.

usage: check_binary64_tables.py GENERATOR GENERATED_DIR

1. Runs the generator and compares its output with the checked-in headers.
2. Reads the checked-in headers and verifies every entry from its definition
   with exact arithmetic, independently of the generator's code, and the rows
   worth naming.
"""
import os
import re
import subprocess
import sys
from fractions import Fraction

failures = []


def fail(msg):
    if len(failures) < 30:
        print(msg)
    failures.append(msg)


def array(text, name):
    m = re.search(r"%s\[\d+\] = \{(.*?)\};" % re.escape(name), text, re.S)
    return [x for x in re.sub(r"//[^\n]*", "", m.group(1)).replace(",", " ").split()]


def c_int(tok):
    return int(tok.rstrip("u"), 0)


def hexfloat(tok):
    return Fraction(float.fromhex(tok))  # exact: every entry is a binary64 number


def floor_log10_pow2(e):
    # 2^e has len(str(2^e)) digits for e >= 0; 2^-n = 5^n / 10^n.
    if e >= 0:
        return len(str(2**e)) - 1
    return len(str(5**-e)) - 1 + e


def ulp(x):
    """Spacing of binary64 numbers at x (normal, positive)."""
    e = 0
    while Fraction(2) ** (e + 1) <= x:
        e += 1
    while Fraction(2) ** e > x:
        e -= 1
    return Fraction(2) ** (e - 52)


def main():
    generator, gen_dir = sys.argv[1], sys.argv[2]
    r = subprocess.run([sys.executable, generator, "--check", gen_dir], capture_output=True, text=True)
    print(r.stdout.strip())
    if r.returncode != 0:
        fail("the checked-in headers differ from the generator's output")

    tables = open(os.path.join(gen_dir, "binary64_format_tables.h")).read()
    htu_text = open(os.path.join(gen_dir, "binary_to_string_htu.h")).read()

    mmax = [hexfloat(t) for t in array(tables, "__binary64_to_string_mmax_tbl")]
    if len(mmax) != 2098:
        fail("mmax has %d entries" % len(mmax))
    for i, x in enumerate(mmax):
        e = i - 1074
        limit = Fraction(10) ** (floor_log10_pow2(e) + 1) / Fraction(2) ** e
        if not (x < limit <= x + ulp(x)) or not (1 <= x < 16):
            fail("mmax entry E=%d is not the largest binary64 below 10^(K0+1)/2^E" % e)

    hi = [c_int(t) for t in array(tables, "__binary64_to_string_binary64_c_hi_tbl")]
    lo = [c_int(t) for t in array(tables, "__binary64_to_string_binary64_c_lo_tbl")]
    if len(hi) != 642 or len(lo) != 642:
        fail("multiplier tables have %d/%d entries" % (len(hi), len(lo)))
    exact_rows = 0
    for i in range(642):
        k = i - 324
        c = hi[i] << 64 | lo[i]
        if not (1 << 127 <= c < 1 << 128):
            fail("C[%d] is not a 128-bit number" % k)
            continue
        # the unique s with 2^127 <= 10^(17-K) 2^s < 2^128
        p = Fraction(10) ** (17 - k)
        s = 127 - (p.numerator.bit_length() - p.denominator.bit_length())
        while p * Fraction(2) ** s >= 1 << 128:
            s -= 1
        while p * Fraction(2) ** s < 1 << 127:
            s += 1
        exact = p * Fraction(2) ** s
        if abs(c - exact) > Fraction(1, 2):
            fail("C[%d] is not 10^(17-K) 2^s rounded to nearest" % k)
        if c == exact:
            exact_rows += 1
            if not -38 <= k <= 17:
                fail("C[%d] is unexpectedly exact" % k)
    if exact_rows != 56:
        fail("%d exact multipliers, not 56" % exact_rows)

    tens = [c_int(t) for t in array(tables, "tens")]
    if tens != [10**(18 - i) for i in range(19)] + [0]:
        fail("tens is wrong")
    bound = [c_int(t) for t in array(tables, "bound")]
    import struct
    for p, enc in enumerate(bound):
        if Fraction(struct.unpack("<d", struct.pack("<Q", enc))[0]) != 10**(18 - p):
            fail("bound[%d] is not 10^%d" % (p, 18 - p))

    recip32 = re.findall(r"\{0x([0-9a-f]+)u, (\d+)\}, // divides by 10\^(\d+)", tables)
    if [int(k) for _, _, k in recip32] != list(range(10)):
        fail("the 32-bit reciprocals do not cover 10^0 to 10^9")
    for m, shift, k in recip32:
        m, shift, d = int(m, 16), int(shift), 10**int(k)
        p = 30 + shift  # ((4 x m) >> 32) >> shift == (x m) >> p
        # x (m d - 2^p) < 2^p for every x < 2^30 keeps the floor exact.
        if not (m < 1 << 32 and m * d >= 1 << p and (1 << 30) * (m * d - (1 << p)) < 1 << p):
            fail("32-bit reciprocal of 10^%s does not divide exactly" % k)
        for x in {(1 << 30) - 1, 10**9, 10**9 - 1, d - 1, d, ((1 << 30) - 1) // d * d - 1, 0}:
            if x >= 0 and (((4 * x * m) >> 32) >> shift) != x // d:
                fail("32-bit reciprocal of 10^%s fails at %d" % (k, x))

    htu = [c_int(t) for t in array(htu_text, "__binary_to_string_htu_tbl")]
    if len(htu) != 1000 or any(htu[n] != int("%03d" % n, 16) for n in range(1000)):
        fail("__binary_to_string_htu_tbl is wrong")

    ascii3 = [c_int(t) for t in array(htu_text, "__binary_to_string_ascii3_tbl")]
    if len(ascii3) != 1000 or any((ascii3[n] & 0xFFFFFF).to_bytes(3, "little") != b"%03d" % n
                                  or ascii3[n] >> 24 != len(("%03d" % n).rstrip("0")) for n in range(1000)):
        fail("__binary_to_string_ascii3_tbl is wrong")
    for n, v in ((0, 0x00303030), (7, 0x03373030), (120, 0x02303231), (999, 0x03393939)):
        if ascii3[n] != v:
            fail("ascii3 row %d" % n)
    exponent = [c_int(t) for t in array(htu_text, "__binary_to_string_exponent_tbl")]
    if len(exponent) != 1000 or any(exponent[n].to_bytes(4, "little").rstrip(b"\0") != b"%02d" % n
                                     for n in range(1000)):
        fail("__binary_to_string_exponent_tbl is wrong")

    # Rows worth naming.
    named_mmax = {-1: 1.9999999999999998, 0: 9.999999999999998, 3: 1.2499999999999998, 4: 6.249999999999999,
                  52: 2.2204460492503126, -1074: 2.024022533073106, 1023: 1.1125369292536005}
    for e, v in named_mmax.items():
        if float(mmax[e + 1074]) != v:
            fail("mmax row E=%d" % e)
    named_c = {17: (0x8000000000000000, 0), 0: (0xB1A2BC2EC5000000, 0), -1: (0xDE0B6B3A76400000, 0),
               18: (0xCCCCCCCCCCCCCCCC, 0xCCCCCCCCCCCCCCCD), 100: (0x9B69DBE1B548CE7C, 0xC986AFBE3EE11ABA),
               308: (0x9FAACF3DF73609B1, 0x77B191618C54E9AD), -324: (0xDB68C2CA82ED2A05, 0xA67398DB9F6820E1)}
    for k, (h, l) in named_c.items():
        if (hi[k + 324], lo[k + 324]) != (h, l):
            fail("C row K=%d" % k)
    for n, v in ((7, 0x007), (42, 0x042), (999, 0x999)):
        if htu[n] != v:
            fail("htu row %d" % n)
    for n, v in ((7, 0x3730), (42, 0x3234), (308, 0x383033)):
        if exponent[n] != v:
            fail("exponent row %d" % n)

    print("%d mmax, %d multiplier, %d tens, %d bound, %d reciprocal, %d htu entries checked; %d failures"
          % (len(mmax), len(hi), len(tens), len(bound), len(recip32), len(htu), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
