// The six extended-precision formatters: every request goes to the C
// library's formatter, under the output rule of the form.
#include <cstddef>

#include "float_format/entries.h"
#include "float_format/formatter.h"

namespace zeb::ffmt {

template <> struct entry<long double> {
    template <form F, conversion C> static int call(char *buf, size_t size, int precision, long double value)
    {
        return hand_over<F>(buf, size, c_format_extended<C>, precision, value);
    }
};

} // namespace zeb::ffmt

ZEB_STAMP_FLOAT_FORMATTERS(extended)
