// The six extended-precision formatters as a table (terminated %g, %e, %f,
// then counted %g, %e, %f: the order of the entry list), with the checks
// shared with the binary64 formatters' tests, and x87 encodings built from
// their two fields.
#pragma once

#include <cstdint>
#include <cstring>

#include "float_format_double/formatters.h"

namespace fmtldtest {

using fmt64test::conv;
using fmt64test::formatter;

inline constexpr formatter<long double> long_double_formatters[] = {
#define FMTLD_ENTRY(symbol, form, c) {#symbol, symbol, conv::c, std::string_view(#form) == "counted", -100},
#define FMTLD_ROW(symbol, format, type, form, c) ZEB_FLOAT_FORMAT_SELECT_##format(FMT64_SKIP, FMT64_SKIP, FMTLD_ENTRY)(symbol, form, c)
    ZEB_FLOAT_FORMAT_ENTRIES(FMTLD_ROW)
#undef FMTLD_ROW
#undef FMTLD_ENTRY
};

// The x87 value with sign-and-exponent word se and significand sig.
inline long double make_long_double(uint16_t se, uint64_t sig)
{
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &sig, 8);
    std::memcpy(bytes + 8, &se, 2);
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

} // namespace fmtldtest
