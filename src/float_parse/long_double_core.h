// Conversion core of the extended-precision (x87 80-bit) parsers, shared by
// the terminated and the counted form in string_to_long_double.cpp and
// declared here for the unit tests of the core.
//
// The letters (V, i, e, T, P, E, N, L, ...) are those of the NOTATION in
// front_end.h.
#pragma once

#include <cstdint>

#include "frame/exponent_estimates.h"
#include "frame/export.h"

namespace zeb::fparse::extended {

// v1 * 10^i + v2 * 10^(i - n2), rounded in the current rounding direction,
// with the sign attached before every rounding operation.
//
// v1 is non-zero; v2 holds the n2 (0..19) digits that continue v1 and is 0
// for a single term. i may lie anywhere (a saturated exponent is
// +-2147483647): a term whose exponent is outside -4970..4933 becomes the
// signed out-of-range result and sets errno to ERANGE. The result is the one
// x87 sum of the two separately rounded terms.
ZEB_HIDDEN long double convert(bool negative, std::uint64_t v1, std::int32_t i, std::uint64_t v2,
                               int n2);

// floor(log2(10^e)) = floor(e * log2(10)) for the table range
// -4970 <= e <= 4933 (its domain and bounds: frame/exponent_estimates.h).
constexpr std::int32_t floor_log2_pow10(std::int32_t e) { return frame::floor_log2_pow10_wide(e); }

} // namespace zeb::fparse::extended
