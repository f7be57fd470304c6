// Generic variants of the eight decimal parsers (F.A), reached through the
// dispatchers in parse_dispatch.S on processors without SSE4.2: the counted
// form by eight-byte windows, the terminated form by the digit loop (both in
// parse_common.h), one function per row of ZEB_DECIMAL_PARSERS, from
// zeb_string_to_uint_generic (__ZEB_string_to_uint.A) to
// zeb_str_to_ll_generic (__ZEB_str_to_ll.A).
//
// General-purpose registers only: the whole unit is compiled for them, so
// that no 64-bit move or spill is done through an SSE register either.
#ifndef __clang__ // clang (the fuzz build) has no such target and would warn
#pragma GCC target("general-regs-only")
#endif

#include "integer/parse_common.h"

#define ZEB_GENERIC_PARSER(symbol, base, type, form, radix)                                              \
    ZEB_STAMP_PARSER(symbol, base, type, form, radix, generic, ".A", zeb::iparse::windows_and_digit_loop)
ZEB_DECIMAL_PARSERS(ZEB_GENERIC_PARSER)
