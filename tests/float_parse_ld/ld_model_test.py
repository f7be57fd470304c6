#!/usr/bin/env python3
"""Differential test of __ZEB_string_to_long_double, __ZEB_str_to_ld and the
conversion core against the exact model (ld_model.py), in all four rounding
directions, and of the two exported functions against glibc strtold.

usage: ld_model_test.py [--long] [--seed N] LD_PROBE LD_CORE_PROBE

Compared per case: the 80-bit result, the end offset, ERANGE and the raised
exception flags. Against glibc: the result must equal strtold's wherever the
model's result equals the correctly rounded value, and may be one unit away
where it does not (two units for two terms in a directed mode); the share of
such differences is reported per direction and number of digits.
"""

import random
import subprocess
import sys
import time
from collections import Counter, defaultdict

sys.dont_write_bytecode = True  # keep the source tree clean
import ld_model as M  # noqa: E402

MASK64 = M.MASK64


# ---- numerals near chosen binary values --------------------------------------

def floor_log10(num, den):
    k = int((num.bit_length() - den.bit_length()) * 0.30102999566398)
    while num < den * 10 ** k if k >= 0 else num * 10 ** -k < den:
        k -= 1
    while (num >= den * 10 ** (k + 1)) if k + 1 >= 0 else (num * 10 ** -(k + 1) >= den):
        k += 1
    return k


def leading_digits(num, den, nd):
    """The first nd significant digits of num/den (truncated) and the
    decimal exponent of the last one."""
    k = floor_log10(num, den)
    s = nd - 1 - k
    d = (num * 10 ** s) // den if s >= 0 else num // (den * 10 ** -s)
    return d, -s


def dyadic(m, q):
    return (m << q, 1) if q >= 0 else (m, 1 << -q)


class Corpus:
    def __init__(self, rng):
        self.rng = rng
        self.texts = []     # bytes
        self.counted = []   # (buffer bytes, length, exponent)
        self.pairs = []     # (negative, v1, i, v2, n2)

    # -- terminated texts --
    def digits(self, n, first_nonzero=True):
        r = self.rng
        s = "".join(r.choice("0123456789") for _ in range(n))
        if first_nonzero and n:
            s = r.choice("123456789") + s[1:]
        return s

    def spell(self, digits, exp10, plain=False):
        """A terminated text of digits * 10^exp10 in a random layout."""
        r = self.rng
        n = len(digits)
        point = r.choice([None, None, "in", "lead", "trail"]) if not plain else None
        mant, e = digits, exp10
        if point == "in" and n > 1:
            k = r.randrange(1, n)
            mant, e = digits[:k] + "." + digits[k:], exp10 + n - k
        elif point == "lead":
            z = r.choice([0, 0, 1, 3, 25])
            mant, e = "0." + "0" * z + digits, exp10 + n + z
        elif point == "trail":
            mant = digits + "."
        if not plain and r.random() < 0.15:
            mant = "0" * r.choice([1, 2, 30]) + mant
        if not plain and r.random() < 0.15 and "." in mant:
            mant = mant + "0" * r.choice([1, 5, 40])
        if not plain and r.random() < 0.1 and "." not in mant:
            z = r.choice([1, 3, 20])
            mant, e = mant + "0" * z, e - z
        text = mant
        if e != 0 or r.random() < 0.3:
            ee = str(abs(e))
            if not plain and r.random() < 0.1:
                ee = "0" * r.choice([1, 8]) + ee
            sign = "-" if e < 0 else r.choice(["", "+"])
            text += r.choice("eE") + sign + ee
        prefix = ""
        if not plain:
            prefix = r.choice(["", "", "", " ", "\t\n ", "-", "-", "+", "  -"])
        return prefix + text

    def add_text(self, s):
        self.texts.append(s.encode() if isinstance(s, str) else s)

    def near(self, num, den, counts=(19, 20, 21, 25, 38, 39, 45)):
        """Numerals at num/den: truncated to several lengths, and one unit
        of the last digit above."""
        r = self.rng
        for nd in counts:
            d, e = leading_digits(num, den, nd)
            for delta in (0, 1) if r.random() < 0.5 else (0,):
                s = str(d + delta)
                self.add_text(self.spell(s, e - (len(s) - nd)))
                if r.random() < 0.3:
                    self.counted_case(s, e - (len(s) - nd))
                v1 = int(s[:19])
                rest = s[19:38]
                i = e + len(s) - 19
                self.pairs.append((r.random() < 0.5, v1, i, int(rest or "0"), len(rest)))

    def counted_case(self, digits, exponent, lead=0, tail=""):
        buf = ("0" * lead + digits + tail).encode()
        self.counted.append((buf, len(buf), exponent))

    def build(self, scale):
        r = self.rng
        # random numerals over the whole range, 1 to 45 digits
        for _ in range(1500 * scale):
            n = r.choice([1, 2, 5, 10, 17, 18, 19, 20, 21, 30, 37, 38, 39, 40, 45, r.randint(1, 45)])
            d = self.digits(n)
            e = r.randint(-4990 - n, 4950 - n)
            self.add_text(self.spell(d, e))
            if r.random() < 0.25:
                self.counted_case(d, e, lead=r.choice([0, 0, 3]), tail=r.choice(["", "", "x", "5"]))
        # exactly representable decimals and two-term ties
        for _ in range(150 * scale):
            m = r.getrandbits(r.choice([3, 10, 30, 64]))
            q = r.randint(-40, 40)
            num, den = dyadic(m | 1, q)
            d, e = leading_digits(num, den, 60)
            s = str(d).rstrip("0")
            e += len(str(d)) - len(s)
            if len(s) <= 45:
                self.add_text(self.spell(s, e))
        # exact ties of 19 digits: v * 10^e = w * 2^(j + e) with w = u * 5^e
        # odd and of 65 bits, so one bit too many for the significand
        for _ in range(60 * scale):
            e = r.randint(1, 27)
            lo_u, hi_u = -(-(1 << 64) // 5 ** e), ((1 << 65) - 1) // 5 ** e
            if lo_u > hi_u:
                continue
            u = r.randint(lo_u, hi_u) | 1
            if u > hi_u:
                continue
            v = u
            while v * 2 < 10 ** 19 and r.random() < 0.5:
                v *= 2
            if v < 10 ** 19:
                self.add_text(self.spell(str(v), e))
                self.add_text(self.spell(str(v) + r.choice(["0", "1", "00001", "9"]), e - 1))
        for k in range(0, 8):
            for c in (1, 2, 3, 6, 7):
                v = (1 << (64 + k)) + c * (1 << k) // 2 if k else (1 << 64) + c
                self.add_text(str(v))
                self.counted_case(str(v), 0)
        # neighbours of chosen values: the region edges of the rounding
        # routine and random extended values and their midpoints
        targets = [
            (1, -16382), ((1 << 64) - 1, -16446 - 63), ((1 << 65) - 1, -16447), ((1 << 64) - 3, -16447),
            (1, -16445), (1, -16446), (3, -16447), (5, -16448), (1, -16446 - 64),
            (MASK64, 16320), ((MASK64 << 1) + 1, 16319), (1, 16384), ((1 << 63) + 1, 16320),
        ]
        for E in (-16510, -16509, -16508, -16490, -16447, -16446, -16445, -16444, 16319, 16320):
            for hi in (1 << 63, (1 << 63) + 1, MASK64, MASK64 - 1, r.getrandbits(63) | 1 << 63):
                lo = r.choice([0, 1, 1 << 63, (1 << 63) + (1 << 62), r.getrandbits(64)])
                targets.append(((hi << 64) | lo, E - 64))
        for _ in range(60 * scale):
            m = r.getrandbits(64) | 1 << 63
            q = r.randint(-16445 - 63, 16320)
            targets.append((2 * m + 1, q - 1))  # a midpoint
            targets.append((m, q))
        for m, q in targets:
            num, den = dyadic(m, q)
            self.near(num, den)
        # table range edges, term 2 falling out of range
        for i in (-4972, -4971, -4970, -4969, -4960, -4952, 4932, 4933, 4934):
            for n in (1, 19, 20, 21, 25, 38, 39, 45):
                d = self.digits(n)
                # digits * 10^e with the exponent of the first 19 digits = i
                e = i - (n - min(n, 19))
                self.add_text(self.spell(d, e))
                self.counted_case(d, e)
        # long strings: past 38 digits, hundreds of digits, zero runs
        for _ in range(20 * scale):
            n = r.choice([39, 46, 60, 200, 400])
            d = self.digits(r.randint(1, 40)) + ("0" * n if r.random() < 0.5 else self.digits(n, False))
            self.add_text(self.spell(d, r.randint(-4000, 4000) - len(d)))
            self.counted_case(d, r.randint(-4500, 4500) - len(d))
        self.add_text("1" + "0" * 400)
        self.add_text("0." + "0" * 4000 + "1e-900")
        self.add_text("0." + "0" * 70 + "1")
        self.add_text("1" + "0" * 19 + "1" + "0" * 60)
        # saturated and long exponents
        for _ in range(20 * scale):
            d = self.digits(r.choice([1, 19, 23, 45]))
            for ex in ("e-99999999", "e99999999", "e+2147483648", "e-0000000000000000001", "e00000001",
                       "e0000000000", "E-12345678", "e1234567", "e-1234567"):
                self.add_text(d[:1] + "." + d[1:] + ex)
        # the words, no numbers, odd layouts
        for s in ["", "   ", "-", "+", "+.", "-.", ".", ".e5", "abc", "1.2.3", "0x1p3", ".5", "5.", "5.e2",
                  "inf", "InFiNiTy", "infinit", "infinity!", "-inf", "+INF", "nan", "-NaN", "NAN",
                  "nan(0x5)", "nan(12ab)", "nan(1-2)", "nan(", "nan()", "nan(077)", "nan(08)", "nan(0x)",
                  "nan(_)", "nan(0xFFFFFFFFFFFFFFFF)", "nan(99999999999999999999999)", "nan(3fffffffffffffff)",
                  "nan(0x3fffffffffffffff)", "nan(abc_1)", "1e", "1e+", "1e-", "1ex", "-0", "-0.000e5",
                  "0e99999999", "1e00000001", "1e-0000000000000001", "1e0000000000", "1e12345678",
                  "\t\n\v\f\r 42", "--1", "+-1", "- 1", "0", "00000", "0.0000", "-.0e-5",
                  "1.18973149535723176502e4932", "1.18973149535723176509e4932", "1e4932", "1e4933",
                  "1e-4951", "1e-4970", "1e-4971", "1e4934", "0.1", "0.5", "111.25", "31815.25",
                  "951574020036041265078125e-7", "3.362103143112093506e-4932", "3.36210314311209350626e-4932"]:
            self.add_text(s)
        # the counted form: empty and negative lengths, zero runs, limits of int
        for buf, length, e in [(b"", 0, 0), (b"123", 0, 5), (b"123", -1, 0), (b"123", -2147483647 - 1, 0),
                               (b"0000", 2, 5), (b"0000", 4, 0), (b"000123", 6, -2), (b"12x", 3, 0),
                               (b"1", 1, 2147483647), (b"1", 1, -2147483647 - 1), (b"1" * 45, 45, 2147483647),
                               (b"1" * 45, 45, 2147483647 - 10), (b"9" * 45, 45, -2147483647 - 1),
                               (b"0" * 50 + b"7", 51, -4951), (b"1" * 40, 25, -4990)]:
            self.counted.append((buf, length, e))
        # the core alone: every exponent region, both signs, saturated i
        for _ in range(800 * scale):
            n1 = r.choice([1, 5, 19, 19, 19])
            v1 = int(self.digits(n1))
            n2 = r.choice([0, 0, 1, 2, 10, 19])
            v2 = int(self.digits(n2, False)) if n2 else 0
            i = r.choice([r.randint(-4975, 4940), r.randint(-4975, -4900), r.randint(4900, 4940),
                          r.choice([-2147483647, 2147483647, -2147483647 - 1, -4970 + n2, -4971 + n2])])
            self.pairs.append((r.random() < 0.5, v1, i, v2, n2))


# ---- running the probes ---------------------------------------------------------

def run_probe(path, lines):
    out = subprocess.run([path], input="".join(lines), capture_output=True, text=True, check=True).stdout
    answers = out.splitlines()
    if len(answers) != len(lines):
        raise SystemExit(f"{path}: {len(answers)} answers to {len(lines)} requests")
    return answers


def expected_line(value, end, erange, flags):
    return f"{value.bits()} {end} {int(erange)} {M.flag_text(flags)}"


def main():
    args = sys.argv[1:]
    scale, seed = 12, 20240611
    while args and args[0].startswith("--"):
        opt = args.pop(0)
        if opt == "--long":
            scale = 150
        elif opt == "--seed":
            seed = int(args.pop(0))
    probe, core_probe = args
    started = time.process_time()
    corpus = Corpus(random.Random(seed))
    corpus.build(scale)

    requests, core_requests, cases = [], [], []
    for mode in range(4):
        for t in corpus.texts:
            requests.append(f"T {mode} {t.hex() or '-'}\n")
            cases.append(("T", mode, t, M.scan_text(t)))
        for buf, length, e in corpus.counted:
            s = M.scan_counted(buf, length, e)
            glibc = (buf[s.end - len(str(s.digits)) if s.digits else 0:s.end] + b"e%d" % e) if s.digits else b""
            requests.append(f"C {mode} {length} {e} {buf.hex() or '-'} {glibc.hex() or '-'}\n")
            cases.append(("C", mode, (buf, length, e), s))
        for pair in corpus.pairs:
            core_requests.append("P %d %d %d %d %d %d\n" % ((mode, int(pair[0])) + pair[1:]))

    answers = run_probe(probe, requests)
    core_answers = run_probe(core_probe, core_requests)

    failures = []
    shares = defaultdict(Counter)
    for (form, mode, what, scan), got in zip(cases, answers):
        value, flags, erange = M.result_of_scan(scan, mode)
        want = expected_line(value, scan.end, erange, flags)
        fields = got.split()
        if " ".join(fields[:4]) != want:
            failures.append(f"{form} {M.MODE_NAMES[mode]} {what!r}: got {' '.join(fields[:4])}, model {want}")
            continue
        if scan.kind != "number" or scan.digits == 0:
            continue
        glibc_bits = fields[4]
        correct = M.correctly_rounded(scan, mode)
        n_digits = len(str(scan.digits))
        stats = shares[(mode, "1-19" if n_digits <= 19 else "20-38" if n_digits <= 38 else "39+")]
        stats["cases"] += 1
        if glibc_bits != correct.bits():
            failures.append(f"{form} {M.MODE_NAMES[mode]} {what!r}: glibc {glibc_bits}, exact {correct.bits()}")
            continue
        if value.bits() == correct.bits():
            continue
        distance = abs(value.ordinal() - correct.ordinal())
        stats["differ"] += 1
        stats[f"{distance} unit"] += 1
        # One rounded term is at most one unit off. Two terms in nearest are
        # too: |sum - x| <= u/2 + u/2 + a trace. In a directed mode both terms
        # can fall short in the same direction (term 1 by almost a unit, term
        # 2 by a trace) and the sum is rounded once more that way: two units,
        # for example an exactly representable 24-digit decimal rounded down.
        limit = 2 if scan.v2 and mode != M.NEAREST else 1
        if distance > limit:
            failures.append(f"{form} {M.MODE_NAMES[mode]} {what!r}: {value.bits()} is {distance} units from "
                            f"glibc {glibc_bits}")

    for request, got in zip(core_requests, core_answers):
        mode, neg, v1, i, v2, n2 = map(int, request.split()[1:7])
        value, flags, erange = M.convert(bool(neg), v1, i, v2, n2, mode)
        want = expected_line(value, 0, erange, flags)
        if got != want:
            failures.append(f"core {request.strip()}: got {got}, model {want}")

    n_texts, n_counted, n_pairs = len(corpus.texts), len(corpus.counted), len(corpus.pairs)
    print(f"{n_texts} texts, {n_counted} counted runs, {n_pairs} core pairs, x 4 directions: "
          f"{len(answers) + len(core_answers)} comparisons with the model")
    print("  differences from glibc strtold (correctly rounded), by direction and significant digits:")
    for mode in range(4):
        for digits in ("1-19", "20-38", "39+"):
            st = shares[(mode, digits)]
            share = 100.0 * st["differ"] / max(1, st["cases"])
            print(f"    {M.MODE_NAMES[mode]:>11}, {digits:>5} digits: {st['differ']:5} of {st['cases']:5} "
                  f"({share:5.2f}%) differ: {st['1 unit']} by one unit, {st['2 unit']} by two")
    print(f"{time.process_time() - started:.1f} s of model time")
    for f in failures[:40]:
        print("FAIL", f)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
