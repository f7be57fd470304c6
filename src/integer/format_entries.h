/* The exported decimal integer formatters, one row each:
 *
 *   X(symbol, base, value type, form, is signed, base32)
 *
 * symbol     the dispatcher's exported name, spelled out so that grep finds
 *            it here;
 * base       the symbol without its __ZEB_ prefix, from which the hidden
 *            names are made (the preprocessor cannot take a prefix off a
 *            name);
 * form       terminated (at most size - 1 characters and a NUL) or counted
 *            (the text and its NUL cut to size bytes);
 * is signed  1 or 0, for the assembly, which cannot look at the type;
 * base32     the 32-bit formatter of the same form and signedness, which
 *            writes the text of every value of the 32-bit type (for the
 *            32-bit rows the row itself).
 *
 * Each formatter F is exported four times: F (the dispatcher,
 * format_dispatch.S), F.A, F.P and F_sse4. For the last row these are
 * __ZEB_ull_to_str, __ZEB_ull_to_str.A (the hidden zeb_ull_to_str_generic),
 * __ZEB_ull_to_str.P (a jump to the hidden zeb_ull_to_str_sse4) and
 * __ZEB_ull_to_str_sse4 (the same function); the whole call chain is drawn
 * at the top of format_decimal32.S.
 *
 * Read by the C++ units, by the assembly units (through the C preprocessor:
 * nothing but macros here) and by the tests, the benchmark and the command,
 * which enumerate the formatters from these lists. */
#pragma once

/* The 32-bit formatters, written in assembly (format_decimal32.S). */
#define ZEB_INTEGER_FORMATTERS_32(X)                                                \
    X(__ZEB_int_to_string, int_to_string, int, terminated, 1, int_to_string)        \
    X(__ZEB_uint_to_string, uint_to_string, unsigned int, terminated, 0, uint_to_string) \
    X(__ZEB_i_to_str, i_to_str, int, counted, 1, i_to_str)                          \
    X(__ZEB_u_to_str, u_to_str, unsigned int, counted, 0, u_to_str)

/* The 64-bit formatters: an assembly entry that hands the values of the
 * 32-bit type to base32, and C++ for the rest. */
#define ZEB_INTEGER_FORMATTERS_64(X)                                                          \
    X(__ZEB_int64_to_string, int64_to_string, long long, terminated, 1, int_to_string)        \
    X(__ZEB_uint64_to_string, uint64_to_string, unsigned long long, terminated, 0, uint_to_string) \
    X(__ZEB_ll_to_str, ll_to_str, long long, counted, 1, i_to_str)                            \
    X(__ZEB_ull_to_str, ull_to_str, unsigned long long, counted, 0, u_to_str)

/* Every decimal integer formatter. */
#define ZEB_INTEGER_FORMATTERS(X) ZEB_INTEGER_FORMATTERS_32(X) ZEB_INTEGER_FORMATTERS_64(X)
