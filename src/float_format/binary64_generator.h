// Correctly rounded decimal digits of a binary64 value, in the calling
// thread's rounding direction, for up to 18 significant digits (and for %f
// with up to 18 digits in all).
//
// Method. For a finite nonzero magnitude m * 2^(E-52) (2^52 <= m < 2^53) with
// first decimal digit at 10^K, one exact 53 x 128-bit product with the table
// entry C[K] ~ 10^(17-K) * 2^s(K) gives N + R96 / 2^96 = magnitude * 10^(17-K)
// to within 2^-68 units of N: N is the 18-digit integer part, R96 the
// fraction. The fraction is reduced to a residual class (exact, below half,
// exactly half, above half) with a tolerance W0 that exceeds the product's
// error; every binary64 value whose scaled magnitude is not an integer or a
// half-integer lies at least 2^-66.44 units away from both (the closest is
// 0x6CCF92BACB3CB40C), so the class is always right. Keeping n digits splits N
// into q (the digits) and r, which refines the class; whether q goes up by
// one is then decided by a single floating-point addition of the class to a
// magic number carrying q's parity, in the current rounding direction.
//
// The final addition is a policy (Round below) so that a unit may choose the
// x87 or the SSE unit for it. A policy provides
//   static uint32_t increment(bool negative, uint32_t parity, double b);
// returning 1 when the signed value -(q + b) (negative) or q + b rounds to an
// integer of larger magnitude than q in the current direction (ties to even
// on q + 1 versus q, parity = q mod 2), else 0; b is 1/4, 1/2 or 3/4.
//
// Entry points (magnitude = encoding with the sign bit cleared; finite and
// nonzero; negative = the sign bit):
//   significant<Round>(magnitude, n, negative) -> {q, K}: n = 1..18 digits,
//       q = the rounded digits (exactly n of them; put_digits writes them),
//       K = the decimal exponent of the first digit (after a carry).
//   fixed<Round>(magnitude, P, negative) -> R = round(magnitude * 10^P),
//       for 0 <= P <= 6 and a magnitude below 10^(18 - P).
#pragma once

#include <bit>
#include <cstdint>

#include "float_format/generated/binary64_format_tables.h"
#include "float_format/layout.h"

namespace zeb::ffmt::binary64 {

// Residual classes: where the exact magnitude lies beyond the kept digits,
// in units of the last kept digit. Only the class matters to the final
// rounding, so "just above a half" is represented by 3/4 like every other
// value between 1/2 and 1.
enum residual : uint32_t { exact = 0, below_half = 1, half = 2, above_half = 3 };
inline constexpr double class_value[4] = {0.0, 0.25, 0.5, 0.75};

// Rounding in x87 extended precision, the sum stored as binary64.
struct round_x87 {
    static uint32_t increment(bool negative, uint32_t parity, double b)
    {
        // 2^52 + 4 + parity: exponent field 1075, fraction 4 + parity. The
        // sum lies strictly inside [2^52, 2^53), where binary64 numbers are
        // the integers, so storing it rounds q + b to an integer; the low
        // bits of the stored number are then 4 + parity + the increment.
        uint64_t magic = (uint64_t{negative} << 63) | (uint64_t{1075} << 52) | (4 + parity);
        double m = std::bit_cast<double>(magic);
        double addend = negative ? -b : b;
        double sum;
        __asm__ volatile("fldl %1\n\tfaddl %2\n\tfstpl %0" : "=m"(sum) : "m"(m), "m"(addend));
        return static_cast<uint32_t>(std::bit_cast<uint64_t>(sum)) - 4 - parity;
    }
};

// Rounding by one SSE2 binary64 addition (same result: the exact sum is an
// integer plus at most 3/4, rounded once).
struct round_sse2 {
    static uint32_t increment(bool negative, uint32_t parity, double b)
    {
        uint64_t magic = (uint64_t{negative} << 63) | (uint64_t{1075} << 52) | (4 + parity);
        double m = std::bit_cast<double>(magic);
        double addend = negative ? -b : b;
        __asm__ volatile("" : "+x"(m)); // keep the addition at run time
        double sum = m + addend;
        __asm__ volatile("" : "+x"(sum));
        return static_cast<uint32_t>(std::bit_cast<uint64_t>(sum)) - 4 - parity;
    }
};

// floor(n / 10^k) for 1 <= k <= 18 and n <= 10^18, by multiplication with the
// reciprocal of the table (its bound is derived in the generator).
inline uint64_t div_pow10(uint64_t n, int k)
{
    const reciprocal &r = ten_pow_reciprocal[k];
    return mul_high64(n, r.multiplier) >> (r.shift - 64);
}

// magnitude = m * 2^(E - 52), 10^K <= magnitude < 10^(K + 1).
struct unpacked {
    uint64_t m;
    int E;
    int K;
};

inline unpacked unpack(uint64_t magnitude)
{
    constexpr uint64_t fraction_mask = (uint64_t{1} << 52) - 1;
    uint32_t field = static_cast<uint32_t>(magnitude >> 52);
    uint64_t m;
    int E;
    if (field == 0) {
        // Subnormal f * 2^-1074: normalise f so that its top bit is bit 52.
        int shift = std::countl_zero(magnitude) - 11;
        m = magnitude << shift;
        E = -1022 - shift;
    } else {
        m = (magnitude & fraction_mask) | (fraction_mask + 1);
        E = static_cast<int>(field) - 1023;
    }
    // floor(E log10 2) = (E * 315653) >> 20 for |E| <= 1074 (315653 / 2^20
    // exceeds log10 2 by 1.2e-8, too little to cross an integer in range; the
    // test checks every E).
    int K0 = (E * 315653) >> 20;
    double significand = std::bit_cast<double>((m & fraction_mask) | (uint64_t{1023} << 52));
    int K = K0 + (significand > __binary64_to_string_mmax_tbl[E + 1074]);
    return {m, E, K};
}

// The scaled magnitude N + fraction = magnitude * 10^(17 - K) with its
// residual class.
struct scaled {
    uint64_t N;
    uint32_t cls;
};

inline scaled scale(const unpacked &u)
{
    // t = floor(log2 10^(17-K)) = (29608016 - 1741648 K) >> 19 for -324 <= K <= 308
    // (1741648 / 2^19 ~ log2 10; checked for every K by the test); then
    // J = E + t - 51 lies in 2..8 and m * C * 2^(J - 128) = N + R96 / 2^96.
    int t = (29608016 - 1741648 * u.K) >> 19;
    int J = u.E + t - 51;
    uint64_t c_hi = __binary64_to_string_binary64_c_hi_tbl[u.K + 324];
    uint64_t c_lo = __binary64_to_string_binary64_c_lo_tbl[u.K + 324];

    // 181-bit product m * C in 32-bit limbs w0..w5 (w0 dropped after its carry).
    uint64_t m0 = static_cast<uint32_t>(u.m), m1 = u.m >> 32;
    uint64_t c[4] = {static_cast<uint32_t>(c_lo), c_lo >> 32, static_cast<uint32_t>(c_hi), c_hi >> 32};
    uint64_t lo[4], hi[4]; // m0 * c[j] and m1 * c[j]
    for (int j = 0; j < 4; ++j) {
        lo[j] = m0 * c[j];
        hi[j] = m1 * c[j];
    }
    uint32_t w[6];
    uint64_t acc = lo[0] >> 32;
    for (int j = 1; j < 4; ++j) {
        acc += static_cast<uint32_t>(lo[j]);
        acc += static_cast<uint32_t>(hi[j - 1]);
        w[j] = static_cast<uint32_t>(acc);
        acc = (acc >> 32) + (lo[j] >> 32) + (hi[j - 1] >> 32);
    }
    acc += static_cast<uint32_t>(hi[3]);
    w[4] = static_cast<uint32_t>(acc);
    acc = (acc >> 32) + (hi[3] >> 32);
    w[5] = static_cast<uint32_t>(acc);

    // Shift left by J: N = bits above 96, R96 = r_hi * 2^32 + r_lo.
    uint64_t N = ((uint64_t{w[5]} << 32 | w[4]) << J) | (w[3] >> (32 - J));
    uint64_t r_hi = ((uint64_t{w[3]} << 32 | w[2]) << J) | (w[1] >> (32 - J));
    uint32_t r_lo = w[1] << J;

    // Tolerance W0 = 0x1F000000 units of 2^-96 (about 2^-67.05 of a unit of N),
    // above the product's error (below 2^-68 units) and below the distance
    // of every other value from an integer or half-integer.
    constexpr uint32_t W0 = 0x1F000000;
    constexpr uint64_t half_hi = uint64_t{1} << 63;
    uint32_t cls;
    if (r_hi == 0 && r_lo <= W0) {
        cls = exact;
    } else if (r_hi == ~uint64_t{0} && r_lo >= 0u - W0) {
        N += 1; // just short of the next integer (10^20: C[K] is inexact)
        cls = exact;
    } else if ((r_hi == half_hi && r_lo <= W0) || (r_hi == half_hi - 1 && r_lo >= 0u - W0)) {
        cls = half;
    } else {
        cls = r_hi >= half_hi ? above_half : below_half;
    }
    return {N, cls};
}

// The n leading digits of N (0 <= n <= 18) rounded in the current direction
// by the class of the rest.
template <class Round> inline uint64_t keep(uint64_t N, uint32_t cls, int n, bool negative)
{
    uint64_t q = N;
    if (n < 18) {
        q = div_pow10(N, 18 - n);
        uint64_t r = N - q * tens[n];
        uint64_t H = 5 * tens[n + 1]; // half a unit of the last kept digit
        if (r > H)
            cls = above_half;
        else if (r < H)
            cls = (r == 0 && cls == exact) ? exact : below_half;
        else
            cls = cls == exact ? half : above_half;
    }
    if (cls == exact)
        return q;
    return q + Round::increment(negative, static_cast<uint32_t>(q) & 1, class_value[cls]);
}

struct rounded_digits {
    uint64_t q; // the n rounded digits: 10^(n-1) <= q < 10^n
    int K;      // decimal exponent of the first digit
};

template <class Round> inline rounded_digits significant(uint64_t magnitude, int n, bool negative)
{
    unpacked u = unpack(magnitude);
    scaled s = scale(u);
    uint64_t q = keep<Round>(s.N, s.cls, n, negative);
    int K = u.K;
    if (q == tens[18 - n]) { // rounding carried into an (n+1)-th digit: 10^n
        q = tens[19 - n];
        K += 1;
    }
    return {q, K};
}

// Writes the n digits of q (10^(n-1) <= q < 10^n) into room[0..17] and
// returns where they start.
inline const char *put_digits(char *room, uint64_t q, int n)
{
    if (n <= 9) {
        put9(room, static_cast<uint32_t>(q));
        return room + 9 - n;
    }
    put18(room, q);
    return room + 18 - n;
}

template <class Round> inline uint64_t fixed(uint64_t magnitude, int P, bool negative)
{
    unpacked u = unpack(magnitude);
    int n = P + u.K + 1; // digits kept: at most 18, since the magnitude is below 10^(18 - P)
    if (n < 0) {
        // Below a tenth of the last place: R is 0, or 1 when the direction
        // takes a nonzero magnitude away from zero.
        return Round::increment(negative, 0, class_value[below_half]);
    }
    scaled s = scale(u);
    return keep<Round>(s.N, s.cls, n, negative);
}

} // namespace zeb::ffmt::binary64
