/* The four 32-bit decimal integer formatters, __ZEB_int_to_string,
 * __ZEB_uint_to_string, __ZEB_i_to_str and __ZEB_u_to_str, as generic
 * variant (.A) and SSE4.2 variant (_sse4): one body per operation, in
 * general-purpose registers only, exported under both names (the SSE4.2
 * unit's block method loses to it on 32-bit values). Written in assembly
 * because GCC spills the 64-bit products of the fixed-point method through
 * the stack. Also the assembly entries of the four 64-bit formatters, which
 * hand the values of the 32-bit type to these bodies.
 *
 * The whole call chain, for __ZEB_ull_to_str (every row of format_entries.h
 * has the same with its own base; ZEB_DISPATCH is in ../frame/dispatch.inc,
 * ZEB_FORMAT32 and ZEB_FORMAT64_ENTRY below):
 *
 *   __ZEB_ull_to_str                      dispatcher (format_dispatch.S)
 *   +- __ZEB_ull_to_str.P                 SSE4.2 path, a jump to
 *   |  zeb_ull_to_str_sse4                = __ZEB_ull_to_str_sse4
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
 *   +- zeb_u_to_str_cut                   the text does not fit
 *                                         (format_decimal.cpp): format_cut
 *
 * Every 64-bit entry passes the values of the 32-bit type (high word 0 for
 * the unsigned ones, the sign extension of the low word for the signed
 * ones) to the 32-bit body of the same form: zeb_int_to_string_generic,
 * zeb_uint_to_string_generic, zeb_i_to_str_generic or zeb_u_to_str_generic.
 * The SSE4.2 counted entries zeb_ll_to_str_sse4 and zeb_ull_to_str_sse4 pass
 * only those of magnitude below 10^6.
 *
 * Letters in the arithmetic below: x the magnitude, d its digit count, p
 * the buffer position of the first digit, q and r a quotient and its
 * remainder, y the fixed-point value and f its fraction word, D the divisor
 * 10^8 or 10^7, c the multiplier and s its shift, e the error of f, k the
 * number of pair steps made, and `end` the end of the padded text.
 *
 * When the text and its NUL fit (size > length), both forms write exactly
 * the text and the NUL, without a branch on the digit count:
 *
 * - x < 1000 and size at least 4 (5 for the signed operations, for the
 *   '-'): the text fits whatever its length. The entry of x in
 *   zeb_format_small_texts (see format_tables.h) holds the first two
 *   characters, stored at p as one 16-bit half, the last digit, stored at
 *   p + d - 1, and the digit count d; the NUL goes to p + d. Nothing is
 *   saved on the stack, and the table is addressed from the return address
 *   of a call to the next instruction (a link-time constant distance, no
 *   GOT). The result is d, plus p - buffer (the '-') for signed values.
 *
 * - x < 1000 with a smaller size (below, the general path):
 *   q = x / 100 = x * 41 >> 12 (exact for
 *   x < 1000: x * 41 / 4096 exceeds x / 100 by x * 0.0000098 < 0.01, less
 *   than the distance of x / 100 to the next integer), r = x - 100 q. The
 *   character '0' + q goes to p[0], then the pair of r to p[d - 2]; for d = 1
 *   that would be p[-1], so the pair moved one byte down (its units and a 0)
 *   goes to p[0] instead. Each store overwrites what an earlier one left
 *   outside the text, and the NUL at p[d] comes last.
 *
 * - x >= 1000 (d = 4..10): the text, padded with zeros on the left to an
 *   even width, is produced as five digit pairs, most significant first,
 *   from a fixed-point value: for even d
 *       y = floor(x * 1441151881 / 2^25) + 1,  1441151881 = ceil(2^57 / 10^8),
 *   whose high word is x / 10^8 and whose low word f approximates the
 *   fraction (x mod 10^8) / 10^8 * 2^32; each step f * 100 (one mul) then
 *   gives the next pair in its high word and the new fraction in its low
 *   word. For odd d the same is done for 10 x, y = floor(4x * 3602879702 /
 *   2^25) + 1 = floor(x * 3602879702 / 2^23) + 1, 3602879702 = ceil(2^55 /
 *   10^7) (4x < 2^32 as x < 10^9): the digits end one place further right,
 *   and the last pair holds the units digit and one digit of garbage, which
 *   lands on the NUL's place before the NUL is written.
 *   Exactness: let the divisor be D = 10^8 (even) or 10^7 (odd), r = x mod D
 *   and f = r * 2^32 / D + e. The rounding up of the multiplier and the + 1
 *   make 0 < e <= x * (c D - 2^(32+s)) / (D 2^s) + 1, which is below 31.91
 *   (even: excess 24144128, x < 2^32) or 13.36 (odd: excess 1036032,
 *   x < 10^9). After k steps the exact fraction is a multiple of 100^k / D
 *   below 1 and the error has grown to 100^k e / 2^32, less than 100^k / D
 *   as long as e < 2^32 / D = 42.9 (even) or 429.5 (odd), so no step
 *   rounds a pair wrongly or carries into the integer part (the last odd
 *   step only needs its tens digit: error below 10 there). The exhaustive
 *   test checks all 2^32 values.
 *   The pairs go to fixed places relative to the end end = p + d + (d & 1)
 *   of the padded text: end - 10 (always p, the slot is "00" or the first
 *   pair), end - 8 and end - 6 (moved up to p when below it: leading "00",
 *   overwritten by the first pair, stored later), end - 4 and end - 2 (at
 *   or above p as d >= 4).
 *
 * The digit count is found before the size check: below 1000 by two
 * comparisons, from 1000 on from the position of the highest set bit and
 * the table zeb_format_digit_counts (see format_tables.h).
 *
 * The signed operations store '-' at p first and move p on by one when the
 * value is negative; a non-negative value's first digit overwrites it.
 * When the text does not fit, the caller's arguments are handed by a jump
 * to zeb_<base>_cut (format_decimal.cpp), which truncates.
 *
 * The GOT address (the base of the tables) comes from a call to the next
 * instruction and a pop, as in the dispatchers (see ../frame/dispatch.inc). */

	.section .rodata
	.p2align 2
.Lhundred:
	.long	100

/* With %ecx = digit count, %edx = sign mask (signed), %edi = buffer: the
 * length to %ecx; when the text and its NUL do not fit, on to the cut path;
 * otherwise the result to the size argument (the NUL goes to buffer +
 * result), the '-' and %edi moved past it for a negative value, and %ecx =
 * digit count again. */
	.macro ZEB_FORMAT32_FIT base, signed
	.if \signed
	subl	%edx, %ecx
	cmpl	20(%esp), %ecx
	jae	.Lzeb_\base\()_cut
	movl	%ecx, 20(%esp)
	movb	$'-', (%edi)
	subl	%edx, %edi
	addl	%edx, %ecx
	.else
	cmpl	20(%esp), %ecx
	jae	.Lzeb_\base\()_cut
	movl	%ecx, 20(%esp)
	.endif
	.endm

/* The next pair: fraction %eax times 100, the pair (high word) stored at
 * end + off (%esi = end), or at the buffer position %edi when clamp is set
 * and end + off lies below it; the new fraction stays in %eax. */
	.macro ZEB_NEXT_PAIR off, clamp
	mull	.Lhundred@GOTOFF(%ebx)
	movzwl	zeb_format_pairs@GOTOFF(%ebx,%edx,2), %edx
	.if \clamp
	leal	\off(%esi), %ecx
	cmpl	%edi, %ecx
	cmovbl	%edi, %ecx
	movw	%dx, (%ecx)
	.else
	movw	%dx, \off(%esi)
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
	jae	.Lzeb_\base\()_general
	/* Below 1000 with room for 4 characters and the NUL (3 unsigned): the
	 * text fits; %ecx = p, the two halves of the table entry at p and at
	 * p + d - 1, and the result p + d - buffer. */
	cmpl	$(4 + \signed), 8(%esp)
	jb	.Lzeb_\base\()_general
	movl	4(%esp), %ecx
	.if \signed
	movb	$'-', (%ecx)
	subl	%edx, %ecx
	.endif
	call	1f
1:	popl	%edx
	movl	zeb_format_small_texts-1b(%edx,%eax,4), %edx
	movw	%dx, (%ecx)
	shrl	$16, %edx
	movzbl	%dh, %eax	/* d */
	movb	%dl, -1(%ecx,%eax)
	movb	$0, (%ecx,%eax)
	.if \signed
	addl	%ecx, %eax
	subl	4(%esp), %eax	/* d + 1 for a '-' */
	.endif
	ret
.Lzeb_\base\()_general:
	/* %eax magnitude, %edx sign mask */
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	/* 16(%esp) buffer, 20(%esp) size, 24(%esp) value */
	call	1f
1:	popl	%ebx
	addl	$_GLOBAL_OFFSET_TABLE_+[.-1b], %ebx
	movl	16(%esp), %edi
	cmpl	$1000, %eax
	jb	.Lzeb_\base\()_small
	/* %ecx = digit count: high word of x + zeb_format_digit_counts[bsr(x)] */
	bsrl	%eax, %ecx
	movl	%eax, %esi
	addl	zeb_format_digit_counts@GOTOFF(%ebx,%ecx,8), %esi
	movl	zeb_format_digit_counts+4@GOTOFF(%ebx,%ecx,8), %ecx
	adcl	$0, %ecx
	ZEB_FORMAT32_FIT \base, \signed
	/* %eax magnitude, %ecx digits, %edi where the digits go */
	leal	(,%eax,4), %edx
	movl	$1441151881, %esi
	testb	$1, %cl
	cmovnel	%edx, %eax
	movl	$3602879702, %edx
	cmovnel	%edx, %esi
	mull	%esi
	shrdl	$25, %edx, %eax
	shrl	$25, %edx
	addl	$1, %eax
	adcl	$0, %edx
	movzwl	zeb_format_pairs@GOTOFF(%ebx,%edx,2), %edx
	movw	%dx, (%edi)
	movl	%ecx, %esi
	andl	$1, %esi
	addl	%ecx, %esi
	addl	%edi, %esi	/* end */
	ZEB_NEXT_PAIR -8, 1
	ZEB_NEXT_PAIR -6, 1
	ZEB_NEXT_PAIR -4, 0
	ZEB_NEXT_PAIR -2, 0
.Lzeb_\base\()_nul:
	movl	16(%esp), %ecx
	movl	20(%esp), %eax
	movb	$0, (%ecx,%eax)
	popl	%edi
	popl	%esi
	popl	%ebx
	ret
.Lzeb_\base\()_small:
	/* %ecx = 1 + (x >= 10) + (x >= 100) */
	movl	$1, %ecx
	cmpl	$10, %eax
	sbbl	$-1, %ecx
	cmpl	$100, %eax
	sbbl	$-1, %ecx
	ZEB_FORMAT32_FIT \base, \signed
	imull	$41, %eax, %edx
	shrl	$12, %edx	/* q */
	imull	$100, %edx, %esi
	subl	%esi, %eax	/* r */
	addl	$'0', %edx
	movb	%dl, (%edi)
	movzwl	zeb_format_pairs@GOTOFF(%ebx,%eax,2), %eax
	movl	%eax, %edx
	shrl	$8, %edx	/* units of r, then a 0 */
	leal	-2(%edi,%ecx), %esi
	cmpl	%edi, %esi
	cmovbl	%edx, %eax
	cmovbl	%edi, %esi
	movw	%ax, (%esi)
	jmp	.Lzeb_\base\()_nul
.Lzeb_\base\()_cut:
	popl	%edi
	popl	%esi
	popl	%ebx
	jmp	zeb_\base\()_cut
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
