// The six extended-precision formatters: every request goes to the C
// library's formatter, under the output rule of the form.
#include <cstddef>

#include "frame/export.h"
#include "float_format/layout.h"

using zeb::ffmt::form;
using zeb::ffmt::hand_over;

#define ZEB_LONG_DOUBLE_FORMATTER(name, F, format)                              \
    extern "C" ZEB_API int name(char *buffer, size_t size, int precision, long double value) \
    {                                                                           \
        return hand_over<F>(buffer, size, format, precision, value);            \
    }

ZEB_LONG_DOUBLE_FORMATTER(__ZEB_long_double_to_string, form::terminated, "%.*Lg")
ZEB_LONG_DOUBLE_FORMATTER(__ZEB_long_double_to_string_e, form::terminated, "%.*Le")
ZEB_LONG_DOUBLE_FORMATTER(__ZEB_long_double_to_string_f, form::terminated, "%.*Lf")
ZEB_LONG_DOUBLE_FORMATTER(__ZEB_ld_to_str, form::counted, "%.*Lg")
ZEB_LONG_DOUBLE_FORMATTER(__ZEB_ld_to_str_e, form::counted, "%.*Le")
ZEB_LONG_DOUBLE_FORMATTER(__ZEB_ld_to_str_f, form::counted, "%.*Lf")
