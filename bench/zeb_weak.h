// The public header with every conversion referenced weakly: a function
// that libzebconv.so does not define yet has the address 0 here, and the
// benchmark skips it instead of failing to link or to load.
#pragma once

#include <zebconv.h>

#include "float_format/entries.h"
#include "float_parse/entries.h"
#include "integer/format_entries.h"
#include "integer/parse_entries.h"

#define ZEB_WEAK_(name) _Pragma(#name)
#define ZEB_WEAK(name) ZEB_WEAK_(weak name)
// A dispatched function of the library's lists: the dispatcher and the two
// variants the benchmark calls.
#define ZEB_WEAK_DISPATCHED(name, ...) ZEB_WEAK(name) ZEB_WEAK(name##_A) ZEB_WEAK(name##_sse4)

ZEB_DECIMAL_PARSERS(ZEB_WEAK_DISPATCHED)
ZEB_INTEGER_FORMATTERS(ZEB_WEAK_DISPATCHED)

// Every row of the floating-point lists, whatever its columns.
#define ZEB_WEAK_ROW(name, ...) ZEB_WEAK(name)

ZEB_FLOAT_PARSE_ENTRIES(ZEB_WEAK_ROW)
ZEB_FLOAT_FORMAT_ENTRIES(ZEB_WEAK_ROW)
