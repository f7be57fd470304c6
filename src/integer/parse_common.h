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
//
// Letters: v the accumulator (the magnitude read so far), d a digit's value,
// c a byte, p a position, k a count of digits, m the largest numeral of k
// digits, T and L the overflow threshold and the largest admissible last
// digit (integer_shape), w the width of the result in bits.
#pragma once

#include <ctype.h>
#include <errno.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "frame/export.h"
#include "integer/digit_tables.h"
#include "integer/parse_entries.h"

namespace zeb::iparse {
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

// Value of byte c as a digit of the radix; radix or more when it is none.
// Octal and decimal digits are the consecutive bytes "0".."7" or "0".."9",
// so c - "0" taken unsigned is the value for a digit and at least the radix
// for every other byte (those below "0" wrap to huge values). This gives the
// same classification as the radix's table without a memory reference, which
// in position-independent code would also cost the set-up of the GOT
// register. Hexadecimal letters are not contiguous with the digits: there the
// table decides.
template <unsigned Radix>
inline unsigned digit_value(unsigned char c)
{
    if constexpr (Radix <= 10)
        return unsigned(c) - '0';
    else
        return digit_table<Radix>()[c];
}

// The largest k such that every run of k digits fits the value range, that
// is radix^k - 1 <= max: no overflow test is needed while at most k digits
// have been taken. m runs through the largest numerals of 1, 2, ... digits
// (m' = m * radix + radix - 1), and m' <= max exactly when
// m <= floor((max - (radix - 1)) / radix), so nothing wraps.
template <class Unsigned>
constexpr unsigned digits_that_always_fit(Unsigned max, unsigned radix)
{
    unsigned k = 0;
    for (Unsigned m = 0; m <= (max - (radix - 1)) / radix; m = m * radix + (radix - 1))
        ++k;
    return k;
}

// radix^k for k up to the digits that fit 32 bits (built by the compiler).
template <unsigned Radix>
struct powers_32 {
    static constexpr unsigned count = digits_that_always_fit<uint32_t>(0xFFFFFFFFu, Radix) + 1;
    uint32_t value[count];
    constexpr powers_32() : value()
    {
        uint32_t p = 1;
        for (unsigned k = 0; k < count; ++k, p *= Radix)
            value[k] = p;
    }
};
template <unsigned Radix>
constexpr powers_32<Radix> radix_powers{};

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
    // L = 7 or 8 after "-" (i32). Octal and hexadecimal limits are 2^w - 1,
    // or 2^(w-1) - 1 and 2^(w-1), so L is always radix - 1 and the rule is
    // v > T alone; a negative magnitude of exactly 2^(w-1) then takes the
    // saturation path, whose result, the minimum, is that exact value.
    // (Evaluated by the compiler: no run-time division.)
    static constexpr carrier threshold = max_positive / Radix;
    static constexpr unsigned last_digit_of(carrier max)
    {
        carrier rest = max - threshold * Radix;
        return rest < Radix ? unsigned(rest) : Radix - 1;
    }
    static constexpr unsigned last_positive = last_digit_of(max_positive);
    static constexpr unsigned last_negative = last_digit_of(max_negative);

    // Runs of up to this many digits never overflow either sign (9 decimal
    // digits for 32 bits, 19 or 18 for 64): the overflow rule only starts to
    // matter with the digit after them. Leading zeros count as digits here,
    // which only makes the bound safer.
    static constexpr unsigned unchecked_digits = digits_that_always_fit<carrier>(max_positive, Radix);
    // Digits that a 32-bit accumulator always holds (9 decimal, 10 octal,
    // 8 hexadecimal).
    static constexpr unsigned chunk_digits = digits_that_always_fit<uint32_t>(0xFFFFFFFFu, Radix);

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

// Terminated text: ends at its NUL, which is no digit of any radix, so the
// position alone bounds every read as long as reading stops at the first
// non-digit.
struct terminated_text {
    static constexpr bool counted = false;
    const unsigned char *p;
    bool exhausted() const { return false; }
    // How many of the next `want` bytes may be read without further test.
    size_t available(size_t want) const { return want; }
    void advance(size_t k = 1) { p += k; }
};

// Counted text: the remaining count is tested before every read and never
// turned into an end address (text + count may wrap for a huge count).
struct counted_text {
    static constexpr bool counted = true;
    const unsigned char *p;
    size_t remaining;
    bool exhausted() const { return remaining == 0; }
    size_t available(size_t want) const { return remaining < want ? remaining : want; }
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

// The locale's white space (isspace) from p on. Out of line and cold: a
// text that begins with a digit or a sign never gets here, because no
// locale classifies those bytes as white space, so the common call neither
// asks the C library for its class table nor pays for the call.
[[gnu::noinline, gnu::cold]] inline const unsigned char *skip_white_space(const unsigned char *p)
{
    const unsigned short *classes = *__ctype_b_loc();
    while (classes[*p] & _ISspace)
        ++p;
    return p;
}

// Front end: white space (terminated form), one optional sign and the first
// digit. Returns false when no digit follows; otherwise `in` stands after
// the first digit, whose value is in d.
template <class Shape, class Input>
bool read_first_digit(Input &in, bool &negative, unsigned &d)
{
    negative = false;
    if (in.exhausted())
        return false;
    d = digit_value<Shape::radix>(*in.p);
    if (__builtin_expect(d >= Shape::radix, 0)) {
        unsigned char c = *in.p;
        if constexpr (!Input::counted) {
            if (c != '+' && c != '-') {
                in.p = skip_white_space(in.p);
                c = *in.p;
            }
        }
        if (c == '+' || c == '-') {
            negative = c == '-';
            in.advance();
            if (in.exhausted())
                return false;
        }
        d = digit_value<Shape::radix>(*in.p);
        if (d >= Shape::radix)
            return false;
    }
    in.advance();
    return true;
}

// Appends the digits that follow to the 32-bit accumulator v, at most Limit
// of them, and returns how many it took; it stops before the first
// non-digit and, in the counted form, at the end of the count. The caller
// guarantees that Limit more digits cannot overflow 32 bits. Every byte
// read lies before the first non-digit or is that non-digit, so the reading
// rule holds in both forms.
template <unsigned Radix, unsigned Limit, class Input>
unsigned take_digits(Input &in, uint32_t &v)
{
    const unsigned char *p = in.p;
    size_t bound = in.available(Limit);
    size_t i = 0;
    for (; i < bound; ++i) {
        unsigned d = digit_value<Radix>(p[i]);
        if (d >= Radix)
            break;
        v = v * Radix + d;
    }
    in.advance(i);
    return unsigned(i);
}

// The sign is a template parameter from here on: each parser has one copy
// of the digit run per sign, so that no register holds it across the run
// and no exit of the run tests it.

// Saturation: the rest of the run is consumed. The SSE4.2 decimal variants
// report it in errno; every other parser leaves errno alone. Out of line:
// errno is reached through the C library, and keeping that call here spares
// the common paths the set-up of the GOT register that it needs.
template <class Shape, bool ReportRange, bool Negative, class Input>
[[gnu::noinline, gnu::cold]] typename Shape::result saturate(Input in, char **end)
{
    while (!in.exhausted() && digit_value<Shape::radix>(*in.p) < Shape::radix)
        in.advance();
    if constexpr (ReportRange)
        errno = ERANGE;
    store_end(end, in.p);
    return Shape::saturated(Negative);
}

// The end of a run that did not saturate: the end pointer at the position.
template <class Shape, bool Negative>
typename Shape::result finish(typename Shape::carrier v, const unsigned char *p, char **end)
{
    store_end(end, p);
    return Shape::with_sign(v, Negative);
}

// The checked digit loop from accumulator v, the position on the next
// candidate digit. The overflow test precedes each step, so v * radix + d
// never wraps; it decides exactly, whatever was accumulated before.
template <class Shape, bool ReportRange, bool Negative, class Input>
typename Shape::result accumulate(typename Shape::carrier v, Input in, char **end)
{
    while (!in.exhausted()) {
        unsigned d = digit_value<Shape::radix>(*in.p);
        if (d >= Shape::radix)
            break;
        if (Shape::overflows(v, d, Negative))
            return saturate<Shape, ReportRange, Negative>(in, end);
        v = v * Shape::radix + d;
        in.advance();
    }
    return finish<Shape, Negative>(v, in.p, end);
}

// hi * radix^k + lo in 64 bits, hi and lo below radix^chunk_digits, so the
// sum stays below radix^(2 * chunk_digits) <= 2^64: one 32 x 32 -> 64-bit
// multiplication (a shift for octal and hexadecimal).
template <unsigned Radix>
inline uint64_t join_chunks(uint32_t hi, unsigned k, uint32_t lo)
{
    if constexpr ((Radix & (Radix - 1)) == 0)
        return (uint64_t(hi) << (k * __builtin_ctz(Radix))) | lo;
    else
        return uint64_t(hi) * radix_powers<Radix>.value[k] + lo;
}

// The digit run from the position after its first digit d, on general-
// purpose registers: the digits that cannot overflow are accumulated in
// 32-bit registers without any test but the digit test (one chunk for the
// 32-bit shapes; two chunks joined by one multiplication for the 64-bit
// ones, 18 decimal digits, below 10^18 < 2^63), then the checked loop takes
// over for the rest of a longer run. Ends gives the two ways out:
// finish(v, p) for a run that ended, longer(v, in) for the checked loop.
template <class Shape, class Input, class Ends>
typename Shape::result digit_run_to(Input in, unsigned d, Ends ends)
{
    using carrier = typename Shape::carrier;
    constexpr unsigned chunk = Shape::chunk_digits;
    uint32_t high = d;
    if constexpr (sizeof(carrier) == 4) {
        // 9 decimal digits fit both signs; hexadecimal u32 takes all 8.
        constexpr unsigned first = Shape::unchecked_digits < chunk ? Shape::unchecked_digits : chunk;
        if (take_digits<Shape::radix, first - 1>(in, high) < first - 1)
            return ends.finish(high, in.p);
        return ends.longer(high, in);
    } else {
        if (take_digits<Shape::radix, chunk - 1>(in, high) < chunk - 1)
            return ends.finish(high, in.p);
        // Second chunk: at most as many digits as keep the joined value
        // within the unchecked range of the shape.
        constexpr unsigned second = Shape::unchecked_digits - chunk < chunk ? Shape::unchecked_digits - chunk : chunk;
        static_assert(chunk + second <= Shape::unchecked_digits);
        uint32_t low = 0;
        unsigned k = take_digits<Shape::radix, second>(in, low);
        carrier v = join_chunks<Shape::radix>(high, k, low);
        if (k < second)
            return ends.finish(v, in.p);
        return ends.longer(v, in);
    }
}

// The ends of a digit run whose sign is a template parameter.
template <class Shape, bool ReportRange, bool Negative>
struct ends_for_sign {
    char **end;
    typename Shape::result finish(typename Shape::carrier v, const unsigned char *p) const
    {
        return zeb::iparse::finish<Shape, Negative>(v, p, end);
    }
    template <class Input>
    typename Shape::result longer(typename Shape::carrier v, Input in) const
    {
        return accumulate<Shape, ReportRange, Negative>(v, in, end);
    }
};

template <class Shape, bool ReportRange, bool Negative, class Input>
typename Shape::result digit_run(Input in, unsigned d, char **end)
{
    return digit_run_to<Shape>(in, d, ends_for_sign<Shape, ReportRange, Negative>{end});
}

template <class Shape>
typename Shape::result no_number(const char *text, char **end)
{
    store_end(end, bytes_of(text));
    return 0;
}

// The digit run of the generic variants, on general-purpose registers.
struct digit_loop {
    template <class Shape, bool Negative, class Input>
    static typename Shape::result run(Input in, unsigned d, char **end)
    {
        return digit_run<Shape, false, Negative>(in, d, end);
    }
};

// ---- counted decimal text, eight bytes at a time ----------------------------
//
// A counted text may be read anywhere inside its count, so the decimal
// parsers of the generic variant classify and convert up to eight digits at
// once in general-purpose registers, with no branch that depends on where
// the run of digits ends within those eight bytes.
//
// The window of a text of r bytes is the eight bytes that end at q = min(r,
// 8): window byte i is text byte q - 8 + i, and the bytes before the text
// (i < 8 - q) count as the digit 0. Every byte is taken less "0" (t). The
// first byte of the window that is no digit ends the run at window byte j
// (j = 8 when there is none); shifting the 64-bit window up by 8 * (8 - j)
// bits pushes the bytes from j on out and brings zeros in below, so the run
// stands right-aligned behind leading zeros and converts like a run of
// exactly eight digits. Its length is j - (8 - q).
//
// Loads: with r >= 4, the words at 0 and at q - 4, both inside the count
// (for q < 8 the first one is shifted up to its place, its bytes from q - 4
// on falling out); with r < 4, the bytes 0, r / 2 and r - 1 (repetitions
// for r < 3, shifted out).

inline uint32_t load_word(const unsigned char *p)
{
    uint32_t w;
    __builtin_memcpy(&w, p, sizeof w);
    return w;
}

constexpr uint32_t ascii_zero_bytes = 0x30303030u;

// t: four bytes less "0", subtracted as one 32-bit number. Bit 7 of byte i
// of the result is set when byte i is no digit. A digit has t in 0..9, so
// t | (t + 0x76) stays below 0x80; t in 0x0A..0x7F gives t + 0x76 >= 0x80;
// t from 0x80 on has bit 7 itself. The borrow of a byte below "0" and the
// carry of t + 0x76 for t >= 0x8A reach only the bytes above a byte that is
// no digit, so the lowest flag is exact, and only the lowest one is used.
inline uint32_t nondigit_bytes(uint32_t t) { return (t | (t + 0x76767676u)) & 0x80808080u; }

// Four digit values d0..d3 (byte 0 the leading digit) -> d0d1d2d3, 0..9999.
// t * 0xA01 = t + (10 * t << 8): byte k becomes d(k) + 10 * d(k-1) <= 99,
// without carries, so bytes 1 and 3 hold the pairs P0 = d0d1 and P1 = d2d3;
// shifted down and masked, P0 + (P1 << 16). Times 0x640001 = 1 + (100 <<
// 16), bits 16..31 receive P1 + 100 * P0 <= 9999 (P0 below bit 8 carries
// nothing up; 100 * P1 << 32 falls out).
inline uint32_t four_digit_value(uint32_t t)
{
    uint32_t pairs = (t * 0xA01u >> 8) & 0x00FF00FFu;
    return pairs * 0x640001u >> 16;
}

struct digit_window {
    uint32_t value;  // the number formed by the leading `digits` digits
    unsigned digits; // leading digits among the first min(r, 8) bytes
};

// The run of the window (low, high: window bytes 0..3 and 4..7, less "0")
// of a text whose first min(r, 8) = q bytes it holds, when some byte of it
// is no digit.
inline digit_window window_run(uint32_t low, uint32_t high, unsigned q)
{
    uint32_t flags_low = nondigit_bytes(low), flags_high = nondigit_bytes(high);
    // The run ends at window byte j, 1..7 here: the lowest flag of the
    // 64-bit window is bit 8 * j + 7, found by two bit scans and a
    // conditional move (where the run ends is what the data decides, so no
    // branch), and the window is shifted up by s = 8 * (8 - j), 8..56 bits,
    // by a double shift and two conditional moves for s >= 32. Written out,
    // as the compiler turns the selections into branches.
    // Four registers in all (builds with a frame pointer and the GOT
    // register leave no more): the flags are consumed in place, and the
    // shift count, in %cl, is all that comes out besides the run.
    uint32_t run_low = low, run_high = high, shift = flags_low, scratch = flags_high;
    __asm__("bsf %[fh], %[fh]\n\t"    // flags_high is not 0 when flags_low is
            "add $32, %[fh]\n\t"
            "bsf %[s], %[s]\n\t"      // ZF: flags_low is 0
            "cmovz %[fh], %[s]\n\t"   // 8 * j + 7
            "shr $3, %[s]\n\t"
            "neg %[s]\n\t"
            "add $8, %[s]\n\t"
            "shl $3, %[s]\n\t"        // 8 * (8 - j)
            "shld %%cl, %[lo], %[hi]\n\t"
            "shl %%cl, %[lo]\n\t"
            "xor %[fh], %[fh]\n\t"
            "test $32, %%cl\n\t"
            "cmovnz %[lo], %[hi]\n\t"
            "cmovnz %[fh], %[lo]"
            : [s] "+c"(shift), [fh] "+r"(scratch), [lo] "+r"(run_low), [hi] "+r"(run_high)
            :
            : "cc");
    unsigned j = 8 - (shift >> 3);
    unsigned digits = j + q - 8;
    uint32_t value = four_digit_value(run_low) * 10000u + four_digit_value(run_high);
    // j = 0 (no digit at all, q = 8) leaves no run: value 0.
    return {digits ? value : 0u, digits};
}

// The leading digits of the counted text of r >= 1 bytes at p, at most 8.
inline digit_window read_window(const unsigned char *p, size_t r)
{
    uint32_t low, high; // window bytes 0..3 and 4..7, less "0"
    unsigned q;
    if (r >= 4) {
        q = r < 8 ? unsigned(r) : 8u;
        unsigned half = 32 - 4 * q; // two shifts of 4 * (8 - q), 0..16: 32 bits in all for q = 4
        low = ((load_word(p) - ascii_zero_bytes) << half) << half;
        high = load_word(p + q - 4) - ascii_zero_bytes;
    } else {
        q = unsigned(r);
        uint32_t bytes = uint32_t(p[0]) | uint32_t(p[r >> 1]) << 8 | uint32_t(p[r - 1]) << 16;
        low = 0;
        high = (bytes - ascii_zero_bytes) << (32 - 8 * q);
    }
    if (__builtin_expect((nondigit_bytes(low) | nondigit_bytes(high)) == 0, 1)) // the run fills the window
        return {four_digit_value(low) * 10000u + four_digit_value(high), q};
    return window_run(low, high, q);
}

// A parser's result from the magnitude v, with the sign known only at run
// time, and the end pointer at p.
template <class Shape>
typename Shape::result finish_signed(typename Shape::carrier v, const unsigned char *p, bool negative,
                                     char **end)
{
    store_end(end, p);
    return Shape::with_sign(v, negative);
}

// The rare ends of a run whose sign is known only at run time: saturation,
// and the checked digit loop for runs longer than the type's width.
template <class Shape, class Input>
[[gnu::noinline, gnu::cold]] typename Shape::result saturate_signed(Input in, bool negative, char **end)
{
    return negative ? saturate<Shape, false, true>(in, end) : saturate<Shape, false, false>(in, end);
}

template <class Shape, class Input>
[[gnu::noinline]] typename Shape::result accumulate_signed(typename Shape::carrier v, Input in, bool negative,
                                                           char **end)
{
    return negative ? accumulate<Shape, false, true>(v, in, end) : accumulate<Shape, false, false>(v, in, end);
}

// A run that fills the first window, with more text after it: p on its
// first digit, r > 8, `high` the value of its first eight digits. The second
// window makes at most sixteen digits, below 10^16, so for the 32-bit
// shapes one 64-bit comparison with the sign's largest magnitude decides
// (longer runs continue in the checked loop from that value, which is
// exact). For the 64-bit shapes `extra` more digits complete the width (4
// for 2^64 - 1, 3 for 2^63): with v the first sixteen and w the next
// `extra`, a run of exactly the full width overflows when v > prefix_limit,
// or v == prefix_limit and w > tail_limit (unsigned: 1844674407370955 and
// 1615; signed: 9223372036854775 and 807, 808 after "-"). Fewer cannot
// overflow; more go to the checked loop from v, which also gives leading
// zeros their due.
template <class Shape>
[[gnu::noinline]] typename Shape::result counted_long_run(const unsigned char *p, size_t r, uint32_t high,
                                                          bool negative, char **end)
{
    using carrier = typename Shape::carrier;
    p += 8;
    r -= 8;
    digit_window w = read_window(p, r);
    uint64_t v = uint64_t(high) * radix_powers<10>.value[w.digits] + w.value;
    bool more = w.digits == 8 && r > 8;
    p += w.digits;
    r -= w.digits;
    if constexpr (sizeof(carrier) == 4) {
        if (v > (negative ? Shape::max_negative : Shape::max_positive))
            return saturate_signed<Shape>(counted_text{p, r}, negative, end);
        if (more)
            return accumulate_signed<Shape>(carrier(v), counted_text{p, r}, negative, end);
        return finish_signed<Shape>(carrier(v), p, negative, end);
    } else {
        if (!more)
            return finish_signed<Shape>(v, p, negative, end);
        constexpr unsigned extra = Shape::unchecked_digits + 1 - 16;
        constexpr uint64_t scale = radix_powers<10>.value[extra];
        constexpr uint64_t prefix_limit = Shape::max_positive / scale;
        static_assert(extra < 8);
        digit_window t = read_window(p, r);
        if (t.digits < extra)
            return finish_signed<Shape>(v * radix_powers<10>.value[t.digits] + t.value, p + t.digits, negative, end);
        if (t.digits > extra)
            return accumulate_signed<Shape>(v, counted_text{p, r}, negative, end);
        uint64_t tail_limit = (negative ? Shape::max_negative : Shape::max_positive) - prefix_limit * scale;
        if (v > prefix_limit || (v == prefix_limit && t.value > tail_limit))
            return saturate_signed<Shape>(counted_text{p + extra, r - extra}, negative, end);
        return finish_signed<Shape>(v * scale + t.value, p + extra, negative, end);
    }
}

// The counted decimal parser of the generic variant. The sign is read
// without a branch on its value (half the numerals of a signed column may
// carry one), and the digits by windows.
template <class Shape>
typename Shape::result counted_by_windows(const char *text, size_t count, char **end)
{
    static_assert(Shape::radix == 10 && Shape::unchecked_digits >= 8);
    const unsigned char *p = bytes_of(text);
    if (count == 0)
        return no_number<Shape>(text, end);
    unsigned c = p[0];
    bool negative = c == '-';
    unsigned sign = ((c - '+') & ~2u) == 0; // "+" (0x2B) or "-" (0x2D)
    p += sign;
    size_t r = count - sign;
    if (r == 0)
        return no_number<Shape>(text, end);
    digit_window w = read_window(p, r);
    if (w.digits == 0)
        return no_number<Shape>(text, end);
    if (w.digits == 8 && r > 8)
        return counted_long_run<Shape>(p, r, w.value, negative, end);
    return finish_signed<Shape>(w.value, p + w.digits, negative, end);
}

// ---- terminated text ----------------------------------------------------------
//
// A terminated text may be read only a byte at a time, each once the byte
// before it is known to be no NUL, so its digits come one by one. What is
// spared is the entry: a sign is passed over without a branch on it (the
// byte after a sign may be read, a sign being no NUL), and the digit run
// keeps the sign as a value, negating at the end by a conditional move, so
// that a column of numerals with and without "-" costs no misprediction.
// White space, and text without a digit after the optional sign, take the
// general front end. This is for the signed shapes.

// The ends of a digit run whose sign is known at run time.
template <class Shape>
struct ends_for_sign_value {
    bool negative;
    char **end;
    typename Shape::result finish(typename Shape::carrier v, const unsigned char *p) const
    {
        return finish_signed<Shape>(v, p, negative, end);
    }
    template <class Input>
    typename Shape::result longer(typename Shape::carrier v, Input in) const
    {
        return accumulate_signed<Shape>(v, in, negative, end);
    }
};

// Unsigned columns rarely carry a sign: they keep the front end that tests
// for a digit first and the digit run per sign.
template <class Shape>
typename Shape::result terminated_with_sign_value(const char *text, char **end)
{
    if constexpr (!Shape::is_signed)
        return parse<Shape, digit_loop>(terminated_text{bytes_of(text)}, end);
    const unsigned char *p = bytes_of(text);
    unsigned c = p[0];
    bool negative = c == '-';
    unsigned sign = ((c - '+') & ~2u) == 0; // "+" (0x2B) or "-" (0x2D)
    unsigned d = digit_value<Shape::radix>(p[sign]);
    if (__builtin_expect(d >= Shape::radix, 0))
        return parse<Shape, digit_loop>(terminated_text{p}, end);
    return digit_run_to<Shape>(terminated_text{p + sign + 1}, d, ends_for_sign_value<Shape>{negative, end});
}

// The algorithm of the octal and hexadecimal parsers: the terminated form
// as above, the counted form by the digit loop.
struct digit_loop_with_sign_value : digit_loop {
    template <class Shape>
    static typename Shape::result terminated(const char *text, char **end)
    {
        return terminated_with_sign_value<Shape>(text, end);
    }
};

// The generic decimal variants' algorithm: the counted form by windows.
struct windows_and_digit_loop : digit_loop_with_sign_value {
    template <class Shape>
    static typename Shape::result counted(const char *text, size_t count, char **end)
    {
        return counted_by_windows<Shape>(text, count, end);
    }
};

// A complete parser: the front end, then Algorithm::run<Shape, Negative>
// (digit_loop or the SSE4.2 unit's sixteen_byte_blocks) from the position
// after the first digit d, with the sign as a template parameter.
template <class Shape, class Algorithm, class Input>
typename Shape::result parse(Input in, char **end)
{
    const char *text = reinterpret_cast<const char *>(in.p);
    bool negative;
    unsigned d;
    if (!read_first_digit<Shape>(in, negative, d))
        return no_number<Shape>(text, end);
    if (negative)
        return Algorithm::template run<Shape, true>(in, d, end);
    return Algorithm::template run<Shape, false>(in, d, end);
}

// The two API forms of a shape.
// An algorithm may bring a parser of its own for either form
// (Algorithm::terminated, Algorithm::counted).
template <class Shape, class Algorithm>
typename Shape::result parse_terminated(const char *text, char **end)
{
    if constexpr (requires { Algorithm::template terminated<Shape>(text, end); })
        return Algorithm::template terminated<Shape>(text, end);
    else
        return parse<Shape, Algorithm>(terminated_text{bytes_of(text)}, end);
}

template <class Shape, class Algorithm>
typename Shape::result parse_counted(const char *text, size_t count, char **end)
{
    if constexpr (requires { Algorithm::template counted<Shape>(text, count, end); })
        return Algorithm::template counted<Shape>(text, count, end);
    else
        return parse<Shape, Algorithm>(counted_text{bytes_of(text), count}, end);
}

} // namespace
} // namespace zeb::iparse

// Stamps one row of parse_entries.h: the hidden zeb_<base>_<variant>, the
// row's shape parsed by `algorithm`, exported as symbol + suffix (".A" for
// the generic decimal parsers, "" for the octal and hexadecimal ones; the
// SSE4.2 bodies have entries of their own in dispatch.inc). The exported name
// is an alias, as a name with a dot is no C identifier; the dispatchers
// jump to the hidden name, which binds inside the shared object.
#define ZEB_STAMP_PARSER(symbol, base, type, form, radix, variant, suffix, algorithm)                      \
    extern "C" ZEB_HIDDEN type zeb_##base##_##variant ZEB_PARSER_PARAMS_##form                             \
    {                                                                                                      \
        return zeb::iparse::parse_##form<zeb::iparse::integer_shape<type, radix>, algorithm>(              \
            ZEB_PARSER_ARGS_##form);                                                                       \
    }                                                                                                      \
    ZEB_EXPORT_ALIAS(type, #symbol suffix, zeb_##base##_##variant, ZEB_PARSER_PARAMS_##form);
