// Decimal text to binary64: __ZEB_string_to_double, __ZEB_str_to_d.
//
// Product step: V (at most 19 digits) is normalised and multiplied by the
// 64-bit table entry for 10^e. The high half P is approximated from three
// 32 x 32 products: Vh Th plus the two cross products, each halved so that
// their sum fits 64 bits, shifted down by 31. Vl Tl and the dropped low bits
// make P fall short of the true high half by at most 2. The low half L is
// exact (mod 2^64). Tail: the 11 bits of P below its 53-bit head followed by
// the top 41 bits of L.
#include "float_parse/binary_core.h"
#include "float_parse/generated/string_to_double_tbl.h"
#include "frame/export.h"

namespace zeb::fparse {

static_assert(string_to_double_tbl_min_exponent == binary64_format::min_exponent &&
              string_to_double_tbl_max_exponent == binary64_format::max_exponent);

binary_product<std::uint64_t> binary64_format::multiply(std::uint64_t V, std::int32_t e)
{
    int s = __builtin_clzll(V);
    V <<= s;
    // V x 2^-s x 10^e = V x T x 2^(f(e) - 63 - s); P ~ V x T / 2^64.
    std::int32_t E = floor_log2_pow10(e) - s + 1;
    const std::uint64_t T = __string_to_double_tbl[e - min_exponent];
    const std::uint32_t Vh = std::uint32_t(V >> 32), Vl = std::uint32_t(V);
    const std::uint32_t Th = std::uint32_t(T >> 32), Tl = std::uint32_t(T);
    const std::uint64_t high = std::uint64_t(Vh) * Th;
    const std::uint64_t cross1 = std::uint64_t(Vl) * Th;
    const std::uint64_t cross2 = std::uint64_t(Vh) * Tl;
    std::uint64_t P = high + (((cross1 >> 1) + (cross2 >> 1)) >> 31);
    if (!(P >> 63)) { // both factors have bit 63 set: at most one step
        P <<= 1;
        --E;
    }
    const std::uint64_t L =
        std::uint64_t(Vl) * Tl + (std::uint64_t(std::uint32_t(cross1) + std::uint32_t(cross2)) << 32);
    return {P, E, ((P & 0x7FF) << 41) | (L >> 23)};
}

} // namespace zeb::fparse

using namespace zeb::fparse;

extern "C" ZEB_API double __ZEB_string_to_double(const char *text, char **end)
{
    return parse_text<binary64_format>(text, end);
}

extern "C" ZEB_API double __ZEB_str_to_d(const char *digits, int length, int exponent, char **end)
{
    return parse_counted<binary64_format>(digits, length, exponent, end);
}
