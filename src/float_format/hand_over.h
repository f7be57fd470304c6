// The hand-over of requests beyond the own digit generators (and of every
// extended-precision request) to the C library's formatter, under the output
// rule of output.h.
//
// The terminated form is the C library's own rule. The counted form formats
// in place too: a text shorter than the size arrives with its NUL, which is
// the counted rule as well, so the common call costs what the C library's
// own call does (no scratch, no copy). Only a text of size characters or
// more needs more: its character size - 1 replaces the NUL the C library put
// there, taken from a second call into a stack scratch of size + 1 bytes, or,
// for a big buffer, through a stdio stream that keeps only that byte.
#pragma once

#include <cstddef>
#include <cstdio>
#include <sys/types.h>

#include "float_format/output.h"

// The C library's checking formatter; flag 1 asks for its format-string
// hardening, object size (size_t)-1 says the buffer's real size is unknown.
extern "C" int __snprintf_chk(char *s, size_t maxlen, int flag, size_t slen, const char *format, ...);

namespace zeb::ffmt {

// Counted texts truncated to at most this many bytes take their last
// character from a second call into a stack scratch of size + 1 bytes.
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
inline void fetch_text_byte(char *target, size_t index, const char *format, int precision, T v)
{
    byte_window w{target, index, 0};
    cookie_io_functions_t io{nullptr, &byte_window_write, nullptr, nullptr};
    FILE *f = fopencookie(&w, "w", io);
    if (f == nullptr)
        return; // the C library could not make a stream: the byte stays the NUL it wrote
    char stream_buffer[hand_over_scratch];
    setvbuf(f, stream_buffer, _IOFBF, sizeof stream_buffer);
    std::fprintf(f, format, precision, v);
    std::fclose(f);
}

// The C library's text for format (which takes a precision, passed as the
// caller gave it or as counted, and one value v, a double or a long double) under the output rule of form F; the result
// is the C library's.
template <form F, class T> inline int hand_over(char *buf, size_t size, const char *format, int precision, T v)
{
    static_assert(sizeof(T) == sizeof(double) || sizeof(T) == sizeof(long double));
    constexpr size_t unknown = static_cast<size_t>(-1);
    if constexpr (F == form::terminated) {
        return __snprintf_chk(buf, size, 1, unknown, format, precision, v);
    } else {
        if (size == 0)
            return __snprintf_chk(nullptr, 0, 1, unknown, format, precision, v);
        int L = __snprintf_chk(buf, size, 1, unknown, format, precision, v);
        if (L >= 0 && static_cast<size_t>(L) >= size) {
            // The first size - 1 characters are in place and a NUL at
            // size - 1; that position must hold character size - 1 instead.
            if (size <= hand_over_scratch) {
                char tmp[hand_over_scratch + 1];
                __snprintf_chk(tmp, size + 1, 1, unknown, format, precision, v);
                buf[size - 1] = tmp[size - 1];
            } else {
                fetch_text_byte(buf + size - 1, size - 1, format, precision, v);
            }
        }
        return L;
    }
}

} // namespace zeb::ffmt
