/* Dispatchers of the decimal integer formatters (see ../frame/dispatch.inc). */
#include "../frame/dispatch.inc"

	ZEB_DISPATCH int_to_string
	ZEB_DISPATCH uint_to_string
	ZEB_DISPATCH int64_to_string
	ZEB_DISPATCH uint64_to_string
	ZEB_DISPATCH i_to_str
	ZEB_DISPATCH u_to_str
	ZEB_DISPATCH ll_to_str
	ZEB_DISPATCH ull_to_str

	.section .note.GNU-stack,"",@progbits
