// The x87 unit as the parsers use it, and the regions by binary exponent
// that all three conversion cores share.
//
// x87: extended values built from their fields and taken apart again, and
// the two operations through which every x87 rounding of the parsers goes,
// one addition and one multiplication rounded to the 64-bit significand in
// the current direction (the x87 precision control is assumed to select
// 64-bit significands, the platform default). They are volatile asm, so that
// nothing is folded at compile time and the exception flags are those of
// the instruction. A product that a narrower format needs is rounded again
// by its store (fstp), the only rounding when the product is exact.
//
// Regions: a core forms its value as P x 2^E with P in [2^63, 2^64) (for the
// extended format P is hi, with lo below it). Which of the overflow, normal
// and subnormal rules applies follows from E alone, given the format's
// significand width N (hidden or explicit integer bit included) and its
// exponent field; binary_regions names those edges once for all formats.
//
// The letters (V, i, e, T, P, E, N, L, ...) are those of the NOTATION in
// front_end.h.
#pragma once

#include <cstdint>
#include <cstring>

namespace zeb::fparse {

// ---- x87 values ------------------------------------------------------------

// An x87 extended value by its fields: the 16-bit sign-and-exponent word and
// the 64-bit significand with its explicit integer bit.
struct x87_constant {
    std::uint16_t sign_exponent;
    std::uint64_t significand;
};

inline long double to_long_double(x87_constant c)
{
    long double v = 0; // the 2 or 6 padding bytes stay zero
    std::memcpy(&v, &c.significand, 8);
    std::memcpy(reinterpret_cast<char *>(&v) + 8, &c.sign_exponent, 2);
    return v;
}

inline std::uint16_t sign_exponent_of(long double v)
{
    std::uint16_t se;
    std::memcpy(&se, reinterpret_cast<const char *>(&v) + 8, 2);
    return se;
}

inline std::uint64_t significand_of(long double v)
{
    std::uint64_t s;
    std::memcpy(&s, &v, 8);
    return s;
}

// ---- x87 operations --------------------------------------------------------

inline long double x87_add(long double a, long double b)
{
    long double r;
    __asm__ volatile("faddp" : "=t"(r) : "0"(a), "u"(b) : "st(1)");
    return r;
}

inline long double x87_mul(long double a, long double b)
{
    long double r;
    __asm__ volatile("fmulp" : "=t"(r) : "0"(a), "u"(b) : "st(1)");
    return r;
}

// first x second in the x87 unit, then rounded to T by the store (exact for
// long double, and for a product that is already exact the store is the one
// rounding). second converts to extended exactly.
template <class T, class Second>
inline T x87_product(long double first, Second second)
{
    volatile T result = static_cast<T>(x87_mul(first, second));
    return result;
}

// ---- regions by binary exponent ---------------------------------------------

// The edges for a format of N significand bits and normal exponents
// emin..emax (emax is also the bias), for a value P x 2^E with P in
// [2^63, 2^64):
//   E_top         the top binade: P x 2^E_top reaches the largest finite
//                 value; above it everything overflows;
//   E_normal_min  the lowest normal binade (2^emin = 2^63 x 2^E_normal_min);
//                 below it the result is subnormal;
//   E_half        the binade of half the smallest subnormal 2^(emin - N + 1):
//                 below it the value is under that half;
//   subnormal_shift(E)  the number k of bits of P below the last place of a
//                 subnormal result, for E_half < E < E_normal_min
//                 (64 - N + 1 to 63).
template <int N, int exponent_bits>
struct binary_regions {
    static constexpr int emax = (1 << (exponent_bits - 1)) - 1;
    static constexpr int emin = 1 - emax;
    static constexpr std::int32_t E_top = emax + 1 - 64;
    static constexpr std::int32_t E_normal_min = emin - 63;
    static constexpr std::int32_t E_half = emin - N - 63;
    static constexpr int subnormal_shift(std::int32_t E) { return -E - (-emin + N - 1); }
    // P of the largest finite significand, all N top bits set.
    static constexpr std::uint64_t P_max = ~std::uint64_t(0) << (64 - N);
};

template <class Format>
using regions_of = binary_regions<Format::significand_bits, Format::exponent_bits>;

} // namespace zeb::fparse
