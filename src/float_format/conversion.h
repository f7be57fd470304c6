// The three conversions of the floating-point formatters and their precision
// rules, shared by the binary32 and binary64 formatters.
//
// NOTATION (the letters of the arithmetic in src/float_format/)
//   P     the precision after the rules below: significant digits of %g,
//         fraction digits of %e and %f. Never a significand.
//   n     the number of digits kept by the rounding: P for %g, P + 1 for %e,
//         P + X + 1 for %f (0 or less when the value is below 10^-P).
//   X     the decimal exponent of the first digit: 10^X <= magnitude <
//         10^(X + 1) before rounding, and of the rounded digit string's
//         first digit after it. X0 is its multiply-shift estimate.
//   S     the rounded digit string as an integer, S = A * 10^9 + B with
//         A, B < 10^9: the n kept digits followed by zeros (binary32: B = 0).
//   m, E  significand and binary exponent of a binary64 magnitude,
//         m * 2^(E - 52), 2^52 <= m < 2^53; binary32: m and the biased
//         exponent field e.
//   N     the scaled magnitude as an integer: 18 digits (binary64,
//         magnitude * 10^(17 - X)) or nine (binary32, magnitude * 10^-F).
//   F     binary32: the decimal exponent of the last digit of N (X = F + 8).
//   q, r  N divided by the unit of the last kept digit, and the remainder;
//         q' = q rounded.
//   cls   the residual class of what lies beyond the kept digits (exact,
//         below half, half, above half; rounding.h).
//   R     %f: the magnitude rounded to P fraction digits, times 10^P.
#pragma once

namespace zeb::ffmt {

enum class conversion { g, e, f };

// The C library's formats of a hand-over: a precision and a double, or a
// long double.
template <conversion C> inline constexpr const char *c_format = C == conversion::g ? "%.*g" : C == conversion::e ? "%.*e" : "%.*f";
template <conversion C>
inline constexpr const char *c_format_extended = C == conversion::g ? "%.*Lg" : C == conversion::e ? "%.*Le" : "%.*Lf";

// The largest precision written by the own paths, for a generator that
// delivers up to `digits` correctly rounded significant digits: %g that many,
// %e one fraction digit less (its first digit is before the point), and %f
// six fraction digits whatever the generator (magnitudes are bounded
// separately, see the formatters). Larger precisions go to the C library
// unchanged.
inline constexpr int fixed_precision_limit = 6;

template <conversion C> constexpr int precision_limit(int digits)
{
    return C == conversion::g ? digits : C == conversion::e ? digits - 1 : fixed_precision_limit;
}

// A negative precision means 6 in all three conversions, and %g counts a
// precision of 0 as 1 significant digit (as the C library does).
inline constexpr int default_precision = 6;

template <conversion C> constexpr int counted_precision(int precision)
{
    if (precision < 0)
        return default_precision;
    return C == conversion::g && precision == 0 ? 1 : precision;
}

} // namespace zeb::ffmt
