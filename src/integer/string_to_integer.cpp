// The sixteen octal and hexadecimal parsers: the decimal digit loop with
// radix 8 or 16 (the multiply by the radix is a shift; in the terminated
// form the sign is a value, not a branch), one function per row
// of ZEB_RADIX_PARSERS, e.g. the hidden zeb_hex_str_to_ull_generic exported
// as __ZEB_hex_str_to_ull. Undispatched; no radix prefix is recognised, and
// none of them writes errno.
#ifndef __clang__ // clang (the fuzz build) has no such target and would warn
#pragma GCC target("general-regs-only")
#endif

#include "integer/parse_common.h"

#define ZEB_RADIX_PARSER(symbol, base, type, form, radix)                                                \
    ZEB_STAMP_PARSER(symbol, base, type, form, radix, generic, "", zeb::iparse::digit_loop_with_sign_value)
ZEB_RADIX_PARSERS(ZEB_RADIX_PARSER)
