// Multiply-shift estimates of floor(e * log_b a), the exponent of one base
// in terms of another, used by the parsers and the formatters to find the
// power of ten or of two that scales a value without a logarithm.
//
// Each estimate replaces the irrational ratio by a fraction c / 2^s a little
// above or below it; the error grows linearly with the argument and the
// estimate stays exact while that error never reaches the distance of
// e * log_b a to the integer it has to stay on the right side of. The domain
// given with each function is the interval around 0 over which the estimate
// is exact, and the first failing input the argument just outside it (both
// sides are symmetric, since e * log_b a is an integer only at e = 0). The
// bounds were computed exactly (with 100-digit logarithms); the tests check
// every argument of the domain. The shifts are arithmetic: a floor also for
// negative products.
//
// In a debug build every call checks that its argument lies in the domain;
// the callers' ranges are narrower (given at each use).
#pragma once

#include <cassert>
#include <cstdint>

namespace zeb::frame {

// Domains: |e| <= the bound; the first failing inputs are +-(bound + 1).
inline constexpr std::int32_t floor_log10_pow2_bound = 2620;
inline constexpr std::int32_t floor_log10_pow2_wide_bound = 112815;
inline constexpr std::int32_t floor_log2_pow10_bound = 642;
inline constexpr std::int32_t floor_log2_pow10_wide_bound = 12654;

// floor(e * log10 2): 315653 / 2^20 = 0.30103015... exceeds log10 2 =
// 0.30102999... by 1.6e-7. Exact for |e| <= 2620, first wrong at e = +-2621;
// the product fits 32 bits there. Binary exponents of binary64 values,
// -1074..1023, give the decimal exponent of their binade.
constexpr std::int32_t floor_log10_pow2(std::int32_t e)
{
#ifndef NDEBUG
    assert(e >= -floor_log10_pow2_bound && e <= floor_log10_pow2_bound);
#endif
    return (e * 315653) >> 20;
}

// floor(e * log10 2) over a wider range: 1292913987 / 2^32 = 0.30102999568...
// exceeds log10 2 by 2.1e-11. Exact for |e| <= 112815, first wrong at
// e = +-112816. The product needs 64 bits (|e| * 1292913987 < 2^47). Binary
// exponents of extended-precision values, -16445..16383 (of the leading bit).
constexpr std::int32_t floor_log10_pow2_wide(std::int32_t e)
{
#ifndef NDEBUG
    assert(e >= -floor_log10_pow2_wide_bound && e <= floor_log10_pow2_wide_bound);
#endif
    return static_cast<std::int32_t>((static_cast<std::int64_t>(e) * 1292913987) >> 32);
}

// floor(e * log2 10): 1741648 / 2^19 = 3.32192993... exceeds log2 10 =
// 3.32192809... by 1.8e-6. Exact for |e| <= 642, first wrong at e = +-643;
// the product fits 32 bits there. Decimal exponents of the binary32 and
// binary64 tables: |e| <= 343.
constexpr std::int32_t floor_log2_pow10(std::int32_t e)
{
#ifndef NDEBUG
    assert(e >= -floor_log2_pow10_bound && e <= floor_log2_pow10_bound);
#endif
    return (e * 1741648) >> 19;
}

// floor(e * log2 10) over a wider range: (38955489 / 2^24) + 1 =
// 3.3219280838966... lies 1.1e-8 below log2 10. Exact for |e| <= 12654, first
// wrong at e = +-12655. The product needs 64 bits (|e| * 38955489 < 2^39).
// Decimal exponents of the extended-precision table: -4970..4933.
constexpr std::int32_t floor_log2_pow10_wide(std::int32_t e)
{
#ifndef NDEBUG
    assert(e >= -floor_log2_pow10_wide_bound && e <= floor_log2_pow10_wide_bound);
#endif
    return static_cast<std::int32_t>((static_cast<std::int64_t>(e) * 38955489) >> 24) + e;
}

} // namespace zeb::frame
