#!/usr/bin/env python3
"""Exact halfway and near-halfway x87 extended values, as a table of cases.

    gen_halfway_cases.py [--seed N] > halfway_cases.inc   write the table
    gen_halfway_cases.py --check halfway_cases.inc        verify a table: every
        case against the exact model, and the whole against a fresh run

An x87 extended value is m * 2^e with a 64-bit significand m (e = -16445 for
the subnormals). Scaled by a power of ten, y = m * 2^e / 10^k, it lies
exactly halfway between two decimal strings when y - 1/2 is an integer, and
near halfway when y - 1/2 is within a tiny distance of one. All arithmetic
here is on Python integers and fractions, so every classification is exact.

The cases, each for %e (p significant digits, p = 1..28, the %e
precision being p - 1) and for %f (precision P = 0..45):

 - ties by construction: q * 2^-n with q odd has exactly n digits after the
   point, the last one a 5, so it is a %f tie at precision n - 1 and an %e
   tie at one digit less than its significant digits; integers
   (2a + 1) * 5^(t+1) * 2^t = (10a + 5) * 10^t are %e ties too;
 - near ties found by search: for a binary exponent e and a decimal scale k,
   the significands m whose residue r(m) = (2 m A - B) mod 2B (with
   y = m A / B) is smallest above 0 (y just above a midpoint) or largest
   below 2B (just below), over the whole significand range; and with
   r(m) = 2 m A mod 2B the values just beside a decimal of the kept length,
   where the directed roundings change their digits. The search is
   exact: the smallest x >= 0 with (a x mod M) in a window [L, R] follows
   from the same question for (M mod a, a), a Euclid-like descent
   (first_in_window);
 - for 17 to 28 digits, cases at a spread of distances (2^-20 to 2^-44 of a
   unit), on both sides of any error window of a generator's product;
 - (the test adds the neighbours one unit in the last place either side of
   every tie).

Every case carries the text round-to-nearest (ties to even) gives; the test
checks it against glibc's snprintf (so the model and the oracle agree) and
the library against glibc in all four rounding directions.
"""

import argparse
import io
import random
import re
import sys
from fractions import Fraction

sys.setrecursionlimit(10000)
if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)

BIAS = 16383
MIN_E = -16445  # exponent of the significand's last bit for subnormals
MAX_P_E = 28  # %e significant digits
MAX_P_F = 45  # %f precision


# --- the exact model -------------------------------------------------------

def value(top, sig):
    """The exact value of a canonical finite encoding (sign, biased exponent
    and 64-bit significand)."""
    exp = top & 0x7FFF
    v = Fraction(sig) * Fraction(2) ** ((exp if exp else 1) - BIAS - 63)
    return -v if top & 0x8000 else v


def encode(m, e, negative):
    """(top, sig) of m * 2^e, m > 0; normalised, or subnormal when below the
    normal range. The value must be exactly representable."""
    while m < (1 << 63) and e > MIN_E:
        m <<= 1
        e -= 1
    while m >= (1 << 64):
        assert m & 1 == 0, "not representable"
        m >>= 1
        e += 1
    assert e >= MIN_E and m < (1 << 64)
    exp = e + 63 + BIAS if m >= (1 << 63) else 0
    assert 0 <= exp < 0x7FFF
    if exp == 0:
        assert e == MIN_E
    return (0x8000 if negative else 0) | exp, m


def round_half_even(q):
    """The integer nearest to the non-negative fraction q, ties to even."""
    n, r = divmod(q.numerator, q.denominator)
    twice = 2 * r
    if twice > q.denominator or (twice == q.denominator and n & 1):
        n += 1
    return n


def decimal_exponent(v):
    """floor(log10(v)) of a positive fraction."""
    k = (v.numerator.bit_length() - v.denominator.bit_length()) * 30103 // 100000
    while Fraction(10) ** k > v:
        k -= 1
    while Fraction(10) ** (k + 1) <= v:
        k += 1
    return k


def text_e(v, precision):
    """snprintf("%.*Le") of an exact value, rounded to nearest, ties to even."""
    sign = "-" if v < 0 else ""
    v = abs(v)
    if v == 0:
        digits, x = "0" * (precision + 1), 0
    else:
        x = decimal_exponent(v)
        n = round_half_even(v / Fraction(10) ** (x - precision))
        if n == 10 ** (precision + 1):
            n //= 10
            x += 1
        digits = str(n)
    body = digits[0] + ("." + digits[1:] if precision else "")
    return "%s%se%s%02d" % (sign, body, "-" if x < 0 else "+", abs(x))


def text_f(v, precision):
    """snprintf("%.*Lf") of an exact value, rounded to nearest, ties to even."""
    sign = "-" if v < 0 else ""
    digits = str(round_half_even(abs(v) * 10 ** precision)).rjust(precision + 1, "0")
    if precision:
        digits = digits[:-precision] + "." + digits[-precision:]
    return sign + digits


def scaled(v, conv, precision):
    """v scaled so that the digits kept are its integer part."""
    v = abs(v)
    if conv == "f":
        return v * 10 ** precision
    return v / Fraction(10) ** (decimal_exponent(v) - precision)


def classify(v, conv, precision):
    """Where the value lies beyond the kept digits, with the distance in units
    of the last kept digit: 't' exactly one half after them, 'a' or 'b' just
    above or below a half (nearer to it than to a decimal of the kept
    length), 'u' or 'd' just above or below such a decimal (the boundaries of
    the directed roundings), 'x' on one."""
    y = scaled(v, conv, precision)
    f = y - (y.numerator // y.denominator)
    half = f - Fraction(1, 2)
    if half == 0:
        return "t", half
    if f == 0:
        return "x", f
    if abs(half) <= min(f, 1 - f):
        return ("a" if half > 0 else "b"), abs(half)
    return ("u", f) if f < Fraction(1, 2) else ("d", 1 - f)


# --- the exact search ------------------------------------------------------

def first_in_window(a, M, L, R):
    """The smallest x >= 0 with L <= (a x mod M) <= R (0 <= L <= R < M), or
    None. When no multiple of a lies in [L, R] below M, any solution wraps:
    a x - M y in [L, R] for some y >= 1, which asks for a multiple of a in
    [M y + L, M y + R], that is (M y mod a) in [a - R mod a, a - L mod a], a
    window that does not wrap since [L, R] holds no multiple of a; the
    smallest y gives the smallest x. The moduli fall as in Euclid's
    algorithm."""
    a %= M
    if L == 0:
        return 0
    if a == 0:
        return None
    x = -(-L // a)
    if a * x <= R:
        return x
    y = first_in_window(M % a, a, a - R % a, a - L % a)
    if y is None:
        return None
    x = -(-(M * y + L) // a)
    assert L <= a * x - M * y <= R
    return x


def first_affine(a, b, M, L, R):
    """The smallest x >= 0 with L <= ((a x + b) mod M) <= R."""
    lo, hi = (L - b) % M, (R - b) % M
    if lo <= hi:
        return first_in_window(a, M, lo, hi)
    found = [x for x in (first_in_window(a, M, lo, M - 1), first_in_window(a, M, 0, hi)) if x is not None]
    return min(found) if found else None


def near_ties(e, m_lo, m_hi, k, target="half", spectrum=()):
    """The significands m in [m_lo, m_hi) whose y = m 2^e / 10^k is closest
    above and below a midpoint (target "half"; one each, or fewer, exact ties
    left out) or an integer (target "grid"; exact values left out); and for
    each d of the spectrum one within 2^-d of a unit, where a generator whose
    error window is narrower than 2^-d must decide the side itself."""
    A = 2 ** max(e, 0) * 10 ** max(-k, 0)
    B = 2 ** max(-e, 0) * 10 ** max(k, 0)
    M, a = 2 * B, 2 * A
    b = (a * m_lo - (B if target == "half" else 0)) % M  # r(m_lo)
    count = m_hi - m_lo
    w_max = M // 16  # further away is no near case
    found = []
    for side in ("a", "b") if w_max else ():
        def search(w):
            window = (1, w) if side == "a" else (M - w, M - 1)
            x = first_affine(a, b, M, *window)
            return x if x is not None and x < count else None
        w = min(max(1, M // count), w_max)
        x = search(w)
        while x is None and w < w_max:
            w = min(4 * w, w_max)
            x = search(w)
        if x is None:
            continue
        for _ in range(12):  # narrow the window while a solution remains
            if w == 1:
                break
            x2 = search(w // 2)
            if x2 is None:
                break
            w, x = w // 2, x2
        found.append(m_lo + x)
        for d in spectrum:
            if M >> d > w:
                x = search(M >> d)
                if x is not None and m_lo + x not in found:
                    found.append(m_lo + x)
    return found


def pow2(e):
    return Fraction(2) ** e


def ceil_fraction(q):
    return -(-q.numerator // q.denominator)


def e_searches(E, p):
    """For the binade [2^E, 2^(E+1)) (or the subnormal significands [2^j,
    2^(j+1)) when E < -16382) and p significant digits: (e, m_lo, m_hi, k)
    for each decimal exponent the binade meets."""
    if E >= -16382:
        e, lo, hi = E - 63, 1 << 63, 1 << 64
    else:
        j = E + 16445
        e, lo, hi = MIN_E, 1 << j, 1 << (j + 1)
    out = []
    x_lo = decimal_exponent(lo * pow2(e))
    x_hi = decimal_exponent((hi - 1) * pow2(e))
    for X in range(x_lo, x_hi + 1):
        m_lo = max(lo, ceil_fraction(Fraction(10) ** X / pow2(e)))
        m_hi = min(hi, ceil_fraction(Fraction(10) ** (X + 1) / pow2(e)))
        if m_lo < m_hi:
            out.append((e, m_lo, m_hi, X - p + 1))
    return out


# --- the table ---------------------------------------------------------------

def expected_text(top, sig, conv, precision):
    v = value(top, sig)
    return text_e(v, precision) if conv == "e" else text_f(v, precision)


def make_case(top, sig, conv, precision):
    kind, distance = classify(value(top, sig), conv, precision)
    return (top, sig, conv, precision, kind, expected_text(top, sig, conv, precision), distance)


def digits_of(n):
    return len(str(n))


def tie_cases(rng):
    cases = []
    # %e ties q * 2^-n: N = q * 5^n has p + 1 digits, the last a 5.
    for p in range(1, MAX_P_E + 1):
        for n in list(range(1, 2 * p + 4)) * 2:
            lo, hi = 10 ** p, 10 ** (p + 1)
            q_lo = max(1, -(-lo // 5 ** n))
            q_hi = min((1 << 64) - 1, (hi - 1) // 5 ** n)
            if q_lo > q_hi:
                continue
            q = rng.randrange(q_lo, q_hi + 1) | 1
            if q > q_hi or digits_of(q * 5 ** n) != p + 1:
                continue
            cases.append(make_case(*encode(q, -n, rng.random() < 0.3), "e", p - 1))
        # integer ties (10a + 5) * 10^t, odd part (2a + 1) * 5^(t+1) below 2^64
        for t in range(0, 28, 3):
            a_lo, a_hi = 10 ** (p - 1), 10 ** p - 1
            a_max = min(a_hi, (((1 << 64) - 1) // 5 ** (t + 1) - 1) // 2)
            if a_max < a_lo:
                break
            for a in {a_max, rng.randrange(a_lo, a_max + 1)}:
                m = (2 * a + 1) * 5 ** (t + 1)
                cases.append(make_case(*encode(m, t, rng.random() < 0.3), "e", p - 1))
    # %f ties q * 2^-(P+1) with q of every length.
    for P in range(0, MAX_P_F + 1):
        for bits in list(range(1, 65, 6)) + [64]:
            q = (rng.getrandbits(bits) | (1 << (bits - 1)) | 1) if bits > 1 else 1
            cases.append(make_case(*encode(q, -(P + 1), rng.random() < 0.3), "f", P))
    return cases


def binades_e(rng):
    """Binary exponents searched for %e: all near 1, a spread over the whole
    range, the top and the subnormals."""
    near = list(range(-80, 81, 11))
    spread = list(range(-16382, 16384, 1499))
    edges = [16383, 16382, 16300, -16382, -16381]
    sub = [-16445 + j for j in (0, 5, 40, 62)]
    return sorted(set(near + spread + edges + sub))


def search_cases(rng):
    cases = []
    for p in range(1, MAX_P_E + 1):
        for E in binades_e(rng):
            if E < -16382 and p > 3 and E - -16445 < 10 and rng.random() < 0.8:
                continue
            for e, m_lo, m_hi, k in e_searches(E, p):
                targets = ("half", "grid") if (E + p) % 2 == 0 else ("half",)
                spectrum = (20, 32, 44) if p >= 17 and (E + p) % 2 == 1 else ()
                for m in [m for t in targets for m in near_ties(e, m_lo, m_hi, k, t, spectrum)]:
                    top, sig = encode(m, e, rng.random() < 0.3)
                    cases.append(make_case(top, sig, "e", p - 1))
    # %f: x = m 2^e with P fraction digits, magnitudes up to about 10^(40-P).
    for P in range(0, MAX_P_F + 1):
        top_e = max(-60, int((40 - P) * 3.32))
        for E in sorted(set([-int(P * 3.32) - 2, -1, 0, 1, 10, 30, 63, 64, 100, top_e] + [rng.randrange(-int(P * 3.32) - 4, top_e + 1) for _ in range(3)])):
            if E > top_e:
                continue
            e = E - 63
            for m in near_ties(e, 1 << 63, 1 << 64, -P) + near_ties(e, 1 << 63, 1 << 64, -P, "grid"):
                top, sig = encode(m, e, rng.random() < 0.3)
                cases.append(make_case(top, sig, "f", P))
    return cases


def distance_note(kind, distance):
    """The distance from the half or the decimal, as a power of two."""
    if kind == "t":
        return ""
    return " // 2^%d" % (distance.numerator.bit_length() - distance.denominator.bit_length())


def write_table(cases, seed, out):
    out.write("// Generated by tests/float_format_ld_oracle/gen_halfway_cases.py --seed %d; do not edit.\n" % seed)
    out.write("// {sign and biased exponent, significand, conversion, precision, kind, nearest text}\n")
    out.write("// kind (exact model): t exact tie, a/b just above/below half a unit of the last digit,\n")
    out.write("// u/d just above/below a decimal of that many digits; the comment gives the distance\n")
    out.write("// from the half or the decimal, in units of the last digit\n")
    for top, sig, conv, precision, kind, text, distance in cases:
        out.write('{0x%04X, 0x%016XULL, \'%s\', %d, \'%s\', "%s"},%s\n'
                  % (top, sig, conv, precision, kind, text, distance_note(kind, distance)))


LINE = re.compile(r'\{0x([0-9A-F]{4}), 0x([0-9A-F]{16})ULL, \'([ef])\', (\d+), \'([tabud])\', "([^"]*)"\},')


def check_table(path):
    bad = 0
    count = 0
    with open(path) as f:
        for line in f:
            if line.startswith("//"):
                continue
            mt = LINE.match(line)
            if not mt:
                print("unreadable line: %s" % line.rstrip())
                bad += 1
                continue
            top, sig = int(mt.group(1), 16), int(mt.group(2), 16)
            conv, precision, kind, text = mt.group(3), int(mt.group(4)), mt.group(5), mt.group(6)
            count += 1
            want_kind, _ = classify(value(top, sig), conv, precision)
            want_text = expected_text(top, sig, conv, precision)
            if want_kind != kind or want_text != text:
                print("wrong case %s: model says %s %s" % (line.rstrip(), want_kind, want_text))
                bad += 1
    print("%d cases checked, %d wrong" % (count, bad))
    return 1 if bad or count == 0 else 0


def self_test():
    """first_in_window against brute force on small moduli."""
    rng = random.Random(1)
    for _ in range(3000):
        M = rng.randrange(1, 300)
        a = rng.randrange(0, 2 * M)
        L = rng.randrange(0, M)
        R = rng.randrange(L, M)
        want = next((x for x in range(2 * M + 2) if L <= (a * x) % M <= R), None)
        got = first_in_window(a, M, L, R)
        assert got == want, (a, M, L, R, got, want)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=13)
    ap.add_argument("--check", metavar="TABLE")
    args = ap.parse_args()
    self_test()
    if args.check:
        status = check_table(args.check)
        with open(args.check) as f:
            seed = int(re.search(r"--seed (\d+)", f.readline()).group(1))
        fresh = io.StringIO()
        write_table(generate(seed), seed, fresh)
        with open(args.check) as f:
            if f.read() != fresh.getvalue():
                print("the table differs from what gen_halfway_cases.py --seed %d writes" % seed)
                status = 1
        return status
    write_table(generate(args.seed), args.seed, sys.stdout)
    return 0


def generate(seed):
    rng = random.Random(seed)
    return tie_cases(rng) + search_cases(rng)


if __name__ == "__main__":
    sys.exit(main())
