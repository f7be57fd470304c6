/* Dispatchers of the decimal integer formatters, one per row of
 * ZEB_INTEGER_FORMATTERS: __ZEB_int_to_string and __ZEB_int_to_string.P to
 * __ZEB_ull_to_str and __ZEB_ull_to_str.P (see ../frame/dispatch.inc and,
 * for what they reach, format_decimal32.S). */
#include "../frame/dispatch.inc"
#include "format_entries.h"

#define ZEB_DISPATCH_ROW(symbol, base, ...) ZEB_DISPATCH base;
	ZEB_INTEGER_FORMATTERS(ZEB_DISPATCH_ROW)

	.section .note.GNU-stack,"",@progbits
