// The sixteen octal and hexadecimal parsers: the decimal digit loop with
// radix 8 or 16 (the multiply by the radix is a shift). Undispatched; no
// radix prefix is recognised, and none of them writes errno.
#pragma GCC target("general-regs-only")

#include "frame/export.h"
#include "integer/parse_common.h"

namespace {
using oct_u32 = zeb::integer_shape<unsigned int, 8>;
using oct_u64 = zeb::integer_shape<unsigned long long, 8>;
using oct_i32 = zeb::integer_shape<int, 8>;
using oct_i64 = zeb::integer_shape<long long, 8>;
using hex_u32 = zeb::integer_shape<unsigned int, 16>;
using hex_u64 = zeb::integer_shape<unsigned long long, 16>;
using hex_i32 = zeb::integer_shape<int, 16>;
using hex_i64 = zeb::integer_shape<long long, 16>;
} // namespace

extern "C" {

ZEB_API unsigned int __ZEB_oct_string_to_uint(const char *text, char **end)
{
    return zeb::parse_terminated<oct_u32>(text, end);
}
ZEB_API unsigned long long __ZEB_oct_string_to_uint64(const char *text, char **end)
{
    return zeb::parse_terminated<oct_u64>(text, end);
}
ZEB_API int __ZEB_oct_string_to_int(const char *text, char **end)
{
    return zeb::parse_terminated<oct_i32>(text, end);
}
ZEB_API long long __ZEB_oct_string_to_int64(const char *text, char **end)
{
    return zeb::parse_terminated<oct_i64>(text, end);
}
ZEB_API unsigned int __ZEB_oct_str_to_u(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<oct_u32>(text, count, end);
}
ZEB_API unsigned long long __ZEB_oct_str_to_ull(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<oct_u64>(text, count, end);
}
ZEB_API int __ZEB_oct_str_to_i(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<oct_i32>(text, count, end);
}
ZEB_API long long __ZEB_oct_str_to_ll(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<oct_i64>(text, count, end);
}

ZEB_API unsigned int __ZEB_hex_string_to_uint(const char *text, char **end)
{
    return zeb::parse_terminated<hex_u32>(text, end);
}
ZEB_API unsigned long long __ZEB_hex_string_to_uint64(const char *text, char **end)
{
    return zeb::parse_terminated<hex_u64>(text, end);
}
ZEB_API int __ZEB_hex_string_to_int(const char *text, char **end)
{
    return zeb::parse_terminated<hex_i32>(text, end);
}
ZEB_API long long __ZEB_hex_string_to_int64(const char *text, char **end)
{
    return zeb::parse_terminated<hex_i64>(text, end);
}
ZEB_API unsigned int __ZEB_hex_str_to_u(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<hex_u32>(text, count, end);
}
ZEB_API unsigned long long __ZEB_hex_str_to_ull(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<hex_u64>(text, count, end);
}
ZEB_API int __ZEB_hex_str_to_i(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<hex_i32>(text, count, end);
}
ZEB_API long long __ZEB_hex_str_to_ll(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<hex_i64>(text, count, end);
}

} // extern "C"
