#!/usr/bin/env python3
"""Checks the power-of-ten tables of the binary32 and binary64 parsers: the
generator still writes exactly the checked-in headers, every entry equals an
independent exact recomputation (10^e scaled by a power of two found by
comparison, rounded to nearest with ties to even), the telling rows hold, and
the entries are exact for e = 0..13 (float; 14 is the one tie, rounded to
even) and e = 0..27 (double) and inexact elsewhere.

Usage: check_tables.py GENERATOR GENERATED_DIR
"""

import os
import re
import subprocess
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from exponent_estimates import floor_log2_pow10  # noqa: E402  (the estimate the parsers compile)

TELLING = {
    "float": {-64: 0xA87FEA28, -1: 0xCCCCCCCD, 0: 0x80000000, 1: 0xA0000000, 13: 0x9184E72A,
              14: 0xB5E620F4, 38: 0x96769951},
    "double": {-343: 0xBF29DCABA82FDEAE, -1: 0xCCCCCCCCCCCCCCCD, 0: 0x8000000000000000,
               1: 0xA000000000000000, 19: 0x8AC7230489E80000, 28: 0x813F3978F8940984,
               309: 0xB201833B35D63F73},
}
SHAPE = {"float": (32, -64, 38, range(0, 14), [14]), "double": (64, -343, 309, range(0, 28), [])}
F_TELLING = {-343: -1140, -1: -4, 0: 0, 1: 3, 19: 63, 28: 93, 309: 1026}


def expected(e, bits):
    x = Fraction(10) ** e
    scale = 0
    while x * Fraction(2) ** scale >= 2 ** bits:
        scale -= 1
    while x * Fraction(2) ** scale < 2 ** (bits - 1):
        scale += 1
    y = x * Fraction(2) ** scale
    q = y.numerator // y.denominator
    rest = y - q
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and q & 1):
        q += 1
    return q, rest == 0, rest == Fraction(1, 2)


def main(generator, directory):
    failures = 0
    for name, filename in (("float", "string_to_float_tbl.h"), ("double", "string_to_double_tbl.h")):
        path = "%s/%s" % (directory, filename)
        text = open(path).read()
        regenerated = subprocess.run([sys.executable, generator, name], capture_output=True, text=True,
                                     check=True).stdout
        if regenerated != text:
            print("FAIL %s differs from the generator's output" % path)
            failures += 1
        bits, lo, hi, exact_range, ties = SHAPE[name]
        body = re.search(r"__string_to_%s_tbl\[(\d+)\] = \{([^}]*)\}" % name, text)
        values = [int(v, 16) for v in re.findall(r"0x([0-9A-F]+)", body.group(2))]
        if int(body.group(1)) != hi - lo + 1 or len(values) != hi - lo + 1:
            print("FAIL %s: %d entries" % (name, len(values)))
            failures += 1
            continue
        for e in range(lo, hi + 1):
            q, exact, tie = expected(e, bits)
            got = values[e - lo]
            if got != q:
                print("FAIL %s entry %d: %X, expected %X" % (name, e, got, q))
                failures += 1
            if exact != (e in exact_range) or tie != (e in ties):
                print("FAIL %s entry %d: exact %s tie %s" % (name, e, exact, tie))
                failures += 1
            f = floor_log2_pow10(e)
            if not (Fraction(2) ** f <= Fraction(10) ** e < Fraction(2) ** (f + 1)):
                print("FAIL f(%d) = %d" % (e, f))
                failures += 1
        for e, v in TELLING[name].items():
            if values[e - lo] != v:
                print("FAIL %s telling row %d" % (name, e))
                failures += 1
    for e, f in F_TELLING.items():
        if floor_log2_pow10(e) != f:
            print("FAIL f(%d)" % e)
            failures += 1
    print("%d passed, %d failed" % (756 - failures if failures < 756 else 0, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
