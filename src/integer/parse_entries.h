/* The exported integer parsers, one row each:
 *
 *   X(symbol, base, result type, form, radix)
 *
 * symbol  the exported name, spelled out so that grep finds it here;
 * base    the symbol without its __ZEB_ prefix, from which the hidden names
 *         are made (the preprocessor cannot take a prefix off a name);
 * form    terminated (text, end) or counted (text, count, end);
 * radix   10, 8 or 16.
 *
 * Each decimal parser F is dispatched and exported four times: F itself
 * (the dispatcher, parse_dispatch.S), F.A, F.P and F_sse4. For the first
 * row these are __ZEB_string_to_uint, __ZEB_string_to_uint.A (the hidden
 * zeb_string_to_uint_generic, parse_decimal.cpp), __ZEB_string_to_uint.P
 * (a jump to __ZEB_string_to_uint_sse4) and __ZEB_string_to_uint_sse4,
 * which loads the address of the SSE4.2 constants and jumps to the body
 * zeb_string_to_uint_sse4_core (parse_decimal_sse4.cpp), as the
 * dispatcher does on the SSE4.2 path (parse_dispatch.S). The octal and
 * hexadecimal parsers are exported once, under their own name
 * (string_to_integer.cpp).
 *
 * Read by the C++ units, by the assembly units (through the C preprocessor:
 * nothing but macros here) and by the tests, the benchmark and the command,
 * which enumerate the parsers from these lists. */
#pragma once

#define ZEB_DECIMAL_PARSERS(X)                                                       \
    X(__ZEB_string_to_uint, string_to_uint, unsigned int, terminated, 10)            \
    X(__ZEB_string_to_uint64, string_to_uint64, unsigned long long, terminated, 10)  \
    X(__ZEB_string_to_int, string_to_int, int, terminated, 10)                       \
    X(__ZEB_string_to_int64, string_to_int64, long long, terminated, 10)             \
    X(__ZEB_str_to_u, str_to_u, unsigned int, counted, 10)                           \
    X(__ZEB_str_to_ull, str_to_ull, unsigned long long, counted, 10)                 \
    X(__ZEB_str_to_i, str_to_i, int, counted, 10)                                    \
    X(__ZEB_str_to_ll, str_to_ll, long long, counted, 10)

#define ZEB_RADIX_PARSERS(X)                                                                 \
    X(__ZEB_oct_string_to_uint, oct_string_to_uint, unsigned int, terminated, 8)             \
    X(__ZEB_oct_string_to_uint64, oct_string_to_uint64, unsigned long long, terminated, 8)   \
    X(__ZEB_oct_string_to_int, oct_string_to_int, int, terminated, 8)                        \
    X(__ZEB_oct_string_to_int64, oct_string_to_int64, long long, terminated, 8)              \
    X(__ZEB_oct_str_to_u, oct_str_to_u, unsigned int, counted, 8)                            \
    X(__ZEB_oct_str_to_ull, oct_str_to_ull, unsigned long long, counted, 8)                  \
    X(__ZEB_oct_str_to_i, oct_str_to_i, int, counted, 8)                                     \
    X(__ZEB_oct_str_to_ll, oct_str_to_ll, long long, counted, 8)                             \
    X(__ZEB_hex_string_to_uint, hex_string_to_uint, unsigned int, terminated, 16)            \
    X(__ZEB_hex_string_to_uint64, hex_string_to_uint64, unsigned long long, terminated, 16)  \
    X(__ZEB_hex_string_to_int, hex_string_to_int, int, terminated, 16)                       \
    X(__ZEB_hex_string_to_int64, hex_string_to_int64, long long, terminated, 16)             \
    X(__ZEB_hex_str_to_u, hex_str_to_u, unsigned int, counted, 16)                           \
    X(__ZEB_hex_str_to_ull, hex_str_to_ull, unsigned long long, counted, 16)                 \
    X(__ZEB_hex_str_to_i, hex_str_to_i, int, counted, 16)                                    \
    X(__ZEB_hex_str_to_ll, hex_str_to_ll, long long, counted, 16)

/* Every integer parser: the 8 dispatched decimal ones, then the 16 others. */
#define ZEB_INTEGER_PARSERS(X) ZEB_DECIMAL_PARSERS(X) ZEB_RADIX_PARSERS(X)

/* The parameter list and the argument list of each form, for stamping. */
#define ZEB_PARSER_PARAMS_terminated (const char *text, char **end)
#define ZEB_PARSER_PARAMS_counted (const char *text, size_t count, char **end)
#define ZEB_PARSER_ARGS_terminated text, end
#define ZEB_PARSER_ARGS_counted text, count, end
