// Conversion core of the binary32 and binary64 parsers, and their two entry
// shapes (terminated text, counted digits).
//
// A unit supplies the product step (Format::multiply): from the kept digits V
// and the decimal exponent i within the table range it forms a 64-bit
// significand P with bit 63 set, a binary exponent E with V x 10^i ~ P x 2^E,
// and the tail bits below the N-bit head of P, in whatever registers suit the
// format, and builds the normal region's two operands from them. The choice
// of region and the one rounding operation of each region are shared here
// and written in terms of the format's width N and exponent range.
//
// Regions, with emin/emax the format's normal exponent range:
//   overflow   E above the top binade, or in it beyond the largest finite
//              significand: largest finite + an addend (one ulp, half an ulp
//              or a quarter), rounded once;
//   normal     head A (the top N bits of P) + tail B, one addition rounded in
//              the current direction, scaled by adding E to the exponent field;
//   subnormal  constant products in the x87 unit below half the smallest
//              subnormal and just below the smallest normal; otherwise the
//              fraction M with an addend that encodes below/at/above half.
// The sign is attached to the operands of each region's final operation, so
// that a directed rounding acts on the signed value.
//
// Speed: the scanner, the product and the normal region are inlined into
// each exported function; the other regions, the words and the out-of-range
// results are out of line. The normal region's operands reach the SSE
// registers by movd (binary32) or are formed there (binary64), never as a
// 64-bit pattern written to memory in two halves and read back whole, which
// would stall store forwarding.
//
// The letters (V, i, e, T, P, E, N, L, ...) are those of the NOTATION in
// front_end.h.
#pragma once

#include <bit>
#include <cstdint>
#include <emmintrin.h>

#include "float_parse/front_end.h"
#include "frame/exponent_estimates.h"

namespace zeb::fparse {

// The product in integers, for the regions other than the normal one.
template <class Bits>
struct binary_product {
    std::uint64_t P; // bit 63 set
    std::int32_t E;  // the value is about P x 2^E
    // Non-zero exactly when a bit of the product below the N-bit head of P
    // is set, in P or below it (the low half L of binary64; binary32's P is
    // the whole exact product, and its tail serves).
    Bits below_head;
};

struct binary32_format {
    using value_type = float;
    using bits_type = std::uint32_t;
    using accumulator = std::uint32_t; // 9 digits < 10^9 < 2^30
    static constexpr int kept_digits = 9;
    static constexpr bool low_accumulator = false;
    static constexpr std::int32_t min_exponent = -64, max_exponent = 38;
    static constexpr int significand_bits = 24; // N, with the hidden bit
    static constexpr int exponent_bits = 8;
    // (2^-125)^2 and (2^126)^2: far below, resp. above, the binary32 range but
    // exact in extended precision, so only the final store rounds.
    static constexpr x87_constant below_range{0x3F82, 0x8000000000000000}; // 2^-125
    static constexpr x87_constant above_range{0x407D, 0x8000000000000000}; // 2^126
    // (2^23 - 1/4) x 2^-149 = 0xE12 x 2^-77 (extended) x 0x918E00 x 2^-84
    // (binary32 0x21118E00): 3602 x 9539072 = 2^35 - 2^10 = 2^10 (2^25 - 1).
    static constexpr x87_constant below_normal_first{0x3FBD, 0xE120000000000000};
    static constexpr bits_type below_normal_second = 0x21118E00;
    // The tail t x 2^23 (t < 2^17) is read off 2^46 + t x 2^23, the binary32
    // number 2^46 with t in its fraction field, minus 2^46.
    static constexpr bits_type tail_bias = 0x56800000;

    // The product step, defined with its unit (see round_product).
    struct product;
    static product multiply(accumulator V, std::int32_t i);
};

struct binary64_format {
    using value_type = double;
    using bits_type = std::uint64_t;
    using accumulator = std::uint64_t;
    static constexpr int kept_digits = 19;
    static constexpr bool low_accumulator = false;
    static constexpr std::int32_t min_exponent = -343, max_exponent = 309;
    static constexpr int significand_bits = 53;
    static constexpr int exponent_bits = 11;
    static constexpr x87_constant below_range{0x3C02, 0x8000000000000000}; // 2^-1021
    static constexpr x87_constant above_range{0x43FD, 0x8000000000000000}; // 2^1022
    // (2^52 - 1/4) x 2^-1074 = 0xAAAAD5556 x 2^-1001 (extended) x
    // 0x187FFFA x 2^-1097 (binary64 0x1F87FFFA00000000):
    // 45812864342 x 25690106 = 2^60 - 2^6 = 2^6 (2^54 - 1).
    static constexpr x87_constant below_normal_first{0x3E07, 0xAAAAD55560000000};
    static constexpr bits_type below_normal_second = 0x1F87FFFA00000000;
    // The tail (< 2^11) is read off 2^11 + tail, the binary64 number 2048
    // with the 11 + 41 tail bits in its fraction field, minus 2048.
    static constexpr bits_type tail_bias = 0x40A0000000000000;

    struct product;
    static product multiply(accumulator V, std::int32_t i);
};

// floor(log2(10^e)) for the table exponents, |e| <= 343 (its domain and
// bounds: frame/exponent_estimates.h).
using frame::floor_log2_pow10;

namespace detail {

template <class T>
inline T opaque(T v)
{
    // Keeps a rounding operand out of reach of constant folding.
    asm volatile("" : "+x"(v));
    return v;
}

// The normal region's last steps on SSE registers: the exact tail
// subtraction, the one rounding addition, and the scaling by 2^E as an
// integer addition to the exponent field.
template <class T>
struct sse_lane;

template <>
struct sse_lane<float> {
    using vec = __m128;
    [[gnu::always_inline]] static vec from_bits(std::uint32_t bits)
    {
        return _mm_castsi128_ps(_mm_cvtsi32_si128(static_cast<int>(bits)));
    }
    // (head + (biased_tail - bias)) x 2^E, all but the addition exact.
    [[gnu::always_inline]] static float finish(vec head, vec biased_tail, vec bias, std::int32_t E)
    {
        const vec S = _mm_add_ss(opaque(head), opaque(_mm_sub_ss(biased_tail, bias)));
        const __m128i field = _mm_cvtsi32_si128(static_cast<int>(static_cast<std::uint32_t>(E) << 23));
        return _mm_cvtss_f32(_mm_castsi128_ps(_mm_add_epi32(_mm_castps_si128(S), field)));
    }
};

template <>
struct sse_lane<double> {
    using vec = __m128d;
    [[gnu::always_inline]] static double finish(vec head, vec biased_tail, vec bias, std::int32_t E)
    {
        const vec S = _mm_add_sd(opaque(head), opaque(_mm_sub_sd(biased_tail, bias)));
        // E is zero-extended, which changes E x 2^52 only by a multiple of 2^64.
        const __m128i field = _mm_slli_epi64(_mm_cvtsi32_si128(E), 52);
        return _mm_cvtsd_f64(_mm_castsi128_pd(_mm_add_epi64(_mm_castpd_si128(S), field)));
    }
};

// Every region but the normal one: overflow (E above the top binade, or in
// it beyond the largest finite significand) and the subnormal cases.
template <class Format>
[[gnu::noinline]] typename Format::value_type round_edge(bool negative, binary_product<typename Format::bits_type> x)
{
    using Value = typename Format::value_type;
    using Bits = typename Format::bits_type;
    using regions = regions_of<Format>;
    constexpr int N = Format::significand_bits;
    constexpr int width = 8 * sizeof(Bits);
    constexpr int emax = regions::emax; // also the bias
    constexpr int emin = regions::emin;
    constexpr Bits sign_bit = Bits(1) << (width - 1);
    constexpr Bits fraction_mask = (Bits(1) << (N - 1)) - 1;
    constexpr Bits one = Bits(emax) << (N - 1);
    constexpr std::int32_t E_top = regions::E_top;
    constexpr std::int32_t E_normal_min = regions::E_normal_min;
    constexpr std::int32_t E_half = regions::E_half;
    // P of the largest finite significand, and of the midpoint above it.
    constexpr std::uint64_t P_max = regions::P_max;
    constexpr std::uint64_t P_mid = P_max + (std::uint64_t(1) << (63 - N));

    const Bits sign = negative ? sign_bit : 0;
    auto value = [sign](Bits bits) { return std::bit_cast<Value>(Bits(bits | sign)); };
    auto power = [&](int e) { return value(Bits(e + emax) << (N - 1)); }; // signed 2^e

    const std::uint64_t P = x.P;
    const std::int32_t E = x.E;

    if (E >= E_normal_min) {
        // Largest finite + one ulp, half or a quarter of one: the exact sum
        // decides infinity or the largest finite value in every direction.
        constexpr int ulp = emax - N + 1;
        Value addend = E > E_top ? power(ulp) : P >= P_mid ? power(ulp - 1) : power(ulp - 2);
        return opaque(value((Bits(2 * emax) << (N - 1)) | fraction_mask)) + opaque(addend);
    }

    const long double tiny = to_long_double(Format::below_range); // 2^(emin + 1)
    if (E < E_half || (E == E_half && P == std::uint64_t(1) << 63))
        return x87_product<Value>(tiny, value(Bits(emin + 1 + emax) << (N - 1)));
    if (E == E_half) // in (2^(emin-N), 2^(emin-N+1)): taken as 1.25 x 2^(emin-N)
        return x87_product<Value>(tiny, value((Bits(emax - N - 1) << (N - 1)) | (Bits(1) << (N - 3))));
    if (E == E_normal_min - 1 && P >= P_max) // at or above the midpoint below 2^emin
        return x87_product<Value>(to_long_double(Format::below_normal_first), value(Format::below_normal_second));

    // Subnormal result M x 2^(emin - N + 1); k = 64 - N + 1 .. 63 bits of P
    // go below its last place. Exact only when nothing at all is dropped:
    // R holds every bit of P below the head, so with R = 0 a bit below the
    // head can only lie below P; that lies below half and is rounded so.
    const int k = regions::subnormal_shift(E);
    const std::uint64_t M = P >> k;
    const std::uint64_t R = P & ((std::uint64_t(1) << k) - 1);
    const std::uint64_t h = std::uint64_t(1) << (k - 1);
    if (R == 0 && x.below_head == 0)
        return value(Bits(M));
    // 1 + M x 2^(1-N) plus an addend below the last place that rounds as the
    // discarded bits would: a quarter ulp (below half, also R = 0 with bits
    // below P), half an ulp (half), half an ulp and a little (above half).
    // S - 1 is the fraction field; a carry of S to 2 gives the smallest
    // normal, exponent field 1.
    Value d = R < h ? power(-N - 2) : R == h ? power(-N) : value((Bits(emax - N) << (N - 1)) | (Bits(1) << (N - 6)));
    Value S = opaque(value(one | Bits(M))) + opaque(d);
    return std::bit_cast<Value>(Bits(std::bit_cast<Bits>(S) - one));
}

} // namespace detail

// The rounding of a product x of Format::multiply, which provides:
//   E                 the binary exponent (the value is about P x 2^E);
//   beyond_max()      P exceeds the largest finite significand (asked only
//                     in the top binade);
//   normal(negative)  the normal region's result: head A (the top N bits of
//                     P) + tail B, one addition rounded in the current
//                     direction, scaled by 2^E, the sign on A and B;
//   exact()           P, E and whether bits below the head are set, for the
//                     other regions.
template <class Format, class Product>
[[gnu::always_inline]] inline typename Format::value_type round_product(bool negative, const Product &x)
{
    constexpr std::int32_t E_top = regions_of<Format>::E_top;
    constexpr std::int32_t E_normal_min = regions_of<Format>::E_normal_min;
    // E_normal_min <= E <= E_top as one unsigned comparison; in the top
    // binade, the significands up to the largest finite one.
    if (static_cast<std::uint32_t>(x.E - E_normal_min) <= static_cast<std::uint32_t>(E_top - E_normal_min))
        [[likely]] {
        if (x.E != E_top || !x.beyond_max()) [[likely]]
            return x.normal(negative);
    }
    return detail::round_edge<Format>(negative, x.exact());
}

// ---- entry shapes ----------------------------------------------------------

template <class Format>
typename Format::value_type special_value(typename Format::bits_type bits)
{
    return std::bit_cast<typename Format::value_type>(bits);
}

template <class Format>
[[gnu::always_inline]] inline typename Format::value_type parse_text(const char *text, char **end)
{
    using Bits = typename Format::bits_type;
    constexpr Bits sign_bit = Bits(1) << (8 * sizeof(Bits) - 1);
    constexpr Bits infinity = ((Bits(1) << Format::exponent_bits) - 1) << (Format::significand_bits - 1);
    constexpr Bits quiet_nan = infinity | (Bits(1) << (Format::significand_bits - 2));
    constexpr Bits fraction_mask = (Bits(1) << (Format::significand_bits - 1)) - 1;

    scan_result r = scan_text<Format>(text, end != nullptr);
    store_end(end, r.end);
    const Bits sign = r.negative ? sign_bit : 0;
    switch (r.kind) {
    case scan_result::no_number:
        return special_value<Format>(0);
    case scan_result::infinity:
        return special_value<Format>(infinity | sign);
    case scan_result::nan:
        return special_value<Format>(quiet_nan | (r.nan_has_payload ? Bits(r.nan_payload) & fraction_mask : 0));
    case scan_result::number:
        break;
    }
    if (r.value == 0)
        return special_value<Format>(sign);
    if (!in_table_range<Format>(r.exponent)) [[unlikely]]
        return out_of_range<Format>(r.negative, r.exponent > 0);
    return round_product<Format>(r.negative,
                                 Format::multiply(static_cast<typename Format::accumulator>(r.value), r.exponent));
}

template <class Format>
[[gnu::always_inline]] inline typename Format::value_type parse_counted(const char *digits, int length, int exponent,
                                                                       char **end)
{
    scan_result r = scan_counted<Format>(digits, length, exponent);
    store_end(end, r.end);
    if (r.value == 0)
        return special_value<Format>(0);
    if (!in_table_range<Format>(r.exponent)) [[unlikely]]
        return out_of_range<Format>(false, r.exponent > 0);
    return round_product<Format>(false, Format::multiply(static_cast<typename Format::accumulator>(r.value), r.exponent));
}

} // namespace zeb::fparse
