#!/usr/bin/env python3
"""Differential test of __ZEB_string_to_float, __ZEB_string_to_double,
__ZEB_str_to_f and __ZEB_str_to_d against the exact model (model.py), in the
four rounding directions, and against glibc strtof/strtod as a second check.

For every input and direction the value bits, the end offset, ERANGE and the
raised flags (inexact, underflow, overflow) must equal the model's. glibc's
result must equal ours, or lie one unit away exactly where the model's result
differs from the correctly rounded value of the whole text (the documented
approximation and the truncation of dropped digits).

Usage: model_test.py HARNESS [--cases N] [--seed S]
"""

import argparse
import random
import subprocess
import sys
import time
from fractions import Fraction

import model as M


# ---- corpus -------------------------------------------------------------------

FRONT_END_TEXTS = [
    b"  -1.5e3", b"", b"   ", b"-", b"+.", b"abc", b".5", b"5.", b"5.e2", b"1.2.3", b"0x1p3",
    b"InFiNiTy", b"infinit", b"-inf", b"+INF", b"infinityx", b"nan", b"-NaN", b"nan(0x5)", b"nan(12ab)",
    b"nan(1-2)", b"nan(", b"nan()", b"nan(0x)", b"nan(077)", b"nan(08)", b"nan(_)", b"nan(123456789012345678901234)",
    b"nan(0xFFFFFFFFFFFFFFFFF)", b"nan(Zz_9)", b"nan(-5)", b"-0", b"-0.000e5", b"0e99999999", b"1e", b"1e+",
    b"1e-", b"1E5", b"1e00000001", b"1e-00000001", b"1e-0000000000000001", b"1e0000000000", b"1e12345678",
    b"1e-12345678", b"1e1234567", b"1e-1234567", b"1e38", b"1e39", b"1e-64", b"1e-65", b"12345678901",
    b"0." + b"0" * 70 + b"1", b"1" + b"0" * 70 + b"e-5", b"1.00000005960464477539062500000001",
    b"1" * 19 + b"0" * 381, b"\t\n\v\f\r 42", b"+-1", b"--1", b" + 1", b"..5", b".", b".e5", b"-.5e-1",
    b"0.0000000000000000000000000000000000000000000000000012345", b"00000000000000000000000001",
    b"1e+0000000000000000000038", b"1.5e-0", b"3.4028235e38", b"3.4028236e38", b"-3.4028236e38",
    b"4e38", b"1.17549435e-38", b"1.4e-45", b"1e-45", b"7.0e-46", b"7.1e-46", b"1.17549424e-38",
    b"2.2250738585072014e-308", b"4.9e-324", b"2.4703282292062328e-324", b"2.4703282292062327e-324",
    b"1.7976931348623157e308", b"1.7976931348623158e308", b"1.7976931348623159e308", b"1e22", b"1e23",
    b"8811972863263e-25", b"0.5", b"31815.25", b"0.3", b"16777217", b"1079e25", b"0.1",
    b"2225073858507201012e-326", b"1e309", b"1e310", b"1e-343", b"1e-344", b"123e-345",
    b"97969921e-316", b"49406564584124654423.E-343", b"-97969921e-316", b"-49406564584124654423.E-343",
]

COUNTED_CASES = [
    (b"000123", 6, -2), (b"12x", 3, 0), (b"", 0, 0), (b"5", 0, 0), (b"5", -1, 0), (b"123", -5, 7),
    (b"0000", 2, 5), (b"0000", 4, 5), (b"00001", 4, 5), (b"1" * 45, 45, -20), (b"9" * 45, 45, 280),
    (b"1", 1, 2147483647), (b"1", 1, -2147483647 - 1), (b"1" * 30, 30, 2147483640),
    (b"1" * 30, 30, -2147483647 - 1), (b"1" * 30, 30, -360), (b"0" * 40 + b"7", 41, -45), (b"10", 2, 37),
    (b"10", 2, 38), (b"1", 1, 38), (b"1", 1, 39), (b"1", 1, -64), (b"1", 1, -65), (b"1", 1, 309),
    (b"1", 1, 310), (b"1", 1, -343), (b"1", 1, -344), (b"1234567891", 10, 29), (b"1234567891", 10, 28),
    (b"97969921", 8, -316), (b"49406564584124654423", 20, -343),
]

# Binary64 subnormals whose P has only zeros below the last place while the
# low half L of the product does not: inexact, rounded as below half. The
# text, its counted spelling, and per direction (nearest, upward, downward,
# toward zero) the bits and flags.
LOW_HALF_CASES = [
    (b"97969921e-316", b"97969921", -316,
     [(0x00070B77A191C781, M.INEXACT), (0x00070B77A191C782, M.INEXACT),
      (0x00070B77A191C781, M.INEXACT), (0x00070B77A191C781, M.INEXACT)]),
    (b"49406564584124654423.E-343", b"49406564584124654423", -343,
     [(0x0000000000000001, M.INEXACT), (0x0000000000000002, M.INEXACT),
      (0x0000000000000001, M.INEXACT), (0x0000000000000001, M.INEXACT)]),
]


def check_low_half_cases():
    """The model against the table, for the text, the counted spelling and
    the negated text (upward and downward swap)."""
    failures = []
    mirror = {M.UPWARD: M.DOWNWARD, M.DOWNWARD: M.UPWARD}
    for text, digits, exponent, want in LOW_HALF_CASES:
        for m, mode in enumerate(M.MODES):
            neg_bits, neg_flags = want[M.MODES.index(mirror.get(mode, mode))]
            for what, result, expect in (
                    ("text", M.parse_text(M.BINARY64, text, mode), want[m]),
                    ("counted", M.parse_counted(M.BINARY64, digits, len(digits), exponent, mode), want[m]),
                    ("negated", M.parse_text(M.BINARY64, b"-" + text, mode),
                     (M.BINARY64.sign_bit | neg_bits, neg_flags))):
                if (result[0], result[3]) != expect:
                    failures.append("model %s %r %s: bits %x flags %d, table %x flags %d"
                                    % (what, text, mode, result[0], result[3], expect[0], expect[1]))
    return failures


def digits_of(x, n, direction):
    """n significant decimal digits of the positive Fraction x, truncated
    (direction 0) or rounded up (1), as (digit string, exponent)."""
    k = 0
    while Fraction(10) ** k > x:
        k -= 1
    while Fraction(10) ** (k + 1) <= x:
        k += 1
    scaled = x * Fraction(10) ** (n - 1 - k)
    q = scaled.numerator // scaled.denominator
    if direction and q != scaled:
        q += 1
    return str(q).encode(), k - n + 1


def spell(digits, exp, rng):
    """A text of digits x 10^exp in a random but equivalent layout."""
    lead = b"0" * rng.choice((0, 0, 0, 1, 3))
    if rng.random() < 0.5 and len(digits) > 1:
        point = rng.randrange(0, len(digits) + 1)
        body = digits[:point] + b"." + digits[point:]
        exp += len(digits) - point
        if point == 0:
            body = b"0" + body if rng.random() < 0.5 else body
    else:
        body = digits
    trail = b"0" * rng.choice((0, 0, 1, 2))
    if trail and b"." in body:
        body += trail
    elif trail:
        body += trail
        exp -= len(trail)
    sign = rng.choice((b"", b"", b"-", b"+"))
    if exp == 0 and rng.random() < 0.5:
        return sign + lead + body
    letter = rng.choice((b"e", b"E"))
    esign = b"-" if exp < 0 else rng.choice((b"", b"+"))
    ezeros = b"0" * rng.choice((0, 0, 0, 2, 9))
    return sign + lead + body + letter + esign + ezeros + str(abs(exp)).encode()


def boundary_values(fmt):
    """Exact values at the edges of the format and of its regions."""
    two = Fraction(2)
    sub = two ** (fmt.emin - fmt.p + 1)
    normal = two ** fmt.emin
    values = [sub, sub / 2, sub * 3 / 2, normal, normal - sub, normal - sub / 2, normal + sub,
              fmt.max_finite, fmt.max_finite + two ** (fmt.emax - fmt.p) , two ** (fmt.emax + 1),
              fmt.max_finite - two ** (fmt.emax - fmt.p + 1), two ** (fmt.emin - 1), 2 * normal]
    for e in range(-4, 5):
        values.append(two ** (fmt.emin - fmt.p + e) * 3)
    return [v for v in values if v > 0]


def random_binary(fmt, rng):
    """A random finite value of the format, or a midpoint next to one."""
    e = rng.randrange(fmt.emin - fmt.p, fmt.emax)
    m = rng.randrange(2 ** (fmt.p - 1), 2 ** fmt.p)
    x = m * Fraction(2) ** (e - fmt.p + 1)
    if rng.random() < 0.5:
        x += Fraction(2) ** (e - fmt.p)  # the midpoint above
    return x


def corpus(cases, rng):
    texts = list(FRONT_END_TEXTS)
    counted = list(COUNTED_CASES)
    for fmt in (M.BINARY32, M.BINARY64):
        for x in boundary_values(fmt):
            for n in (6, 8, 9, 10, 16, 17, 18, 19, 20, 25, 40):
                for direction in (0, 1):
                    d, e = digits_of(x, n, direction)
                    texts.append(spell(d, e, rng))
                    counted.append((d, len(d), e))
        for lo_hi in (fmt.table_lo, fmt.table_hi):
            for i in range(lo_hi - 2, lo_hi + 3):
                for n in (1, 3, fmt.kept, fmt.kept + 3):
                    d = str(rng.randrange(10 ** (n - 1), 10 ** n)).encode()
                    texts.append(spell(d, i, rng))
                    counted.append((d, len(d), i - max(0, n - fmt.kept)))
    # Exactly representable halfway integers (2^p + odd) and small binary fractions.
    for p in (24, 53):
        for k in range(0, 12):
            texts.append(str(2 ** (p + k) + 2 ** k).encode())
            texts.append(str(2 ** (p + k) + 3 * 2 ** k).encode())
    while len(texts) + len(counted) < cases:
        r = rng.random()
        fmt = rng.choice((M.BINARY32, M.BINARY64))
        if r < 0.4:  # near a rounding boundary of the format
            x = random_binary(fmt, rng)
            n = rng.choice((fmt.kept - 2, fmt.kept - 1, fmt.kept, fmt.kept, fmt.kept + 1, 25, 45))
            d, e = digits_of(x, n, rng.randrange(2))
        elif r < 0.75:  # random digits at a random magnitude
            n = rng.randrange(1, 46)
            d = str(rng.randrange(10 ** (n - 1), 10 ** n)).encode()
            span = (-50, 40) if fmt is M.BINARY32 else (-345, 311)
            e = rng.randrange(*span) - n + 1
        else:  # few digits (the common case of short texts)
            n = rng.randrange(1, 8)
            d = str(rng.randrange(1, 10 ** n)).encode()
            e = rng.randrange(-12, 12)
        if rng.random() < 0.75:
            texts.append(spell(d, e, rng))
        else:
            zeros = b"0" * rng.choice((0, 0, 1, 5))
            junk = rng.choice((b"", b"", b"x", b"5"))
            data = zeros + d + junk
            length = len(zeros) + len(d) + (len(junk) if junk == b"x" else 0)
            if rng.random() < 0.1:
                length = rng.randrange(0, length + 1)
            counted.append((data, length, e))
    return texts, counted


# ---- running and comparing ------------------------------------------------------

def ordered(fmt, bits):
    """Bits as a monotone integer (negative values below zero)."""
    return -(bits & ~fmt.sign_bit) if bits & fmt.sign_bit else bits


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("harness")
    ap.add_argument("--cases", type=int, default=12000)
    ap.add_argument("--seed", type=int, default=20240611)
    ap.add_argument("--p-alone", action="store_true",
                    help="model the binary64 subnormal path that looks at P alone (the table cases then fail)")
    args = ap.parse_args()
    M.LOW_HALF_STICKY = not args.p_alone
    rng = random.Random(args.seed)
    texts, counted = corpus(args.cases, rng)

    inputs, scans = [], []
    for t in texts:
        s32, s64 = M.scan_text(M.BINARY32, t), M.scan_text(M.BINARY64, t)
        g = M.glibc_text(s64).hex() if s64.kind == "number" else "-"
        inputs.append("T %s %s" % (t.hex() or "-", g))
        scans.append((t, None, s32, s64))
    for data, length, exp in counted:
        s32 = M.scan_counted(M.BINARY32, data, length, exp)
        s64 = M.scan_counted(M.BINARY64, data, length, exp)
        inputs.append("C %s %d %d %s" % (data.hex() or "-", length, exp, M.glibc_text(s64).hex()))
        scans.append((data, (length, exp), s32, s64))

    start = time.time()
    run = subprocess.run([args.harness], input="\n".join(inputs) + "\n", capture_output=True, text=True)
    harness_time = time.time() - start
    if run.returncode != 0:
        print(run.stderr)
        print("harness failed with status %d" % run.returncode)
        return 1
    lines = run.stdout.splitlines()
    assert len(lines) == len(inputs), (len(lines), len(inputs))

    failures = check_low_half_cases()
    stats = {}  # (format, mode) -> [numbers, differ from correct rounding]
    for (data, counted_args, s32, s64), line in zip(scans, lines):
        fields = line.split()
        if fields[-1] != "1":
            failures.append("%r: a null end pointer changes the result" % data)
        for m, mode in enumerate(M.MODES):
            row = fields[10 * m:10 * m + 10]
            for f, (fmt, scan) in enumerate(((M.BINARY32, s32), (M.BINARY64, s64))):
                got = (int(row[4 * f], 16), int(row[4 * f + 1]), bool(int(row[4 * f + 2])), int(row[4 * f + 3]))
                want = M.finish(fmt, scan, mode)
                what = "%s(%r%s) %s" % (fmt.name, data, "" if counted_args is None else ", %d, %d" % counted_args,
                                        mode)
                if got != want:
                    failures.append("%s: got bits %x end %d erange %d flags %d, model %x end %d erange %d flags %d"
                                    % ((what,) + got + want))
                    continue
                correct = M.correctly_rounded(fmt, scan, mode)
                if correct is None:
                    continue
                glibc = int(row[8 + f], 16)
                st = stats.setdefault((fmt.name, mode), [0, 0])
                st[0] += 1
                if glibc != correct:
                    failures.append("%s: glibc %x, exact model %x" % (what, glibc, correct))
                differs = got[0] != correct
                st[1] += differs
                distance = abs(ordered(fmt, got[0]) - ordered(fmt, glibc))
                if distance > (1 if differs else 0):
                    failures.append("%s: %x is %d units from glibc %x" % (what, got[0], distance, glibc))

    print("inputs: %d terminated, %d counted; 4 directions; harness %.1f s" % (len(texts), len(counted),
                                                                             harness_time))
    for (name, mode), (n, d) in sorted(stats.items()):
        print("%-6s %-11s numbers %6d  one unit from correct rounding %5d (%.3f%%)" % (name, mode, n, d,
                                                                                     100.0 * d / max(n, 1)))
    for name in ("float", "double"):
        for region in ("overflow above the top binade", "overflow in the top binade", "normal",
                       "below half the smallest subnormal", "above half the smallest subnormal",
                       "just below the smallest normal", "subnormal fraction, exact",
                       "subnormal fraction, rounded", "subnormal fraction, low half only",
                       "beyond the table range", "below the table range"):
            # Out of reach of any input: an exact subnormal needs 41 zero
            # bits at the bottom of a binary32 product of an inexact entry,
            # and 64 + 12 at the bottom of the whole binary64 product V x T,
            # which has at most 63 + (trailing zeros of the entry, below 8
            # over the subnormal range); binary32 has no low half.
            unreachable = [("float", "subnormal fraction, exact"), ("float", "subnormal fraction, low half only")]
            if M.LOW_HALF_STICKY:
                unreachable.append(("double", "subnormal fraction, exact"))
            if not M.REGIONS.get((name, region)) and (name, region) not in unreachable:
                failures.append("%s: no input reached the region '%s'" % (name, region))
    for f in failures[:40]:
        print("FAIL " + f)
    print("%d passed, %d failed" % (len(inputs) * 8 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
