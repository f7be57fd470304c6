"""Exact model of the binary32 and binary64 parsers, in rational arithmetic.

Independent of the C++ code: the scan is positional (the kept digits and the
position adjustment are read off the digit string, not accumulated digit by
digit), the tables are recomputed from 10^e, every rounding operation of the
cores is an exact IEEE rounding of a Fraction in a given direction, with the
flags that operation raises (x86 detects tininess after rounding), and the
regions are written in the terms of the binary32 core (c, lo, t) and of the
binary64 core (P, L) rather than in one generic form.

Results are tuples (bits, end offset, erange, flags); flags is a bit set of
INEXACT | UNDERFLOW | OVERFLOW.
"""

import re
from fractions import Fraction

INEXACT, UNDERFLOW, OVERFLOW = 1, 2, 4
NEAREST, UPWARD, DOWNWARD, TOWARDZERO = "nearest", "upward", "downward", "toward-zero"
MODES = (NEAREST, UPWARD, DOWNWARD, TOWARDZERO)
REGIONS = {}  # (format, region) -> number of conversions that took it


def took(fmt, region):
    REGIONS[(fmt.name, region)] = REGIONS.get((fmt.name, region), 0) + 1


# The binary64 subnormal path takes R = 0 as exact only when the low half L
# of the product is zero too; R = 0 with L != 0 rounds as below half. False
# models the variant that looks at P alone (truncated, no flag).
LOW_HALF_STICKY = True

INT_MAX = 2 ** 31 - 1
INT_MIN = -(2 ** 31)


class Format:
    def __init__(self, name, p, ebits, kept, lo, hi):
        self.name, self.p, self.ebits, self.kept = name, p, ebits, kept
        self.emax = 2 ** (ebits - 1) - 1
        self.emin = 1 - self.emax
        self.width = 1 + ebits + p - 1
        self.table_lo, self.table_hi = lo, hi
        self.max_finite = (2 ** p - 1) * Fraction(2) ** (self.emax - p + 1)
        self.sign_bit = 1 << (self.width - 1)
        self.inf_bits = (2 ** ebits - 1) << (p - 1)
        self.frac_mask = (1 << (p - 1)) - 1
        self.default_nan = self.inf_bits | (1 << (p - 2))


BINARY32 = Format("float", 24, 8, 9, -64, 38)
BINARY64 = Format("double", 53, 11, 19, -343, 309)


# ---- exact IEEE rounding --------------------------------------------------

def floor_log2(x):
    """floor(log2(x)) of a positive Fraction."""
    n, d = x.numerator, x.denominator
    e = n.bit_length() - d.bit_length()
    if (n << max(-e, 0)) < (d << max(e, 0)):
        e -= 1
    return e


def round_integer(q, mode, negative):
    """q >= 0 Fraction rounded to an integer magnitude in `mode` for a value
    of the given sign."""
    fl = q.numerator // q.denominator
    rest = q - fl
    if rest == 0:
        return fl
    if mode == NEAREST:
        if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and fl & 1):
            return fl + 1
        return fl
    if mode == TOWARDZERO:
        return fl
    up = (mode == UPWARD) != negative  # away from zero
    return fl + 1 if up else fl


def round_to(fmt, x, mode):
    """One IEEE rounding of the exact value x to fmt: (bits, flags)."""
    if x == 0:
        return (fmt.sign_bit if x < 0 else 0), 0  # not produced by the cores
    negative = x < 0
    a = -x if negative else x
    sign = fmt.sign_bit if negative else 0
    e = floor_log2(a)
    # Unbounded exponent: overflow and tininess are judged on this.
    q = round_integer(a / Fraction(2) ** (e - fmt.p + 1), mode, negative)
    unbounded = q * Fraction(2) ** (e - fmt.p + 1)
    if unbounded > fmt.max_finite:
        to_inf = mode == NEAREST or (mode == UPWARD and not negative) or (mode == DOWNWARD and negative)
        bits = fmt.inf_bits if to_inf else encode(fmt, fmt.max_finite)
        return sign | bits, OVERFLOW | INEXACT
    tiny = unbounded < Fraction(2) ** fmt.emin
    quantum = Fraction(2) ** max(e - fmt.p + 1, fmt.emin - fmt.p + 1)
    m = round_integer(a / quantum, mode, negative)
    r = m * quantum
    flags = 0
    if r != a:
        flags |= INEXACT
        if tiny:
            flags |= UNDERFLOW
    return sign | encode(fmt, r), flags


def encode(fmt, v):
    """Bits of a non-negative value representable in fmt (or 2^(emax+1): inf)."""
    if v == 0:
        return 0
    if v >= Fraction(2) ** (fmt.emax + 1):
        assert v == Fraction(2) ** (fmt.emax + 1)
        return fmt.inf_bits
    e = floor_log2(v)
    if e < fmt.emin:
        m = v / Fraction(2) ** (fmt.emin - fmt.p + 1)
        assert m.denominator == 1
        return int(m)
    m = v / Fraction(2) ** (e - fmt.p + 1)
    assert m.denominator == 1
    return ((e + fmt.emax) << (fmt.p - 1)) | (int(m) - 2 ** (fmt.p - 1))


def decode(fmt, bits):
    """Exact value of finite bits (for reports)."""
    sign = -1 if bits & fmt.sign_bit else 1
    bits &= ~fmt.sign_bit
    ef, fr = bits >> (fmt.p - 1), bits & fmt.frac_mask
    if ef == 0:
        return sign * fr * Fraction(2) ** (fmt.emin - fmt.p + 1)
    return sign * (fr + 2 ** (fmt.p - 1)) * Fraction(2) ** (ef - fmt.emax - fmt.p + 1)


# ---- tables -----------------------------------------------------------------

def floor_log2_pow10(e):
    return floor_log2(Fraction(10) ** e)


def table_entry(e, bits):
    x = Fraction(10) ** e * Fraction(2) ** (bits - 1 - floor_log2_pow10(e))
    return round_integer(x, NEAREST, False)


TABLE32 = {e: table_entry(e, 32) for e in range(-64, 39)}
TABLE64 = {e: table_entry(e, 64) for e in range(-343, 310)}


# ---- cores --------------------------------------------------------------------

def signed(negative, v):
    return -v if negative else v


def core32(V, i, negative, mode):
    fmt = BINARY32
    P = V * TABLE32[i]
    E = floor_log2_pow10(i) - 31
    while P < 2 ** 63:
        P <<= 1
        E -= 1
    c, lo = P >> 32, P & 0xFFFFFFFF
    sign = fmt.sign_bit if negative else 0
    if E > 64 or (E == 64 and c >= 0xFFFFFF00 and not (c == 0xFFFFFF00 and lo == 0)):
        took(fmt, "overflow above the top binade" if E > 64 else "overflow in the top binade")
        addend = 2 ** 104 if E > 64 else (2 ** 103 if c >= 0xFFFFFF80 else 2 ** 102)
        return round_to(fmt, signed(negative, fmt.max_finite + addend), mode)
    if E >= -189:
        took(fmt, "normal")
        A = (c >> 8) * 2 ** 40
        t = ((c & 0xFF) << 9) | (lo >> 23)
        if lo & 0x7FFFFF:
            t |= 1
        B = t * 2 ** 23
        S_bits, flags = round_to(fmt, signed(negative, Fraction(A + B)), mode)
        S = abs(decode(fmt, S_bits))
        return sign | encode(fmt, S * Fraction(2) ** E), flags
    tiny = Fraction(2) ** -125
    if E < -213 or (E == -213 and c == 0x80000000 and lo == 0):
        took(fmt, "below half the smallest subnormal")
        return round_to(fmt, signed(negative, tiny * tiny), mode)
    if E == -213:
        took(fmt, "above half the smallest subnormal")
        return round_to(fmt, signed(negative, tiny * Fraction(5, 4) * Fraction(2) ** -25), mode)
    if E == -190 and c >= 0xFFFFFF00:
        took(fmt, "just below the smallest normal")
        return round_to(fmt, signed(negative, (2 ** 23 - Fraction(1, 4)) * Fraction(2) ** -149), mode)
    k = -E - 149
    M, R, h = P >> k, P % 2 ** k, 2 ** (k - 1)
    took(fmt, "subnormal fraction, exact" if R == 0 else "subnormal fraction, rounded")
    if R == 0:
        return sign | M, 0
    d = Fraction(2) ** -26 if R < h else Fraction(2) ** -24 if R == h else Fraction(2) ** -24 + Fraction(2) ** -29
    S_bits, flags = round_to(fmt, signed(negative, 1 + M * Fraction(2) ** -23 + d), mode)
    S = abs(decode(fmt, S_bits))
    if S == 2:
        return sign | 0x00800000, flags
    return sign | int((S - 1) * 2 ** 23), flags


def core64(V, e, negative, mode):
    fmt = BINARY64
    s = 64 - V.bit_length()
    V <<= s
    E = floor_log2_pow10(e) - s + 1
    T = TABLE64[e]
    Vh, Vl, Th, Tl = V >> 32, V & 0xFFFFFFFF, T >> 32, T & 0xFFFFFFFF
    P = Vh * Th + ((((Vl * Th) >> 1) + ((Vh * Tl) >> 1)) >> 31)
    assert P < 2 ** 64
    if P < 2 ** 63:
        P <<= 1
        E -= 1
    L = (V * T) % 2 ** 64
    sign = fmt.sign_bit if negative else 0
    if E > 960 or (E == 960 and P > 0xFFFFFFFFFFFFF800):
        took(fmt, "overflow above the top binade" if E > 960 else "overflow in the top binade")
        addend = 2 ** 971 if E > 960 else (2 ** 970 if P >= 0xFFFFFFFFFFFFFC00 else 2 ** 969)
        return round_to(fmt, signed(negative, fmt.max_finite + addend), mode)
    if E >= -1085:
        took(fmt, "normal")
        A = P & ~0x7FF
        B = (P & 0x7FF) + Fraction(L >> 23, 2 ** 41)
        S_bits, flags = round_to(fmt, signed(negative, A + B), mode)
        S = abs(decode(fmt, S_bits))
        return sign | encode(fmt, S * Fraction(2) ** E), flags
    tiny = Fraction(2) ** -1021
    if E < -1138 or (E == -1138 and P == 2 ** 63):
        took(fmt, "below half the smallest subnormal")
        return round_to(fmt, signed(negative, tiny * tiny), mode)
    if E == -1138:
        took(fmt, "above half the smallest subnormal")
        return round_to(fmt, signed(negative, tiny * Fraction(5, 4) * Fraction(2) ** -54), mode)
    if E == -1086 and P >= 0xFFFFFFFFFFFFF800:
        took(fmt, "just below the smallest normal")
        return round_to(fmt, signed(negative, (2 ** 52 - Fraction(1, 4)) * Fraction(2) ** -1074), mode)
    k = -E - 1074
    M, R, h = P >> k, P % 2 ** k, 2 ** (k - 1)
    exact = R == 0 and (L == 0 or not LOW_HALF_STICKY)
    took(fmt, "subnormal fraction, exact" if exact else
         "subnormal fraction, low half only" if R == 0 else "subnormal fraction, rounded")
    if exact:
        return sign | M, 0
    d = Fraction(2) ** -55 if R < h else Fraction(2) ** -53 if R == h else Fraction(2) ** -53 + Fraction(2) ** -58
    S_bits, flags = round_to(fmt, signed(negative, 1 + M * Fraction(2) ** -52 + d), mode)
    S = abs(decode(fmt, S_bits))
    if S == 2:
        return sign | 0x0010000000000000, flags
    return sign | int((S - 1) * 2 ** 52), flags


CORES = {"float": core32, "double": core64}


def out_of_range(fmt, negative, above, mode):
    c = Fraction(2) ** (126 if fmt is BINARY32 else 1022)
    if not above:
        c = Fraction(2) ** (-125 if fmt is BINARY32 else -1021)
    return round_to(fmt, signed(negative, c * c), mode)


def convert(fmt, V, i, negative, mode):
    """(bits, erange, flags) of a non-zero pair after the front end."""
    if i < fmt.table_lo or i > fmt.table_hi:
        took(fmt, "beyond the table range" if i > 0 else "below the table range")
        bits, flags = out_of_range(fmt, negative, i > 0, mode)
        return bits, True, flags
    bits, flags = CORES[fmt.name](V, i, negative, mode)
    return bits, False, flags


# ---- front end ----------------------------------------------------------------

SPACE = b" \t\n\v\f\r"
NUMBER = re.compile(rb"(\d*)(?:\.(\d*))?")
EXPONENT = re.compile(rb"[eE]([-+]?)(\d*)")


def clamp_exponent(x):
    # Far enough out that the value is zero or infinite in both formats
    # whatever its (at most a few hundred) digits, small enough to compute.
    return max(-2000, min(2000, x))


def saturate(x):
    return max(INT_MIN, min(INT_MAX, x))


def strtoull_whole(inner):
    """strtoull(inner, &stop, 0) when it stops at the end of inner, else None
    (inner holds only letters, digits and '_')."""
    if inner == b"":
        return 0  # no conversion: stops where it started, which is the ')'
    if re.fullmatch(rb"0[xX][0-9a-fA-F]+", inner):
        v = int(inner[2:], 16)
    elif re.fullmatch(rb"0[0-7]*", inner):
        v = int(inner, 8)
    elif re.fullmatch(rb"[1-9][0-9]*", inner):
        v = int(inner)
    else:
        return None
    return v  # may exceed 64 bits: strtoull then saturates and sets ERANGE


class Scan:
    """What the front end found: kind in no_number/number/inf/nan."""

    def __init__(self, kind, end, negative=False, V=0, i=0, payload=None, exact=None):
        self.kind, self.end, self.negative = kind, end, negative
        self.V, self.i, self.payload = V, i, payload
        self.exact = exact  # (all digits as int, exponent) of the consumed text


def scan_text(fmt, text):
    p = 0
    while p < len(text) and text[p] in SPACE:
        p += 1
    negative = False
    if text[p:p + 1] == b"-":
        negative, p = True, p + 1
    elif text[p:p + 1] == b"+":
        p += 1
    rest = text[p:]
    if not rest[:1].isdigit():
        if rest[:3].lower() == b"inf":
            return Scan("inf", p + (8 if rest[3:8].lower() == b"inity" else 3), negative)
        if rest[:3].lower() == b"nan":
            m = re.match(rb"\(([0-9A-Za-z_]*)\)", rest[3:])
            if not m:
                return Scan("nan", p + 3)
            return Scan("nan", p + 3 + m.end(), payload=strtoull_whole(m.group(1)))
        if not (rest[:1] == b"." and rest[1:2].isdigit()):
            return Scan("no_number", 0)
    m = NUMBER.match(rest)
    whole, frac = m.group(1), m.group(2) or b""
    end = p + m.end()
    digits = whole + frac
    zeros = len(digits) - len(digits.lstrip(b"0"))
    kept = min(fmt.kept, len(digits) - zeros)
    V = int(digits[:zeros + kept] or b"0")
    adjustment = len(whole) - (zeros + kept)
    written, saturated = 0, False
    x = EXPONENT.match(text, end)
    if x:
        end = x.end()
        significant = x.group(2).lstrip(b"0")
        saturated = len(significant) > 7
        written = int(x.group(2) or b"0")
        if x.group(1) == b"-":
            written = -written
    if saturated:
        i = INT_MAX if written > 0 else -INT_MAX
    else:
        i = saturate(adjustment + written)
    exact = (int(digits or b"0"), clamp_exponent(written) - len(frac))
    return Scan("number", end, negative, V, i, exact=exact)


def scan_counted(fmt, data, length, exponent):
    run = data[:max(length, 0)]
    zeros = len(run) - len(run.lstrip(b"0"))
    m = re.match(rb"\d*", run[zeros:])
    digits = m.group(0)
    V = int(digits[:fmt.kept] or b"0")
    dropped = max(len(digits) - fmt.kept, 0)
    return Scan("number", zeros + len(digits), False, V, saturate(exponent + dropped),
                exact=(int(digits or b"0"), clamp_exponent(exponent)))


def finish(fmt, scan, mode):
    """(bits, end, erange, flags) of a scan result."""
    sign = fmt.sign_bit if scan.negative else 0
    if scan.kind == "no_number":
        return 0, scan.end, False, 0
    if scan.kind == "inf":
        return sign | fmt.inf_bits, scan.end, False, 0
    if scan.kind == "nan":
        payload = 0 if scan.payload is None else min(scan.payload, 2 ** 64 - 1) & fmt.frac_mask
        strtoull_erange = scan.payload is not None and scan.payload >= 2 ** 64
        return fmt.default_nan | payload, scan.end, strtoull_erange, 0
    if scan.V == 0:
        return sign, scan.end, False, 0
    bits, erange, flags = convert(fmt, scan.V, scan.i, scan.negative, mode)
    return bits, scan.end, erange, flags


def parse_text(fmt, text, mode):
    return finish(fmt, scan_text(fmt, text), mode)


def parse_counted(fmt, data, length, exponent, mode):
    return finish(fmt, scan_counted(fmt, data, length, exponent), mode)


def correctly_rounded(fmt, scan, mode):
    """The correctly rounded bits of the whole consumed text (all digits), or
    None when the scan is no number."""
    if scan.kind != "number":
        return None
    digits, exp = scan.exact
    if digits == 0:
        return fmt.sign_bit if scan.negative else 0
    x = digits * Fraction(10) ** exp
    return round_to(fmt, signed(scan.negative, x), mode)[0]


def glibc_text(scan):
    """A plain decimal spelling of the consumed number for strtof/strtod."""
    digits, exp = scan.exact
    return b"%s%de%d" % (b"-" if scan.negative else b"", digits, exp)
