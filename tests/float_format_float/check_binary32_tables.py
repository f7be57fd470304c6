#!/usr/bin/env python3
"""Checks src/float_format/generated/binary32_tables.h: the generator still
writes exactly the checked-in file, every entry equals an independent exact
recomputation, and the telling rows hold.

Usage: check_binary32_tables.py GENERATOR CHECKED_IN_HEADER
"""

import re
import struct
import subprocess
import sys


def arrays(text):
    found = {}
    for name, body in re.findall(r"(\w+)\[\d+\] = \{(.*?)\};", text, re.S):
        found[name] = [int(v, 0) for v in re.findall(r"-?(?:0x[0-9A-F]+|\d+)", body)]
    return found


def floor_log10_pow2(p):
    # Largest k with 10^k <= 2^p, by exact comparison.
    k = (p * 30103) // 100000 - 2  # a little below log10(2) * p
    while _le_pow10(k + 1, p):
        k += 1
    return k


def _le_pow10(k, p):
    """10^k <= 2^p for integers of any sign."""
    num, den = 10 ** max(k, 0) * 2 ** max(-p, 0), 10 ** max(-k, 0) * 2 ** max(p, 0)
    return num <= den


def nearest_half_up(two_exp, ten_exp):
    num = 2 ** max(two_exp, 0) * 10 ** max(ten_exp, 0)
    den = 2 ** max(-two_exp, 0) * 10 ** max(-ten_exp, 0)
    return (2 * num + den) // (2 * den)  # floor(x + 1/2)


def largest_binary32_below(x):
    bits = struct.unpack("<I", struct.pack("<f", float(x)))[0]
    while struct.unpack("<f", struct.pack("<I", bits))[0] >= x:
        bits -= 1
    return bits


def main(generator, header):
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)
        return cond

    with open(header, encoding="ascii") as f:
        checked_in = f.read()
    fresh = subprocess.run([sys.executable, generator], check=True, capture_output=True, text=True).stdout
    check(fresh == checked_in, "generator output differs from the checked-in header")

    t = arrays(checked_in)
    f_tbl = t.get("__binary_to_string_F_tbl", [])
    hi = t.get("__binary_to_string_binary32_c_hi_tbl", [])
    lo = t.get("__binary_to_string_binary32_c_lo_tbl", [])
    sized = check(len(f_tbl) == len(hi) == len(lo) == 277, "table sizes")
    for i in range(277 if sized else 0):
        e = i - 22
        f = floor_log10_pow2(e - 150) - 1
        c = nearest_half_up(e - 86, -f)
        check(f_tbl[i] == f, f"F[{i}]")
        check(hi[i] == c >> 32 and lo[i] == c & 0xFFFFFFFF, f"C[{i}]")
        check(hi[i] < 2 ** 39, f"c_hi[{i}] below 2^39")
        # m * C / 2^64 for m in [2^23, 2^24) stays in [8.39e7, 1.68e9).
        check(2 ** 23 * c >= 83_886_080 * 2 ** 64 and 2 ** 24 * c < 1_680_000_000 * 2 ** 64, f"range of C[{i}]")
    check(t.get("tens", []) == [10 ** (9 - k) for k in range(10)] + [0], "tens")
    recips = t.get("tens_reciprocal", [])
    sized = check(len(recips) == 20, "tens_reciprocal size")
    for k in range(1, 10 if sized else 1):
        d, M, K = 10 ** (9 - k), recips[2 * k], recips[2 * k + 1]
        # floor(n M / 2^K) = floor(n / d) for all n < 10^9 when n (M d - 2^K) < 2^K.
        check(M == -(-(2 ** K) // d) and M < 2 ** 32 and (10 ** 9 - 1) * (M * d - 2 ** K) < 2 ** K,
              f"tens_reciprocal[{k}]")
        for n in (0, d - 1, d, 10 ** 9 - 1, 10 ** 9 - d, 10 ** 9 - d - 1, 123456789):
            check((n * M) >> K == n // d, f"tens_reciprocal[{k}] at {n}")
    check(t.get("bound", []) == [largest_binary32_below(10 ** (18 - p)) for p in range(7)], "bound")

    # Telling rows.
    row = lambda table, i: table[i] if i < len(table) else None
    check((row(f_tbl, 0), row(f_tbl, 149), row(f_tbl, 276)) == (-53, -8, 30), "F rows")
    check((row(hi, 0), row(lo, 0)) == (0x10B46C6CDD, 0x6E3E0829), "C[0]")
    check((row(hi, 149), row(lo, 149)) == (0xBEBC20000, 0) and 0xBEBC20000 << 32 == 10 ** 8 * 2 ** 41, "C[149]")
    check((row(hi, 276), row(lo, 276)) == (0x14484BFEEB, 0xC29F8634), "C[276]")
    bound = t.get("bound", [])
    as_int = lambda bits: None if bits is None else int(struct.unpack("<f", struct.pack("<I", bits))[0])
    check(as_int(row(bound, 0)) == 999999984306749440, "bound[0]")
    check(as_int(row(bound, 6)) == 999999995904, "bound[6]")

    for what in failures:
        print("FAIL:", what)
    print(f"{len(failures)} table checks failed" if failures else "every table entry verified")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
