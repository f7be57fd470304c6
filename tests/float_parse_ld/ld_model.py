"""Exact model of the extended-precision (x87 80-bit) parsers.

Everything here is integer arithmetic on Python's unbounded integers:

- x87_round: one x87 rounding of an exact positive rational to the 80-bit
  format in one of the four directions, with the exception flags that the
  x87 unit raises when underflow and overflow are masked (tininess detected
  after rounding, underflow reported only for an inexact tiny result).
- convert: the conversion algorithm of the library on (v1, i, v2, n2): the
  96-bit power of ten, the upper 128 bits of the 160-bit product, the regions
  of the rounding routine, the two-term sum. The results of the regions are
  taken from the exact value they stand for (x87_round of the exact operand,
  or a rounding to the subnormal grid), not from the library's addend tricks.
- scan_text / scan_counted: the text front end.
- correctly_rounded: the correct rounding of the whole decimal numeral, for
  the comparison with glibc.
"""

BIAS = 16383
MIN_Q = -16445           # unit of the subnormals: 2^-16445
MIN_NORMAL_EXP = -16382  # 2^-16382
MAX_EXP_LIMIT = 16384    # values >= 2^16384 overflow
TABLE_MIN, TABLE_MAX = -4970, 4933
MASK64 = (1 << 64) - 1
INT32_MAX, INT32_MIN = 2**31 - 1, -2**31

NEAREST, UPWARD, DOWNWARD, TOWARDZERO = range(4)
MODE_NAMES = ["nearest", "upward", "downward", "toward-zero"]

INEXACT, UNDERFLOW, OVERFLOW = "i", "u", "o"


def flag_text(flags):
    return "".join(f for f in "iuozv" if f in flags) or "-"


class Value:
    """A result: the 80-bit pattern, and the exact value (m * 2^q, signed m)
    for finite results or +-1 in `inf` for infinities."""

    __slots__ = ("se", "sig", "m", "q", "inf")

    def __init__(self, se, sig, m=0, q=0, inf=0):
        self.se, self.sig, self.m, self.q, self.inf = se, sig, m, q, inf

    def bits(self):
        return f"{self.se:04X}:{self.sig:016X}"

    def ordinal(self):
        """Position on the line of extended values (adjacent values differ
        by one; the infinities follow the largest finite values)."""
        e, s = self.se & 0x7FFF, self.sig
        mag = s if e == 0 else (e << 63) + (s & ((1 << 63) - 1))
        return -mag if self.se & 0x8000 else mag


def zero(negative):
    return Value(0x8000 if negative else 0, 0)


def infinity(negative):
    return Value(0xFFFF if negative else 0x7FFF, 1 << 63, inf=-1 if negative else 1)


def floor_log2(num, den):
    e = num.bit_length() - den.bit_length()
    if (num << max(0, -e)) < (den << max(0, e)):
        e -= 1
    return e


def _round_int(n, r2, d, mode_mag):
    """Rounds n + r/d (r2 = 2r) to an integer: mode_mag is 'nearest', 'up'
    (away from zero) or 'down' (toward zero)."""
    if r2 == 0:
        return n
    if mode_mag == "down":
        return n
    if mode_mag == "up":
        return n + 1
    if r2 > d or (r2 == d and n & 1):
        return n + 1
    return n


def magnitude_direction(mode, negative):
    if mode == NEAREST:
        return "nearest"
    if mode == TOWARDZERO:
        return "down"
    if mode == UPWARD:
        return "down" if negative else "up"
    return "up" if negative else "down"


def _scaled(num, den, q):
    """divmod(num / den, 2^q) as (n, 2 * remainder, divisor)."""
    if q >= 0:
        d = den << q
        n, r = divmod(num, d)
    else:
        d = den
        n, r = divmod(num << -q, den)
    return n, 2 * r, d


def x87_round(num, den, negative, mode):
    """One x87 rounding of +-num/den (num, den > 0) to the 80-bit format.
    Returns (Value, flags)."""
    md = magnitude_direction(mode, negative)
    sign = 0x8000 if negative else 0
    e = floor_log2(num, den)
    q = max(e - 63, MIN_Q)
    n, r2, d = _scaled(num, den, q)
    inexact = r2 != 0
    n = _round_int(n, r2, d, md)
    flags = set()
    if inexact:
        flags.add(INEXACT)
    # value n * 2^q; overflow when it reaches 2^16384
    if n and n.bit_length() + q > MAX_EXP_LIMIT:
        flags.add(OVERFLOW)
        flags.add(INEXACT)
        if md == "down":
            return Value(sign | 0x7FFE, MASK64, m=(-1 if negative else 1) * MASK64, q=16320), flags
        return infinity(negative), flags
    # tininess after rounding: the value rounded to 64 bits with an
    # unbounded exponent lies below 2^-16382
    if e < MIN_NORMAL_EXP:
        nu, ru2, du = _scaled(num, den, e - 63)
        nu = _round_int(nu, ru2, du, md)
        tiny = nu.bit_length() + (e - 63) <= MIN_NORMAL_EXP
        if tiny and inexact:
            flags.add(UNDERFLOW)
    if n == 0:
        return zero(negative), flags
    return encode(sign, n, q), flags


def encode(sign, n, q):
    """The pattern of the exact, representable value n * 2^q (n > 0)."""
    b = n.bit_length()
    top = b - 1 + q
    m = -n if sign else n
    if top < MIN_NORMAL_EXP:
        sig = n << (q - MIN_Q)
        assert sig < 1 << 63
        return Value(sign, sig, m=m, q=q)
    if b <= 64:
        sig = n << (64 - b)
    else:
        sig = n >> (b - 64)
        assert sig << (b - 64) == n
    return Value(sign | (top + BIAS), sig, m=m, q=q)


def value_of_bits(se, sig):
    """(m, q) of a finite pattern."""
    e = se & 0x7FFF
    m = -sig if se & 0x8000 else sig
    return m, (MIN_Q if e == 0 else e - BIAS - 63)


# ---- the power-of-ten table, recomputed independently of the generator ----

def _table_entry(e):
    # 10^e = p / r; normalise the quotient into [2^95, 2^96) by searching the
    # binary exponent, then round to nearest.
    p, r = (10 ** e, 1) if e >= 0 else (1, 10 ** -e)
    f = floor_log2(p, r)
    num, den = p << max(0, 95 - f), r << max(0, f - 95)
    t, rem = divmod(num, den)
    assert 2 * rem != den
    t += 2 * rem > den
    assert 1 << 95 <= t < 1 << 96
    return t, f


_TABLE = None


def table():
    global _TABLE
    if _TABLE is None:
        _TABLE = {e: _table_entry(e) for e in range(TABLE_MIN, TABLE_MAX + 1)}
    return _TABLE


# ---- the conversion algorithm --------------------------------------------------

LARGEST = (MASK64, 16320)  # (2^64 - 1) * 2^16320


def _const(se, sig):
    return value_of_bits(se, sig)


BELOW_RANGE = _const(0x18EE, 0xFF5E3A6C3AB61E29)   # 5e-3011, nearest
ABOVE_RANGE = _const(0x670F, 0x8051160752014964)   # 2e3010, nearest


def _dyadic_round(m, q, negative, mode):
    """x87_round of the exact m * 2^q (m > 0)."""
    if q >= 0:
        return x87_round(m << q, 1, negative, mode)
    return x87_round(m, 1 << -q, negative, mode)


def out_of_range(negative, above, mode):
    m, q = ABOVE_RANGE if above else BELOW_RANGE
    v, flags = _dyadic_round(m * m, 2 * q, negative, mode)
    return v, flags


def round_routine(negative, E, hi, lo, mode):
    """The rounding routine: (hi + lo/2^64) * 2^E. Returns (Value, flags)."""
    sign = 0x8000 if negative else 0
    if E > 16320 or (E == 16320 and hi == MASK64 and lo >= 1 << 63):
        addend_q = 16322 if E > 16320 else (16321 if lo >= 0xC000000000000000 else 16320)
        # largest finite plus the addend, exact, then rounded once
        total = (MASK64 << 16320) + (1 << addend_q)
        return x87_round(total, 1, negative, mode)
    exact_num, exact_q = (hi << 64) | lo, E - 64
    if E >= -16445:
        return _dyadic_round(exact_num, exact_q, negative, mode)
    if E < -16509 or (E == -16509 and hi == 1 << 63):
        return _dyadic_round(1, -32762, negative, mode)
    if E == -16509:
        return _dyadic_round(5, -16446 - 2, negative, mode)
    if E == -16446 and hi == MASK64 and lo >= 1 << 63:
        return _dyadic_round((1 << 65) - 1, -16447, negative, mode)
    # the subnormal grid: round the exact value to a multiple of 2^-16445
    # in the direction, inexact flag only
    md = magnitude_direction(mode, negative)
    n, r2, d = _scaled(exact_num, 1 << -exact_q, MIN_Q)
    n = _round_int(n, r2, d, md)
    flags = {INEXACT} if r2 else set()
    return encode(sign, n, MIN_Q), flags


def term(negative, v, e, mode):
    """One term v * 10^e: (Value, flags, erange)."""
    if e < TABLE_MIN or e > TABLE_MAX:
        val, flags = out_of_range(negative, e > TABLE_MAX, mode)
        return val, flags, True
    s = 64 - v.bit_length()
    V = v << s
    T, f = table()[e]
    E = f - s + 1
    product = V * T
    W = product >> 32
    if not W >> 127:
        W = (product >> 31) & ((1 << 128) - 1)
        E -= 1
    val, flags = round_routine(negative, E, W >> 64, W & MASK64, mode)
    return val, flags, False


def add_values(a, b, negative, mode):
    """One x87 addition of two results of the same sign."""
    if a.inf or b.inf:
        return (a if a.inf else b), set()
    q = min(a.q, b.q)
    m = (a.m << (a.q - q)) + (b.m << (b.q - q))
    if m == 0:
        return zero(negative), set()
    return _dyadic_round(abs(m), q, m < 0, mode)


def convert(negative, v1, i, v2, n2, mode):
    """(Value, flags, erange) of v1 * 10^i + v2 * 10^(i - n2)."""
    t1, f1, r1 = term(negative, v1, i, mode)
    if v2 == 0:
        return t1, f1, r1
    t2, f2, r2 = term(negative, v2, i - n2, mode)
    s, fs = add_values(t1, t2, negative, mode)
    return s, f1 | f2 | fs, r1 or r2


# ---- front end ---------------------------------------------------------------

C_SPACE = b" \t\n\v\f\r"


def _sat32(x):
    return max(INT32_MIN, min(INT32_MAX, x))


class Scan:
    """What the scanner hands over, plus the exact numeral for the oracle."""

    def __init__(self):
        self.kind = "none"      # none, number, inf, nan
        self.negative = False
        self.v1 = self.v2 = self.n2 = 0
        self.i = 0
        self.end = 0
        self.payload = None
        self.payload_erange = False
        self.digits = 0         # every significant digit of the numeral
        self.exp10 = 0          # its exact decimal exponent (unbounded)


def _strtoull0(s):
    """glibc strtoull(s, &end, 0) on a run of [0-9A-Za-z_]: (value, used,
    overflow)."""
    base, k = 10, 0
    if s[:1] == b"0":
        if s[1:2] in (b"x", b"X") and s[2:3] and s[2:3] in b"0123456789abcdefABCDEF":
            base, k = 16, 2
        else:
            base = 8
    start = k
    val = 0
    while k < len(s):
        c = chr(s[k]).lower()
        dv = int(c, 36) if c.isalnum() else 99
        if dv >= base:
            break
        val = val * base + dv
        k += 1
    if k == start:
        return 0, 0, False
    over = val > MASK64
    return min(val, MASK64), k, over


def scan_text(text):
    """text: bytes without NUL. Terminated form."""
    r = Scan()
    n = len(text)
    at = lambda k: text[k] if k < n else 0
    p = 0
    while p < n and text[p] in C_SPACE:
        p += 1
    neg = False
    if at(p) == ord("-"):
        neg, p = True, p + 1
    elif at(p) == ord("+"):
        p += 1
    isdig = lambda c: ord("0") <= c <= ord("9")
    seen_point = False
    if not isdig(at(p)):
        if text[p:p + 3].lower() == b"inf":
            r.kind, r.negative = "inf", neg
            r.end = p + 8 if text[p + 3:p + 8].lower() == b"inity" else p + 3
            return r
        if text[p:p + 3].lower() == b"nan":
            r.kind = "nan"
            r.end = p + 3
            if at(p + 3) == ord("("):
                q = p + 4
                while q < n and (isdig(text[q]) or chr(text[q]).lower() in "abcdefghijklmnopqrstuvwxyz_"):
                    q += 1
                if at(q) == ord(")"):
                    val, used, over = _strtoull0(text[p + 4:q])
                    r.payload_erange = over
                    if p + 4 + used == q:
                        r.payload = val
                    r.end = q + 1
            return r
        if not (at(p) == ord(".") and isdig(at(p + 1))):
            return r
        seen_point, p = True, p + 1
    v1, slots, v2, low_slots, adj = 0, 19, 0, 19, 0
    all_digits, frac = 0, 0
    while True:
        c = at(p)
        if not isdig(c):
            if c == ord(".") and not seen_point:
                seen_point, p = True, p + 1
                continue
            break
        d = c - 48
        all_digits = all_digits * 10 + d
        if seen_point:
            frac += 1
        if slots > 0:
            v1 = v1 * 10 + d
            if v1:
                slots -= 1
            if seen_point:
                adj -= 1
        else:
            if low_slots > 0:
                v2, low_slots = v2 * 10 + d, low_slots - 1
            if not seen_point:
                adj += 1
        p += 1
    exp_neg, mag, sat, true_exp = False, 0, False, 0
    if at(p) in (ord("e"), ord("E")):
        p += 1
        if at(p) == ord("-"):
            exp_neg, p = True, p + 1
        elif at(p) == ord("+"):
            p += 1
        left = 7
        while isdig(at(p)):
            d = at(p) - 48
            true_exp = true_exp * 10 + d
            p += 1
            if mag == 0 and d == 0:
                continue
            if left > 0:
                mag, left = mag * 10 + d, left - 1
            else:
                sat = True
    r.kind, r.negative, r.end = "number", neg, p
    r.v1, r.v2, r.n2 = v1, v2, 19 - low_slots
    if sat:
        r.i = -INT32_MAX if exp_neg else INT32_MAX
    else:
        r.i = _sat32(adj - mag if exp_neg else adj + mag)
    r.digits = all_digits
    r.exp10 = (-true_exp if exp_neg else true_exp) - frac
    return r


def scan_counted(buf, length, exponent):
    r = Scan()
    r.kind = "number"
    left = max(0, length)
    p = 0
    while left > 0 and buf[p] == ord("0"):
        p, left = p + 1, left - 1
    v1 = kept = v2 = n2 = dropped = 0
    all_digits = 0
    while left > 0 and ord("0") <= buf[p] <= ord("9"):
        d = buf[p] - 48
        all_digits = all_digits * 10 + d
        if kept < 19:
            v1, kept = v1 * 10 + d, kept + 1
        else:
            if n2 < 19:
                v2, n2 = v2 * 10 + d, n2 + 1
            dropped += 1
        p, left = p + 1, left - 1
    r.v1, r.v2, r.n2, r.end = v1, v2, n2, p
    r.i = _sat32(exponent + dropped)
    r.digits, r.exp10 = all_digits, exponent
    return r


def result_of_scan(r, mode):
    """(Value, flags, erange) of a scan."""
    if r.kind == "none":
        return zero(False), set(), False
    if r.kind == "inf":
        return infinity(r.negative), set(), False
    if r.kind == "nan":
        p = r.payload if r.payload is not None else 0
        return Value(0x7FFF, 0xC000000000000000 | p), set(), r.payload_erange
    if r.v1 == 0 and r.v2 == 0:
        return zero(r.negative), set(), False
    return convert(r.negative, r.v1, r.i, r.v2, r.n2, mode)


def correctly_rounded(r, mode):
    """The correct rounding of the whole numeral of a scan of a non-zero
    number (all its digits, its exact exponent)."""
    n, x = r.digits, r.exp10
    length = len(str(n))
    # beyond these bounds the value is far outside the format either way
    if x > 5000:
        x = 5000
    elif x + length < -5000:
        x = -5000 - length
    if x >= 0:
        return x87_round(n * 10 ** x, 1, r.negative, mode)[0]
    return x87_round(n, 10 ** -x, r.negative, mode)[0]
