// The eighteen exported floating-point formatters, one row each:
//   X(symbol, format, value type, form, conversion)
// format: binary32, binary64 or extended (the unit that defines the
// function); form: terminated (snprintf's rule) or counted; conversion: g, e
// or f. The units of src/float_format stamp their own rows from this list
// (ZEB_STAMP_FLOAT_FORMATTERS, formatter.h); tests and tools may include
// this header to enumerate the family, and pick rows by their format with
// ZEB_FLOAT_FORMAT_SELECT_<format>(if binary32, if binary64, if extended),
// which expands to its argument for that format.
#pragma once

#define ZEB_FLOAT_FORMAT_SELECT_binary32(b32, b64, ext) b32
#define ZEB_FLOAT_FORMAT_SELECT_binary64(b32, b64, ext) b64
#define ZEB_FLOAT_FORMAT_SELECT_extended(b32, b64, ext) ext

#define ZEB_FLOAT_FORMAT_ENTRIES(X)                                             \
    X(__ZEB_float_to_string, binary32, float, terminated, g)                    \
    X(__ZEB_float_to_string_e, binary32, float, terminated, e)                  \
    X(__ZEB_float_to_string_f, binary32, float, terminated, f)                  \
    X(__ZEB_f_to_str, binary32, float, counted, g)                              \
    X(__ZEB_f_to_str_e, binary32, float, counted, e)                            \
    X(__ZEB_f_to_str_f, binary32, float, counted, f)                            \
    X(__ZEB_double_to_string, binary64, double, terminated, g)                  \
    X(__ZEB_double_to_string_e, binary64, double, terminated, e)                \
    X(__ZEB_double_to_string_f, binary64, double, terminated, f)                \
    X(__ZEB_d_to_str, binary64, double, counted, g)                             \
    X(__ZEB_d_to_str_e, binary64, double, counted, e)                           \
    X(__ZEB_d_to_str_f, binary64, double, counted, f)                           \
    X(__ZEB_long_double_to_string, extended, long double, terminated, g)        \
    X(__ZEB_long_double_to_string_e, extended, long double, terminated, e)      \
    X(__ZEB_long_double_to_string_f, extended, long double, terminated, f)      \
    X(__ZEB_ld_to_str, extended, long double, counted, g)                       \
    X(__ZEB_ld_to_str_e, extended, long double, counted, e)                     \
    X(__ZEB_ld_to_str_f, extended, long double, counted, f)
