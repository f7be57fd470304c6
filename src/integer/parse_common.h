// The integer parsing algorithm, shared by every parser of the library:
// decimal (generic and SSE4.2 variants), octal and hexadecimal, 32 and 64
// bits, signed and unsigned, terminated and counted text.
//
// Grammar: [white space, terminated form only] [+|-] digits. No digits give
// 0 with the end pointer at the text as passed; a magnitude above the type's
// limit saturates, and the end pointer still passes the whole run.
//
// Everything here lives in an unnamed namespace: each unit gets its own
// copy, compiled for its own processor (the SSE4.2 unit is built with
// -msse4.2, and none of its code may end up in a generic variant through a
// shared inline definition).
#pragma once

#include <ctype.h>
#include <errno.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "integer/digit_tables.h"

namespace zeb {
namespace {

template <unsigned Radix>
constexpr const classification_table &digit_table()
{
    static_assert(Radix == 8 || Radix == 10 || Radix == 16);
    if constexpr (Radix == 8)
        return ascii_8;
    else if constexpr (Radix == 10)
        return ascii_10;
    else
        return ascii_16;
}

// One parser shape: result type (width and signedness) and radix. The
// accumulator is the unsigned type of the result's width and holds the
// magnitude.
template <class Result, unsigned Radix>
struct integer_shape {
    using result = Result;
    using carrier = std::make_unsigned_t<Result>;
    static constexpr unsigned radix = Radix;
    static constexpr bool is_signed = std::is_signed_v<Result>;

    // Largest magnitude without and with "-". The unsigned parsers negate
    // any magnitude modulo 2^width, so the two are the same for them.
    static constexpr carrier max_positive =
        is_signed ? carrier(std::numeric_limits<Result>::max()) : std::numeric_limits<carrier>::max();
    static constexpr carrier max_negative = is_signed ? carrier(max_positive + 1) : max_positive;

    // Overflow rule, checked before a digit d joins the accumulator v:
    // v > T, or v == T and d > L. T = floor(max_positive / radix) serves
    // both signs; L is what is left of the sign's largest magnitude after
    // T * radix, capped at radix - 1 (a cap of radix - 1 means "every digit
    // fits once v <= T"). Decimal: T = 429496729, L = 5 (u32); T = 214748364,
    // L = 7 or 8 after "-" (i32). Octal and hexadecimal limits are 2^k - 1
    // or 2^k, so L is always radix - 1 and the rule is v > T alone; a
    // negative magnitude of exactly 2^(width-1) then takes the saturation
    // path, whose result, the minimum, is that exact value.
    // (Evaluated by the compiler: no run-time division.)
    static constexpr carrier threshold = max_positive / Radix;
    static constexpr unsigned last_digit_of(carrier max)
    {
        carrier rest = max - threshold * Radix;
        return rest < Radix ? unsigned(rest) : Radix - 1;
    }
    static constexpr unsigned last_positive = last_digit_of(max_positive);
    static constexpr unsigned last_negative = last_digit_of(max_negative);

    static bool overflows(carrier v, unsigned d, bool negative)
    {
        if constexpr (last_positive == Radix - 1 && last_negative == Radix - 1)
            return v > threshold;
        else
            return v > threshold || (v == threshold && d > (negative ? last_negative : last_positive));
    }

    static result saturated(bool negative)
    {
        if constexpr (is_signed)
            return negative ? std::numeric_limits<result>::min() : std::numeric_limits<result>::max();
        else
            return std::numeric_limits<result>::max();
    }

    // The magnitude, negated modulo 2^width after "-" (for the signed shapes
    // the conversion back is the two's complement value).
    static result with_sign(carrier v, bool negative)
    {
        return static_cast<result>(negative ? carrier(0) - v : v);
    }
};

// Terminated text: ends at its NUL, which no digit table accepts, so the
// position alone bounds every read.
struct terminated_text {
    static constexpr bool counted = false;
    const unsigned char *p;
    bool exhausted() const { return false; }
    void advance(size_t k = 1) { p += k; }
};

// Counted text: the remaining count is tested before every read and never
// turned into an end address (text + count may wrap for a huge count).
struct counted_text {
    static constexpr bool counted = true;
    const unsigned char *p;
    size_t remaining;
    bool exhausted() const { return remaining == 0; }
    void advance(size_t k = 1)
    {
        p += k;
        remaining -= k;
    }
};

inline const unsigned char *bytes_of(const char *text) { return reinterpret_cast<const unsigned char *>(text); }

inline void store_end(char **end, const unsigned char *p)
{
    if (end)
        *end = const_cast<char *>(reinterpret_cast<const char *>(p));
}

// White space (terminated form, the locale's isspace) and one optional sign;
// returns whether the sign was "-".
template <class Input>
bool read_sign(Input &in)
{
    if constexpr (!Input::counted) {
        const unsigned short *classes = *__ctype_b_loc();
        while (classes[*in.p] & _ISspace)
            in.advance();
    }
    if (in.exhausted())
        return false;
    unsigned char c = *in.p;
    bool negative = c == '-';
    if (negative || c == '+')
        in.advance();
    return negative;
}

template <class Shape, class Input>
bool next_digit(const Input &in, unsigned &d)
{
    if (in.exhausted())
        return false;
    d = digit_table<Shape::radix>()[*in.p];
    return d < Shape::radix;
}

template <class Shape>
typename Shape::result no_number(const char *text, char **end)
{
    store_end(end, bytes_of(text));
    return 0;
}

// Saturation: the rest of the run is consumed. The SSE4.2 decimal variants
// report it in errno; every other parser leaves errno alone.
template <class Shape, bool ReportRange, class Input>
typename Shape::result saturate(Input in, bool negative, char **end)
{
    unsigned d;
    while (next_digit<Shape>(in, d))
        in.advance();
    if constexpr (ReportRange)
        errno = ERANGE;
    store_end(end, in.p);
    return Shape::saturated(negative);
}

// The digit loop from accumulator v, the position on the next candidate
// digit. The overflow test precedes each step, so v * radix + d never wraps.
template <class Shape, bool ReportRange, class Input>
typename Shape::result accumulate(typename Shape::carrier v, Input in, bool negative, char **end)
{
    unsigned d;
    while (next_digit<Shape>(in, d)) {
        if (Shape::overflows(v, d, negative))
            return saturate<Shape, ReportRange>(in, negative, end);
        v = v * Shape::radix + d;
        in.advance();
    }
    store_end(end, in.p);
    return Shape::with_sign(v, negative);
}

// The complete parser on general-purpose registers: one table lookup and
// one comparison classify each byte.
struct digit_loop {
    template <class Shape, class Input>
    static typename Shape::result parse(Input in, char **end)
    {
        const char *text = reinterpret_cast<const char *>(in.p);
        bool negative = read_sign(in);
        unsigned d;
        if (!next_digit<Shape>(in, d))
            return no_number<Shape>(text, end);
        in.advance();
        return accumulate<Shape, false>(d, in, negative, end);
    }
};

// The two API forms of a shape, for an algorithm such as digit_loop.
template <class Shape, class Algorithm = digit_loop>
typename Shape::result parse_terminated(const char *text, char **end)
{
    return Algorithm::template parse<Shape>(terminated_text{bytes_of(text)}, end);
}

template <class Shape, class Algorithm = digit_loop>
typename Shape::result parse_counted(const char *text, size_t count, char **end)
{
    return Algorithm::template parse<Shape>(counted_text{bytes_of(text), count}, end);
}

} // namespace
} // namespace zeb
