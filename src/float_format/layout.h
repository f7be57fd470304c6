// Text layout of the binary32 and binary64 formatters: the %g, %e and %f
// texts of a rounded digit string, of zeros and of infinities and NaNs
// (letters as in NOTATION, conversion.h).
//
// Every writer composes its complete text (at most 25 characters) in a stack
// scratch with the digit writer of digits.h and hands it to finish()
// (output.h), which applies the output rule of the form and returns the
// text's length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "float_format/conversion.h"
#include "float_format/digits.h"
#include "float_format/output.h"

namespace zeb::ffmt {

// The "-" of a value with the sign bit set, written without a branch.
inline char *put_sign(char *p, bool negative)
{
    *p = '-';
    return p + negative;
}

// The first max(count, X + 1) digits of S with a point after X + 1 of them
// when more follow (X >= 0): the fixed layout, and with X = 0 the mantissa of
// the exponent layout. Returns the end of the text.
inline char *put_point_digits(char *p, const digit_groups &g, int groups, int X, int count)
{
    put_groups(p, g, groups, X);
    return count > X + 1 ? p + count + 1 : p + X + 1;
}

// "0." then -X - 1 zeros (at most 6) and the first count digits of S (X < 0).
inline char *put_small_digits(char *p, const digit_groups &g, int groups, int X, int count)
{
    store32(p, 0x30302E30u);     // "0.00"
    store32(p + 4, 0x30303030u); // "0000"
    p += 2 + (-X - 1);
    put_groups(p, g, groups, 18);
    return p + count;
}

// %g with P significant digits (1..18) of S (B = 0 when P <= 9), X the
// decimal exponent of its first digit; trailing zeros are dropped.
template <form F>
inline int write_g_digits(char *buf, size_t size, bool negative, uint32_t A, uint32_t B, int X, int P)
{
    char text[scratch_room];
    char *p = put_sign(text, negative);
    int groups = P > 9 ? 6 : 3;
    digit_groups g = split_digits(A, B, groups);
    int count = significant_count(g, B);
    if (X < -4 || X >= P)
        p = put_exponent(put_point_digits(p, g, groups, 0, count), X);
    else if (X >= 0)
        p = put_point_digits(p, g, groups, X, count);
    else
        p = put_small_digits(p, g, groups, X, count);
    return finish<F>(buf, size, text, p);
}

// %e with P + 1 significant digits (P = 0..17) of S, X its exponent.
template <form F>
inline int write_e_digits(char *buf, size_t size, bool negative, uint32_t A, uint32_t B, int X, int P)
{
    char text[scratch_room];
    char *p = put_sign(text, negative);
    int groups = P >= 9 ? 6 : 3;
    digit_groups g = split_digits(A, B, groups);
    p = put_exponent(put_point_digits(p, g, groups, 0, P + 1), X);
    return finish<F>(buf, size, text, p);
}

// %f with P fraction digits (0..6): R is either 0 (A = 0) or the
// n = P + X + 1 digits of S (at most 18), X the decimal exponent of its first
// digit.
template <form F>
inline int write_f_digits(char *buf, size_t size, bool negative, uint32_t A, uint32_t B, int X, int P)
{
    char text[scratch_room];
    char *p = put_sign(text, negative);
    if (A == 0) {
        store32(p, 0x30302E30u);     // "0.00"
        store32(p + 4, 0x30303030u); // "0000"
        p += P == 0 ? 1 : P + 2;
    } else {
        int n = P + X + 1;
        int groups = n > 9 ? 6 : 3;
        digit_groups g = split_digits(A, B, groups);
        p = X >= 0 ? put_point_digits(p, g, groups, X, n) : put_small_digits(p, g, groups, X, n);
    }
    return finish<F>(buf, size, text, p);
}

// Zeros: %g "0"; %e "0", "." and P zeros when P > 0, "e+00"; %f the same
// without the exponent. P is at most 17.
template <form F> inline int write_zero(char *buf, size_t size, bool negative, conversion C, int P)
{
    char text[scratch_room];
    char *p = put_sign(text, negative);
    *p++ = '0';
    if (C != conversion::g && P > 0) {
        *p++ = '.';
        for (int i = 0; i < P; ++i) {
            *p++ = '0';
            __asm__("" : "+r"(i)); // no memset call
        }
    }
    if (C == conversion::e) {
        p[0] = 'e', p[1] = '+', p[2] = '0', p[3] = '0';
        p += 4;
    }
    return finish<F>(buf, size, text, p);
}

// "inf" or "nan" after the sign (%g and %e; %f hands these over).
template <form F> inline int write_inf_nan(char *buf, size_t size, bool negative, bool nan)
{
    char text[scratch_room];
    char *p = put_sign(text, negative);
    p[0] = nan ? 'n' : 'i';
    p[1] = nan ? 'a' : 'n';
    p[2] = nan ? 'n' : 'f';
    return finish<F>(buf, size, text, p + 3);
}

} // namespace zeb::ffmt
