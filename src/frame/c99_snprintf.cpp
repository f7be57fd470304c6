#include <cstdarg>
#include <cstddef>

#include "export.h"

// glibc's checking formatter; flag 1 asks for its format-string hardening,
// object size (size_t)-1 says the buffer's real size is unknown.
extern "C" int __vsnprintf_chk(char *s, size_t maxlen, int flag, size_t slen,
                               const char *format, va_list ap);

extern "C" ZEB_API int c99_snprintf(char *buffer, size_t size, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = __vsnprintf_chk(buffer, size, 1, static_cast<size_t>(-1), format, ap);
    va_end(ap);
    return n;
}
