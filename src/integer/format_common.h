// Pieces shared by the two variants of the decimal integer formatters: sign
// and magnitude, the split of a magnitude into 8-digit groups, the
// digit-pair writer and the truncating copy, and the macros that stamp the
// C++ parts of the rows of format_entries.h.
//
// Everything here has internal linkage: the generic unit and the SSE4.2 unit
// are compiled for different instruction sets, and a shared inline function
// merged by the linker could hand SSE4.2 code to the generic variant. The
// generic unit compiles this header for general-purpose registers only and
// cannot inline functions defined for another target, so nothing here calls
// a function of the standard library (builtins only).
//
// Letters: x a magnitude (or a group of it), q a quotient, M a multiplier
// and e its excess over the exact reciprocal, p a write position, n a digit
// pair's value (0..99), and t the analysed text of a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "frame/primitives.h"
#include "integer/format_entries.h"
#include "integer/format_tables.h"

// For a row of ZEB_INTEGER_FORMATTERS_64: the hidden
// zeb_<base>_<variant>_wide (zeb_ull_to_str_generic_wide,
// zeb_ull_to_str_sse4_wide, ...), the part of a 64-bit formatter that its
// assembly entry (format_decimal32.S) does not hand to a 32-bit one:
// magnitudes from 2^31 on, and for the counted SSE4.2 forms from 10^6 on.
// Needs frame/export.h.
#define ZEB_DEFINE_DECIMAL_FORMATTER_WIDE(base, type, form_, variant, method)                         \
    extern "C" ZEB_HIDDEN int zeb_##base##_##variant##_wide(char *buffer, size_t size, type value)      \
    {                                                                                                \
        return method<shape<type, form::form_>>(buffer, size, value);                                \
    }

// For a row of ZEB_INTEGER_FORMATTERS_32: the hidden zeb_<base>_short_buffer
// (zeb_u_to_str_short_buffer, ...), the path of a 32-bit formatter for a
// buffer shorter than the longest text of the magnitude's range, to which
// its assembly code jumps with the caller's arguments.
#define ZEB_DEFINE_DECIMAL_SHORT_BUFFER(base, type, form_)                                             \
    extern "C" ZEB_HIDDEN int zeb_##base##_short_buffer(char *buffer, size_t size, type value)         \
    {                                                                                                \
        return format_pairs<shape<type, form::form_>>(buffer, size, value);                          \
    }

namespace zeb::ifmt {
namespace {

// Terminated: at most size - 1 characters and a NUL, as snprintf.
// Counted: the text and its NUL cut to at most size bytes.
enum class form { terminated, counted };

template <class Value, form Form>
struct shape {
    using value_type = Value;
    static constexpr bool counted = Form == form::counted;
};

template <class Value>
struct signed_magnitude {
    bool negative;
    std::make_unsigned_t<Value> magnitude;
};

// The magnitude is the two's-complement negation taken as unsigned, so the
// most negative value needs no special case.
template <class Value>
inline signed_magnitude<Value> sign_and_magnitude(Value v)
{
    using U = std::make_unsigned_t<Value>;
    if constexpr (std::is_signed_v<Value>) {
        if (v < 0)
            return {true, static_cast<U>(U{0} - static_cast<U>(v))};
    }
    return {false, static_cast<U>(v)};
}

// floor(x / 10^8) for every 64-bit x, without a division call:
// x * M >> 90 with M = ceil(2^90 / 10^8) = 0xABCC77118461CEFD. The excess
// e = M * 10^8 - 2^90 = 875776 < 2^26, so x * M / 2^90 exceeds x / 10^8 by
// x * e / (10^8 * 2^90) < 2^64 * 2^26 / (10^8 * 2^90) = 1 / 10^8, too little
// to carry the quotient past the next integer.
inline uint64_t div_1e8(uint64_t x) { return frame::mul_high64(x, 0xABCC77118461CEFDull) >> 26; }

// Number of decimal digits of x, 0 counting as one digit: the high word of
// x + digit_count_entries[b], b the highest set bit of x | 1 (see
// format_tables.h).
inline int count_digits(uint32_t x)
{
    const uint32_t *entry = digit_count_entries[31 - __builtin_clz(x | 1)];
    uint32_t low = entry[0], count = entry[1];
    // count += carry of x + low (GCC widens the 64-bit sum otherwise).
    __asm__("addl %2, %1\n\tadcl $0, %0" : "+r"(count), "+r"(low) : "rm"(x) : "cc");
    return static_cast<int>(count);
}

// A magnitude as groups of decimal digits: `top` (below 10^4; 0 for 32-bit
// values, whose high8 is below 43), then two groups of exactly 8 digits.
// magnitude = top * 10^16 + high8 * 10^8 + low8.
struct digit_groups {
    uint32_t top, high8, low8;
};

inline digit_groups split_groups(uint32_t x)
{
    uint32_t high = x / 100000000u;
    return {0, high, x - high * 100000000u};
}

inline digit_groups split_groups(uint64_t x)
{
    if ((x >> 32) == 0)
        return split_groups(static_cast<uint32_t>(x));
    uint64_t q = div_1e8(x); // below 2^64 / 10^8 < 2^38
    uint32_t low8 = static_cast<uint32_t>(x) - static_cast<uint32_t>(q) * 100000000u;
    // q / 10^8 = (q >> 8) / 390625 since 10^8 = 2^8 * 390625, and q >> 8
    // fits in 32 bits: a division by a constant in 32-bit arithmetic.
    uint32_t top = static_cast<uint32_t>(q >> 8) / 390625u;
    uint32_t high8 = static_cast<uint32_t>(q) - top * 100000000u;
    return {top, high8, low8};
}

// Tens and units characters of n (0..99) at p[0], p[1], as one 16-bit move.
inline void put_pair(char *p, uint32_t n) { __builtin_memcpy(p, decimal_pairs[n], 2); }

// The `count` digits of x (x < 10^count) at p[0..count-1], peeling pairs from
// the low end; a single leading digit is the units character of its entry.
inline void put_digits(char *p, uint32_t x, int count)
{
    char *end = p + count;
    while (x >= 100) {
        uint32_t q = x / 100;
        end -= 2;
        put_pair(end, x - q * 100);
        x = q;
    }
    if (x >= 10)
        put_pair(end - 2, x);
    else
        end[-1] = static_cast<char>('0' + x);
}

// Exactly 8 digits of x (x < 10^8), leading zeros included. The two halves
// are independent, which shortens the chain of dependent multiplications.
inline void put_group8(char *p, uint32_t x)
{
    uint32_t high = x / 10000, low = x - high * 10000;
    uint32_t hh = high / 100, lh = low / 100;
    put_pair(p, hh);
    put_pair(p + 2, high - hh * 100);
    put_pair(p + 4, lh);
    put_pair(p + 6, low - lh * 100);
}

// Output when the text does not fit with its NUL (1 <= size <= length): the
// counted form gets the first size characters, the terminated form the first
// size - 1 and a NUL.
template <class Shape>
inline void put_truncated(char *buffer, size_t size, const char *text)
{
    if constexpr (Shape::counted) {
        frame::copy_short(buffer, text, size);
    } else {
        frame::copy_short(buffer, text, size - 1);
        buffer[size - 1] = '\0';
    }
}

// The text of a value as the digit-pair method writes it: the sign, the
// leading digits `lead` (no leading zero), then `groups` groups of exactly 8
// digits, most significant first.
struct pair_text {
    bool negative;
    int lead_digits;
    int groups;
    int length;
    uint32_t lead;
    uint32_t group[2];
};

template <class Magnitude>
inline pair_text analyse(bool negative, Magnitude magnitude)
{
    pair_text t{negative, 0, 0, 0, static_cast<uint32_t>(magnitude), {0, 0}};
    if (magnitude >= 100000000) {
        digit_groups g = split_groups(magnitude);
        if (g.top != 0)
            t.lead = g.top, t.groups = 2, t.group[0] = g.high8, t.group[1] = g.low8;
        else
            t.lead = g.high8, t.groups = 1, t.group[0] = g.low8;
    }
    t.lead_digits = count_digits(t.lead);
    t.length = negative + t.lead_digits + 8 * t.groups;
    return t;
}

inline void put_text(char *p, const pair_text &t)
{
    if (t.negative)
        *p++ = '-';
    put_digits(p, t.lead, t.lead_digits);
    p += t.lead_digits;
    for (int i = 0; i < t.groups; ++i, p += 8)
        put_group8(p, t.group[i]);
}

// A call whose text does not fit with its NUL (size <= length): the
// truncated text, or nothing when the size is 0; the result is the length.
// The text is built in the frame, then cut. Out of line and cold, so that
// the common path of format_pairs keeps a small frame; it takes the value,
// not the analysed text, which would have to be kept in memory for the call.
template <class Shape>
[[gnu::noinline, gnu::cold]] int format_cut(char *buffer, size_t size, typename Shape::value_type value)
{
    auto [negative, magnitude] = sign_and_magnitude(value);
    pair_text t = analyse(negative, magnitude);
    if (size != 0) {
        char text[24];
        put_text(text, t);
        put_truncated<Shape>(buffer, size, text);
    }
    return t.length;
}

// The digit-pair method: the 64-bit generic formatters for the magnitudes
// their assembly entry passes on (2^31 and more), and the 32-bit formatters
// for buffers too short for their assembly paths. When the text and its NUL
// fit, they go straight into the buffer.
// Nothing is written past the NUL or at or beyond position size; with size 0
// the buffer is not touched.
template <class Shape>
inline int format_pairs(char *buffer, size_t size, typename Shape::value_type value)
{
    auto [negative, magnitude] = sign_and_magnitude(value);
    pair_text t = analyse(negative, magnitude);
    if (__builtin_expect(size > static_cast<size_t>(t.length), 1)) {
        put_text(buffer, t);
        buffer[t.length] = '\0';
        return t.length;
    }
    return format_cut<Shape>(buffer, size, value);
}

} // namespace
} // namespace zeb::ifmt
