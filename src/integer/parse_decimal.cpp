// Generic variants of the eight decimal parsers (F.A), reached through the
// dispatchers in parse_dispatch.S on processors without SSE4.2.
//
// General-purpose registers only: the whole unit is compiled for them, so
// that no 64-bit move or spill is done through an SSE register either.
#pragma GCC target("general-regs-only")

#include "frame/export.h"
#include "integer/parse_common.h"

namespace {
using dec_u32 = zeb::integer_shape<unsigned int, 10>;
using dec_u64 = zeb::integer_shape<unsigned long long, 10>;
using dec_i32 = zeb::integer_shape<int, 10>;
using dec_i64 = zeb::integer_shape<long long, 10>;
} // namespace

extern "C" {

ZEB_HIDDEN unsigned int zeb_string_to_uint_generic(const char *text, char **end)
{
    return zeb::parse_terminated<dec_u32>(text, end);
}
ZEB_HIDDEN unsigned long long zeb_string_to_uint64_generic(const char *text, char **end)
{
    return zeb::parse_terminated<dec_u64>(text, end);
}
ZEB_HIDDEN int zeb_string_to_int_generic(const char *text, char **end)
{
    return zeb::parse_terminated<dec_i32>(text, end);
}
ZEB_HIDDEN long long zeb_string_to_int64_generic(const char *text, char **end)
{
    return zeb::parse_terminated<dec_i64>(text, end);
}
ZEB_HIDDEN unsigned int zeb_str_to_u_generic(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<dec_u32>(text, count, end);
}
ZEB_HIDDEN unsigned long long zeb_str_to_ull_generic(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<dec_u64>(text, count, end);
}
ZEB_HIDDEN int zeb_str_to_i_generic(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<dec_i32>(text, count, end);
}
ZEB_HIDDEN long long zeb_str_to_ll_generic(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<dec_i64>(text, count, end);
}

} // extern "C"

ZEB_EXPORT_ALIAS(unsigned int, "__ZEB_string_to_uint.A", zeb_string_to_uint_generic, (const char *, char **));
ZEB_EXPORT_ALIAS(unsigned long long, "__ZEB_string_to_uint64.A", zeb_string_to_uint64_generic, (const char *, char **));
ZEB_EXPORT_ALIAS(int, "__ZEB_string_to_int.A", zeb_string_to_int_generic, (const char *, char **));
ZEB_EXPORT_ALIAS(long long, "__ZEB_string_to_int64.A", zeb_string_to_int64_generic, (const char *, char **));
ZEB_EXPORT_ALIAS(unsigned int, "__ZEB_str_to_u.A", zeb_str_to_u_generic, (const char *, size_t, char **));
ZEB_EXPORT_ALIAS(unsigned long long, "__ZEB_str_to_ull.A", zeb_str_to_ull_generic, (const char *, size_t, char **));
ZEB_EXPORT_ALIAS(int, "__ZEB_str_to_i.A", zeb_str_to_i_generic, (const char *, size_t, char **));
ZEB_EXPORT_ALIAS(long long, "__ZEB_str_to_ll.A", zeb_str_to_ll_generic, (const char *, size_t, char **));
