// Correctly rounded decimal digits of a binary64 value, in the calling
// thread's rounding direction, for up to 18 significant digits (and for %f
// with up to 18 digits in all). Letters as in NOTATION (conversion.h).
//
// Method. For a finite nonzero magnitude m * 2^(E-52) (2^52 <= m < 2^53) with
// first decimal digit at 10^X, one exact 61 x 128-bit product of m * 2^J with
// the table entry C[X] ~ 10^(17-X) * 2^s(X) gives N + R96 / 2^96 =
// magnitude * 10^(17-X) to within 2^-68 units of N: N is the 18-digit integer
// part, R96 the fraction. The fraction is reduced to a residual class (exact,
// below half, exactly half, above half) with a tolerance W0 that exceeds the
// product's error; every binary64 value whose scaled magnitude is not an
// integer or a half-integer lies at least 2^-66.44 units away from both (the
// closest is 0x6CCF92BACB3CB40C), so the class is always right. N is split
// into two nine-digit halves; keeping n digits divides one half by a power of
// ten in 32-bit arithmetic, and the remainder refines the class. Whether the
// kept digits go up by one is then decided by a single floating-point
// addition of the class to a magic number carrying their parity, in the
// current rounding direction (rounding.h).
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

// The scaled magnitude N + fraction = magnitude * 10^(17 - X) with its
// residual class.
struct scaled {
    uint64_t N;
    uint32_t cls;
};

inline scaled scale(const unpacked &u)
{
    // t = floor(log2 10^(17 - X)) for -324 <= X <= 308; then J = E + t - 51
    // lies in 2..8 (the test checks every E) and
    // m * 2^J * C / 2^128 = N + R96 / 2^96.
    int t = frame::floor_log2_pow10(17 - u.X);
    int J = u.E + t - 51;
    uint64_t c_hi = __binary64_to_string_binary64_c_hi_tbl[u.X + 324];
    uint64_t c_lo = __binary64_to_string_binary64_c_lo_tbl[u.X + 324];

    // m * 2^J < 2^61: the shifted significand takes the place of a shift of
    // the product. Its lowest 32 bits are dropped (an error below 2^-96 units
    // of N; with the rounding of C[X] the error stays below 2^-68 units).
    uint32_t m_lo = static_cast<uint32_t>(u.m), m_hi = static_cast<uint32_t>(u.m >> 32);
    uint64_t shifted = (uint64_t{(m_hi << J) | (m_lo >> (32 - J))} << 32) | (m_lo << J);
    product160 p = mul_64x128(shifted, c_hi, c_lo);
    uint64_t N = (uint64_t{p.w[4]} << 32) | p.w[3];

    // Tolerance W0 = 0x1F000000 units of 2^-96 (about 2^-67.05 of a unit of N),
    // above the product's error (below 2^-68 units) and below the distance
    // of every other value from an integer or half-integer. With
    // y = R96 + W0 modulo 2^96, R96 lies within W0 of an integer (either
    // side) or of a half-integer exactly when bits 32 to 94 of y are clear
    // and its low word is at most 2 W0; bit 95 then tells the half, and a
    // low word below W0 that R96 was just short of the next integer (10^20:
    // C[X] is inexact).
    constexpr uint32_t W0 = 0x1F000000;
    uint32_t y1, y2, y3;
    unsigned char carry = _addcarry_u32(0, p.w[0], W0, &y1);
    carry = _addcarry_u32(carry, p.w[1], 0, &y2);
    _addcarry_u32(carry, p.w[2], 0, &y3);
    uint32_t near = ((y2 | (y3 << 1)) == 0) & (y1 <= 2 * W0);
    uint32_t on_half = y3 >> 31;
    // Away from both, bit 95 of y is that of R96 (the addition of W0 moves
    // it only for an R96 within W0 below 2^95 or 2^96): 3/4 above a half,
    // 1/4 below. Written as arithmetic, since the data decide it.
    uint32_t cls = 2 * on_half + 1 - near;
    N += near & (on_half ^ 1) & (y1 < W0);
    return {N, cls};
}

// N = hi * 10^9 + lo (lo < 10^9) for N <= 10^18, with one 32 x 32-bit
// product. q1 = floor(N / 2^28) < 2^32, and with M = ceil(2^60 / 10^9) =
// 1152921505 (which exceeds 2^60 / 10^9 by less than 0.4) q1 * M / 2^32 lies
// within (N / 10^9 - 0.27, N / 10^9 + 0.34): 2^28 / 10^9 < 0.27 is what the
// floor of q1 may lose, q1 * 0.4 / 2^32 < 0.34 what M may add. Its floor is
// therefore floor(N / 10^9) - 1, + 0 or + 1, and the remainder left by that
// estimate lies in [-10^9, 2 * 10^9), a signed 32-bit number that the low
// words of N and of the estimate times 10^9 determine; one step each way
// corrects it.
struct halves {
    uint32_t hi, lo;
};

inline halves split_1e9(uint64_t N)
{
    uint32_t q1 = static_cast<uint32_t>(N >> 28);
    uint32_t q = static_cast<uint32_t>((uint64_t{q1} * 1152921505u) >> 32);
    int32_t r = static_cast<int32_t>(static_cast<uint32_t>(N) - q * 1000000000u);
    uint32_t below = static_cast<uint32_t>(r >> 31); // all ones when the estimate was one too high
    q += below;
    r += static_cast<int32_t>(below & 1000000000u);
    uint32_t above = r >= 1000000000;
    q += above;
    r -= static_cast<int32_t>(above * 1000000000u);
    return {q, static_cast<uint32_t>(r)};
}

// The class of what lies beyond the kept digits: r, the cut digits at the
// scale of H, half a unit of the last kept digit; `lower` nonzero when digits
// below r's are not all zero; cls the class of the fraction. r < H: below a
// half, unless nothing at all is left (exact); r = H: exactly half when
// nothing is below, otherwise above; r > H: above. As arithmetic: the
// classes 0..3 are 2 (r >= H) plus 1 when what is left beyond half (or
// beyond 0) is not zero.
inline uint32_t refine(uint32_t cls, uint32_t r, uint32_t H, uint32_t lower)
{
    uint32_t ge = r >= H;
    uint32_t beyond = (r - (H & (0u - ge))) | lower | cls;
    return 2 * ge + (beyond != 0);
}

// The n leading digits of N (0 <= n <= 18) rounded in the current direction
// by the class of the rest, as S = A * 10^9 + B, the kept digits followed by
// zeros, with N split at its digit 10^9 into Nh <= 10^9 and Nl < 10^9 (both
// below 2^30, as the 32-bit divisions require). A carry leaves A = 10^9
// (n <= 8), or B = 10^9 (n >= 9).
struct kept {
    uint32_t A, B;
};

inline kept keep_halves(uint64_t N, uint32_t cls, int n, bool negative)
{
    halves h = split_1e9(N);
    if (n <= 8) {
        // q = Nh div 10^(9 - n); r = (Nh mod 10^(9 - n)) * 10^9 + Nl against
        // H = 10^(9 - n) / 2 * 10^9, compared as (high, low) pairs.
        int k = 9 - n;
        uint32_t d = pow10_32(k);
        uint32_t q = div_pow10_32(h.hi, k);
        uint32_t rh = h.hi - q * d, Hh = d >> 1;
        cls = refine(cls, rh, Hh, h.lo);
        q += rounding::change_by_class(negative, q & 1, cls);
        return {q * d, 0};
    }
    // q = Nh * 10^(n - 9) + ql with ql = Nl div 10^(18 - n); its parity is
    // that of ql, and also of Nh when n = 9.
    int k = 18 - n;
    uint32_t d = pow10_32(k);
    uint32_t ql = div_pow10_32(h.lo, k);
    uint32_t r = h.lo - ql * d, H = d >> 1;
    // n = 18 cuts nothing (H = 0): the class of the fraction stands.
    cls = n == 18 ? cls : refine(cls, r, H, 0);
    ql += rounding::change_by_class(negative, (ql + (n == 9 ? h.hi : 0)) & 1, cls);
    return {h.hi, ql * d};
}

[[gnu::always_inline]] inline digit_string digits(const unpacked &u, int n, bool negative)
{
    scaled s = scale(u);
    kept q = keep_halves(s.N, s.cls, n, negative);
    uint32_t A = q.A, B = q.B;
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
