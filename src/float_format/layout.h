// Text layout and output rule of the binary32 and binary64 formatters, and
// the hand-over of requests beyond the own digit generators to the C
// library's formatter.
//
// Every writer takes the caller's buffer and size, lays out one complete text
// and returns its length L whatever the size. What lands in the buffer
// follows the output rule of the form:
//   terminated: size 0 nothing; otherwise the first min(L, size - 1)
//               characters and a NUL;
//   counted:    size 0 nothing; otherwise the first min(L, size) characters
//               and a NUL only when L < size.
// No byte at or after buf + size is read or written, and bytes after the
// written ones are left alone.
//
// Own texts are at most 25 characters long ("-d.ddddddddddddddddde+ddd"), so
// they are composed directly in the caller's buffer when it has more than
// own_text_room bytes, otherwise in a stack scratch that is then copied
// under the output rule.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>

#include "float_format/generated/binary_to_string_htu.h"
#include "frame/primitives.h"

// The C library's checking formatter; flag 1 asks for its format-string
// hardening, object size (size_t)-1 says the buffer's real size is unknown.
extern "C" int __snprintf_chk(char *s, size_t maxlen, int flag, size_t slen, const char *format, ...);

namespace zeb::ffmt {

enum class form { terminated, counted };

// Longer than every text of the own paths (at most 25 characters) plus NUL.
inline constexpr size_t own_text_room = 32;

// ---- digits ---------------------------------------------------------------

// The high half of a 64 x 64-bit product (frame/primitives.h).
using frame::mul_high64;

// n / 10^9 for n <= 10^18: m = 0x44B82FA09B5A52D = ceil(2^88 / 10^9) exceeds
// 2^88 / 10^9 by e / 10^9 with e = m * 10^9 - 2^88 = 275218944, and
// n * e < 2^88 for every such n, so floor(n * m / 2^88) = floor(n / 10^9).
inline uint64_t div_1e9(uint64_t n) { return mul_high64(n, 0x44B82FA09B5A52Dull) >> 24; }

// Three digits of g (0..999) from the packed table.
inline void put3(char *p, uint32_t g)
{
    uint32_t t = __binary_to_string_htu_tbl[g];
    p[0] = static_cast<char>('0' + (t >> 8));
    p[1] = static_cast<char>('0' + ((t >> 4) & 15));
    p[2] = static_cast<char>('0' + (t & 15));
}

// Nine digits of v < 10^9, leading zeros included (32-bit divisions by
// constants, which the compiler turns into multiplications).
inline void put9(char *p, uint32_t v)
{
    uint32_t a = v / 1000000, r = v - a * 1000000;
    uint32_t b = r / 1000, c = r - b * 1000;
    put3(p, a);
    put3(p + 3, b);
    put3(p + 6, c);
}

// Eighteen digits of v < 10^18, leading zeros included.
inline void put18(char *p, uint64_t v)
{
    uint64_t hi = div_1e9(v);
    put9(p, static_cast<uint32_t>(hi));
    put9(p + 9, static_cast<uint32_t>(v - hi * 1000000000u));
}

// ---- digit strings of up to 18 digits as two nine-digit halves ---------------
//
// The binary64 texts are composed from the 18-digit string of S = A * 10^9 + B
// (A, B < 10^9), as six groups of three digits, each written by one 32-bit
// store of its three ASCII digits (and a fourth byte that the next store or
// the end of the text overwrites). Texts are composed in a scratch buffer
// and copied out whole when they fit, so no store lands beyond the text.

inline void store32(char *p, uint32_t v) { __builtin_memcpy(p, &v, 4); }
inline void store16(char *p, uint16_t v) { __builtin_memcpy(p, &v, 2); }

// The three ASCII digits of an entry t of __binary_to_string_htu_tbl in the
// low three bytes of a word, first digit lowest: (t & 0xFF) * 0x10010 holds
// the tens nibble at bits 8..11 and the units nibble at bits 16..19 (its
// other copies of them, at bits 4..7 and 20..23, are masked off; no sums
// overlap), the hundreds are t >> 8, and every nibble is at most 9, so OR
// with 0x30 is '0' + digit.
inline uint32_t ascii3(uint32_t t) { return (((t & 0xFF) * 0x10010u) & 0x0F0F00u) | (t >> 8) | 0x303030u; }

// Digit words and table entries of groups 0..5 (group 0 the first three
// digits of S).
struct digit_groups {
    uint32_t word[6];
    uint32_t entry[6];
};

// Groups first..first + 2 from v < 10^9 (three 32-bit divisions by
// constants, which become multiplications).
inline void put_groups9(digit_groups &g, int first, uint32_t v)
{
    uint32_t a = v / 1000000, r = v - a * 1000000;
    uint32_t b = r / 1000, c = r - b * 1000;
    g.entry[first] = __binary_to_string_htu_tbl[a];
    g.entry[first + 1] = __binary_to_string_htu_tbl[b];
    g.entry[first + 2] = __binary_to_string_htu_tbl[c];
    for (int i = first; i < first + 3; ++i)
        g.word[i] = ascii3(g.entry[i]);
}

// The groups of S = A * 10^9 + B; `groups` is 3 when only the first nine
// digits are written (B is then 0), otherwise 6.
inline digit_groups split_digits(uint32_t A, uint32_t B, int groups)
{
    digit_groups g;
    put_groups9(g, 0, A);
    if (groups > 3)
        put_groups9(g, 3, B);
    return g;
}

// Digits up to the last nonzero one among the nine of v (v != 0), from its
// table entries e0, e1, e2: the first eight digits are the nibbles of
// e0 << 20 | e1 << 8 | e2 >> 4, whose trailing zero bits count four per zero
// digit.
inline int significant_count9(uint32_t e0, uint32_t e1, uint32_t e2)
{
    if (e2 & 15)
        return 9;
    return 8 - (std::countr_zero((e0 << 20) | (e1 << 8) | (e2 >> 4)) >> 2);
}

// Digits of S up to its last nonzero one (S's first digit is not 0).
inline int significant_count(const digit_groups &g, uint32_t B)
{
    if (B != 0)
        return 9 + significant_count9(g.entry[3], g.entry[4], g.entry[5]);
    return significant_count9(g.entry[0], g.entry[1], g.entry[2]);
}

// Writes the groups at p with a point after digit X (0 <= X <= 17; X = 18
// for no point): the group holding digit X gets the point inside its word,
// later groups move one place on. Writes up to 3 * groups + 1 bytes.
inline void put_groups(char *p, const digit_groups &g, int groups, int X)
{
    int with_point = X / 3;
    for (int j = 0; j < groups; ++j)
        store32(p + 3 * j + (static_cast<uint32_t>(with_point - j) >> 31), g.word[j]);
    if (with_point < groups) {
        // That group's word again, with the point: its digits up to X, '.',
        // and its rest one place on (4 bytes, as far as the next group).
        uint32_t b = static_cast<uint32_t>(X + 1 - 3 * with_point); // the point's byte: 1..3
        uint32_t low = (1u << (8 * b)) - 1, w = g.word[with_point];
        store32(p + 3 * with_point, (w & low) | (uint32_t{'.'} << (8 * b)) | ((w & ~low) << 8));
    }
}

// The first max(k, X + 1) digits of S with a point after X + 1 of them when
// more follow (X >= 0): the fixed layout, and with X = 0 the mantissa of the
// exponent layout. Returns the end of the text.
inline char *put_point_digits(char *p, const digit_groups &g, int groups, int X, int k)
{
    put_groups(p, g, groups, X);
    return k > X + 1 ? p + k + 1 : p + X + 1;
}

// "0." then -X - 1 zeros (at most 6) and the first k digits of S (X < 0).
inline char *put_small_digits(char *p, const digit_groups &g, int groups, int X, int k)
{
    store32(p, 0x30302E30u);     // "0.00"
    store32(p + 4, 0x30303030u); // "0000"
    p += 2 + (-X - 1);
    put_groups(p, g, groups, 18);
    return p + k;
}

// e+XX or e+XXX: 'e', the sign and the hundreds' digit by one store, then
// the tens and units by a second one, two or three places after the sign.
inline char *put_exponent_fast(char *p, int X)
{
    uint32_t a = static_cast<uint32_t>(X < 0 ? -X : X);
    uint32_t t = __binary_to_string_htu_tbl[a];
    uint32_t three = t >= 256; // |X| >= 100
    uint32_t sign = X < 0 ? '-' : '+';
    store32(p, 'e' | (sign << 8) | ((0x30 | (t >> 8)) << 16));
    store16(p + 2 + three, static_cast<uint16_t>((0x30 | ((t >> 4) & 15)) | ((0x30 | (t & 15)) << 8)));
    return p + 4 + three;
}

// Byte copy that the compiler must not turn into a call of the C library's
// memcpy (the own paths call nothing).
inline void copy_bytes(char *dst, const char *src, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        dst[i] = src[i];
        __asm__("" : "+r"(i)); // hides the loop's shape from the memcpy idiom
    }
}

// ---- output rule ------------------------------------------------------------

// Writes the complete text (length L) under the output rule of form F.
template <form F> inline void copy_out(char *buf, size_t size, const char *text, size_t L)
{
    if (size == 0)
        return;
    if constexpr (F == form::terminated) {
        size_t n = L < size - 1 ? L : size - 1;
        copy_bytes(buf, text, n);
        buf[n] = '\0';
    } else {
        copy_bytes(buf, text, L < size ? L : size);
        if (L < size)
            buf[L] = '\0';
    }
}

// Runs compose(out) -> length, composing in place when every own text fits.
template <form F, class Compose> inline int emit(char *buf, size_t size, Compose compose)
{
    if (size > own_text_room) {
        int L = compose(buf);
        buf[L] = '\0';
        return L;
    }
    char tmp[own_text_room];
    int L = compose(tmp);
    copy_out<F>(buf, size, tmp, static_cast<size_t>(L));
    return L;
}

// The text composed at text[0..L) (text has room for L + 1 bytes) put into
// the caller's buffer under the output rule of form F; returns L. Both forms
// write the text and a NUL when L < size.
template <form F> inline int finish(char *buf, size_t size, char *text, char *end)
{
    size_t L = static_cast<size_t>(end - text);
    if (size > L) {
        text[L] = '\0';
        frame::copy_short(buf, text, L + 1);
    } else {
        copy_out<F>(buf, size, text, L);
    }
    return static_cast<int>(L);
}

// Scratch for one own text: the longest is 25 characters, and the digit
// stores reach at most 26 bytes past the start.
inline constexpr size_t scratch_room = 32;

// The "-" of a value with the sign bit set, written without a branch.
inline char *put_sign(char *p, bool negative)
{
    *p = '-';
    return p + negative;
}

// %g with P significant digits (1..18) of S = A * 10^9 + B (B = 0 when
// P <= 9), X the decimal exponent of its first digit.
template <form F>
inline int write_g_digits(char *buf, size_t size, bool negative, uint32_t A, uint32_t B, int X, int P)
{
    char text[scratch_room];
    char *p = put_sign(text, negative);
    int groups = P > 9 ? 6 : 3;
    digit_groups g = split_digits(A, B, groups);
    int k = significant_count(g, B);
    if (X < -4 || X >= P)
        p = put_exponent_fast(put_point_digits(p, g, groups, 0, k), X);
    else if (X >= 0)
        p = put_point_digits(p, g, groups, X, k);
    else
        p = put_small_digits(p, g, groups, X, k);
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
    p = put_exponent_fast(put_point_digits(p, g, groups, 0, P + 1), X);
    return finish<F>(buf, size, text, p);
}

// %f with P fraction digits (0..6): R = round(magnitude * 10^P) is either 0
// (A = 0) or the P + X + 1 digits of S (at most 18), X the decimal exponent
// of its first digit.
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

// ---- composers: write the complete text at out, return its length ------------

// R <= 10^18 as at least P + 1 digits, the last P after a point.
inline int compose_f(char *out, bool negative, uint64_t R, int P)
{
    char d[20]; // R's digits right-aligned, leading zeros included
    int first;  // index of the first digit to write
    if (R < 1000000000u) {
        put9(d + 11, static_cast<uint32_t>(R));
        first = 11;
    } else {
        uint64_t hi = div_1e9(R); // at most 10^9
        uint32_t top = hi >= 1000000000u;
        put9(d + 11, static_cast<uint32_t>(R - hi * 1000000000u));
        put9(d + 2, static_cast<uint32_t>(hi) - top * 1000000000u);
        d[1] = static_cast<char>('0' + top);
        first = 1;
    }
    int keep_from = 19 - P; // the last P + 1 digits are always written
    while (first < keep_from && d[first] == '0')
        ++first;
    char *p = out;
    if (negative)
        *p++ = '-';
    int whole = 20 - P - first; // integer digits, at least 1
    copy_bytes(p, d + first, static_cast<size_t>(whole));
    p += whole;
    if (P > 0) {
        *p++ = '.';
        copy_bytes(p, d + 20 - P, static_cast<size_t>(P));
        p += P;
    }
    return static_cast<int>(p - out);
}

inline int compose_zero(char *out, bool negative, char conv, int P)
{
    char *p = out;
    if (negative)
        *p++ = '-';
    *p++ = '0';
    if (conv != 'g' && P > 0) {
        *p++ = '.';
        for (int i = 0; i < P; ++i) {
            *p++ = '0';
            __asm__("" : "+r"(i)); // no memset call
        }
    }
    if (conv == 'e') {
        p[0] = 'e', p[1] = '+', p[2] = '0', p[3] = '0';
        p += 4;
    }
    return static_cast<int>(p - out);
}

inline int compose_inf_nan(char *out, bool negative, bool nan)
{
    char *p = out;
    if (negative)
        *p++ = '-';
    p[0] = nan ? 'n' : 'i';
    p[1] = nan ? 'a' : 'n';
    p[2] = nan ? 'n' : 'f';
    return static_cast<int>(p + 3 - out);
}

// ---- writers ----------------------------------------------------------------

// %f: R = the magnitude rounded to P fraction digits, times 10^P (R <= 10^18,
// 0 <= P <= 6).
template <form F> inline int write_f(char *buf, size_t size, bool negative, uint64_t R, int P)
{
    return emit<F>(buf, size, [&](char *out) { return compose_f(out, negative, R, P); });
}

// Zeros: %g "0"; %e "0", "." and P zeros when P > 0, "e+00"; %f the same
// without the exponent. conv is 'g', 'e' or 'f'; P is at most 17.
template <form F> inline int write_zero(char *buf, size_t size, bool negative, char conv, int P)
{
    return emit<F>(buf, size, [&](char *out) { return compose_zero(out, negative, conv, P); });
}

// "inf" or "nan" after the sign (%g and %e; %f hands these over).
template <form F> inline int write_inf_nan(char *buf, size_t size, bool negative, bool nan)
{
    return emit<F>(buf, size, [&](char *out) { return compose_inf_nan(out, negative, nan); });
}

// ---- hand-over to the C library ----------------------------------------------

// Counted texts truncated to at most this many bytes are formatted into a
// stack scratch of size + 1 bytes and copied.
inline constexpr size_t hand_over_scratch = 1024;

// A stdio sink that stores the one byte at index `wanted` of everything
// written to it (the C library's stream interface calls it with the text in
// pieces; nothing else is kept).
struct byte_window {
    char *target;
    size_t wanted;
    size_t seen;
};

inline ssize_t byte_window_write(void *cookie, const char *data, size_t n)
{
    byte_window *w = static_cast<byte_window *>(cookie);
    if (w->wanted >= w->seen && w->wanted - w->seen < n)
        *w->target = data[w->wanted - w->seen];
    w->seen += n;
    return static_cast<ssize_t>(n);
}

// Stores character `index` of the C library's text at *target. The stream is
// set up by the C library (which allocates its own FILE); our part of the
// work stays on the stack, and the stream is used by this thread only.
template <class T>
inline void fetch_text_byte(char *target, size_t index, const char *format, int P, T v)
{
    byte_window w{target, index, 0};
    cookie_io_functions_t io{nullptr, &byte_window_write, nullptr, nullptr};
    FILE *f = fopencookie(&w, "w", io);
    if (f == nullptr)
        return; // the C library could not make a stream: the byte stays the NUL it wrote
    char stream_buffer[hand_over_scratch];
    setvbuf(f, stream_buffer, _IOFBF, sizeof stream_buffer);
    std::fprintf(f, format, P, v);
    std::fclose(f);
}

template <form F, class T>
inline int hand_over_value(char *buf, size_t size, const char *format, int P, T v)
{
    constexpr size_t unknown = static_cast<size_t>(-1);
    if constexpr (F == form::terminated) {
        return __snprintf_chk(buf, size, 1, unknown, format, P, v);
    } else {
        if (size == 0)
            return __snprintf_chk(nullptr, 0, 1, unknown, format, P, v);
        if (size <= hand_over_scratch) {
            char tmp[hand_over_scratch + 1];
            int L = __snprintf_chk(tmp, size + 1, 1, unknown, format, P, v);
            if (L >= 0)
                copy_out<F>(buf, size, tmp, static_cast<size_t>(L));
            return L;
        }
        // A big buffer: the text usually fits and one call is all it takes.
        int L = __snprintf_chk(buf, size, 1, unknown, format, P, v);
        if (L >= 0 && static_cast<size_t>(L) >= size) {
            // The first size - 1 characters are in place and a NUL at
            // size - 1; that position must hold character size - 1 instead.
            fetch_text_byte(buf + size - 1, size - 1, format, P, v);
        }
        return L;
    }
}

// The C library's text for format (which takes a precision and one value)
// under the output rule of form F; the result is the C library's.
template <form F> inline int hand_over(char *buf, size_t size, const char *format, int P, double v)
{
    return hand_over_value<F>(buf, size, format, P, v);
}

template <form F>
inline int hand_over(char *buf, size_t size, const char *format, int P, long double v)
{
    return hand_over_value<F>(buf, size, format, P, v);
}

} // namespace zeb::ffmt
