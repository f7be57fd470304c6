/* The four 32-bit decimal integer formatters, __ZEB_int_to_string,
 * __ZEB_uint_to_string, __ZEB_i_to_str and __ZEB_u_to_str, as generic
 * variant (.A) and SSE4.2 variant (_sse4): one body per operation, in
 * general-purpose registers only, exported under both names (the SSE4.2
 * unit's block method loses to it on 32-bit values). Written in assembly
 * for a frame that saves only the registers a path needs (none below
 * 1000), tables addressed without the GOT, and tail jumps that hand the
 * caller's arguments on untouched. Also the assembly entries of the four
 * 64-bit formatters, which hand the values of the 32-bit type to these
 * bodies.
 *
 * The whole call chain, for __ZEB_ull_to_str (every row of format_entries.h
 * has the same with its own base; ZEB_DISPATCH is in ../frame/dispatch.inc,
 * ZEB_FORMAT32 and ZEB_FORMAT64_ENTRY below):
 *
 *   __ZEB_ull_to_str                      dispatcher (format_dispatch.S)
 *   +- zeb_ull_to_str_sse4                SSE4.2 path, jumped to straight
 *   |                                     from the dispatcher; also
 *   |                                     __ZEB_ull_to_str_sse4, and the
 *   |                                     target of __ZEB_ull_to_str.P
 *   |  +- zeb_u_to_str_generic            magnitudes below 10^6
 *   |  +- zeb_ull_to_str_sse4_wide        the rest (format_decimal_sse4.cpp):
 *   |                                     format_blocks
 *   +- zeb_ull_to_str_generic             generic path, = __ZEB_ull_to_str.A
 *      +- zeb_u_to_str_generic            high word 0
 *      +- zeb_ull_to_str_generic_wide     the rest (format_decimal.cpp):
 *                                         format_pairs, and format_cut when
 *                                         the text does not fit
 *   zeb_u_to_str_generic                  = zeb_u_to_str_sse4, exported as
 *                                         __ZEB_u_to_str.A and
 *                                         __ZEB_u_to_str_sse4
 *   +- zeb_u_to_str_short_buffer          a buffer shorter than the longest
 *                                         text of the magnitude's range
 *                                         (format_decimal.cpp): format_pairs
 *
 * Every 64-bit entry passes the values of the 32-bit type (high word 0 for
 * the unsigned ones, the sign extension of the low word for the signed
 * ones) to the 32-bit body of the same form: zeb_int_to_string_generic,
 * zeb_uint_to_string_generic, zeb_i_to_str_generic or zeb_u_to_str_generic.
 * The SSE4.2 counted entries zeb_ll_to_str_sse4 and zeb_ull_to_str_sse4 pass
 * only those of magnitude below 10^6.
 *
 * Letters in the arithmetic below: x the magnitude, d a digit count, p
 * the buffer position of the first digit, q and r a quotient by 1000 and
 * its remainder, and a, b, c the groups of three digits of x = (a * 1000 +
 * b) * 1000 + c.
 *
 * Two short paths, chosen by the magnitude x (one branch on it, below or
 * from 1000), write the text when the buffer has room for the longest text
 * of x's range and its NUL, so they need no digit count before the size
 * check. Every store lies inside the text and its NUL; a later store may
 * overwrite the NUL of an earlier one, never a byte beyond:
 *
 * - x < 1000, size at least 4 (5 for the signed operations, for the '-'):
 *   the entry of x in zeb_format_small_texts (see format_tables.h) holds
 *   the first two characters, stored at p as one 16-bit half, the last
 *   digit, stored at p + d - 1, and the digit count d; the NUL goes to
 *   p + d. Nothing is saved on the stack, and the table is addressed from
 *   the return address of a call to the next instruction (a link-time
 *   constant distance, no GOT). The result is d, plus p - buffer (the '-')
 *   for signed values.
 *
 * - x >= 1000, size at least 11 (12): x = ((t * 1000 + a) * 1000 + b) *
 *   1000 + c. q1 = x / 1000 = x * 2199023256 >> 41, 2199023256 =
 *   ceil(2^41 / 1000), excess 448, exact for every 32-bit x (x * 448 <
 *   2^41); q2 = q1 / 1000 is the high word of q1 * 4294968, 4294968 =
 *   ceil(2^32 / 1000), excess 704, exact while q1 * 704 < 2^32; t = q2 /
 *   1000 = q2 * 4195 >> 22. The leading group (t, else q2, else q1, the
 *   first that is not 0) is written as the short path writes it, then the
 *   three-digit groups (each with a NUL, from zeb_format_triples) of a, b
 *   and c at places chosen by conditional moves, not branches, so that the
 *   digit counts of distinct values cost no mispredicted jump.
 *
 * The signed operations store '-' at the buffer's start first and move p
 * on by one when the value is negative; a non-negative value's first
 * digit overwrites it.
 *
 * With a smaller buffer the caller's arguments, untouched, go on by a jump
 * to zeb_<base>_short_buffer (format_decimal.cpp): the digit-pair method
 * of the 64-bit formatters, which writes the text and its NUL when they
 * fit and truncates otherwise. */

/* The start of a short path for texts of at most `longest` digits: a
 * smaller buffer goes on to zeb_<base>_short_buffer with the caller's
 * arguments; otherwise %ecx = p, the '-' stored at the buffer's start for a
 * signed operation (%edx = sign mask) and p moved past it when the value
 * is negative. */
	.macro ZEB_FORMAT32_ROOM base, signed, longest
	cmpl	$(\longest + 1 + \signed), 8(%esp)
	jb	zeb_\base\()_short_buffer
	movl	4(%esp), %ecx
	.if \signed
	movb	$'-', (%ecx)
	subl	%edx, %ecx
	.endif
	.endm

/* The text of the entry %edx of zeb_format_small_texts at p (%ecx), without
 * its NUL; %eax = its digit count. */
	.macro ZEB_FORMAT32_LEAD
	movw	%dx, (%ecx)
	shrl	$16, %edx
	movzbl	%dh, %eax
	movb	%dl, -1(%ecx,%eax)
	.endm

/* q = %eax / 1000 to %edx (for %eax * 704 < 2^32) and the remainder to
 * \rest, which holds %eax on entry. */
	.macro ZEB_FORMAT32_THOUSANDS rest
	movl	$4294968, %edx	/* ceil(2^32 / 1000) */
	mull	%edx
	imull	$1000, %edx, %eax
	subl	%eax, \rest
	.endm

/* The result from the digit count d in %eax: for a signed operation
 * p - buffer (1 for a '-') is added, the buffer argument being at
 * \buffer(%esp). */
	.macro ZEB_FORMAT32_RESULT signed, buffer
	.if \signed
	addl	%ecx, %eax
	subl	\buffer(%esp), %eax
	.endif
	.endm

/* ZEB_FORMAT32 base, signed: zeb_<base>_generic (alias zeb_<base>_sse4),
 * exported as __ZEB_<base>.A and __ZEB_<base>_sse4. */
	.macro ZEB_FORMAT32 base, signed
	.text
	.p2align 4
	.globl	zeb_\base\()_generic
	.hidden	zeb_\base\()_generic
	.type	zeb_\base\()_generic, @function
zeb_\base\()_generic:
	/* 4(%esp) buffer, 8(%esp) size, 12(%esp) value */
	movl	12(%esp), %eax
	.if \signed
	cltd			/* %edx = -1 if negative, else 0 */
	xorl	%edx, %eax
	subl	%edx, %eax	/* magnitude, 2^31 for the most negative */
	.endif
	cmpl	$1000, %eax
	jae	.Lzeb_\base\()_thousands
	/* Below 1000: the entry of x, then the NUL. */
	ZEB_FORMAT32_ROOM \base, \signed, 3
	call	1f
1:	popl	%edx
	movl	zeb_format_small_texts-1b(%edx,%eax,4), %edx
	ZEB_FORMAT32_LEAD
	movb	$0, (%ecx,%eax)
	ZEB_FORMAT32_RESULT \signed, 4
	ret
.Lzeb_\base\()_thousands:
	/* From 1000 on, one path without a branch on the magnitude: x = ((t *
	 * 1000 + a) * 1000 + b) * 1000 + c with q1 = x / 1000, q2 = q1 / 1000
	 * and t = q2 / 1000. The leading group is t, q2 (= a when t = 0) or
	 * q1 (= b when q2 = 0), the first of them that is not 0, written as the
	 * short path writes it at p; it ends at s = p + its digit count. The
	 * groups after it are the last k of a, b, c (k = 1 + (q2 != 0) + (t !=
	 * 0)), stored as three-digit groups with their NUL in the order a, b,
	 * c: a at s, b at s + 3 when t != 0 and at s otherwise, c 3 after b
	 * when q2 != 0 and on b otherwise. A group outside the text is stored
	 * where a later one lands and overwritten by it; every store lies
	 * inside the text and its NUL. */
	ZEB_FORMAT32_ROOM \base, \signed, 10
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushl	%ebp
	/* 20(%esp) buffer, 24(%esp) size, 28(%esp) value, ours to overwrite */
	call	1f
1:	popl	%ebx
	movl	%eax, %esi
	movl	$2199023256, %edx	/* ceil(2^41 / 1000) */
	mull	%edx
	shrl	$9, %edx	/* q1 */
	imull	$1000, %edx, %eax
	subl	%eax, %esi	/* c */
	movl	%edx, %eax
	movl	%edx, %edi
	ZEB_FORMAT32_THOUSANDS %edi	/* q2, b */
	movl	%edx, 28(%esp)
	/* t = q2 / 1000 = q2 * 4195 >> 22 for q2 < 2^22 / 696 (4195 = ceil(2^22
	 * / 1000), excess 696); q2 is at most 4294. */
	imull	$4195, %edx, %eax
	shrl	$22, %eax	/* t */
	movl	%edi, %ebp
	testl	%edx, %edx
	cmovnel	%edx, %ebp
	testl	%eax, %eax
	cmovnel	%eax, %ebp	/* the leading group */
	imull	$1000, %eax, %eax
	subl	%eax, %edx	/* a */
	movl	zeb_format_triples-1b(%ebx,%esi,4), %esi
	movl	zeb_format_triples-1b(%ebx,%edi,4), %edi
	movl	zeb_format_triples-1b(%ebx,%edx,4), %edx
	movl	zeb_format_small_texts-1b(%ebx,%ebp,4), %ebx
	movw	%bx, (%ecx)
	shrl	$16, %ebx
	movzbl	%bh, %eax
	movb	%bl, -1(%ecx,%eax)
	addl	%eax, %ecx	/* s */
	movl	%edx, (%ecx)
	leal	3(%ecx), %eax
	cmpl	$1000, 28(%esp)
	cmovbl	%ecx, %eax	/* b's place */
	movl	%edi, (%eax)
	leal	3(%eax), %edx
	cmpl	$1, 28(%esp)
	cmovbl	%eax, %edx	/* c's place */
	movl	%esi, (%edx)
	leal	3(%edx), %eax
	subl	20(%esp), %eax	/* the end of the text less the buffer */
	popl	%ebp
	popl	%edi
	popl	%esi
	popl	%ebx
	ret
	.size	zeb_\base\()_generic, .-zeb_\base\()_generic

	.globl	zeb_\base\()_sse4
	.hidden	zeb_\base\()_sse4
	.type	zeb_\base\()_sse4, @function
	.set	zeb_\base\()_sse4, zeb_\base\()_generic
	.globl	__ZEB_\base\().A
	.type	__ZEB_\base\().A, @function
	.set	__ZEB_\base\().A, zeb_\base\()_generic
	.globl	__ZEB_\base\()_sse4
	.type	__ZEB_\base\()_sse4, @function
	.set	__ZEB_\base\()_sse4, zeb_\base\()_generic
	.endm

#include "format_entries.h"

#define ZEB_FORMAT32_ROW(symbol, base, type, form, is_signed, base32) ZEB_FORMAT32 base, is_signed;
	ZEB_INTEGER_FORMATTERS_32(ZEB_FORMAT32_ROW)

/* ZEB_FORMAT64_ENTRY base, base32, variant, suffix, signed, below: the entry
 * zeb_<base>_<variant> of a 64-bit formatter, exported as __ZEB_<base>.A or
 * __ZEB_<base>_sse4 (suffix). A value that is also a value of the 32-bit
 * type (high word 0, or the sign extension of the low word) and, when
 * `below` is not 0, whose magnitude is below `below`, has the same text as
 * a 32-bit value: the 32-bit formatter zeb_<base32>_generic of the same
 * form runs on the caller's arguments, whose low word lies where its
 * 32-bit value argument is expected. Every other value goes to the C++
 * implementation zeb_<base>_<variant>_wide. */
	.macro ZEB_FORMAT64_ENTRY base, base32, variant, suffix, signed, below
	.text
	.p2align 4
	.globl	zeb_\base\()_\variant
	.hidden	zeb_\base\()_\variant
	.type	zeb_\base\()_\variant, @function
zeb_\base\()_\variant:
	/* 4(%esp) buffer, 8(%esp) size, 12(%esp) low word, 16(%esp) high word */
	movl	12(%esp), %eax
	movl	16(%esp), %edx
	.if \signed
	movl	%eax, %ecx
	sarl	$31, %ecx
	cmpl	%ecx, %edx
	jne	zeb_\base\()_\variant\()_wide
	.if \below
	addl	$(\below - 1), %eax
	cmpl	$(2 * \below - 1), %eax
	jae	zeb_\base\()_\variant\()_wide
	.endif
	.else
	testl	%edx, %edx
	jne	zeb_\base\()_\variant\()_wide
	.if \below
	cmpl	$\below, %eax
	jae	zeb_\base\()_\variant\()_wide
	.endif
	.endif
	jmp	zeb_\base32\()_generic
	.size	zeb_\base\()_\variant, .-zeb_\base\()_\variant
	.globl	__ZEB_\base\suffix
	.type	__ZEB_\base\suffix, @function
	.set	__ZEB_\base\suffix, zeb_\base\()_\variant
	.endm

#define ZEB_GENERIC64_ROW(symbol, base, type, form, is_signed, base32) \
	ZEB_FORMAT64_ENTRY base, base32, generic, .A, is_signed, 0;
	ZEB_INTEGER_FORMATTERS_64(ZEB_GENERIC64_ROW)

/* The SSE4.2 counted forms store their whole block after the NUL from 10^6
 * on: only smaller magnitudes take the 32-bit path there. */
#define ZEB_SSE4_BELOW_terminated 0
#define ZEB_SSE4_BELOW_counted 1000000
#define ZEB_SSE4_64_ROW(symbol, base, type, form, is_signed, base32) \
	ZEB_FORMAT64_ENTRY base, base32, sse4, _sse4, is_signed, ZEB_SSE4_BELOW_##form;
	ZEB_INTEGER_FORMATTERS_64(ZEB_SSE4_64_ROW)

	.section .note.GNU-stack,"",@progbits
