// Correctly rounded decimal digits of an x87 extended-precision value, in the
// calling thread's rounding direction, for up to 27 significant digits (%e,
// %g) or up to 27 digits in all (%f). Letters as in NOTATION (conversion.h);
// here the magnitude is v = m * 2^q with 2^63 <= m < 2^64 (subnormals
// normalised), and kappa is the power of ten that makes the kept digits the
// integer part of v * 10^kappa (n - 1 - X for %e and %g, P for %f).
//
// Method. With X0 = floor((q + 63) log10 2) (10^X0 <= 2^(q + 63) <= v) and
// k = 8 - X0, the value Y = v * 10^k lies in [10^8, 2 * 10^9): its integer
// part is the first chunk of nine or ten digits (ten when X = X0 + 1). 10^k
// comes from two tables, 10^k = 10^(28 a) * 10^b with 0 <= b < 28: 5^b is one
// exact 64-bit word S (normalised), 10^(28 a) a 128-bit multiplier B rounded
// DOWN (2^127 <= B < 2^128, relative error in (-2^-127, 0]). The exact
// products m * S (128 bits) and then (m * S) * B (256 bits) shifted right by
// sigma (127..133, checked for every exponent by the table test) give
// W = floor(Y * 2^96) up to B's rounding and the three lowest columns of
// the second product, which are left out (mul_128x128_top):
//     W_true - 10 < W <= W_true        (W_true = Y * 2^96 < 2^127),
// since B's rounding costs W_true * 2^-127 < 1, the columns left out less
// than 2^130 / 2^sigma <= 8, and the floor less than one more unit. So the
// computed Y (chunk g0 plus a 96-bit fraction F) is never above the exact
// one and falls short by less than 10 units of 2^-96. The following chunks
// of nine digits are F * 10^9 (exact: integer part the chunk, the low 96
// bits the new F), which multiplies the shortfall by 10^9 per chunk: after
// c chunks it is below Delta_c = 10 * 10^(9 c) units of 2^-96 of that chunk
// (c <= 2; Delta_2 = 10^19 < 2^64, about 2^-33 of a unit of the 27th digit).
//
// Rounding at the digit n (in chunk c, with j digits of the chunk after it)
// looks at R = r * 2^96 + F, r = chunk mod 10^j: in units of U = 10^j of the
// chunk the dropped part is R / (U * 2^96), and the exact one R_t lies in
// [R, R + Delta_c). Its class follows from R except in three windows of
// 2^64 units (hi64 = R >> 64 at 0, at the half U * 2^95 and just below the
// full unit U * 2^96), where an exact test on m, q and kappa decides whether
// v * 10^kappa (or 2 v * 10^kappa) is an integer, so that exact values and
// exact halves are always recognised. Only when R lies within Delta_c below
// the half or the full unit and the value is not exactly there is the side
// unknown: the generator then reports a hand-over (the C library formats
// the request). For a random value that happens with probability below
// 2^-31 per request; a value with a short exact or inexact decimal form
// never lands there (its distance from the boundaries is far above Delta_c).
//
// Whether the kept digits q go up by one is the one rounding decision of
// rounding.h, on the class, the parity of q and the value's sign.
#pragma once

#include <bit>
#include <cstdint>

#include "float_format/digits.h"
#include "float_format/generated/extended_format_tables.h"
#include "float_format/rounding.h"
#include "frame/exponent_estimates.h"

namespace zeb::ffmt::extended {

// Significant digits the generator delivers (three chunks of nine).
inline constexpr int max_digits = 27;

inline constexpr uint32_t pow10_32[11] = {1,       10,       100,       1000,       10000,     100000,
                                          1000000, 10000000, 100000000, 1000000000, 0};

// The magnitude m * 2^q, 2^63 <= m < 2^64, of a finite nonzero canonical
// value: a normal (exponent field 1..0x7FFE, integer bit set) or a subnormal
// (field 0, integer bit clear, significand nonzero).
struct unpacked {
    uint64_t m;
    int q;
};

inline unpacked unpack(uint64_t significand, uint32_t field)
{
    if (field == 0) [[unlikely]] {
        int shift = std::countl_zero(significand);
        return {significand << shift, -16445 - shift};
    }
    return {significand, static_cast<int>(field) - 16383 - 63};
}

// floor(e log10 2) for the binary exponent of the leading bit,
// -16445 <= e <= 16383: inside the domain of the wide estimate.
inline int floor_log10_pow2(int e) { return frame::floor_log10_pow2_wide(e); }

// Whether v * 10^kappa * 2^h is an integer (h = 0 or 1): with m = m' * 2^z,
// m' odd, the value is m' * 5^kappa * 2^(q + z + kappa + h), so the power of
// two must not be negative, and for kappa < 0 5^-kappa must divide m'
// (impossible beyond 5^27 > 2^63). Divisibility by 5 is tested by the
// multiplicative inverse of 5 modulo 2^64: x * inv is x / 5 when 5 divides
// x, and above (2^64 - 1) / 5 otherwise.
inline bool is_integer(const unpacked &u, int kappa, int h)
{
    // Two 32-bit counts: the 64-bit one is a library call on i386 (m != 0).
    uint32_t low = static_cast<uint32_t>(u.m);
    int z = low != 0 ? std::countr_zero(low) : 32 + std::countr_zero(static_cast<uint32_t>(u.m >> 32));
    if (u.q + z + kappa + h < 0)
        return false;
    if (kappa >= 0)
        return true;
    if (kappa < -27)
        return false;
    uint64_t x = u.m >> z;
    for (int i = 0; i < -kappa; ++i) {
        x *= 0xCCCCCCCCCCCCCCCDull;
        if (x > 0x3333333333333333ull)
            return false;
    }
    return true;
}

inline uint64_t mul_32x32(uint32_t a, uint32_t b) { return uint64_t{a} * b; }

// The 128-bit product a * b as four words, lowest first; on i386 in one asm
// block with the carries in the flags (four multiplications).
inline void mul_64x64(uint32_t r[4], uint64_t a, uint64_t b)
{
#if defined(__i386__)
    uint32_t a0 = static_cast<uint32_t>(a), a1 = static_cast<uint32_t>(a >> 32);
    uint32_t b0 = static_cast<uint32_t>(b), b1 = static_cast<uint32_t>(b >> 32);
    __asm__("" : "+m"(a0), "+m"(a1), "+m"(b0), "+m"(b1));
    uint32_t w, x, y, z, eax, edx;
    __asm__("movl %[a0], %%eax\n\t"
            "mull %[b0]\n\t"
            "movl %%eax, %[r0]\n\t"
            "movl %%edx, %[x]\n\t"
            "movl %[a0], %%eax\n\t"
            "mull %[b1]\n\t"
            "addl %%eax, %[x]\n\t"
            "adcl $0, %%edx\n\t"
            "movl %%edx, %[y]\n\t"
            "movl %[a1], %%eax\n\t"
            "mull %[b0]\n\t"
            "addl %%eax, %[x]\n\t"
            "adcl %%edx, %[y]\n\t"
            "sbbl %[z], %[z]\n\t" // minus the carry out of word 2
            "negl %[z]\n\t"
            "movl %[a1], %%eax\n\t"
            "mull %[b1]\n\t"
            "addl %%eax, %[y]\n\t"
            "adcl %%edx, %[z]"
            : [x] "=&r"(x), [y] "=&r"(y), [z] "=&r"(z), "=&a"(eax), "=&d"(edx), [r0] "=m"(w)
            : [a0] "m"(a0), [a1] "m"(a1), [b0] "m"(b0), [b1] "m"(b1)
            : "cc");
    r[0] = w, r[1] = x, r[2] = y, r[3] = z;
#else
    uint64_t p00 = mul_32x32(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    uint64_t p01 = mul_32x32(static_cast<uint32_t>(a), static_cast<uint32_t>(b >> 32));
    uint64_t p10 = mul_32x32(static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b));
    uint64_t p11 = mul_32x32(static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b >> 32));
    r[0] = static_cast<uint32_t>(p00);
    uint64_t t = (p00 >> 32) + static_cast<uint32_t>(p01) + static_cast<uint32_t>(p10);
    r[1] = static_cast<uint32_t>(t);
    t = (t >> 32) + (p01 >> 32) + (p10 >> 32) + static_cast<uint32_t>(p11);
    r[2] = static_cast<uint32_t>(t);
    r[3] = static_cast<uint32_t>((t >> 32) + (p11 >> 32));
#endif
}

// The upper five words of the 256-bit product M * B (four words each,
// lowest first) without the partial products of the three lowest columns
// (M[i] B[j], i + j <= 2), and a zero word above them: the sum of columns 3
// to 7 in units of 2^96, column by column in a three-register accumulator
// with the carries in the flags (the portable loop keeps its 64-bit partial
// sums in memory on i386). The columns left out sum to less than
// 2^64 + 2 * 2^96 + 3 * 2^128 < 2^130, so the result P' satisfies
// P - 2^130 < P' <= P for the exact product P.
struct product_top {
    uint32_t p[6];
};

inline product_top mul_128x128_top(const uint32_t M[4], const uint32_t B[4])
{
#if defined(__i386__)
    // The operands sit in a stack frame slot each, so that the asm needs no
    // register to address them (five of the seven are the accumulator and
    // the multiplier's pair; a frame pointer may take another).
    uint32_t m0 = M[0], m1 = M[1], m2 = M[2], m3 = M[3];
    uint32_t c0 = B[0], c1 = B[1], c2 = B[2], c3 = B[3];
    __asm__("" : "+m"(m0), "+m"(m1), "+m"(m2), "+m"(m3), "+m"(c0), "+m"(c1), "+m"(c2), "+m"(c3));
    uint32_t x, y, z, eax, edx, p3, p4, p5, p6, p7;
    __asm__("xorl %[x], %[x]\n\t"
            "xorl %[y], %[y]\n\t"
            "xorl %[z], %[z]\n\t"
            "movl %[m0], %%eax\n\t"
            "mull %[b3]\n\t"
            "addl %%eax, %[x]\n\t"
            "adcl %%edx, %[y]\n\t"
            "adcl $0, %[z]\n\t"
            "movl %[m1], %%eax\n\t"
            "mull %[b2]\n\t"
            "addl %%eax, %[x]\n\t"
            "adcl %%edx, %[y]\n\t"
            "adcl $0, %[z]\n\t"
            "movl %[m2], %%eax\n\t"
            "mull %[b1]\n\t"
            "addl %%eax, %[x]\n\t"
            "adcl %%edx, %[y]\n\t"
            "adcl $0, %[z]\n\t"
            "movl %[m3], %%eax\n\t"
            "mull %[b0]\n\t"
            "addl %%eax, %[x]\n\t"
            "adcl %%edx, %[y]\n\t"
            "adcl $0, %[z]\n\t"
            "movl %[x], %[p3]\n\t"
            "xorl %[x], %[x]\n\t"
            "movl %[m1], %%eax\n\t"
            "mull %[b3]\n\t"
            "addl %%eax, %[y]\n\t"
            "adcl %%edx, %[z]\n\t"
            "adcl $0, %[x]\n\t"
            "movl %[m2], %%eax\n\t"
            "mull %[b2]\n\t"
            "addl %%eax, %[y]\n\t"
            "adcl %%edx, %[z]\n\t"
            "adcl $0, %[x]\n\t"
            "movl %[m3], %%eax\n\t"
            "mull %[b1]\n\t"
            "addl %%eax, %[y]\n\t"
            "adcl %%edx, %[z]\n\t"
            "adcl $0, %[x]\n\t"
            "movl %[y], %[p4]\n\t"
            "xorl %[y], %[y]\n\t"
            "movl %[m2], %%eax\n\t"
            "mull %[b3]\n\t"
            "addl %%eax, %[z]\n\t"
            "adcl %%edx, %[x]\n\t"
            "adcl $0, %[y]\n\t"
            "movl %[m3], %%eax\n\t"
            "mull %[b2]\n\t"
            "addl %%eax, %[z]\n\t"
            "adcl %%edx, %[x]\n\t"
            "adcl $0, %[y]\n\t"
            "movl %[z], %[p5]\n\t"
            "movl %[m3], %%eax\n\t"
            "mull %[b3]\n\t"
            "addl %%eax, %[x]\n\t"
            "adcl %%edx, %[y]\n\t"
            "movl %[x], %[p6]\n\t"
            "movl %[y], %[p7]"
            : [x] "=&r"(x), [y] "=&r"(y), [z] "=&r"(z), "=&a"(eax), "=&d"(edx), [p3] "=m"(p3), [p4] "=m"(p4), [p5] "=m"(p5),
              [p6] "=m"(p6), [p7] "=m"(p7)
            : [m0] "m"(m0), [m1] "m"(m1), [m2] "m"(m2), [m3] "m"(m3), [b0] "m"(c0), [b1] "m"(c1), [b2] "m"(c2),
              [b3] "m"(c3)
            : "cc");
    return {{p3, p4, p5, p6, p7, 0}};
#else
    uint32_t P[8] = {};
    for (int i = 0; i < 4; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < 4; ++j) {
            if (i + j <= 2)
                continue;
            uint64_t t = uint64_t{M[i]} * B[j] + P[i + j] + carry;
            P[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        P[i + 4] = static_cast<uint32_t>(carry);
    }
    return {{P[3], P[4], P[5], P[6], P[7], 0}};
#endif
}

// The scaled value Y = v * 10^(8 - X0): its first chunk g0 (10^8 <= g0 <
// 2 * 10^9) and 96 fraction bits f (lowest word first), never above the
// exact Y and less than 10 * 2^-96 below it.
struct scaled {
    uint32_t g0;
    uint32_t f[3];
    int X0;
};

// The 32 bits of hi:lo from bit `bit` (0..31) up. On i386 one shrd: the
// compiler would otherwise gather the words into vector registers through
// stores and wider reloads that the store buffer cannot forward.
inline uint32_t shift_pair(uint32_t lo, uint32_t hi, int bit)
{
#if defined(__i386__)
    __asm__("shrdl %%cl, %1, %0" : "+r"(lo) : "r"(hi), "c"(bit) : "cc");
    return lo;
#else
    return static_cast<uint32_t>(((uint64_t{hi} << 32) | lo) >> bit);
#endif
}

inline scaled scale(const unpacked &u)
{
    int X0 = floor_log10_pow2(u.q + 63);
    int k = 8 - X0;
    // a = floor(k / 28) with a nonnegative dividend; b = k - 28 a.
    int a = static_cast<int>(static_cast<uint32_t>(k + 28 * 200) / 28) - 200;
    int b = k - 28 * a;
    const small_power &S = __extended_to_string_small_tbl[b];
    const large_power &B = __extended_to_string_large_tbl[a - large_power_min];

    // M = m * S, exact (128 bits, bit 126 or 127 the highest).
    uint32_t M[4];
    mul_64x64(M, u.m, S.five);
    // P = M * B, exact (256 bits); W takes bits sigma..sigma + 127, all
    // within P[3..7] since 127 <= sigma <= 133 (the table test checks every
    // exponent), and nothing above them is set (W < 2^127).
    product_top P = mul_128x128_top(M, B.limb);
    // m * S * B = v * 10^k * 2^(191 - q - b - bitlength(5^b) - t) up to B's
    // rounding, so W = P >> sigma with sigma = 95 - q - S.shift - t.
    int sigma = 95 - u.q - S.shift - B.t;
    int bit = sigma & 31;
    const uint32_t *window = P.p + ((sigma >> 5) - 3); // from P[3] or P[4]
    scaled s{shift_pair(window[3], window[4], bit), {shift_pair(window[0], window[1], bit),
                                                     shift_pair(window[1], window[2], bit),
                                                     shift_pair(window[2], window[3], bit)}, X0};
    if (s.g0 < 100000000u) [[unlikely]] {
        // Y is at least 10^8 and the computed one less than 10 * 2^-96 below it:
        // 10^8 itself keeps both bounds.
        s.g0 = 100000000u;
        s.f[0] = s.f[1] = s.f[2] = 0;
    }
    return s;
}

// F * 10^9: the next chunk of nine digits; F keeps the low 96 bits.
inline uint32_t next_chunk(uint32_t f[3])
{
    uint64_t t = mul_32x32(f[0], 1000000000u);
    f[0] = static_cast<uint32_t>(t);
    t = mul_32x32(f[1], 1000000000u) + (t >> 32);
    f[1] = static_cast<uint32_t>(t);
    t = mul_32x32(f[2], 1000000000u) + (t >> 32);
    f[2] = static_cast<uint32_t>(t);
    return static_cast<uint32_t>(t >> 32);
}

// Writes the d digits of v (v < 10^d) at p, leading zeros included.
inline void put_decimal(char *p, uint32_t v, int d)
{
    for (int i = d - 1; i >= 0; --i) {
        uint32_t t = v / 10;
        p[i] = static_cast<char>('0' + (v - t * 10));
        v = t;
    }
}

// Writes the nine digits of v < 10^9 at p, three at a time from the
// three-digit table (ten bytes: the last is overwritten by what follows).
inline void put_nine(char *p, uint32_t v)
{
    uint32_t a = v / 1000000, r = v - a * 1000000;
    uint32_t b = r / 1000, c = r - b * 1000;
    store32(p, ascii3(__binary_to_string_htu_tbl[a]));
    store32(p + 3, ascii3(__binary_to_string_htu_tbl[b]));
    store32(p + 6, ascii3(__binary_to_string_htu_tbl[c]));
}

// The rounded digits: count ASCII digits at the caller's array, the first
// of weight 10^X (after a carry into a new digit, X is one more and count
// one more than asked, the last digit a 0). count may be 0 (%f of a value
// that rounds to 0). hand_over: the exact value lies too close to a
// rounding boundary for the product to tell (see the top of this file).
struct outcome {
    int count;
    int X;
    bool hand_over;
};

// Mode of the digit count: significant (%e, %g: n digits) or fixed (%f: P
// fraction digits, n = P + X + 1, at most max_digits).
enum class keep { significant, fixed };

template <keep K> [[gnu::always_inline]] inline outcome generate(const unpacked &u, int n_or_P, bool negative, char *digits)
{
    scaled s = scale(u);
    int len0 = s.g0 >= 1000000000u ? 10 : 9;
    int X = s.X0 + (len0 - 9);
    int n = K == keep::fixed ? n_or_P + X + 1 : n_or_P;
    if (K == keep::fixed && n > max_digits)
        return {0, X, true};
    int kappa = n - 1 - X;
    if (K == keep::fixed && (n < 0 || (n == 0 && len0 == 10))) {
        // Below 10^-P * 2/10: R is 0, or 1 when the direction takes a nonzero
        // magnitude away from zero.
        uint32_t R = rounding::change_by_class(negative, 0, below_half);
        digits[0] = '1';
        return {static_cast<int>(R), X, false};
    }

    // The chunk holding digit n, and the j digits after it in that chunk.
    int c = n <= len0 ? 0 : 1 + (n - len0 - 1) / 9;
    int j = len0 + 9 * c - n;
    uint32_t g[3];
    g[0] = s.g0;
    for (int i = 1; i <= c; ++i)
        g[i] = next_chunk(s.f);
    static constexpr uint64_t delta[3] = {10, 10000000000ull, 10000000000000000000ull};

    uint32_t U = pow10_32[j], q = g[c], r = 0;
    if (j != 0) {
        const reciprocal &d = __extended_to_string_reciprocal_tbl[j];
        q = static_cast<uint32_t>(mul_32x32(q, d.multiplier) >> 32) >> d.shift;
        r = g[c] - q * U;
    }
    uint64_t hi = (uint64_t{r} << 32) | s.f[2], lo = (uint64_t{s.f[1]} << 32) | s.f[0];
    uint64_t half_hi = uint64_t{U} << 31, full_hi = uint64_t{U} << 32;
    bool clear_of_boundary = lo <= 0 - delta[c]; // R + Delta_c does not reach the next 2^64
    uint32_t cls;
    uint32_t forced = 0;
    if (hi == 0) {
        cls = is_integer(u, kappa, 0) ? exact : below_half;
    } else if (hi < half_hi - 1) {
        cls = below_half;
    } else if (hi == half_hi - 1 || hi == half_hi) {
        if (is_integer(u, kappa, 1))
            cls = half;
        else if (hi == half_hi)
            cls = above_half;
        else if (clear_of_boundary)
            cls = below_half;
        else
            return {0, X, true};
    } else if (hi < full_hi - 1) {
        cls = above_half;
    } else if (is_integer(u, kappa, 0)) {
        forced = 1; // the exact value is q + 1
        cls = exact;
    } else if (clear_of_boundary) {
        cls = above_half;
    } else {
        return {0, X, true};
    }
    q += forced + rounding::change_by_class(negative, q & 1, cls);

    // The kept digits followed by zeros in their chunks; a carry out of a
    // full chunk runs back to chunk 0, which may grow to ten digits
    // (999999999 + 1; a chunk of ten digits is below 2 * 10^9 and stays ten).
    g[c] = q * U;
    for (int i = c; i > 0 && g[i] == 1000000000u; --i) {
        g[i] = 0;
        g[i - 1] += 1;
    }
    int ten = g[0] >= 1000000000u;
    char *p = digits;
    if (ten) {
        uint32_t first = g[0] >= 2000000000u ? 2 : 1;
        *p++ = static_cast<char>('0' + first);
        g[0] -= first * 1000000000u;
    }
    for (int i = 0; i <= c; ++i, p += 9)
        put_nine(p, g[i]);
    X = s.X0 + ten;
    return {K == keep::fixed ? n_or_P + X + 1 : n, X, false};
}

} // namespace zeb::ffmt::extended
