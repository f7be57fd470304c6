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

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>

#include "float_format/generated/binary_to_string_htu.h"

// The C library's checking formatter; flag 1 asks for its format-string
// hardening, object size (size_t)-1 says the buffer's real size is unknown.
extern "C" int __snprintf_chk(char *s, size_t maxlen, int flag, size_t slen, const char *format, ...);

namespace zeb::ffmt {

enum class form { terminated, counted };

// Longer than every text of the own paths (at most 25 characters) plus NUL.
inline constexpr size_t own_text_room = 32;

// ---- digits ---------------------------------------------------------------

// Upper 64 bits of the 128-bit product a * b, from four 32 x 32-bit products.
inline uint64_t mul_high64(uint64_t a, uint64_t b)
{
    uint64_t a0 = static_cast<uint32_t>(a), a1 = a >> 32;
    uint64_t b0 = static_cast<uint32_t>(b), b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t mid = (p00 >> 32) + static_cast<uint32_t>(p01) + static_cast<uint32_t>(p10);
    return p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}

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

// ---- composers: write the complete text at out, return its length ------------

inline char *put_exponent(char *p, int X)
{
    *p++ = 'e';
    *p++ = X < 0 ? '-' : '+';
    uint32_t a = static_cast<uint32_t>(X < 0 ? -X : X);
    uint32_t t = __binary_to_string_htu_tbl[a];
    if (t >= 256) // three digits when |X| >= 100, otherwise tens and units
        *p++ = static_cast<char>('0' + (t >> 8));
    *p++ = static_cast<char>('0' + ((t >> 4) & 15));
    *p++ = static_cast<char>('0' + (t & 15));
    return p;
}

// d1 [. d2 ... d(k)] e+XX
inline char *put_exponent_style(char *p, const char *digits, int k, int X)
{
    *p++ = digits[0];
    if (k > 1) {
        *p++ = '.';
        copy_bytes(p, digits + 1, static_cast<size_t>(k - 1));
        p += k - 1;
    }
    return put_exponent(p, X);
}

inline int compose_e(char *out, bool negative, const char *digits, int X, int P)
{
    char *p = out;
    if (negative)
        *p++ = '-';
    p = put_exponent_style(p, digits, P + 1, X);
    return static_cast<int>(p - out);
}

inline int compose_g(char *out, bool negative, const char *digits, int X, int P)
{
    char *p = out;
    if (negative)
        *p++ = '-';
    int k = P; // significant digits left after removing trailing zeros
    if (X < -4 || X >= P) {
        while (k > 1 && digits[k - 1] == '0')
            --k;
        p = put_exponent_style(p, digits, k, X);
    } else if (X >= 0) {
        while (k > X + 1 && digits[k - 1] == '0')
            --k;
        copy_bytes(p, digits, static_cast<size_t>(X + 1));
        p += X + 1;
        if (k > X + 1) {
            *p++ = '.';
            copy_bytes(p, digits + X + 1, static_cast<size_t>(k - X - 1));
            p += k - X - 1;
        }
    } else {
        while (k > 1 && digits[k - 1] == '0')
            --k;
        *p++ = '0';
        *p++ = '.';
        for (int i = -1; i > X; --i) {
            *p++ = '0';
            __asm__("" : "+r"(i)); // no memset call
        }
        copy_bytes(p, digits, static_cast<size_t>(k));
        p += k;
    }
    return static_cast<int>(p - out);
}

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

// %e: digits are the P + 1 significant digits (most significant first, the
// first not 0) of the rounded magnitude, X the decimal exponent of the first.
template <form F>
inline int write_e(char *buf, size_t size, bool negative, const char *digits, int X, int P)
{
    return emit<F>(buf, size, [&](char *out) { return compose_e(out, negative, digits, X, P); });
}

// %g: digits are the P significant digits (P >= 1) of the magnitude rounded
// to P digits, X the decimal exponent of the first. Chooses the exponent
// style when X < -4 or X >= P, otherwise the fixed style, and removes
// trailing zeros of the fraction (and a point left without digits).
template <form F>
inline int write_g(char *buf, size_t size, bool negative, const char *digits, int X, int P)
{
    return emit<F>(buf, size, [&](char *out) { return compose_g(out, negative, digits, X, P); });
}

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
