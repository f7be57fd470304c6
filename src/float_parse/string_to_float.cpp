// Decimal text to binary32: __ZEB_string_to_float, __ZEB_str_to_f.
//
// Product step: V (at most 9 digits, below 2^30) times the 32-bit table
// entry for 10^i is exact in 64 bits, so the only approximation is the
// entry's own rounding (relative error below 2^-32). The product is
// normalised by its leading zeros; the 17 bits below the 24-bit head and a
// sticky bit for the 23 bits under them form the tail.
//
// The letters (V, i, e, T, P, E, N, L, ...) are those of the NOTATION in
// front_end.h.
#include "float_parse/binary_core.h"
#include "float_parse/entries.h"
#include "float_parse/generated/string_to_float_tbl.h"

namespace zeb::fparse {

static_assert(string_to_float_tbl_min_exponent == binary32_format::min_exponent &&
              string_to_float_tbl_max_exponent == binary32_format::max_exponent);
static_assert(std::bit_cast<std::uint32_t>(3.4028234663852886e38f) == 0x7F7FFFFF);

// P = c x 2^32 + lo with bit 63 set, and E.
struct binary32_format::product {
    std::uint32_t c, lo;
    std::int32_t E;

    // P > P_max = (2^24 - 1) x 2^40.
    bool beyond_max() const { return c > 0xFFFFFF00 || (c == 0xFFFFFF00 && lo != 0); }

    // The 8 bits of c below the head, the top 9 bits of lo, and a sticky bit
    // for the 23 below them.
    std::uint32_t tail() const { return ((c & 0xFF) << 9) | (lo >> 23) | ((lo & 0x7FFFFF) != 0); }

    [[gnu::always_inline]] float normal(bool negative) const
    {
        using lane = detail::sse_lane<float>;
        const std::uint32_t sign = std::uint32_t(negative) << 31;
        // The head c >> 8 has its bit 23 set, which carries the exponent field
        // 127 + 62 up to 127 + 63: A is the head times 2^40.
        const std::uint32_t head = ((std::uint32_t(127 + 62) << 23) + (c >> 8)) | sign;
        const std::uint32_t bias = tail_bias | sign;
        return lane::finish(lane::from_bits(head), lane::from_bits(bias | tail()), lane::from_bits(bias), E);
    }

    binary_product<std::uint32_t> exact() const { return {(std::uint64_t(c) << 32) | lo, E, tail()}; }
};

[[gnu::always_inline]] inline binary32_format::product binary32_format::multiply(std::uint32_t V, std::int32_t i)
{
    const std::uint64_t P = std::uint64_t(V) * __string_to_float_tbl[i - min_exponent];
    // The entry is 10^i x 2^(31 - f(i)), so V x 10^i = P x 2^(f(i) - 31).
    // P >= 2^31 (V >= 1, entry >= 2^31), so when the high half is 0 the low
    // half already has its top bit set and the shift is by 32; the halves
    // are chosen without a branch.
    const std::uint32_t hi = std::uint32_t(P >> 32);
    const bool small = hi == 0;
    const std::uint32_t top = small ? std::uint32_t(P) : hi;
    const std::uint32_t rest = small ? 0 : std::uint32_t(P);
    const int s = __builtin_clz(top); // 0 to 31
    const std::uint32_t c = (top << s) | ((rest >> 1) >> (31 - s));
    return {c, rest << s, floor_log2_pow10(i) - 31 - s - (small ? 32 : 0)};
}

} // namespace zeb::fparse

using namespace zeb::fparse;

ZEB_FLOAT_PARSE_BINARY32_ENTRIES(ZEB_FLOAT_PARSE_STAMP)
