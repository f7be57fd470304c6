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
//
// NOTATION: the letters of the parsers' arithmetic mean the same in every
// file of float_parse/.
//   K          the number of kept digits, 9 or 19 (kept_digits)
//   V          the kept digits as an integer; v1 and v2 the extended
//              format's two accumulators, n2 the digits in v2
//   i, e       the decimal exponent of V (the weight of its last digit): i
//              in the front end and the binary32 core, e in the binary64
//              and extended cores, where it indexes the table (for the
//              extended second term e = i - n2)
//   T          a table entry: the normalised significand of 10^e (32, 64
//              or 96 bits); Th and Tl its halves, as Vh and Vl are V's; in
//              the extended product v0, v1 and t0 to t2 are the 32-bit
//              words of V and T, p_ij = v_i x t_j
//   f(e)       floor(log2(10^e)) (floor_log2_pow10)
//   s          the left shift that normalises V (or the binary32 product)
//   P          the 64-bit binary significand of the product, bit 63 set (a
//              significand, never a precision); c and lo its halves in the
//              binary32 core
//   L          the low 64 bits of the exact binary64 product V x T
//   W, hi, lo  the extended core's 128-bit product and its halves
//   E          the binary exponent: the value is about P x 2^E (extended:
//              (hi + lo / 2^64) x 2^E)
//   N          the format's significand width, hidden or explicit integer
//              bit included: 24, 53, 64
//   emin, emax the normal exponent range (emax is also the bias)
//   A, B, S    the normal region's head (the top N bits of P), tail and
//              rounded sum
//   k, M, R, h a subnormal result: k bits of P go below its last place, M is
//              the significand that remains, R the bits shifted out, h half
//              their weight; d the addend that stands for R
//   G          the largest finite value (extended rounding routine)
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctype.h>
#include <limits>

#include "float_parse/x87.h"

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

// 10^n for n = 0 to 9: the factor that appends a chunk of n digits.
inline constexpr std::array<std::uint32_t, 10> pow10_u32 = [] {
    std::array<std::uint32_t, 10> powers{};
    std::uint32_t p = 1;
    for (std::uint32_t &entry : powers) {
        entry = p;
        p *= 10; // the last step wraps, and is not used
    }
    return powers;
}();

// The two digit sources share this shape:
//   take(chunk, n)  reads up to n (at most 9) digits into a fresh 32-bit
//                   chunk (below 10^9 < 2^32), stopping before any other
//                   character (the text source passes a first decimal point
//                   on the way, which takes no digit); returns how many;
//   skip()          passes every further digit (and the text's first point);
//   p               the current position.

// Digits of NUL-terminated text: one run, which the decimal point may
// interrupt once. Every character is read once, and none after the NUL (the
// NUL is neither a digit nor a point).
struct text_digits {
    const char *p;
    const char *point; // the decimal point passed so far, or null

    // n is a constant at every use, so both loops become straight code with
    // one exit per position (the second also one for the count).
    [[gnu::always_inline]] int take(std::uint32_t &chunk, int n)
    {
        std::uint32_t acc = 0;
        int i = 0;
#pragma GCC unroll 9
        for (; i < n; ++i) {
            const unsigned d = static_cast<unsigned char>(p[i]) - '0';
            if (d > 9)
                break;
            acc = acc * 10 + d;
        }
        // One merge after the exits, instead of constants threaded from each
        // exit into copies of what follows (which spills them all).
        asm("" : "+r"(i));
        if (i < n && p[i] == '.' && !point) {
            point = p + i;
            const char *after = point + 1;
            const int room = n - i;
            int j = 0;
#pragma GCC unroll 9
            for (; j < 9; ++j) {
                if (j == room)
                    break;
                const unsigned d = static_cast<unsigned char>(after[j]) - '0';
                if (d > 9)
                    break;
                acc = acc * 10 + d;
            }
            p = after + j;
            chunk = acc;
            return i + j;
        }
        p += i;
        chunk = acc;
        return i;
    }

    [[gnu::always_inline]] void skip()
    {
        for (;;) {
            while (is_digit(*p))
                ++p;
            if (*p != '.' || point)
                return;
            point = p++;
        }
    }
};

// Digits of a counted run: `left` more characters from p may be read, so
// when eight are left they are examined as two 32-bit words at once.
struct counted_digits {
    const char *p;
    int left;

    // All eight bytes are digits: for a byte below '0', b - 0x30 sets the
    // byte's top bit (and only such a byte can borrow from the next one); for
    // a byte from ':' to 0xB9, b + 0x46 sets it; from 0xBA up, b - 0x30 does.
    static bool eight_digits(std::uint32_t lo, std::uint32_t hi)
    {
        return (((lo - 0x30303030) | (lo + 0x46464646) | (hi - 0x30303030) | (hi + 0x46464646)) & 0x80808080) == 0;
    }

    // The value of the four digits of w, the first in its low byte. After the
    // first step byte 0 holds 10 d0 + d1 and byte 2 holds 10 d2 + d3 (every
    // byte stays below 100, so nothing carries); the product with
    // 1 + 100 x 2^16 puts 100 (10 d0 + d1) + 10 d2 + d3 < 2^16 in bits 16-31.
    static std::uint32_t four_digits(std::uint32_t w)
    {
        w -= 0x30303030;
        w = w * 10 + (w >> 8);
        return ((w & 0x00FF00FF) * (1 + (100u << 16))) >> 16;
    }

    [[gnu::always_inline]] bool eight_digits_here(std::uint32_t &lo, std::uint32_t &hi) const
    {
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        return eight_digits(lo, hi);
    }

    [[gnu::always_inline]] int take(std::uint32_t &chunk, int n)
    {
        std::uint32_t acc = 0;
        int k = 0;
        std::uint32_t lo, hi;
        if (n >= 8 && left >= 8 && eight_digits_here(lo, hi)) {
            acc = four_digits(lo) * 10000 + four_digits(hi);
            p += 8;
            left -= 8;
            k = 8;
        }
        for (; k < n && left > 0; ++k) {
            const unsigned d = static_cast<unsigned char>(*p) - '0';
            if (d > 9)
                break;
            acc = acc * 10 + d;
            ++p;
            --left;
        }
        chunk = acc;
        return k;
    }

    [[gnu::always_inline]] void skip()
    {
        std::uint32_t lo, hi;
        while (left >= 8 && eight_digits_here(lo, hi)) {
            p += 8;
            left -= 8;
        }
        while (left > 0 && is_digit(*p)) {
            ++p;
            --left;
        }
    }
};

// The next K (9 or 19) digits of a source as an integer; count receives how
// many were read. The digits go into 32-bit chunks of at most nine, so that
// the per-digit work stays in 32-bit registers: 19 = 9 + 9 + 1, joined by
// one 32 x 32 -> 64-bit product and, for the 19th digit, one 64-bit
// multiplication by 10 (19 digits stay below 2^64).
template <int K, class Source>
[[gnu::always_inline]] inline auto accumulate(Source &source, int &count)
{
    static_assert(K == 9 || K == 19);
    std::uint32_t first;
    const int n = source.take(first, 9);
    count = n;
    if constexpr (K == 9) {
        return first;
    } else {
        std::uint64_t v = first;
        if (n == 9) {
            std::uint32_t second;
            const int m = source.take(second, 9);
            v = std::uint64_t(first) * pow10_u32[m] + second;
            count += m;
            std::uint32_t last;
            if (m == 9 && source.take(last, 1) != 0) {
                v = v * 10 + last;
                ++count;
            }
        }
        return v;
    }
}

// One optional sign at p, passed; true for '-'.
[[gnu::always_inline]] inline bool take_sign(const char *&p)
{
    if (*p == '-') {
        ++p;
        return true;
    }
    if (*p == '+')
        ++p;
    return false;
}

// The words and the payload letters are ASCII whatever the locale: the C
// library's case-insensitive comparison follows the locale's case mapping,
// which in a Turkish locale maps 'I' to a dotless i and would turn "INF" into
// no number. A letter's lower case is c | 0x20.
inline bool is_ascii_letter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') <= 'z' - 'a'; }

// The n characters at p equal the lower-case ASCII letters of `word` in
// either case (only c and c - 0x20 give c under | 0x20). The comparison stops
// at the first difference, so a NUL ends it.
inline bool matches_word(const char *p, const char *word, int n)
{
    for (int i = 0; i < n; ++i) {
        if ((p[i] | 0x20) != word[i])
            return false;
    }
    return true;
}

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
    while (is_digit(*q) || is_ascii_letter(*q) || *q == '_')
        ++q;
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

// Text at p (after white space and sign) that starts neither with a digit
// nor with a point followed by one: infinity, NaN, or no number at all.
[[gnu::noinline, gnu::cold]] inline scan_result scan_word(const char *text, const char *p, bool negative,
                                                          bool want_end)
{
    scan_result r{};
    r.kind = scan_result::no_number;
    r.end = text;
    if (matches_word(p, "inf", 3)) {
        r.kind = scan_result::infinity;
        r.negative = negative;
        r.end = (want_end && matches_word(p + 3, "inity", 5)) ? p + 8 : p + 3;
    } else if (matches_word(p, "nan", 3)) {
        scan_nan(p, r);
    }
    return r;
}

} // namespace detail

// ---- terminated form -----------------------------------------------------
// Reads NUL-terminated text: white space (isspace of the current locale), an
// optional sign, digits with at most one decimal point, an optional exponent
// part; or the words "inf", "infinity", "nan", "nan(...)" in any ASCII case.
// want_end: the caller stores an end pointer; only then is "inity" compared
// after "inf" (its result does not depend on it otherwise).
//
// Digits: leading zeros (before or after the point) take no slot; the first
// kept_digits from the first non-zero one on are kept, the next 19 go to the
// low accumulator (extended), the rest are truncated. The adjustment follows
// from positions alone: a kept digit (or leading zero) after the point
// lowers it by one, a digit past the kept ones before the point raises it by
// one, both saturating at the int32 limits.
template <class Format>
[[gnu::always_inline]] inline scan_result scan_text(const char *text, bool want_end)
{
    using acc_t = typename Format::accumulator;
    constexpr int K = Format::kept_digits;
    constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

    const char *p = text;
    bool negative = false;
    detail::text_digits digits{p, nullptr};
    if (!detail::is_digit(*p)) {
        // A digit, a sign or a point is white space in no locale, so the
        // class table is consulted only when the text starts otherwise.
        if (*p != '-' && *p != '+' && *p != '.') {
            while (isspace(static_cast<unsigned char>(*p)))
                ++p;
        }
        negative = detail::take_sign(p);
        if (!detail::is_digit(*p)) {
            if (*p != '.' || !detail::is_digit(p[1]))
                return detail::scan_word(text, p, negative, want_end);
            digits.point = p++;
        }
    }
    digits.p = p;

    while (*digits.p == '0')
        ++digits.p;
    if (*digits.p == '.' && !digits.point) {
        digits.point = digits.p++;
        while (*digits.p == '0')
            ++digits.p;
    }
    int kept;
    const acc_t value = static_cast<acc_t>(detail::accumulate<K>(digits, kept));
    const char *const kept_end = digits.p;
    std::uint64_t low_value = 0;
    int low_digits = 0;
    if (kept == K) {
        if constexpr (Format::low_accumulator)
            low_value = detail::accumulate<19>(digits, low_digits);
        digits.skip();
    }

    // Addresses as unsigned numbers: their differences are exact even for a
    // text longer than 2^31 characters.
    const auto at = [](const char *q) { return reinterpret_cast<std::uintptr_t>(q); };
    std::int32_t adjustment;
    if (digits.point && digits.point < kept_end) {
        const std::uintptr_t places = at(kept_end) - at(digits.point) - 1;
        adjustment = places >= std::uintptr_t(int_max) + 1 ? int_min : -static_cast<std::int32_t>(places);
    } else {
        const std::uintptr_t raised = at(digits.point ? digits.point : digits.p) - at(kept_end);
        adjustment = raised > std::uintptr_t(int_max) ? int_max : static_cast<std::int32_t>(raised);
    }

    // Exponent part. Leading zeros are consumed without using any of the
    // seven digits; from the first non-zero digit on, seven are accumulated
    // (so the magnitude stays below 10^7 and cannot overflow) and any
    // further digit saturates the exponent.
    const char *q = digits.p;
    bool exp_negative = false;
    bool saturated = false;
    std::int32_t magnitude = 0;
    if ((*q | 0x20) == 'e') {
        ++q;
        exp_negative = detail::take_sign(q);
        while (*q == '0')
            ++q;
        for (int left = 7; left != 0 && detail::is_digit(*q); --left, ++q)
            magnitude = magnitude * 10 + (*q - '0');
        if (detail::is_digit(*q)) {
            saturated = true;
            do
                ++q;
            while (detail::is_digit(*q));
        }
    }

    scan_result r{};
    r.kind = scan_result::number;
    r.negative = negative;
    r.end = q;
    r.value = value;
    r.low_value = low_value;
    r.low_digits = low_digits;
    r.saturated = saturated;
    if (saturated)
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
[[gnu::always_inline]] inline scan_result scan_counted(const char *digits, int length, int exponent)
{
    using acc_t = typename Format::accumulator;
    constexpr int K = Format::kept_digits;

    detail::counted_digits run{digits, length > 0 ? length : 0};
    while (run.left > 0 && *run.p == '0') {
        ++run.p;
        --run.left;
    }
    int kept;
    const acc_t value = static_cast<acc_t>(detail::accumulate<K>(run, kept));
    std::uint64_t low_value = 0;
    int low_digits = 0;
    std::int32_t dropped = 0; // at most length, so no overflow
    if (kept == K) {
        const char *const kept_end = run.p;
        if constexpr (Format::low_accumulator)
            low_value = detail::accumulate<19>(run, low_digits);
        run.skip();
        dropped = static_cast<std::int32_t>(run.p - kept_end);
    }

    scan_result r{};
    r.kind = scan_result::number;
    r.value = value;
    r.low_value = low_value;
    r.low_digits = low_digits;
    r.exponent = saturating_add(exponent, dropped);
    r.end = run.p;
    return r;
}

// ---- results that need no core ---------------------------------------------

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
[[gnu::noinline, gnu::cold]] typename Format::value_type out_of_range(bool negative, bool above)
{
    const long double c = to_long_double(above ? Format::above_range : Format::below_range);
    const typename Format::value_type result = x87_product<typename Format::value_type>(c, negative ? -c : c);
    errno = ERANGE;
    return result;
}

[[gnu::always_inline]] inline void store_end(char **end, const char *position)
{
    if (end)
        *end = const_cast<char *>(position);
}

} // namespace zeb::fparse
