/* Dispatchers of the decimal integer parsers, one per row of
 * ZEB_DECIMAL_PARSERS: __ZEB_string_to_uint and __ZEB_string_to_uint.P to
 * __ZEB_str_to_ll and __ZEB_str_to_ll.P (see ../frame/dispatch.inc). */
#include "../frame/dispatch.inc"
#include "parse_entries.h"

#define ZEB_DISPATCH_ROW(symbol, base, ...) ZEB_DISPATCH base;
	ZEB_DECIMAL_PARSERS(ZEB_DISPATCH_ROW)

	.section .note.GNU-stack,"",@progbits
