// The output rule of the two API forms of the floating-point formatters.
//
// Every formatter lays out one complete text of length L and returns L
// whatever the size. What lands in the caller's buffer follows the form:
//   terminated: size 0 nothing; otherwise the first min(L, size - 1)
//               characters and a NUL;
//   counted:    size 0 nothing; otherwise the first min(L, size) characters
//               and a NUL only when L < size.
// No byte at or after buf + size is read or written, and bytes after the
// written ones are left alone.
//
// The own paths compose their text in a stack scratch of scratch_room bytes
// (with room for the wide digit stores of digits.h) and put it into the
// caller's buffer with finish().
#pragma once

#include <cstddef>

#include "frame/primitives.h"

namespace zeb::ffmt {

enum class form { terminated, counted };

// Scratch for one own text: the longest is 25 characters
// ("-d.ddddddddddddddddde+ddd"), and the digit stores reach at most 26 bytes
// past the start.
inline constexpr size_t scratch_room = 32;

// Byte copy that the compiler must not turn into a call of the C library's
// memcpy (the own paths call nothing).
inline void copy_bytes(char *dst, const char *src, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        dst[i] = src[i];
        __asm__("" : "+r"(i)); // hides the loop's shape from the memcpy idiom
    }
}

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

} // namespace zeb::ffmt
