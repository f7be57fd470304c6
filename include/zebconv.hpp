// zebconv.hpp: the C++20 face of zebconv, in the shape of std::from_chars
// and std::to_chars, over the C functions of zebconv.h. Header-only; the C
// functions stay the interface of the shared object.
//
// Parsing: zebconv::parse<T>(std::string_view[, base]) reads the counted
// range only (no NUL needed, nothing read past its end) and returns
// { value, ptr, ec }:
//   parse<int>("-42xyz")            -> -42, ptr at "x", ec = {}
//   parse<int>("  -42")             -> 0, ptr = text.data(), ec = invalid_argument
//                                      (no white space is skipped)
//   parse<unsigned>("ff", 16)       -> 255
//   parse<int>("99999999999")       -> 2147483647, ptr past every digit,
//                                      ec = result_out_of_range
//   parse<unsigned>("-1")           -> 4294967295, ec = {} (negated modulo 2^32)
//   parse<double>("1.5e3,2")        -> 1500, ptr at ","
//   parse<double>("2e308")          -> inf, ec = result_out_of_range
//   parse<float>("nan(0x5)")        -> NaN with payload 5
// Formatting: zebconv::format(std::span<char>, value[, chars_format,
// precision]) writes the counted form and returns the length of the whole
// text, like snprintf; zebconv::to_string(...) returns it as a std::string
// with one conversion call:
//   format(buf, -123)                             -> 4, buf starts "-123"
//   to_string(0.1)                                -> "0.1"  (%g, precision 6)
//   to_string(1e23, chars_format::scientific, 17) -> "9.99999999999999916e+22"
//   max_chars<double>(chars_format::fixed, 6)     -> 317 (-DBL_MAX)
#ifndef ZEBCONV_HPP
#define ZEBCONV_HPP

#include <cctype>
#include <climits>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "zebconv.h"

namespace zebconv {

// int, unsigned, long, unsigned long, long long, unsigned long long: each
// goes to the C functions of its width (long is 32-bit on i386).
template <class T>
concept integer_type = std::same_as<T, int> || std::same_as<T, unsigned> || std::same_as<T, long> ||
                       std::same_as<T, unsigned long> || std::same_as<T, long long> ||
                       std::same_as<T, unsigned long long>;

template <class T>
concept float_type = std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, long double>;

// %g, %e, %f.
enum class chars_format { general, scientific, fixed };

// What a parse found. ptr is one past the last character of the number, or
// the start of the text when there is none. ec is
//   {}                    a number that is in range;
//   invalid_argument      no number: value 0, ptr = text.data();
//   result_out_of_range   integers: the numeral saturated to the type's
//                         extreme (value holds it, ptr passes every digit);
//                         floating point: a finite numeral rounded to an
//                         infinity, or to zero although one of its digits
//                         is not 0 (value holds that infinity or zero).
// It is derived from the value and the text alone, never from errno, so it
// is the same on every processor.
template <class T> struct parse_result {
    T value;
    const char *ptr;
    std::errc ec;

    constexpr bool out_of_range() const noexcept { return ec == std::errc::result_out_of_range; }
    constexpr explicit operator bool() const noexcept { return ec == std::errc{}; }
};

namespace detail {

// The C type whose functions serve T.
template <integer_type T>
using int_carrier = std::conditional_t<sizeof(T) == 4, std::conditional_t<std::is_signed_v<T>, int, unsigned>,
                                       std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>>;

template <class C> C counted_parse(const char *text, std::size_t count, char **end, int base) noexcept
{
    if constexpr (std::is_same_v<C, int>)
        return base == 10 ? __ZEB_str_to_i(text, count, end)
               : base == 16 ? __ZEB_hex_str_to_i(text, count, end)
                            : __ZEB_oct_str_to_i(text, count, end);
    else if constexpr (std::is_same_v<C, unsigned>)
        return base == 10 ? __ZEB_str_to_u(text, count, end)
               : base == 16 ? __ZEB_hex_str_to_u(text, count, end)
                            : __ZEB_oct_str_to_u(text, count, end);
    else if constexpr (std::is_same_v<C, long long>)
        return base == 10 ? __ZEB_str_to_ll(text, count, end)
               : base == 16 ? __ZEB_hex_str_to_ll(text, count, end)
                            : __ZEB_oct_str_to_ll(text, count, end);
    else
        return base == 10 ? __ZEB_str_to_ull(text, count, end)
               : base == 16 ? __ZEB_hex_str_to_ull(text, count, end)
                            : __ZEB_oct_str_to_ull(text, count, end);
}

// The digits of a magnitude, most significant first, lower-case.
struct digit_text {
    char digits[24];
    int length;
};

constexpr digit_text magnitude_digits(unsigned long long m, unsigned base)
{
    char reversed[24] = {};
    int n = 0;
    do {
        reversed[n++] = "0123456789abcdef"[m % base];
        m /= base;
    } while (m != 0);
    digit_text t{};
    t.length = n;
    for (int i = 0; i < n; ++i)
        t.digits[i] = reversed[n - 1 - i];
    return t;
}

// The magnitudes behind the saturated values of C in base 8, 10 and 16:
// [0] the largest value, [1] the most negative value (signed types).
template <class C> struct extremes {
    static constexpr unsigned long long largest = static_cast<unsigned long long>(std::numeric_limits<C>::max());
    static constexpr digit_text text[2][3] = {
        {magnitude_digits(largest, 8), magnitude_digits(largest, 10), magnitude_digits(largest, 16)},
        {magnitude_digits(largest + 1, 8), magnitude_digits(largest + 1, 10), magnitude_digits(largest + 1, 16)},
    };
};

// Sorts a C parser's answer on text into the three outcomes. A parser gives
// its type's extreme both for a numeral that is exactly that value and for
// one beyond it; only the digits tell them apart: the numeral is exact when
// its magnitude, leading zeros aside, spells the extreme's magnitude (or
// "1" with a minus sign, for the unsigned all-ones value).
template <class C> parse_result<C> classify(std::string_view text, C value, const char *end, int base) noexcept
{
    const char *p = text.data();
    if (end == p)
        return {value, end, std::errc::invalid_argument};
    const bool high = value == std::numeric_limits<C>::max();
    const bool low = std::is_signed_v<C> && value == std::numeric_limits<C>::min();
    if (!high && !low)
        return {value, end, std::errc{}};
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    while (p < end && *p == '0')
        ++p;
    static constexpr digit_text one = {{'1'}, 1};
    const digit_text &exact = std::is_unsigned_v<C> && negative ? one
                              : extremes<C>::text[low][base == 8 ? 0 : base == 10 ? 1 : 2];
    bool same = end - p == exact.length;
    for (int i = 0; same && i < exact.length; ++i)
        same = (p[i] | 0x20) == exact.digits[i];  // '0'..'9' keep their code, 'A'..'F' become 'a'..'f'
    return {value, end, same ? std::errc{} : std::errc::result_out_of_range};
}

template <float_type T> T terminated_parse(const char *text, char **end) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return __ZEB_string_to_float(text, end);
    else if constexpr (std::is_same_v<T, double>)
        return __ZEB_string_to_double(text, end);
    else
        return __ZEB_string_to_long_double(text, end);
}

// Significant digits the parser keeps (for long double: 19 and 19 more in
// a second accumulator); later ones are truncated, so a text cut after them
// converts alike.
template <float_type T> inline constexpr int kept_digits = std::is_same_v<T, float> ? 9
                                                           : std::is_same_v<T, double> ? 19
                                                                                        : 38;

// Texts shorter than this are copied whole, with a NUL, to the stack.
inline constexpr std::size_t float_copy_size = 64;

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_hex_digit(char c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// Characters a number can start with (no white space: none is skipped).
constexpr bool starts_number(char c)
{
    return is_digit(c) || c == '-' || c == '+' || c == '.' || (c | 0x20) == 'i' || (c | 0x20) == 'n';
}

template <float_type T> parse_result<T> classify_float(std::string_view text, T value, const char *end) noexcept
{
    const char *p = text.data();
    if (end == p)
        return {value, end, std::errc::invalid_argument};
    if (*p == '-' || *p == '+')
        ++p;
    const bool numeral = is_digit(*p) || *p == '.';  // not the words inf, infinity
    bool out = false;
    if (numeral && std::isinf(value)) {
        out = true;
    } else if (value == 0) {
        for (; p < end && (*p | 0x20) != 'e'; ++p)
            out |= *p >= '1' && *p <= '9';
    }
    return {value, end, out ? std::errc::result_out_of_range : std::errc{}};
}

// A NaN payload character: a digit, '_', or what the locale's tolower maps
// to a letter a..z.
inline bool payload_char(char c)
{
    int lower = std::tolower(static_cast<unsigned char>(c));
    return is_digit(c) || c == '_' || (lower >= 'a' && lower <= 'z');
}

// "nan(" at p, its payload reaching beyond the copy. The payload is read as
// strtoull reads it with base 0 and kept only when that stops at ')'; an
// equivalent short payload goes to the C parser: the same prefix, leading
// zeros dropped, and a run that overflows 64 bits whatever its digits when
// more than 24 digits remain.
template <float_type T> parse_result<T> parse_long_nan(std::string_view text, const char *p, bool negative) noexcept
{
    const char *last = text.data() + text.size();
    const char *run = p + 4, *q = run;
    while (q < last && payload_char(*q))
        ++q;
    char out[48];
    std::size_t k = 0;
    if (negative)
        out[k++] = '-';
    std::memcpy(out + k, "nan", 3);
    k += 3;
    if (q == last || *q != ')') {
        out[k] = '\0';
        return {terminated_parse<T>(out, nullptr), p + 3, std::errc{}};
    }
    const char *d = run;
    unsigned base = 10;
    if (q - d > 2 && d[0] == '0' && (d[1] | 0x20) == 'x' && is_hex_digit(d[2])) {
        base = 16;
        d += 2;
    } else if (d < q && d[0] == '0') {
        base = 8;
    }
    bool valid = true;
    for (const char *s = d; valid && s < q; ++s)
        valid = base == 16 ? is_hex_digit(*s)
                           : is_digit(*s) && static_cast<unsigned>(*s - '0') < base;
    if (valid) {
        out[k++] = '(';
        if (base != 10) {
            out[k++] = '0';
            if (base == 16)
                out[k++] = 'x';
        }
        while (d < q && *d == '0')
            ++d;
        const std::size_t n = static_cast<std::size_t>(q - d);
        if (n > 24) {
            std::memset(out + k, base == 16 ? 'f' : base == 8 ? '7' : '9', 25);
            k += 25;
        } else {
            std::memcpy(out + k, d, n);
            k += n;
        }
        out[k++] = ')';
    }
    out[k] = '\0';  // an invalid payload leaves the default NaN: plain "nan"
    return {terminated_parse<T>(out, nullptr), q + 1, std::errc{}};
}

// A numeral that reaches beyond the copy. Scanned here as the parser scans
// it, it becomes sign, its first kept_digits significant digits and one
// decimal exponent: the same kept digits and total exponent, hence the same
// value in every rounding direction, from a text of at most 60 characters.
template <float_type T> parse_result<T> parse_long(std::string_view text) noexcept
{
    const char *p = text.data(), *last = p + text.size();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if ((*p | 0x20) == 'n')
        return parse_long_nan<T>(text, p, negative);

    char out[64];
    std::size_t k = 0;
    if (negative)
        out[k++] = '-';
    int kept = 0;
    long long scale = 0;  // decimal exponent of the last kept digit
    bool point = false;
    for (; p < last; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (!is_digit(*p))
            break;
        if (kept == 0 && *p == '0') {
            scale -= point;
        } else if (kept < kept_digits<T>) {
            out[k++] = *p;
            ++kept;
            scale -= point;
        } else {
            scale += !point;
        }
    }
    const char *end = p;
    long long exponent = 0;
    bool saturated = false, exponent_negative = false;
    if (p < last && (*p | 0x20) == 'e') {
        ++p;
        if (p < last && (*p == '-' || *p == '+'))
            exponent_negative = *p++ == '-';
        while (p < last && *p == '0')  // leading zeros take none of the seven digits
            ++p;
        for (int left = 7; p < last && is_digit(*p); ++p, --left) {
            if (left > 0)
                exponent = exponent * 10 + (*p - '0');
            else
                saturated = true;  // more than seven significant exponent digits
        }
        if (exponent_negative)
            exponent = -exponent;
        end = p;
    }
    if (kept == 0) {
        out[k++] = '0';
    } else {
        // Eight exponent digits saturate in the parser as the original did.
        long long total = saturated ? (exponent_negative ? -99999999 : 99999999) : scale + exponent;
        if (total > 99999999 || total < -99999999)
            total = total < 0 ? -99999999 : 99999999;
        out[k++] = 'e';
        if (total < 0) {
            out[k++] = '-';
            total = -total;
        }
        char digits[8];
        int n = 0;
        unsigned t = static_cast<unsigned>(total);
        do {
            digits[n++] = static_cast<char>('0' + t % 10);
            t /= 10;
        } while (t != 0);
        while (n > 0)
            out[k++] = digits[--n];
    }
    out[k] = '\0';
    return classify_float<T>(text, terminated_parse<T>(out, nullptr), end);
}

template <class T>
inline constexpr std::size_t int_max_chars = std::is_same_v<T, int>        ? ZEBCONV_INT32_MAX_CHARS
                                             : std::is_same_v<T, unsigned> ? ZEBCONV_UINT32_MAX_CHARS
                                             : std::is_same_v<T, long long> ? ZEBCONV_INT64_MAX_CHARS
                                                                            : ZEBCONV_UINT64_MAX_CHARS;

// to_string formats into this much stack when the bound allows.
inline constexpr std::size_t string_stack_size = 512;

} // namespace detail

// ---- Parsing -------------------------------------------------------------------

// Integers in base 10, 8 or 16 (any other base: invalid_argument). The
// grammar is the C parsers' counted form: an optional '+' or '-' (also for
// the unsigned types, which negate modulo 2^N), then digits; no white space,
// no radix prefix ("0x1A" in base 16 is 0, ptr at "x"), hexadecimal letters
// in either case.
template <integer_type T>
[[nodiscard]] parse_result<T> parse(std::string_view text, int base = 10) noexcept
{
    using C = detail::int_carrier<T>;
    if (base != 10 && base != 8 && base != 16)
        return {T(0), text.data(), std::errc::invalid_argument};
    char *end;
    C value = detail::counted_parse<C>(text.data(), text.size(), &end, base);
    parse_result<C> r = detail::classify<C>(text, value, end, base);
    return {static_cast<T>(r.value), r.ptr, r.ec};
}

// Floating point: the C parsers' grammar without leading white space: an
// optional sign, digits with an optional '.', an optional exponent
// ("1e" and "1e+" consume the letter and sign), or inf, infinity, nan,
// nan(payload), in any case; '.' in every locale; no hexadecimal floats.
// Rounded in the caller's rounding direction, keeping 9, 19 or 38
// significant digits as the C parsers do.
// How it reads a counted range with parsers that need a NUL: a text shorter
// than 64 characters is copied whole to the stack and terminated; a longer
// one has its first 63 characters copied, which settles every number that
// ends at least 8 characters before the cut. A number that reaches further
// (a very long numeral or NaN payload) is scanned here and handed over as an
// equivalent short text on the stack. Never the heap.
template <float_type T> [[nodiscard]] parse_result<T> parse(std::string_view text) noexcept
{
    const char *first = text.data();
    if (text.empty() || !detail::starts_number(first[0]))
        return {T(0), first, std::errc::invalid_argument};
    char copy[detail::float_copy_size];
    const std::size_t copied = text.size() < sizeof copy ? text.size() : sizeof copy - 1;
    std::memcpy(copy, first, copied);
    copy[copied] = '\0';
    char *end;
    T value = detail::terminated_parse<T>(copy, &end);
    const std::size_t used = static_cast<std::size_t>(end - copy);
    // The parser looks at most 8 characters beyond a word's start or one
    // beyond a number; only an open NaN payload can run on unseen.
    const bool settled =
        copied == text.size() || (used + 8 < copied && !(std::isnan(value) && copy[used] == '('));
    if (!settled)
        return detail::parse_long<T>(text);
    return detail::classify_float<T>(text, value, first + used);
}

// ---- Formatting ----------------------------------------------------------------
// The counted C forms: into out, the first min(L, out.size()) characters of
// the text and a NUL only when L < out.size() (the SSE4.2 64-bit integer
// formatters may also write '0' bytes after it, inside out); the result is
// always L, the length of the whole text.

template <integer_type T> int format(std::span<char> out, T value) noexcept
{
    using C = detail::int_carrier<T>;
    const C v = static_cast<C>(value);
    if constexpr (std::is_same_v<C, int>)
        return __ZEB_i_to_str(out.data(), out.size(), v);
    else if constexpr (std::is_same_v<C, unsigned>)
        return __ZEB_u_to_str(out.data(), out.size(), v);
    else if constexpr (std::is_same_v<C, long long>)
        return __ZEB_ll_to_str(out.data(), out.size(), v);
    else
        return __ZEB_ull_to_str(out.data(), out.size(), v);
}

// %g (general), %e (scientific) or %f (fixed) with the precision as the C
// formatters take it (negative: 6), in the caller's rounding direction.
template <float_type T>
int format(std::span<char> out, T value, chars_format style = chars_format::general, int precision = -1) noexcept
{
    char *b = out.data();
    const std::size_t n = out.size();
    if constexpr (std::is_same_v<T, float>)
        return style == chars_format::general      ? __ZEB_f_to_str(b, n, precision, value)
               : style == chars_format::scientific ? __ZEB_f_to_str_e(b, n, precision, value)
                                                   : __ZEB_f_to_str_f(b, n, precision, value);
    else if constexpr (std::is_same_v<T, double>)
        return style == chars_format::general      ? __ZEB_d_to_str(b, n, precision, value)
               : style == chars_format::scientific ? __ZEB_d_to_str_e(b, n, precision, value)
                                                   : __ZEB_d_to_str_f(b, n, precision, value);
    else
        return style == chars_format::general      ? __ZEB_ld_to_str(b, n, precision, value)
               : style == chars_format::scientific ? __ZEB_ld_to_str_e(b, n, precision, value)
                                                   : __ZEB_ld_to_str_f(b, n, precision, value);
}

// ---- Maximum lengths -------------------------------------------------------------
// The longest text, as format counts it (no NUL): the macros of zebconv.h.

template <integer_type T> constexpr std::size_t max_chars() noexcept
{
    return detail::int_max_chars<detail::int_carrier<T>>;
}

// Computed in 64-bit arithmetic, so a precision near INT_MAX does not wrap.
template <float_type T>
constexpr std::size_t max_chars(chars_format style, int precision = -1) noexcept
{
    const long long p = precision;
    long long n;
    if constexpr (std::is_same_v<T, float>)
        n = style == chars_format::general      ? ZEBCONV_FLOAT_G_MAX_CHARS(p)
            : style == chars_format::scientific ? ZEBCONV_FLOAT_E_MAX_CHARS(p)
                                                : ZEBCONV_FLOAT_F_MAX_CHARS(p);
    else if constexpr (std::is_same_v<T, double>)
        n = style == chars_format::general      ? ZEBCONV_DOUBLE_G_MAX_CHARS(p)
            : style == chars_format::scientific ? ZEBCONV_DOUBLE_E_MAX_CHARS(p)
                                                : ZEBCONV_DOUBLE_F_MAX_CHARS(p);
    else
        n = style == chars_format::general      ? ZEBCONV_LONG_DOUBLE_G_MAX_CHARS(p)
            : style == chars_format::scientific ? ZEBCONV_LONG_DOUBLE_E_MAX_CHARS(p)
                                                : ZEBCONV_LONG_DOUBLE_F_MAX_CHARS(p);
    return static_cast<std::size_t>(n);
}

// ---- std::string forms -------------------------------------------------------------
// One conversion call each: into a stack buffer of the maximum length and
// then into a string of the exact length, or, when the bound is beyond
// 512 bytes, straight into a string of the bound's size, then shortened.

template <integer_type T> std::string to_string(T value)
{
    char buffer[max_chars<T>()];
    return std::string(buffer, static_cast<std::size_t>(format(buffer, value)));
}

// Texts longer than INT_MAX cannot be reported by the C formatters: a
// precision that could give one yields an empty string.
template <float_type T>
std::string to_string(T value, chars_format style = chars_format::general, int precision = -1)
{
    const std::size_t bound = max_chars<T>(style, precision);
    if (bound <= detail::string_stack_size) {
        char buffer[detail::string_stack_size];
        const int n = format(std::span<char>(buffer, bound), value, style, precision);
        return std::string(buffer, static_cast<std::size_t>(n));
    }
    if (bound > static_cast<std::size_t>(INT_MAX))
        return std::string();
    std::string text(bound, '\0');
    const int n = format(std::span<char>(text), value, style, precision);
    text.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return text;
}

} // namespace zebconv

#endif // ZEBCONV_HPP
