/* Loads the caller's return address (its own pc) into %ecx, for the
 * position-independent dispatchers that need the GOT address. */
	.section .text.zeb_pc_thunk_cx,"ax",@progbits
	.globl	zeb_pc_thunk_cx
	.hidden	zeb_pc_thunk_cx
	.type	zeb_pc_thunk_cx, @function
zeb_pc_thunk_cx:
	movl	(%esp), %ecx
	ret
	.size	zeb_pc_thunk_cx, .-zeb_pc_thunk_cx
	.section .note.GNU-stack,"",@progbits
