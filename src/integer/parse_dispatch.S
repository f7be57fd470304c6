/* Dispatchers of the decimal integer parsers, one per row of
 * ZEB_DECIMAL_PARSERS: __ZEB_string_to_uint, __ZEB_string_to_uint.P and
 * __ZEB_string_to_uint_sse4 to __ZEB_str_to_ll, __ZEB_str_to_ll.P and
 * __ZEB_str_to_ll_sse4, which enter the SSE4.2 bodies of
 * parse_decimal_sse4.cpp with the address of their constants (see
 * ../frame/dispatch.inc). */
#include "../frame/dispatch.inc"
#include "parse_entries.h"

#define ZEB_DISPATCH_ROW(symbol, base, ...) ZEB_DISPATCH_CORE base zeb_parse_sse4_constants;
	ZEB_DECIMAL_PARSERS(ZEB_DISPATCH_ROW)

	.section .note.GNU-stack,"",@progbits
