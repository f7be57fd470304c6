// Correctly rounded decimal digits of a binary64 value, in the calling
// thread's rounding direction, for up to 18 significant digits (and for %f
// with up to 18 digits in all). Letters as in NOTATION (conversion.h).
//
// Method. For a finite nonzero magnitude m * 2^(E-52) (2^52 <= m < 2^53) with
// first decimal digit at 10^X, one exact 64 x 128-bit product of m * 2^J with
// the table entry C[X + 9] ~ 10^(8-X) * 2^s gives A + F / 2^128 =
// magnitude * 10^(8-X) to within 2^-98 units of A (2^-68 units of the
// 18-digit N = magnitude * 10^(17-X) = A * 10^9 + B + fraction): A holds the
// first nine digits, the 128-bit F all the rest. Keeping up to nine digits
// needs only A and the residual class of F; more take the next nine,
// B = floor(F * 10^9 / 2^128), and the class of what remains below them. A
// class (exact, below half, exactly half, above half) is read with a
// tolerance that exceeds the product's error; every binary64 value whose N
// is not an integer or a half-integer lies at least 2^-66.44 units of N away
// from both (the closest is 0x6CCF92BACB3CB40C), so the class is always
// right. Keeping n digits divides A or B by a power of ten in 32-bit
// arithmetic, and the remainder refines the class. Whether the kept digits
// go up by one is then decided by a single floating-point addition of the
// class to a magic number carrying their parity, in the current rounding
// direction (rounding.h).
//
// Entry points (magnitude = encoding with the sign bit cleared; finite and
// nonzero; negative = the sign bit):
//   unpack(magnitude) -> {m, E, X}
//   digits(u, n, negative) -> {A, B, X}: the n = 0..18 leading digits of the
//       unpacked magnitude u rounded, as the 18-digit string
//       S = A * 10^9 + B with 10^17 <= S < 10^18 (zeros after the n digits),
//       X the decimal exponent of its first digit (one more than u.X after a
//       carry, S then 10^17). With n = 0 and nothing to add, A = B = 0 (the
//       %f result 0).
#pragma once

#include <bit>
#include <cstdint>
#include <x86intrin.h>

#include "float_format/generated/binary64_format_tables.h"
#include "float_format/digits.h"
#include "float_format/rounding.h"
#include "frame/exponent_estimates.h"
#include "frame/primitives.h"

namespace zeb::ffmt::binary64 {

// 10^k for 0 <= k <= 9.
inline uint32_t pow10_32(int k) { return static_cast<uint32_t>(tens[18 - k]); }

// floor(x / 10^k) for 0 <= k <= 9 and x < 2^30, with one 32 x 32-bit product.
inline uint32_t div_pow10_32(uint32_t x, int k)
{
    const reciprocal32 &r = ten_pow_reciprocal32[k];
    return static_cast<uint32_t>((uint64_t{x << 2} * r.multiplier) >> 32) >> r.shift;
}

// magnitude = m * 2^(E - 52), 10^X <= magnitude < 10^(X + 1).
struct unpacked {
    uint64_t m;
    int E;
    int X;
};

inline unpacked unpack(uint64_t magnitude)
{
    constexpr uint64_t fraction_mask = (uint64_t{1} << 52) - 1;
    uint32_t field = static_cast<uint32_t>(magnitude >> 52);
    uint64_t m;
    int E;
    if (field == 0) [[unlikely]] {
        // Subnormal f * 2^-1074: normalise f so that its top bit is bit 52.
        int shift = std::countl_zero(magnitude) - 11;
        m = magnitude << shift;
        E = -1022 - shift;
    } else {
        m = (magnitude & fraction_mask) | (fraction_mask + 1);
        E = static_cast<int>(field) - 1023;
    }
    // X0 = floor(E log10 2), the decimal exponent of 2^E; the magnitude's is
    // X0 or X0 + 1.
    int X0 = frame::floor_log10_pow2(E);
    // The significand m / 2^52 in [1, 2) against the table entry: both are
    // positive binary64 numbers, whose encodings order like their values.
    uint64_t significand = (m & fraction_mask) | (uint64_t{1023} << 52);
    uint64_t limit;
    __builtin_memcpy(&limit, &__binary64_to_string_mmax_tbl[E + 1074], sizeof limit);
    int X = X0 + (significand > limit);
    return {m, E, X};
}

// floor(x * c / 2^32) for x < 2^64 and c = c_hi * 2^64 + c_lo as five 32-bit
// limbs, lowest first (the product is below 2^192).
struct product160 {
    uint32_t w[5];
};

// Portable form: the eight 32 x 32-bit partial products summed limb by limb.
inline product160 mul_64x128_portable(uint64_t x, uint64_t c_hi, uint64_t c_lo)
{
    uint64_t x0 = static_cast<uint32_t>(x), x1 = x >> 32;
    uint64_t c[4] = {static_cast<uint32_t>(c_lo), c_lo >> 32, static_cast<uint32_t>(c_hi), c_hi >> 32};
    uint64_t lo[4], hi[4]; // x0 * c[j] and x1 * c[j]
    for (int j = 0; j < 4; ++j) {
        lo[j] = x0 * c[j];
        hi[j] = x1 * c[j];
    }
    product160 p;
    uint64_t acc = lo[0] >> 32;
    for (int j = 1; j < 4; ++j) {
        acc += static_cast<uint32_t>(lo[j]);
        acc += static_cast<uint32_t>(hi[j - 1]);
        p.w[j - 1] = static_cast<uint32_t>(acc);
        acc = (acc >> 32) + (lo[j] >> 32) + (hi[j - 1] >> 32);
    }
    acc += static_cast<uint32_t>(hi[3]);
    p.w[3] = static_cast<uint32_t>(acc);
    acc = (acc >> 32) + (hi[3] >> 32);
    p.w[4] = static_cast<uint32_t>(acc);
    return p;
}

// The same product column by column in a three-register accumulator, with
// the carry chain in the flags: i386 has too few registers for the compiler
// to keep the portable form's partial sums out of memory.
inline product160 mul_64x128(uint64_t x, uint64_t c_hi, uint64_t c_lo)
{
#if defined(__i386__)
    // The operands sit in a stack frame slot each, so that the asm needs no
    // register to address them (five of the seven are the accumulator and
    // the multiplier's pair).
    uint32_t x0 = static_cast<uint32_t>(x), x1 = static_cast<uint32_t>(x >> 32);
    uint32_t c0 = static_cast<uint32_t>(c_lo), c1 = static_cast<uint32_t>(c_lo >> 32);
    uint32_t c2 = static_cast<uint32_t>(c_hi), c3 = static_cast<uint32_t>(c_hi >> 32);
    __asm__("" : "+m"(x0), "+m"(x1), "+m"(c0), "+m"(c1), "+m"(c2), "+m"(c3));
    uint32_t a, b, c, w1, w2, eax, edx;
    __asm__("movl %[x0], %%eax\n\t"
            "mull %[c0]\n\t" // column 0: only its carry word counts
            "movl %%edx, %[a]\n\t"
            "xorl %[b], %[b]\n\t"
            "xorl %[c], %[c]\n\t"
            "movl %[x0], %%eax\n\t"
            "mull %[c1]\n\t" // column 1 in a, 2 in b, 3 in c
            "addl %%eax, %[a]\n\t"
            "adcl %%edx, %[b]\n\t"
            "adcl $0, %[c]\n\t"
            "movl %[x1], %%eax\n\t"
            "mull %[c0]\n\t"
            "addl %%eax, %[a]\n\t"
            "adcl %%edx, %[b]\n\t"
            "adcl $0, %[c]\n\t"
            "movl %[a], %[w1]\n\t"
            "xorl %[a], %[a]\n\t"
            "movl %[x0], %%eax\n\t"
            "mull %[c2]\n\t" // column 2 in b, 3 in c, 4 in a
            "addl %%eax, %[b]\n\t"
            "adcl %%edx, %[c]\n\t"
            "adcl $0, %[a]\n\t"
            "movl %[x1], %%eax\n\t"
            "mull %[c1]\n\t"
            "addl %%eax, %[b]\n\t"
            "adcl %%edx, %[c]\n\t"
            "adcl $0, %[a]\n\t"
            "movl %[b], %[w2]\n\t"
            "xorl %[b], %[b]\n\t"
            "movl %[x0], %%eax\n\t"
            "mull %[c3]\n\t" // column 3 in c, 4 in a, 5 in b
            "addl %%eax, %[c]\n\t"
            "adcl %%edx, %[a]\n\t"
            "adcl $0, %[b]\n\t"
            "movl %[x1], %%eax\n\t"
            "mull %[c2]\n\t"
            "addl %%eax, %[c]\n\t"
            "adcl %%edx, %[a]\n\t"
            "adcl $0, %[b]\n\t"
            "movl %[x1], %%eax\n\t"
            "mull %[c3]\n\t" // column 4 in a, 5 in b: the product ends there
            "addl %%eax, %[a]\n\t"
            "adcl %%edx, %[b]"
            : [a] "=&r"(a), [b] "=&r"(b), [c] "=&r"(c), [w1] "=m"(w1), [w2] "=m"(w2), "=&a"(eax), "=&d"(edx)
            : [x0] "m"(x0), [x1] "m"(x1), [c0] "m"(c0), [c1] "m"(c1), [c2] "m"(c2), [c3] "m"(c3)
            : "cc");
    return {{w1, w2, c, a, b}};
#else
    return mul_64x128_portable(x, c_hi, c_lo);
#endif
}

// The scaled magnitude at the scale of its first nine digits:
// magnitude * 10^(8 - X) = A + F / 2^128, F = f[3] * 2^96 + ... + f[0].
// 10^8 <= A + F / 2^128 < 10^9, within the product's error (A is 10^8 - 1
// when the product falls just short of 10^8, as for 10^20, whose table
// entry is inexact; the classes below carry it).
struct scaled9 {
    uint32_t A;
    uint32_t f[4];
};

inline scaled9 scale9(const unpacked &u)
{
    // t = floor(log2 10^(8 - X)) for -324 <= X <= 308; then J = E + t - 19
    // lies in 4..11 (the test checks every E) and
    // m * 2^J * C[X + 9] / 2^160 = A + F / 2^128.
    int t = frame::floor_log2_pow10(8 - u.X);
    int J = u.E + t - 19;
    uint64_t c_hi = __binary64_to_string_binary64_c_hi_tbl[u.X + 9 + 324];
    uint64_t c_lo = __binary64_to_string_binary64_c_lo_tbl[u.X + 9 + 324];

    // m * 2^J < 2^64: the shifted significand takes the place of a shift of
    // the product. The product's lowest 32 bits are dropped (an error below
    // 2^-128 units of A); C[X + 9], at least 2^127, lies within half a unit
    // of the exact multiplier, a relative error of at most 2^-128, which
    // leaves an error below 10^9 * 2^-128 < 2^-98 units of A.
    uint32_t m_lo = static_cast<uint32_t>(u.m), m_hi = static_cast<uint32_t>(u.m >> 32);
    uint64_t shifted = (uint64_t{(m_hi << J) | (m_lo >> (32 - J))} << 32) | (m_lo << J);
    product160 p = mul_64x128(shifted, c_hi, c_lo);
    return {p.w[4], {p.w[0], p.w[1], p.w[2], p.w[3]}};
}

// A scaled magnitude cut after its first nine digits or after eighteen:
// the digits (A, and B for eighteen) and the class of the rest.
struct scaled {
    uint32_t A, B, cls;
};

// Nine digits: the class of F. Tolerance 2^31 units of 2^-128 of A (about
// 2^-67.1 units of N): above the product's error (below 10^9 + 1 of these
// units) and, with it, below the distance of every other value from an
// integer or half-integer N (about 3.39e9 of these units; an F within the
// tolerance of 0, 1/2 or 1 means N within it of an integer). With
// y = F + 2^31 modulo 2^128, F lies within the tolerance of 0, 1/2 or 1
// exactly when bits 32 to 126 of y are clear; bit 127 then tells the half,
// and the carry out of the addition that F was just short of 1 (A goes up
// by one, exactly). Away from all three, bit 127 of y is that of F: above
// or below a half. Written as arithmetic, since the data decide it.
inline scaled cut9(const scaled9 &s)
{
    uint32_t y0, y1, y2, y3;
    unsigned char carry = _addcarry_u32(0, s.f[0], 0x80000000u, &y0);
    carry = _addcarry_u32(carry, s.f[1], 0, &y1);
    carry = _addcarry_u32(carry, s.f[2], 0, &y2);
    carry = _addcarry_u32(carry, s.f[3], 0, &y3);
    uint32_t near = (y1 | y2 | (y3 << 1)) == 0;
    uint32_t on_half = y3 >> 31;
    return {s.A + carry, 0, 2 * on_half + 1 - near};
}

// Eighteen digits: B = floor(F * 10^9 / 2^128) and the class of
// R = F * 10^9 mod 2^128, the fraction of N (the product's error, in units
// of N, stays below 2^-68). R's lowest word is dropped (2^-96 units of N).
// Tolerance W0 = 0x1F000000 units of 2^-96 (about 2^-67.05 of a unit of N),
// above the error and below the distance of every other value from an
// integer or half-integer. With y = R / 2^32 + W0 modulo 2^96, R lies within
// W0 of an integer (either side) or of a half-integer exactly when bits 32
// to 94 of y are clear and its low word is at most 2 W0; bit 95 then tells
// the half, and a low word below W0 that R was just short of the next
// integer (B goes up by one, to 10^9 at most). Away from both, bit 95 of y
// is that of R.
inline scaled cut18(const scaled9 &s)
{
    constexpr uint32_t ten9 = 1000000000u;
    uint64_t p0 = frame::mul_32x32(s.f[0], ten9), p1 = frame::mul_32x32(s.f[1], ten9);
    uint64_t p2 = frame::mul_32x32(s.f[2], ten9), p3 = frame::mul_32x32(s.f[3], ten9);
    uint32_t r1, r2, r3;
    unsigned char carry = _addcarry_u32(0, static_cast<uint32_t>(p0 >> 32), static_cast<uint32_t>(p1), &r1);
    carry = _addcarry_u32(carry, static_cast<uint32_t>(p1 >> 32), static_cast<uint32_t>(p2), &r2);
    carry = _addcarry_u32(carry, static_cast<uint32_t>(p2 >> 32), static_cast<uint32_t>(p3), &r3);
    uint32_t B = static_cast<uint32_t>(p3 >> 32) + carry;

    constexpr uint32_t W0 = 0x1F000000;
    uint32_t y1, y2, y3;
    carry = _addcarry_u32(0, r1, W0, &y1);
    carry = _addcarry_u32(carry, r2, 0, &y2);
    _addcarry_u32(carry, r3, 0, &y3);
    uint32_t near = ((y2 | (y3 << 1)) == 0) & (y1 <= 2 * W0);
    uint32_t on_half = y3 >> 31;
    B += near & (on_half ^ 1) & (y1 < W0);
    return {s.A, B, 2 * on_half + 1 - near};
}

// The class of what lies beyond the kept digits: r, the cut digits at the
// scale of H, half a unit of the last kept digit, and cls the class of what
// lies below r. r < H: below a half, unless nothing at all is left (exact);
// r = H: exactly half when nothing is below, otherwise above; r > H: above.
// As arithmetic: the classes 0..3 are 2 (r >= H) plus 1 when what is left
// beyond half (or beyond 0) is not zero.
inline uint32_t refine(uint32_t cls, uint32_t r, uint32_t H)
{
    uint32_t ge = r >= H;
    uint32_t beyond = (r - (H & (0u - ge))) | cls;
    return 2 * ge + (beyond != 0);
}

// The nine digits v (A, or B; at most 10^9) with their last k (0..9) cut:
// the first 9 - k rounded in the current direction by the class of what is
// cut and of the rest below it, followed by k zeros. q's parity is that of
// all the kept digits (those of A before B's are followed by 10^9, which is
// even). Cutting nothing (k = 0, H = 0) leaves the class as it is. A carry
// leaves 10^9.
inline uint32_t keep(uint32_t v, uint32_t cls, int k, bool negative)
{
    uint32_t d = pow10_32(k);
    uint32_t q = div_pow10_32(v, k);
    uint32_t r = v - q * d;
    cls = k == 0 ? cls : refine(cls, r, d >> 1);
    q += rounding::change_by_class(negative, q & 1, cls);
    return q * d;
}

// The scaled magnitude N with its class, cut after nine digits (n <= 9) or
// eighteen: the generator's steps up to the rounding.
inline scaled scale(const unpacked &u, int n)
{
    scaled9 s = scale9(u);
    return n <= 9 ? cut9(s) : cut18(s);
}

[[gnu::always_inline]] inline digit_string digits(const unpacked &u, int n, bool negative)
{
    scaled9 s = scale9(u);
    uint32_t A, B;
    if (n <= 9) {
        scaled c = cut9(s);
        A = keep(c.A, c.cls, 9 - n, negative);
        B = 0;
    } else {
        scaled c = cut18(s);
        A = c.A;
        B = keep(c.B, c.cls, 18 - n, negative);
    }
    int X = u.X;
    if (B == 1000000000u) [[unlikely]] { // the low digits carried
        B = 0;
        A += 1;
    }
    if (A == 1000000000u) [[unlikely]] { // into a new digit: 10^n became the kept value
        A = 100000000u;
        X += 1;
    }
    return {A, B, X};
}

} // namespace zeb::ffmt::binary64
