// Decimal text to binary32: __ZEB_string_to_float, __ZEB_str_to_f.
//
// Product step: V (at most 9 digits, below 2^30) times the 32-bit table
// entry for 10^i is exact in 64 bits, so the only approximation is the
// entry's own rounding (relative error below 2^-32). The product is
// normalised by its leading zeros; the 17 bits below the 24-bit head and a
// sticky bit for the 23 bits under them form the tail.
#include "float_parse/binary_core.h"
#include "float_parse/generated/string_to_float_tbl.h"
#include "frame/export.h"

namespace zeb::fparse {

static_assert(string_to_float_tbl_min_exponent == binary32_format::min_exponent &&
              string_to_float_tbl_max_exponent == binary32_format::max_exponent);
static_assert(std::bit_cast<std::uint32_t>(3.4028234663852886e38f) == 0x7F7FFFFF);

binary_product<std::uint32_t> binary32_format::multiply(std::uint32_t V, std::int32_t i)
{
    std::uint64_t P = std::uint64_t(V) * __string_to_float_tbl[i - min_exponent];
    // The entry is 10^i x 2^(31 - f(i)), so V x 10^i = P x 2^(f(i) - 31).
    int s = __builtin_clzll(P);
    P <<= s;
    std::int32_t E = floor_log2_pow10(i) - 31 - s;
    std::uint32_t t = std::uint32_t(P >> 23) & 0x1FFFF;
    if (P & 0x7FFFFF)
        t |= 1;
    return {P, E, t};
}

} // namespace zeb::fparse

using namespace zeb::fparse;

extern "C" ZEB_API float __ZEB_string_to_float(const char *text, char **end)
{
    return parse_text<binary32_format>(text, end);
}

extern "C" ZEB_API float __ZEB_str_to_f(const char *digits, int length, int exponent, char **end)
{
    return parse_counted<binary32_format>(digits, length, exponent, end);
}
