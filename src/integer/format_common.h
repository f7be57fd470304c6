// Pieces shared by the two variants of the decimal integer formatters: the
// list of the eight operations, sign and magnitude, the split of a magnitude
// into 8-digit groups, the digit-pair writer and the truncating copy.
//
// Everything here has internal linkage: the generic unit and the SSE4.2 unit
// are compiled for different instruction sets, and a shared inline function
// merged by the linker could hand SSE4.2 code to the generic variant. The
// generic unit compiles this header for general-purpose registers only and
// cannot inline functions defined for another target, so nothing here calls
// a function of the standard library (builtins only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "integer/format_tables.h"

// X(base, value type, form, extra...) for each operation __ZEB_<base>: the
// 32-bit ones, whose text is written by the assembly unit format_decimal32.S
// (the C++ units supply only their truncating path), and the 64-bit ones.
#define ZEB_DECIMAL_FORMATTERS_32(X, ...)                                       \
    X(int_to_string, int, terminated, __VA_ARGS__)                             \
    X(uint_to_string, unsigned int, terminated, __VA_ARGS__)                   \
    X(i_to_str, int, counted, __VA_ARGS__)                                     \
    X(u_to_str, unsigned int, counted, __VA_ARGS__)
#define ZEB_DECIMAL_FORMATTERS_64(X, ...)                                       \
    X(int64_to_string, long long, terminated, __VA_ARGS__)                     \
    X(uint64_to_string, unsigned long long, terminated, __VA_ARGS__)           \
    X(ll_to_str, long long, counted, __VA_ARGS__)                              \
    X(ull_to_str, unsigned long long, counted, __VA_ARGS__)

// The hidden zeb_<base>_<variant>, which the dispatcher of __ZEB_<base> jumps
// to, running the instantiation of `method` for its shape, and its export
// under the name "__ZEB_<base>" suffix (".A", "_sse4"). Needs frame/export.h.
#define ZEB_DEFINE_DECIMAL_FORMATTER(base, type, form_, variant, suffix, method)          \
    extern "C" ZEB_HIDDEN int zeb_##base##_##variant(char *buffer, size_t size, type value)  \
    {                                                                                     \
        return method<shape<type, form::form_>>(buffer, size, value);                    \
    }                                                                                     \
    ZEB_EXPORT_ALIAS(int, "__ZEB_" #base suffix, zeb_##base##_##variant,                 \
                     (char *buffer, size_t size, type value));

// The hidden zeb_<base>_<variant>_wide, the part of a 64-bit formatter that
// its assembly entry (format_decimal32.S) does not hand to a 32-bit one.
#define ZEB_DEFINE_DECIMAL_FORMATTER_WIDE(base, type, form_, variant, method)              \
    extern "C" ZEB_HIDDEN int zeb_##base##_##variant##_wide(char *buffer, size_t size, type value) \
    {                                                                                     \
        return method<shape<type, form::form_>>(buffer, size, value);                    \
    }

// The hidden zeb_<base>_cut, the truncating path of a 32-bit formatter, to
// which its assembly code jumps with the caller's arguments.
#define ZEB_DEFINE_DECIMAL_CUT(base, type, form_, ...)                                    \
    extern "C" ZEB_HIDDEN int zeb_##base##_cut(char *buffer, size_t size, type value)       \
    {                                                                                     \
        return format_cut<shape<type, form::form_>>(buffer, size, value);                \
    }

namespace zeb::intfmt {
namespace {

// Terminated: at most size - 1 characters and a NUL, as snprintf.
// Counted: the text and its NUL cut to at most size bytes.
enum class form { terminated, counted };

template <class Value, form Form>
struct shape {
    using value_type = Value;
    using magnitude_type = std::make_unsigned_t<Value>;
    static constexpr bool counted = Form == form::counted;
    static constexpr bool wide = sizeof(Value) == 8;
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

// 32x32->64 product as one `mul`. Written in asm because GCC turns a
// widening product by a constant into a full 64-bit multiplication (three
// multiplies, one of them by the zero high word).
inline uint64_t mul_32x32(uint32_t a, uint32_t b)
{
    uint32_t lo, hi;
    __asm__("mull %3" : "=a"(lo), "=d"(hi) : "%0"(a), "rm"(b) : "cc");
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

// High 64 bits of the 128-bit product a * b, from four 32x32->64 products.
// The columns are summed in 32 bits with explicit carries, which keeps GCC
// from widening every partial sum to 64 bits.
inline uint64_t umul64_hi(uint64_t a, uint64_t b)
{
    uint32_t a0 = static_cast<uint32_t>(a), a1 = static_cast<uint32_t>(a >> 32);
    uint32_t b0 = static_cast<uint32_t>(b), b1 = static_cast<uint32_t>(b >> 32);
    uint64_t p00 = mul_32x32(a0, b0), p01 = mul_32x32(a0, b1);
    uint64_t p10 = mul_32x32(a1, b0), p11 = mul_32x32(a1, b1);
    // Bits 32..63: carries out of them into bit 64 (0..2).
    uint32_t middle;
    uint32_t carry = __builtin_add_overflow(static_cast<uint32_t>(p00 >> 32), static_cast<uint32_t>(p01), &middle);
    carry += __builtin_add_overflow(middle, static_cast<uint32_t>(p10), &middle);
    // Bits 64..127: p11 plus the high halves of p01, p10 and the carries.
    uint32_t lo = static_cast<uint32_t>(p11), hi = static_cast<uint32_t>(p11 >> 32);
    hi += __builtin_add_overflow(lo, static_cast<uint32_t>(p01 >> 32), &lo);
    hi += __builtin_add_overflow(lo, static_cast<uint32_t>(p10 >> 32), &lo);
    hi += __builtin_add_overflow(lo, carry, &lo);
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

// floor(x / 10^8) for every 64-bit x, without a division call:
// x * M >> 90 with M = ceil(2^90 / 10^8) = 0xABCC77118461CEFD. The excess
// e = M * 10^8 - 2^90 = 875776 < 2^26, so x * M / 2^90 exceeds x / 10^8 by
// x * e / (10^8 * 2^90) < 2^64 * 2^26 / (10^8 * 2^90) = 1 / 10^8, too little
// to carry the quotient past the next integer.
inline uint64_t div_1e8(uint64_t x) { return umul64_hi(x, 0xABCC77118461CEFDull) >> 26; }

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

// A magnitude as groups of decimal digits: `top` (below 10^4 for 64-bit
// values, below 43 for 32-bit ones), then two groups of exactly 8 digits.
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

// Copies n bytes (n <= 32) with at most two overlapping fixed-size moves per
// width class, so that no library call and no byte loop is needed.
inline void copy_short(char *dst, const char *src, size_t n)
{
    if (n >= 16) {
        __builtin_memcpy(dst, src, 16);
        __builtin_memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n >= 8) {
        __builtin_memcpy(dst, src, 8);
        __builtin_memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        __builtin_memcpy(dst, src, 4);
        __builtin_memcpy(dst + n - 4, src + n - 4, 4);
    } else if (n >= 2) {
        __builtin_memcpy(dst, src, 2);
        __builtin_memcpy(dst + n - 2, src + n - 2, 2);
    } else if (n == 1) {
        dst[0] = src[0];
    }
}

// Output when the text does not fit with its NUL (1 <= size <= length): the
// counted form gets the first size characters, the terminated form the first
// size - 1 and a NUL.
template <class Shape>
inline void put_truncated(char *buffer, size_t size, const char *text)
{
    if constexpr (Shape::counted) {
        copy_short(buffer, text, size);
    } else {
        copy_short(buffer, text, size - 1);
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

// The rare case of a text that does not fit with its NUL, out of line so
// that the common path keeps a small frame: built in the frame, then cut.
// It takes the value, not the analysed text, which would have to be kept in
// memory for the call.
template <class Shape>
[[gnu::noinline, gnu::cold]] void put_cut_text(char *buffer, size_t size, typename Shape::value_type value)
{
    auto [negative, magnitude] = sign_and_magnitude(value);
    char text[24];
    put_text(text, analyse(negative, magnitude));
    put_truncated<Shape>(buffer, size, text);
}

// A call whose text does not fit with its NUL (size <= length): the
// truncated text, or nothing when the size is 0; the result is the length.
template <class Shape>
int format_cut(char *buffer, size_t size, typename Shape::value_type value)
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

// The digit-pair method. When the text and its NUL fit, they go straight
// into the buffer. Nothing is written past the NUL or at or beyond position
// size; with size 0 the buffer is not touched. Magnitudes below 10^8, one
// run of pairs, have their own path: kept apart from the grouped one, it
// carries no group bookkeeping.
template <class Shape>
inline int format_pairs(char *buffer, size_t size, typename Shape::value_type value)
{
    auto [negative, magnitude] = sign_and_magnitude(value);
    if (__builtin_expect(magnitude < 100000000, 1)) {
        uint32_t x = static_cast<uint32_t>(magnitude);
        int digits = count_digits(x);
        int length = negative + digits;
        if (__builtin_expect(size > static_cast<size_t>(length), 1)) {
            if constexpr (std::is_signed_v<typename Shape::value_type>)
                *buffer = '-'; // overwritten by the first digit when not negative
            put_digits(buffer + negative, x, digits);
            buffer[length] = '\0';
        } else if (size != 0) {
            put_cut_text<Shape>(buffer, size, value);
        }
        return length;
    }
    pair_text t = analyse(negative, magnitude);
    if (__builtin_expect(size > static_cast<size_t>(t.length), 1)) {
        put_text(buffer, t);
        buffer[t.length] = '\0';
    } else if (size != 0) {
        put_cut_text<Shape>(buffer, size, value);
    }
    return t.length;
}

} // namespace
} // namespace zeb::intfmt
