// The six extended-precision formatters: %g, %e and %f of the x87 80-bit
// format in the terminated and the counted form. The digits of the common
// requests come from the extended generator (extended_generator.h):
//   %g precision 0..27, %e 0..26, %f 0..27 with at most 27 digits in all
//   (a magnitude below 10^(27 - P)),
// for canonical encodings (normals, subnormals, zeros, infinities, NaNs),
// when the calling thread's locale writes "." as its decimal point. Every
// other request goes to the C library as it is: larger precisions, larger
// %f magnitudes, the encodings the C library prints in its own way
// (pseudo-denormals, unnormals, pseudo-infinities and pseudo-NaNs, all of
// which it reads as NaNs or as a smaller denormal), other decimal points, and
// the rare value that lies too close to a rounding boundary for the
// generator's product to tell the side.
#include <langinfo.h>

#include <cstddef>
#include <cstdint>

#include "float_format/conversion.h"
#include "float_format/entries.h"
#include "float_format/extended_generator.h"
#include "float_format/formatter.h"
#include "float_format/hand_over.h"
#include "float_format/layout.h"
#include "float_format/output.h"
#include "frame/export.h"

namespace zeb::ffmt {
namespace {

// The largest precision of the own text, by conversion: the generator's 27
// digits (%e counts the fraction digits only).
template <conversion C> inline constexpr int extended_limit = C == conversion::e ? extended::max_digits - 1
                                                                                 : extended::max_digits;

// Longest own text: "-d." 26 digits "e-4951" is 35 characters, "-0.000" and
// 27 digits 33. The runs of digits and zeros below are moved by fixed
// stores of 32 bytes, so the scratch keeps room for one such store after
// the longest text (and for the NUL).
constexpr size_t extended_room = 80;
constexpr size_t run_room = 32;

// Whether the C library would write "." as the decimal point: the calling
// thread's locale (uselocale included), read at every call.
inline bool point_is_dot()
{
    const char *radix = nl_langinfo(RADIXCHAR);
    return radix[0] == '.' && radix[1] == '\0';
}

// count zeros (at most run_room), by one fixed store.
inline char *put_zeros(char *p, int count)
{
    static constexpr char zeros[run_room] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                                             '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                                             '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
    __builtin_memcpy(p, zeros, run_room);
    return p + count;
}

// count digits from the generator's array (at most run_room; the array has
// room for a fixed store of that many after any of its digits).
inline char *put_run(char *p, const char *digits, int count)
{
    __builtin_memcpy(p, digits, run_room);
    return p + count;
}

// "e", the sign and at least two digits of |X| (up to four: e-4951).
inline char *put_extended_exponent(char *p, int X)
{
    *p++ = 'e';
    *p++ = X < 0 ? '-' : '+';
    uint32_t a = static_cast<uint32_t>(X < 0 ? -X : X);
    int d = a >= 1000 ? 4 : a >= 100 ? 3 : 2;
    extended::put_decimal(p, a, d);
    return p + d;
}

// The text at text[0..end) under the output rule of form F (room for the
// NUL after it); returns its length.
template <form F> inline int finish_extended(char *buf, size_t size, char *text, char *end)
{
    size_t L = static_cast<size_t>(end - text);
    if (size > L) {
        text[L] = '\0';
        if (L + 1 > 32) {
            frame::copy_short(buf, text, 32);
            frame::copy_short(buf + 32, text + 32, L + 1 - 32);
        } else {
            frame::copy_short(buf, text, L + 1);
        }
    } else {
        copy_out<F>(buf, size, text, L);
    }
    return static_cast<int>(L);
}

template <form F, conversion C> int write_zero_extended(char *buf, size_t size, bool negative, int P)
{
    char text[extended_room];
    char *p = put_sign(text, negative);
    *p++ = '0';
    if (C != conversion::g && P > 0) {
        *p++ = '.';
        p = put_zeros(p, P);
    }
    if (C == conversion::e) {
        p[0] = 'e', p[1] = '+', p[2] = '0', p[3] = '0';
        p += 4;
    }
    return finish_extended<F>(buf, size, text, p);
}

// The text of conversion C from the generator's digits d[0..count), the
// first of weight 10^X (%e, %g: at least the n digits asked for; %f: the
// digits of R).
template <conversion C> [[gnu::always_inline]] inline char *lay_out(char *p, const char *d, int count, int X, int P)
{
    if constexpr (C == conversion::e) {
        *p++ = d[0];
        if (P > 0) {
            *p++ = '.';
            p = put_run(p, d + 1, P);
        }
        return put_extended_exponent(p, X);
    } else if constexpr (C == conversion::g) {
        int kept = P;
        while (kept > 1 && d[kept - 1] == '0')
            --kept;
        if (X < -4 || X >= P) {
            *p++ = d[0];
            if (kept > 1) {
                *p++ = '.';
                p = put_run(p, d + 1, kept - 1);
            }
            return put_extended_exponent(p, X);
        }
        if (X >= 0) {
            p = put_run(p, d, X + 1);
            if (kept > X + 1) {
                *p++ = '.';
                p = put_run(p, d + X + 1, kept - X - 1);
            }
            return p;
        }
        *p++ = '0';
        *p++ = '.';
        p = put_zeros(p, -X - 1);
        return put_run(p, d, kept);
    } else {
        if (count <= P) {
            *p++ = '0';
            if (P > 0) {
                *p++ = '.';
                p = put_zeros(p, P - count);
                p = put_run(p, d, count);
            }
            return p;
        }
        p = put_run(p, d, count - P);
        if (P > 0) {
            *p++ = '.';
            p = put_run(p, d + count - P, P);
        }
        return p;
    }
}

// The value's encoding: the two halves of the 64-bit significand and the
// sign and exponent field (the 16 bits above it).
struct encoding {
    uint32_t low, high, top;
};

[[maybe_unused]] inline encoding encoding_of(long double value) // for targets without the word entries
{
    uint32_t words[2];
    uint16_t top;
    __builtin_memcpy(words, &value, 8);
    __builtin_memcpy(&top, reinterpret_cast<const char *>(&value) + 8, 2);
    return {words[0], words[1], top};
}

// The value again from its encoding, for the C library.
inline long double value_of(const encoding &x)
{
    long double value = 0;
    uint16_t top = static_cast<uint16_t>(x.top);
    uint32_t words[2] = {x.low, x.high};
    __builtin_memcpy(&value, words, 8);
    __builtin_memcpy(reinterpret_cast<char *>(&value) + 8, &top, 2);
    return value;
}

template <form F, conversion C>
int format_extended(char *buf, size_t size, int precision, uint32_t low, uint32_t high, uint32_t top)
{
    encoding x{low, high, top};
    uint64_t significand = (uint64_t{high} << 32) | low;
    bool negative = top >> 15;
    uint32_t field = top & 0x7FFFu;
    bool integer_bit = significand >> 63;

    if (precision > extended_limit<C>)
        return hand_over<F>(buf, size, c_format_extended<C>, precision, value_of(x));
    int P = counted_precision<C>(precision);
    // The canonical encodings: the integer bit set exactly when the exponent
    // field is not 0.
    if (integer_bit != (field != 0)) [[unlikely]]
        return hand_over<F>(buf, size, c_format_extended<C>, precision, value_of(x));
    if (field == 0x7FFF) // "inf" or "nan" in all three conversions, no point
        return write_inf_nan<F>(buf, size, negative, significand != uint64_t{1} << 63);
    if (!point_is_dot()) [[unlikely]]
        return hand_over<F>(buf, size, c_format_extended<C>, precision, value_of(x));
    if (significand == 0)
        return write_zero_extended<F, C>(buf, size, negative, P);

    extended::unpacked u = extended::unpack(significand, field);
    char digits[extended::max_digits + 1 + run_room + 4]; // the digits, room for a fixed store after them
    extended::outcome o;
    if constexpr (C == conversion::f) {
        if (P + extended::floor_log10_pow2(u.q + 63) + 2 < 0) {
            // Below a tenth of the last place: R is 0 or 1 as the direction
            // takes a nonzero magnitude.
            digits[0] = '1';
            o = {static_cast<int>(rounding::change_by_class(negative, 0, below_half)), 0, false};
        } else {
            o = extended::generate<extended::keep::fixed>(u, P, negative, digits);
        }
    } else {
        o = extended::generate<extended::keep::significant>(u, C == conversion::g ? P : P + 1, negative, digits);
    }
    if (o.hand_over) [[unlikely]]
        return hand_over<F>(buf, size, c_format_extended<C>, precision, value_of(x));

    char text[extended_room];
    char *p = lay_out<C>(put_sign(text, negative), digits, o.count, o.X, P);
    return finish_extended<F>(buf, size, text, p);
}

} // namespace

template <> struct entry<long double> {
    template <form F, conversion C> static int call(char *buf, size_t size, int precision, long double value)
    {
        encoding x = encoding_of(value);
        return format_extended<F, C>(buf, size, precision, x.low, x.high, x.top);
    }
};

} // namespace zeb::ffmt

#if defined(__i386__)
// On i386 a long double argument is three stack words: the significand's
// low and high halves and a word whose low 16 bits are the sign and the
// exponent field (the rest is padding). Each entry point is defined on
// those words, so that the encoding is read by integer loads from the
// argument's slot: a long double parameter would be loaded onto the x87
// stack and stored again (slow 80-bit moves, and integer reloads the store
// buffer cannot forward).
#define ZEB_EXTENDED_ROW_IF_extended(symbol, format, type, form_, conversion_)                                   \
    ZEB_FLOAT_FORMAT_SELECT_##format(ZEB_EXTENDED_SKIP, ZEB_EXTENDED_SKIP, ZEB_EXTENDED_ROW)(symbol, form_, conversion_)
#define ZEB_EXTENDED_SKIP(symbol, form_, conversion_)
#define ZEB_EXTENDED_ROW(symbol, form_, conversion_)                                                             \
    extern "C" ZEB_HIDDEN int symbol##_words(char *buffer, size_t size, int precision, uint32_t low, uint32_t high, \
                                             uint32_t top)                                                       \
    {                                                                                                            \
        return zeb::ffmt::format_extended<zeb::ffmt::form::form_, zeb::ffmt::conversion::conversion_>(          \
            buffer, size, precision, low, high, top & 0xFFFFu);                             \
    }                                                                                                            \
    ZEB_EXPORT_ALIAS(int, #symbol, symbol##_words, (char *, size_t, int, uint32_t, uint32_t, uint32_t));
ZEB_FLOAT_FORMAT_ENTRIES(ZEB_EXTENDED_ROW_IF_extended)
#else
ZEB_STAMP_FLOAT_FORMATTERS(extended)
#endif
