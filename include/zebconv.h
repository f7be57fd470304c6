/*
 * zebconv: fast conversions between numbers and decimal, octal and
 * hexadecimal text, for 32-bit x86 Linux.
 *
 * Every conversion comes in two API forms:
 *   terminated  __ZEB_string_to_X / __ZEB_X_to_string: NUL-terminated input,
 *               leading white space skipped; output like snprintf.
 *   counted     __ZEB_str_to_x / __ZEB_x_to_str: at most `count` input bytes
 *               are read, nothing skipped; output is `size` bytes at most and
 *               carries a NUL only when the whole text and the NUL fit.
 *
 * Parsers never fail: no digits give 0 with *end = text (as passed); an
 * out-of-range numeral saturates to the type's extreme and *end passes the
 * whole run of digits. `end` may be NULL.
 * Formatters return the length of the complete text whatever the size.
 */
#ifndef ZEBCONV_H
#define ZEBCONV_H

/* Version of the library this header declares, and the same as one number,
 * major * 10000 + minor * 100 + patch (1.0.0 is 10000), for #if tests. */
#define ZEBCONV_VERSION_MAJOR 1
#define ZEBCONV_VERSION_MINOR 0
#define ZEBCONV_VERSION_PATCH 0
#define ZEBCONV_VERSION \
    (ZEBCONV_VERSION_MAJOR * 10000 + ZEBCONV_VERSION_MINOR * 100 + ZEBCONV_VERSION_PATCH)

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The sixteen decimal integer conversions are dispatched on every call
 * between a generic variant (.A) and an SSE4.2 variant (_sse4, entered
 * through .P). With GCC-compatible compilers the variants can be called
 * directly under the names F_A, F_P and F_sse4; calling F_P or F_sse4 on a
 * processor without SSE4.2 is the caller's fault.
 */
#if defined(__GNUC__)
#define ZEB_DISPATCHED_(ret, name, params)                          \
    ret name params;                                                \
    ret name##_A params __asm__(#name ".A");                        \
    ret name##_P params __asm__(#name ".P");                        \
    ret name##_sse4 params;
#else
#define ZEB_DISPATCHED_(ret, name, params)                          \
    ret name params;                                                \
    ret name##_sse4 params;
#endif

/* ---- Decimal integer parsing ----------------------------------------------
 *   __ZEB_string_to_int("  -42x", &end)        -> -42, end at "x"
 *   __ZEB_string_to_uint("-1", &end)            -> 4294967295 (negated mod 2^32)
 *   __ZEB_string_to_int("99999999999", &end)    -> 2147483647, end after all digits
 *   __ZEB_str_to_u("123456", 3, &end)           -> 123, end = text + 3
 *   __ZEB_str_to_i(" 5", 2, &end)               -> 0, end = text (no white space skipped)
 * The SSE4.2 variants also store ERANGE in errno when they saturate; the
 * generic variants never write errno.
 */
ZEB_DISPATCHED_(unsigned int, __ZEB_string_to_uint, (const char *text, char **end))
ZEB_DISPATCHED_(unsigned long long, __ZEB_string_to_uint64, (const char *text, char **end))
ZEB_DISPATCHED_(int, __ZEB_string_to_int, (const char *text, char **end))
ZEB_DISPATCHED_(long long, __ZEB_string_to_int64, (const char *text, char **end))
ZEB_DISPATCHED_(unsigned int, __ZEB_str_to_u, (const char *text, size_t count, char **end))
ZEB_DISPATCHED_(unsigned long long, __ZEB_str_to_ull, (const char *text, size_t count, char **end))
ZEB_DISPATCHED_(int, __ZEB_str_to_i, (const char *text, size_t count, char **end))
ZEB_DISPATCHED_(long long, __ZEB_str_to_ll, (const char *text, size_t count, char **end))

/* ---- Octal and hexadecimal integer parsing ---------------------------------
 * Same grammar, results and end pointer as the decimal parsers; no radix
 * prefix is recognised and hexadecimal letters may have either case.
 *   __ZEB_hex_string_to_uint("  1f ", &end)     -> 31, end at the last space
 *   __ZEB_hex_string_to_uint("0x1A", &end)      -> 0, end at "x"
 *   __ZEB_oct_string_to_int("0777", &end)       -> 511
 *   __ZEB_hex_str_to_u("abc", 2, &end)          -> 171 (0xab), end = text + 2
 */
unsigned int __ZEB_oct_string_to_uint(const char *text, char **end);
unsigned long long __ZEB_oct_string_to_uint64(const char *text, char **end);
int __ZEB_oct_string_to_int(const char *text, char **end);
long long __ZEB_oct_string_to_int64(const char *text, char **end);
unsigned int __ZEB_oct_str_to_u(const char *text, size_t count, char **end);
unsigned long long __ZEB_oct_str_to_ull(const char *text, size_t count, char **end);
int __ZEB_oct_str_to_i(const char *text, size_t count, char **end);
long long __ZEB_oct_str_to_ll(const char *text, size_t count, char **end);
unsigned int __ZEB_hex_string_to_uint(const char *text, char **end);
unsigned long long __ZEB_hex_string_to_uint64(const char *text, char **end);
int __ZEB_hex_string_to_int(const char *text, char **end);
long long __ZEB_hex_string_to_int64(const char *text, char **end);
unsigned int __ZEB_hex_str_to_u(const char *text, size_t count, char **end);
unsigned long long __ZEB_hex_str_to_ull(const char *text, size_t count, char **end);
int __ZEB_hex_str_to_i(const char *text, size_t count, char **end);
long long __ZEB_hex_str_to_ll(const char *text, size_t count, char **end);

/* ---- Decimal integer formatting --------------------------------------------
 * Result: the length of the whole text (no terminator), whatever the size;
 * a NULL buffer is allowed with size 0.
 *   __ZEB_int_to_string(buf, 16, -123)   -> "-123" and NUL, returns 4
 *   __ZEB_int_to_string(buf, 3, -123)    -> "-1" and NUL, returns 4
 *   __ZEB_i_to_str(buf, 4, -123)         -> "-123", no NUL, returns 4
 *   __ZEB_i_to_str(buf, 5, -123)         -> "-123" and NUL, returns 4
 */
ZEB_DISPATCHED_(int, __ZEB_int_to_string, (char *buffer, size_t size, int value))
ZEB_DISPATCHED_(int, __ZEB_uint_to_string, (char *buffer, size_t size, unsigned int value))
ZEB_DISPATCHED_(int, __ZEB_int64_to_string, (char *buffer, size_t size, long long value))
ZEB_DISPATCHED_(int, __ZEB_uint64_to_string, (char *buffer, size_t size, unsigned long long value))
ZEB_DISPATCHED_(int, __ZEB_i_to_str, (char *buffer, size_t size, int value))
ZEB_DISPATCHED_(int, __ZEB_u_to_str, (char *buffer, size_t size, unsigned int value))
ZEB_DISPATCHED_(int, __ZEB_ll_to_str, (char *buffer, size_t size, long long value))
ZEB_DISPATCHED_(int, __ZEB_ull_to_str, (char *buffer, size_t size, unsigned long long value))

/* ---- Floating-point parsing ------------------------------------------------
 * Rounded in the calling thread's rounding direction; at most 9 (float),
 * 19 (double) or 38 (long double) significant digits are kept, later ones
 * are truncated. Results can be one unit in the last place off the
 * correctly rounded value very close to a rounding boundary.
 *   __ZEB_string_to_double("  -1.5e3", &end)   -> -1500.0, end at the NUL
 *   __ZEB_string_to_float("nan(0x5)", &end)    -> NaN with payload 5
 *   __ZEB_string_to_double("1e400", &end)      -> inf, errno = ERANGE
 * The counted form converts a run of decimal digits times 10^exponent:
 *   __ZEB_str_to_d("000123", 6, -2, &end)      -> 1.23, end = digits + 6
 */
float __ZEB_string_to_float(const char *text, char **end);
double __ZEB_string_to_double(const char *text, char **end);
long double __ZEB_string_to_long_double(const char *text, char **end);
float __ZEB_str_to_f(const char *digits, int length, int exponent, char **end);
double __ZEB_str_to_d(const char *digits, int length, int exponent, char **end);
long double __ZEB_str_to_ld(const char *digits, int length, int exponent, char **end);

/* ---- Floating-point formatting ---------------------------------------------
 * The text of "%.*g", "%.*e" and "%.*f" with the given precision, equal to
 * the C library's snprintf in every rounding direction (the decimal point
 * is always "." where the library writes the digits itself). Result: the
 * length of the whole text, whatever the size.
 *   __ZEB_double_to_string(buf, 16, -1, 0.1)     -> "0.1", returns 3
 *   __ZEB_double_to_string_e(buf, 32, 17, 1e23)  -> "9.99999999999999916e+22"
 *   __ZEB_d_to_str_f(buf, 4, 2, 3.14159)         -> "3.14", no NUL, returns 4
 */
int __ZEB_float_to_string(char *buffer, size_t size, int precision, float value);
int __ZEB_float_to_string_e(char *buffer, size_t size, int precision, float value);
int __ZEB_float_to_string_f(char *buffer, size_t size, int precision, float value);
int __ZEB_double_to_string(char *buffer, size_t size, int precision, double value);
int __ZEB_double_to_string_e(char *buffer, size_t size, int precision, double value);
int __ZEB_double_to_string_f(char *buffer, size_t size, int precision, double value);
int __ZEB_long_double_to_string(char *buffer, size_t size, int precision, long double value);
int __ZEB_long_double_to_string_e(char *buffer, size_t size, int precision, long double value);
int __ZEB_long_double_to_string_f(char *buffer, size_t size, int precision, long double value);
int __ZEB_f_to_str(char *buffer, size_t size, int precision, float value);
int __ZEB_f_to_str_e(char *buffer, size_t size, int precision, float value);
int __ZEB_f_to_str_f(char *buffer, size_t size, int precision, float value);
int __ZEB_d_to_str(char *buffer, size_t size, int precision, double value);
int __ZEB_d_to_str_e(char *buffer, size_t size, int precision, double value);
int __ZEB_d_to_str_f(char *buffer, size_t size, int precision, double value);
int __ZEB_ld_to_str(char *buffer, size_t size, int precision, long double value);
int __ZEB_ld_to_str_e(char *buffer, size_t size, int precision, long double value);
int __ZEB_ld_to_str_f(char *buffer, size_t size, int precision, long double value);

/* ---- Maximum text lengths -------------------------------------------------
 * The longest text a formatter can produce, counted as its result counts it:
 * characters, without the NUL. So a counted-form buffer of _MAX_CHARS bytes
 * always takes the whole text (then without NUL), and a terminated-form
 * buffer needs _BUFFER_SIZE bytes, one more:
 *   char buf[ZEBCONV_INT64_BUFFER_SIZE];
 *   __ZEB_int64_to_string(buf, sizeof buf, v)    -> never truncated
 *   __ZEB_double_to_string_f(NULL, 0, 6, -DBL_MAX) -> 317 = ZEBCONV_DOUBLE_F_MAX_CHARS(6)
 * The parsers read any number of characters (leading zeros, dropped digits);
 * they have no maximum.
 */
#define ZEBCONV_INT32_MAX_CHARS 11  /* "-2147483648" */
#define ZEBCONV_UINT32_MAX_CHARS 10 /* "4294967295" */
#define ZEBCONV_INT64_MAX_CHARS 20  /* "-9223372036854775808" */
#define ZEBCONV_UINT64_MAX_CHARS 20 /* "18446744073709551615" */
#define ZEBCONV_INT32_BUFFER_SIZE (ZEBCONV_INT32_MAX_CHARS + 1)
#define ZEBCONV_UINT32_BUFFER_SIZE (ZEBCONV_UINT32_MAX_CHARS + 1)
#define ZEBCONV_INT64_BUFFER_SIZE (ZEBCONV_INT64_MAX_CHARS + 1)
#define ZEBCONV_UINT64_BUFFER_SIZE (ZEBCONV_UINT64_MAX_CHARS + 1)

/*
 * Floating-point formatters: functions of the precision argument P exactly
 * as the formatters take it (a negative P means 6; for %g, 0 means 1), for
 * every value, sign, infinity and NaN, in every rounding direction. With p
 * the precision so counted:
 *
 *   %e   sign, digit, "." and p digits (no "." when p = 0), "e", exponent
 *        sign and 2 (float), 3 (double) or 4 (long double) exponent digits:
 *          float  p + 7     double  p + 8     long double  p + 9    (one less when p = 0)
 *        reached by -FLT_MAX, -DBL_MAX, -LDBL_MAX at every precision.
 *   %f   sign, the 39, 309 or 4933 integer digits of the largest magnitude,
 *        "." and p digits (no "." when p = 0):
 *          float  p + 41    double  p + 311   long double  p + 4935   (one less when p = 0)
 *        reached by -FLT_MAX, -DBL_MAX, -LDBL_MAX at every precision:
 *          "%.6f" of -DBL_MAX is 317 characters, "%.6Lf" of -LDBL_MAX 4941.
 *   %g   the longer of the exponent style (sign, at most p digits, ".",
 *        "e", exponent sign and digits) and the fixed style below 10^-4
 *        (sign, "0.000", at most p digits); trailing zeros are removed, so
 *        no text has more digits than the longest exact decimal expansion
 *        of the type (112, 767, 11514 significant digits, reached by the
 *        largest subnormal). With q = min(p, 112 | 767 | 11514):
 *          float  q + 6     double  q + 7     long double  q + 8
 *        (double and long double one less when p = 1: -5e-324, -4e-4951),
 *        e.g. "%.6g" of -DBL_MIN is -2.22507e-308, 13 = ZEBCONV_DOUBLE_G_MAX_CHARS(6).
 *
 * The macros are integer constant expressions when P is one; P is
 * evaluated more than once. They assume a decimal point of one byte, which
 * is what the library writes itself; where a request is handed to the C
 * library (long double, long precisions), a locale whose decimal point is a
 * multibyte character lengthens the text by its extra bytes. Lengths beyond
 * INT_MAX (a precision near INT_MAX) are not representable in the result.
 */
/* Helpers of the macros below, not for direct use. */
#define ZEBCONV_EF_PRECISION_(p) ((p) < 0 ? 6 : (p))
#define ZEBCONV_G_PRECISION_(p) ((p) < 0 ? 6 : (p) == 0 ? 1 : (p))
/* sign + digit + "e" + exponent sign = 4, x exponent digits, "." when p > 0 */
#define ZEBCONV_E_CHARS_(p, x) (ZEBCONV_EF_PRECISION_(p) + ((p) != 0) + 4 + (x))
/* sign, i integer digits, "." when p > 0 */
#define ZEBCONV_F_CHARS_(p, i) (ZEBCONV_EF_PRECISION_(p) + ((p) != 0) + 1 + (i))
/* q = min(p, d) digits, plus the larger of 6 ("-0.000") and sign + "e" +
 * exponent sign + x exponent digits + "." when more than one digit */
#define ZEBCONV_G_CHARS_(p, d, x)                                                   \
    ((ZEBCONV_G_PRECISION_(p) < (d) ? ZEBCONV_G_PRECISION_(p) : (d)) +              \
     (3 + (x) + (ZEBCONV_G_PRECISION_(p) > 1) > 6 ? 3 + (x) + (ZEBCONV_G_PRECISION_(p) > 1) : 6))

#define ZEBCONV_FLOAT_E_MAX_CHARS(p) ZEBCONV_E_CHARS_(p, 2)
#define ZEBCONV_FLOAT_F_MAX_CHARS(p) ZEBCONV_F_CHARS_(p, 39)
#define ZEBCONV_FLOAT_G_MAX_CHARS(p) ZEBCONV_G_CHARS_(p, 112, 2)
#define ZEBCONV_DOUBLE_E_MAX_CHARS(p) ZEBCONV_E_CHARS_(p, 3)
#define ZEBCONV_DOUBLE_F_MAX_CHARS(p) ZEBCONV_F_CHARS_(p, 309)
#define ZEBCONV_DOUBLE_G_MAX_CHARS(p) ZEBCONV_G_CHARS_(p, 767, 3)
#define ZEBCONV_LONG_DOUBLE_E_MAX_CHARS(p) ZEBCONV_E_CHARS_(p, 4)
#define ZEBCONV_LONG_DOUBLE_F_MAX_CHARS(p) ZEBCONV_F_CHARS_(p, 4933)
#define ZEBCONV_LONG_DOUBLE_G_MAX_CHARS(p) ZEBCONV_G_CHARS_(p, 11514, 4)

#define ZEBCONV_FLOAT_E_BUFFER_SIZE(p) (ZEBCONV_FLOAT_E_MAX_CHARS(p) + 1)
#define ZEBCONV_FLOAT_F_BUFFER_SIZE(p) (ZEBCONV_FLOAT_F_MAX_CHARS(p) + 1)
#define ZEBCONV_FLOAT_G_BUFFER_SIZE(p) (ZEBCONV_FLOAT_G_MAX_CHARS(p) + 1)
#define ZEBCONV_DOUBLE_E_BUFFER_SIZE(p) (ZEBCONV_DOUBLE_E_MAX_CHARS(p) + 1)
#define ZEBCONV_DOUBLE_F_BUFFER_SIZE(p) (ZEBCONV_DOUBLE_F_MAX_CHARS(p) + 1)
#define ZEBCONV_DOUBLE_G_BUFFER_SIZE(p) (ZEBCONV_DOUBLE_G_MAX_CHARS(p) + 1)
#define ZEBCONV_LONG_DOUBLE_E_BUFFER_SIZE(p) (ZEBCONV_LONG_DOUBLE_E_MAX_CHARS(p) + 1)
#define ZEBCONV_LONG_DOUBLE_F_BUFFER_SIZE(p) (ZEBCONV_LONG_DOUBLE_F_MAX_CHARS(p) + 1)
#define ZEBCONV_LONG_DOUBLE_G_BUFFER_SIZE(p) (ZEBCONV_LONG_DOUBLE_G_MAX_CHARS(p) + 1)

/* ---- Other ------------------------------------------------------------------
 * c99_snprintf: vsnprintf through the C library's checking formatter.
 * __moddi3 / __umoddi3: 64-bit remainders (sign of the dividend), with the
 * interface of the compiler runtime routines of those names.
 */
int c99_snprintf(char *buffer, size_t size, const char *format, ...);
long long __moddi3(long long a, long long b);
unsigned long long __umoddi3(unsigned long long a, unsigned long long b);

#undef ZEB_DISPATCHED_

#ifdef __cplusplus
}
#endif

#endif /* ZEBCONV_H */
