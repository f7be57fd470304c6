/* Dispatchers of the decimal integer parsers (see ../frame/dispatch.inc). */
#include "../frame/dispatch.inc"

	ZEB_DISPATCH string_to_uint
	ZEB_DISPATCH string_to_uint64
	ZEB_DISPATCH string_to_int
	ZEB_DISPATCH string_to_int64
	ZEB_DISPATCH str_to_u
	ZEB_DISPATCH str_to_ull
	ZEB_DISPATCH str_to_i
	ZEB_DISPATCH str_to_ll

	.section .note.GNU-stack,"",@progbits
