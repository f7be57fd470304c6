// The public header with every conversion referenced weakly: a function
// that libzebconv.so does not define yet has the address 0 here, and the
// benchmark skips it instead of failing to link or to load.
#pragma once

#include <zebconv.h>

#include "integer/format_entries.h"
#include "integer/parse_entries.h"

#define ZEB_WEAK_(name) _Pragma(#name)
#define ZEB_WEAK(name) ZEB_WEAK_(weak name)
// A dispatched function of the library's lists: the dispatcher and the two
// variants the benchmark calls.
#define ZEB_WEAK_DISPATCHED(name, ...) ZEB_WEAK(name) ZEB_WEAK(name##_A) ZEB_WEAK(name##_sse4)

ZEB_DECIMAL_PARSERS(ZEB_WEAK_DISPATCHED)
ZEB_INTEGER_FORMATTERS(ZEB_WEAK_DISPATCHED)

ZEB_WEAK(__ZEB_string_to_float)
ZEB_WEAK(__ZEB_string_to_double)
ZEB_WEAK(__ZEB_string_to_long_double)
ZEB_WEAK(__ZEB_str_to_f)
ZEB_WEAK(__ZEB_str_to_d)
ZEB_WEAK(__ZEB_str_to_ld)

ZEB_WEAK(__ZEB_float_to_string)
ZEB_WEAK(__ZEB_float_to_string_e)
ZEB_WEAK(__ZEB_float_to_string_f)
ZEB_WEAK(__ZEB_double_to_string)
ZEB_WEAK(__ZEB_double_to_string_e)
ZEB_WEAK(__ZEB_double_to_string_f)
ZEB_WEAK(__ZEB_long_double_to_string)
ZEB_WEAK(__ZEB_long_double_to_string_e)
ZEB_WEAK(__ZEB_long_double_to_string_f)
ZEB_WEAK(__ZEB_f_to_str)
ZEB_WEAK(__ZEB_f_to_str_e)
ZEB_WEAK(__ZEB_f_to_str_f)
ZEB_WEAK(__ZEB_d_to_str)
ZEB_WEAK(__ZEB_d_to_str_e)
ZEB_WEAK(__ZEB_d_to_str_f)
ZEB_WEAK(__ZEB_ld_to_str)
ZEB_WEAK(__ZEB_ld_to_str_e)
ZEB_WEAK(__ZEB_ld_to_str_f)
