// One formatter of the binary32 and binary64 formats, shared by both: the
// precision rules (conversion.h), the hand-over beyond them (hand_over.h),
// zeros, infinities and NaNs, the digits from the format's own generator for
// %g and %e, the binary64 generator for %f of both formats (on the binary32
// value widened, which is exact), and the layout (layout.h). Letters as in
// NOTATION (conversion.h).
//
// A format is described by a traits class:
//   value, bits            the C type and its encoding
//   digits                 the significant digits its generator delivers
//   infinity               the encoding of +infinity
//   beyond_fixed(mag, P)   %f: the magnitude is 10^(18 - P) or more, or an
//                          infinity or a NaN (handed over)
//   widened(mag)           the binary64 encoding of the magnitude
//   significant(mag, n, negative) -> digit_string: n = 1..digits rounded
//                          significant digits for %g and %e
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "float_format/binary64_generator.h"
#include "float_format/conversion.h"
#include "float_format/entries.h"
#include "float_format/hand_over.h"
#include "float_format/layout.h"
#include "frame/export.h"

namespace zeb::ffmt {

// %f with P fraction digits (0..6) of a finite nonzero binary64 magnitude
// below 10^(18 - P).
template <form F> inline int write_fixed(char *buf, size_t size, bool negative, uint64_t magnitude, int P)
{
    binary64::unpacked u = binary64::unpack(magnitude);
    int n = P + u.X + 1; // digits kept: at most 18, since the magnitude is below 10^(18 - P)
    if (n < 0) {
        // Below a tenth of the last place: R is 0, or 1 (the digit 1 at
        // 10^-P) when the direction takes a nonzero magnitude away from zero.
        uint32_t R = rounding::change_by_class(negative, 0, below_half);
        return write_f_digits<F>(buf, size, negative, R * 100000000u, 0, -P, P);
    }
    digit_string d = binary64::digits(u, n, negative);
    return write_f_digits<F>(buf, size, negative, d.A, d.B, d.X, P);
}

template <class Format, form F, conversion C>
inline int format(char *buf, size_t size, int precision, typename Format::value value)
{
    using bits = typename Format::bits;
    constexpr bits sign_bit = bits{1} << (8 * sizeof(bits) - 1);
    bits encoding = std::bit_cast<bits>(value);
    bool negative = (encoding & sign_bit) != 0;
    bits magnitude = encoding & ~sign_bit;
    double widened = value; // exact

    if (precision > precision_limit<C>(Format::digits))
        return hand_over<F>(buf, size, c_format<C>, precision, widened);
    int P = counted_precision<C>(precision);
    if constexpr (C == conversion::f) {
        if (Format::beyond_fixed(magnitude, P))
            return hand_over<F>(buf, size, c_format<C>, P, widened);
        if (magnitude == 0) [[unlikely]]
            return write_zero<F>(buf, size, negative, C, P);
        return write_fixed<F>(buf, size, negative, Format::widened(magnitude), P);
    } else {
        if (magnitude >= Format::infinity)
            return write_inf_nan<F>(buf, size, negative, magnitude > Format::infinity);
        if (magnitude == 0)
            return write_zero<F>(buf, size, negative, C, P);
        digit_string d = Format::significant(magnitude, C == conversion::g ? P : P + 1, negative);
        if constexpr (C == conversion::g)
            return write_g_digits<F>(buf, size, negative, d.A, d.B, d.X, P);
        else
            return write_e_digits<F>(buf, size, negative, d.A, d.B, d.X, P);
    }
}

// Every exported formatter is entry<value type>::call<form, conversion>;
// each unit defines the entry of its type.
template <class T> struct entry;

} // namespace zeb::ffmt

// Stamps the rows of ZEB_FLOAT_FORMAT_ENTRIES (entries.h) whose format is
// `own` (binary32, binary64 or extended): every other row expands to
// nothing.
#define ZEB_STAMP_FLOAT_FORMATTERS(own) ZEB_FLOAT_FORMAT_ENTRIES(ZEB_STAMP_ROW_IF_##own)

#define ZEB_STAMP_ROW_IF_binary32(symbol, format, type, form_, conversion_) \
    ZEB_FLOAT_FORMAT_SELECT_##format(ZEB_STAMP_ROW, ZEB_SKIP_ROW, ZEB_SKIP_ROW)(symbol, type, form_, conversion_)
#define ZEB_STAMP_ROW_IF_binary64(symbol, format, type, form_, conversion_) \
    ZEB_FLOAT_FORMAT_SELECT_##format(ZEB_SKIP_ROW, ZEB_STAMP_ROW, ZEB_SKIP_ROW)(symbol, type, form_, conversion_)
#define ZEB_STAMP_ROW_IF_extended(symbol, format, type, form_, conversion_) \
    ZEB_FLOAT_FORMAT_SELECT_##format(ZEB_SKIP_ROW, ZEB_SKIP_ROW, ZEB_STAMP_ROW)(symbol, type, form_, conversion_)

#define ZEB_SKIP_ROW(symbol, type, form_, conversion_)
#define ZEB_STAMP_ROW(symbol, type, form_, conversion_)                         \
    extern "C" ZEB_API int symbol(char *buffer, size_t size, int precision, type value) \
    {                                                                           \
        return zeb::ffmt::entry<type>::call<zeb::ffmt::form::form_, zeb::ffmt::conversion::conversion_>( \
            buffer, size, precision, value);                                    \
    }
