// Text front end of the floating-point parsers, shared by float, double and
// long double.
//
// The scanners turn text into a pair (kept decimal digits, decimal exponent)
// and settle everything that needs no conversion core: no number, infinity,
// NaN and its payload, and the end position. Zero and the table-range test
// are left to the caller because the extended format decides them per term.
//
// A format is described by a traits type with at least these members:
//
//   using accumulator = std::uint32_t or std::uint64_t;
//       integer in which the kept digits are accumulated (10^kept_digits
//       must fit; 32 bits for 9 digits keeps the binary32 scan in 32-bit
//       arithmetic on i386).
//   static constexpr int kept_digits;          // 9 (binary32) or 19
//   static constexpr bool low_accumulator;     // a second run of 19 digits
//                                              // is kept (extended only)
//   static constexpr std::int32_t min_exponent, max_exponent;
//       the table range: the decimal exponents the core converts.
//   using value_type = float, double or long double;
//   static constexpr x87_constant below_range, above_range;
//       the constants whose signed square gives the result for a decimal
//       exponent below, resp. above, the table range.
//
// Examples (binary64):
//   scan_text<F>("  -1.5e3", true)  -> number, negative, value 15, exponent 2,
//                                      end at the NUL
//   scan_text<F>("1e00000001", ..)  -> value 1, exponent 1 (leading zeros of
//                                      the exponent do not count as digits)
//   scan_text<F>("1e12345678", ..)  -> value 1, exponent 2147483647, saturated
//   scan_text<F>("nan(0x5)", true)  -> nan, payload 5, end after ')'
//   scan_text<F>("-x", true)        -> no_number, end = text
//   scan_counted<F>("000123", 6, -2) -> value 123, exponent -2, end = digits + 6
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctype.h>
#include <limits>
#include <strings.h>

namespace zeb::fparse {

// ---- saturating exponent arithmetic -------------------------------------
// Decimal exponents are 32-bit. Sums that would leave the range stick at
// the limit instead of wrapping into the opposite direction, so an absurd
// exponent still lands on the correct side of the table range.
inline std::int32_t saturating_add(std::int32_t a, std::int32_t b)
{
    std::int32_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    return sum;
}

inline std::int32_t saturating_sub(std::int32_t a, std::int32_t b)
{
    std::int32_t diff;
    if (__builtin_sub_overflow(a, b, &diff))
        return b < 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    return diff;
}

// The exponent given to a text whose exponent part has more than seven
// significant digits (with its sign); the adjustment is then dropped.
constexpr std::int32_t saturated_exponent = 2147483647;

// ---- scanner result ------------------------------------------------------
struct scan_result {
    enum kind {
        no_number, // nothing that starts a number: the result is +0 and
                   // end == the text pointer as passed
        number,    // digits were read: value (and low_value) x 10^exponent;
                   // value == 0 (and low_value == 0) means zero
        infinity,  // "inf" or "infinity", sign in `negative`
        nan        // "nan", "nan(...)": always positive whatever the sign
    } kind;
    // A '-' preceded the number or infinity. Always false for NaN (-nan is
    // the positive NaN), no_number and the counted form.
    bool negative;
    // The first kept_digits significant digits as an integer (at most 9
    // digits for binary32, 19 otherwise). Leading zeros take no digit slot;
    // the digits after the kept ones are truncated (binary32, binary64) or go
    // to low_value (extended).
    std::uint64_t value;
    // Extended only (low_accumulator): the next up to 19 digits after the 19
    // kept in `value`, every digit counted, zeros included; low_digits (n2,
    // 0 to 19) is how many. Their last digit has the weight
    // 10^(exponent - low_digits). Both are 0 for the other formats.
    std::uint64_t low_value;
    int low_digits;
    // Total decimal exponent i of `value`: the position adjustment of the
    // kept digits plus the signed exponent part (terminated form), or the
    // exponent argument plus the number of digits after the kept ones
    // (counted form); sums saturate at the int32 limits. When `saturated`,
    // it is +2147483647 or -2147483647 by the sign of the exponent part alone.
    std::int32_t exponent;
    // The exponent part had more than 7 significant digits (terminated form).
    bool saturated;
    // NaN only: the payload p converted by strtoull with base 0 from the text
    // between the parentheses, when that conversion ended exactly at the ')'.
    // The caller masks it into the format's quiet NaN.
    std::uint64_t nan_payload;
    bool nan_has_payload;
    // Position just past the text that forms the number (both forms), as the
    // end pointer receives it: for no_number the text pointer as passed.
    const char *end;
};

namespace detail {

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// "nan" has been matched at p; looks for an optional "(payload)".
inline void scan_nan(const char *p, scan_result &r)
{
    const char *after = p + 3;
    r.kind = scan_result::nan;
    r.negative = false; // -nan is the same positive NaN
    r.end = after;
    if (*after != '(')
        return;
    const char *q = after + 1;
    for (;; ++q) {
        int lower = tolower(static_cast<unsigned char>(*q));
        if (!is_digit(*q) && !(lower >= 'a' && lower <= 'z') && *q != '_')
            break;
    }
    if (*q != ')')
        return;
    char *stop = nullptr;
    unsigned long long payload = strtoull(after + 1, &stop, 0);
    if (stop == q) {
        r.nan_payload = payload;
        r.nan_has_payload = true;
    }
    r.end = q + 1;
}

} // namespace detail

// ---- terminated form -----------------------------------------------------
// Reads NUL-terminated text: white space (isspace of the current locale), an
// optional sign, digits with at most one decimal point, an optional exponent
// part; or the words "inf", "infinity", "nan", "nan(...)" in any case.
// want_end: the caller stores an end pointer; only then is "inity" compared
// after "inf" (its result does not depend on it otherwise).
template <class Format>
scan_result scan_text(const char *text, bool want_end)
{
    using acc_t = typename Format::accumulator;
    constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

    scan_result r{};
    r.kind = scan_result::no_number;
    r.end = text;

    const char *p = text;
    while (isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '-') {
        r.negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }

    bool seen_point = false;
    if (!detail::is_digit(*p)) {
        if (strncasecmp(p, "inf", 3) == 0) {
            r.kind = scan_result::infinity;
            r.end = (want_end && strncasecmp(p + 3, "inity", 5) == 0) ? p + 8 : p + 3;
            return r;
        }
        if (strncasecmp(p, "nan", 3) == 0) {
            detail::scan_nan(p, r);
            return r;
        }
        if (*p != '.' || !detail::is_digit(p[1])) {
            r.negative = false;
            return r;
        }
        seen_point = true;
        ++p;
    }

    // Digits. `slots` kept digits remain free; a digit takes a slot once the
    // value is non-zero, so leading zeros (before or after the point) take
    // none. Kept digits after the point lower the adjustment; digits past
    // the kept ones raise it before the point and are ignored after it.
    acc_t value = 0;
    int slots = Format::kept_digits;
    std::uint64_t low_value = 0;
    int low_slots = Format::low_accumulator ? 19 : 0;
    std::int32_t adjustment = 0;
    for (;; ++p) {
        unsigned d = static_cast<unsigned char>(*p) - '0';
        if (d > 9) {
            if (*p == '.' && !seen_point) {
                seen_point = true;
                continue;
            }
            break;
        }
        if (slots > 0) {
            value = value * 10 + d;
            if (value != 0)
                --slots;
            if (seen_point && adjustment != int_min)
                --adjustment;
        } else {
            if constexpr (Format::low_accumulator) {
                if (low_slots > 0) {
                    low_value = low_value * 10 + d;
                    --low_slots;
                }
            }
            if (!seen_point && adjustment != int_max)
                ++adjustment;
        }
    }

    // Exponent part. Leading zeros are consumed without using any of the
    // seven digits; from the first non-zero digit on, seven are accumulated
    // (so the magnitude stays below 10^7 and cannot overflow) and any
    // further digit saturates the exponent.
    bool exp_negative = false;
    std::int32_t magnitude = 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '-') {
            exp_negative = true;
            ++p;
        } else if (*p == '+') {
            ++p;
        }
        int digits_left = 7;
        for (; detail::is_digit(*p); ++p) {
            int d = *p - '0';
            if (magnitude == 0 && d == 0)
                continue;
            if (digits_left > 0) {
                magnitude = magnitude * 10 + d;
                --digits_left;
            } else {
                magnitude = saturated_exponent;
                r.saturated = true;
            }
        }
    }

    r.kind = scan_result::number;
    r.end = p;
    r.value = value;
    r.low_value = low_value;
    r.low_digits = Format::low_accumulator ? 19 - low_slots : 0;
    if (r.saturated)
        r.exponent = exp_negative ? -saturated_exponent : saturated_exponent;
    else
        r.exponent = exp_negative ? saturating_sub(adjustment, magnitude) : saturating_add(adjustment, magnitude);
    return r;
}

// ---- counted form --------------------------------------------------------
// Reads the leading run of decimal digits of digits[0 .. length-1] (none when
// length <= 0); never reads digits[length] or beyond. Leading zeros are
// skipped first; of the rest the first kept_digits are kept, the next 19 go
// to the low accumulator (extended), and every digit after the kept ones
// raises the exponent by one (saturating). end is after the last digit read.
template <class Format>
scan_result scan_counted(const char *digits, int length, int exponent)
{
    using acc_t = typename Format::accumulator;

    scan_result r{};
    r.kind = scan_result::number;
    const char *p = digits;
    int left = length > 0 ? length : 0;
    while (left > 0 && *p == '0') {
        ++p;
        --left;
    }

    acc_t value = 0;
    int kept = 0;
    std::uint64_t low_value = 0;
    int low_digits = 0;
    std::int32_t dropped = 0; // at most length, so no overflow
    for (; left > 0 && detail::is_digit(*p); ++p, --left) {
        unsigned d = static_cast<unsigned char>(*p) - '0';
        if (kept < Format::kept_digits) {
            value = value * 10 + d;
            ++kept;
            continue;
        }
        if constexpr (Format::low_accumulator) {
            if (low_digits < 19) {
                low_value = low_value * 10 + d;
                ++low_digits;
            }
        }
        ++dropped;
    }

    r.value = value;
    r.low_value = low_value;
    r.low_digits = low_digits;
    r.exponent = saturating_add(exponent, dropped);
    r.end = p;
    return r;
}

// ---- results that need no core ---------------------------------------------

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

template <class Format>
constexpr bool in_table_range(std::int32_t exponent)
{
    return exponent >= Format::min_exponent && exponent <= Format::max_exponent;
}

// The result for a non-zero number whose decimal exponent lies outside the
// table range: the square of the format's constant for that side, the second
// factor carrying the sign, multiplied in the x87 unit and rounded to the
// format. Below the range that is zero (or the smallest subnormal when the
// direction rounds away from zero) with underflow and inexact; above, infinity
// (or the largest finite value when rounding toward zero) with overflow and
// inexact. Sets errno to ERANGE. `above` follows the total exponent.
template <class Format>
typename Format::value_type out_of_range(bool negative, bool above)
{
    volatile long double first = to_long_double(above ? Format::above_range : Format::below_range);
    volatile long double second = negative ? -first : first;
    long double product = first * second;
    // The store rounds to the format (fstp), so no excess precision stays.
    volatile typename Format::value_type result = static_cast<typename Format::value_type>(product);
    errno = ERANGE;
    return result;
}

inline void store_end(char **end, const char *position)
{
    if (end)
        *end = const_cast<char *>(position);
}

} // namespace zeb::fparse
