// The exported floating-point parsers, one row each:
//   X(symbol, form, result type, format traits)
// form is `terminated` (const char *text, char **end) or `counted`
// (const char *digits, int length, int exponent, char **end). The rows are
// grouped by the unit that defines them; ZEB_FLOAT_PARSE_ENTRIES lists all
// six for whoever enumerates the family (tests, bench, cli). A unit stamps
// its rows with ZEB_FLOAT_PARSE_STAMP (front_end.h), which calls
// parse_text<format> or parse_counted<format> as found from the unit's
// namespace.
#pragma once

#define ZEB_FLOAT_PARSE_BINARY32_ENTRIES(X)                                                                  \
    X(__ZEB_string_to_float, terminated, float, binary32_format)                                              \
    X(__ZEB_str_to_f, counted, float, binary32_format)

#define ZEB_FLOAT_PARSE_BINARY64_ENTRIES(X)                                                                  \
    X(__ZEB_string_to_double, terminated, double, binary64_format)                                            \
    X(__ZEB_str_to_d, counted, double, binary64_format)

#define ZEB_FLOAT_PARSE_EXTENDED_ENTRIES(X)                                                                  \
    X(__ZEB_string_to_long_double, terminated, long double, extended_format)                                  \
    X(__ZEB_str_to_ld, counted, long double, extended_format)

#define ZEB_FLOAT_PARSE_ENTRIES(X)                                                                           \
    ZEB_FLOAT_PARSE_BINARY32_ENTRIES(X) ZEB_FLOAT_PARSE_BINARY64_ENTRIES(X) ZEB_FLOAT_PARSE_EXTENDED_ENTRIES(X)

// The definition of one row: an exported function that hands its arguments
// to parse_text<format> or parse_counted<format>, looked up from where the
// row is stamped (at namespace scope, after the unit's using-directive).
#include "frame/export.h"

#define ZEB_FLOAT_PARSE_STAMP(symbol, form, type, format) ZEB_FLOAT_PARSE_STAMP_##form(symbol, type, format)
#define ZEB_FLOAT_PARSE_STAMP_terminated(symbol, type, format)                                               \
    extern "C" ZEB_API type symbol(const char *text, char **end) { return parse_text<format>(text, end); }
#define ZEB_FLOAT_PARSE_STAMP_counted(symbol, type, format)                                                  \
    extern "C" ZEB_API type symbol(const char *digits, int length, int exponent, char **end)                 \
    {                                                                                                         \
        return parse_counted<format>(digits, length, exponent, end);                                          \
    }
