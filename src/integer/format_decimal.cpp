// Generic variant of the eight decimal integer formatters: the digit-pair
// method, in general-purpose registers only, on any 32-bit x86 processor.
// The 32-bit formatters are written in assembly (format_decimal32.S); this
// unit gives them their path for short buffers and their two tables.
//
// The 64-bit formatters make no division call: a 64-bit magnitude is split
// into 8-digit groups by one multiply-high by the reciprocal of 10^8 and one
// 32-bit division by a constant (see format_common.h), and every group is
// converted in 32-bit arithmetic.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "frame/export.h"

// Keep vector registers out of every function of this unit, those of the
// shared header included (the project compiles with -msse2); the standard
// headers above are read before, with the normal target.
#ifndef __clang__ // clang (the fuzz build) has no such target and would warn
#pragma GCC target("general-regs-only")
#endif

#include "integer/format_common.h"

using namespace zeb::ifmt;

#define ZEB_GENERIC_WIDE(symbol, base, type, form, is_signed, base32)                                 \
    ZEB_DEFINE_DECIMAL_FORMATTER_WIDE(base, type, form, generic, format_pairs)
ZEB_INTEGER_FORMATTERS_64(ZEB_GENERIC_WIDE)
#define ZEB_SHORT_BUFFER(symbol, base, type, form, is_signed, base32) ZEB_DEFINE_DECIMAL_SHORT_BUFFER(base, type, form)
ZEB_INTEGER_FORMATTERS_32(ZEB_SHORT_BUFFER)

// The tables of format_decimal32.S, hidden, reached from there relative to
// the GOT.
extern "C" ZEB_HIDDEN const small_text_table zeb_format_small_texts = small_text_table_value;
extern "C" ZEB_HIDDEN const digit_triple_table zeb_format_triples = digit_triple_table_value;
