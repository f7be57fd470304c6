// The eighteen exported floating-point formatters, one row each:
//   X(symbol, value type, form, conversion)
// form: terminated (snprintf's rule) or counted; conversion: g, e or f.
// The units of src/float_format stamp their functions from these lists
// (ZEB_STAMP_FLOAT_FORMATTER, formatter.h); tests and tools may include this
// header to enumerate the family.
#pragma once

#define ZEB_FLOAT_FORMAT_BINARY32_ENTRIES(X)                                    \
    X(__ZEB_float_to_string, float, terminated, g)                              \
    X(__ZEB_float_to_string_e, float, terminated, e)                            \
    X(__ZEB_float_to_string_f, float, terminated, f)                            \
    X(__ZEB_f_to_str, float, counted, g)                                        \
    X(__ZEB_f_to_str_e, float, counted, e)                                      \
    X(__ZEB_f_to_str_f, float, counted, f)

#define ZEB_FLOAT_FORMAT_BINARY64_ENTRIES(X)                                    \
    X(__ZEB_double_to_string, double, terminated, g)                            \
    X(__ZEB_double_to_string_e, double, terminated, e)                          \
    X(__ZEB_double_to_string_f, double, terminated, f)                          \
    X(__ZEB_d_to_str, double, counted, g)                                       \
    X(__ZEB_d_to_str_e, double, counted, e)                                     \
    X(__ZEB_d_to_str_f, double, counted, f)

#define ZEB_FLOAT_FORMAT_EXTENDED_ENTRIES(X)                                    \
    X(__ZEB_long_double_to_string, long double, terminated, g)                  \
    X(__ZEB_long_double_to_string_e, long double, terminated, e)                \
    X(__ZEB_long_double_to_string_f, long double, terminated, f)                \
    X(__ZEB_ld_to_str, long double, counted, g)                                 \
    X(__ZEB_ld_to_str_e, long double, counted, e)                               \
    X(__ZEB_ld_to_str_f, long double, counted, f)

#define ZEB_FLOAT_FORMAT_ENTRIES(X)                                             \
    ZEB_FLOAT_FORMAT_BINARY32_ENTRIES(X)                                        \
    ZEB_FLOAT_FORMAT_BINARY64_ENTRIES(X)                                        \
    ZEB_FLOAT_FORMAT_EXTENDED_ENTRIES(X)
