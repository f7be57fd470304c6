// Decimal text to binary64: __ZEB_string_to_double, __ZEB_str_to_d.
//
// Product step: V (at most 19 digits) is normalised and multiplied by the
// 64-bit table entry for 10^e. The high half P is approximated from three
// 32 x 32 products: Vh Th plus the two cross products, each halved so that
// their sum fits 64 bits, shifted down by 31. Vl Tl and the dropped low bits
// make P fall short of the true high half by at most 2. The low half L is
// exact (mod 2^64). Tail: the 11 bits of P below its 53-bit head followed by
// the top 41 bits of L.
//
// The letters (V, i, e, T, P, E, N, L, ...) are those of the NOTATION in
// front_end.h.
#include "float_parse/binary_core.h"
#include "float_parse/entries.h"
#include "float_parse/generated/string_to_double_tbl.h"

namespace zeb::fparse {

static_assert(string_to_double_tbl_min_exponent == binary64_format::min_exponent &&
              string_to_double_tbl_max_exponent == binary64_format::max_exponent);

// P and L in the low quadwords of SSE registers (the high ones hold
// leftovers), and E.
struct binary64_format::product {
    __m128i P, L;
    std::int32_t E;

    static std::uint64_t low_quadword(__m128i x)
    {
        std::uint64_t v;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(&v), x);
        return v;
    }

    // P > P_max = (2^53 - 1) x 2^11.
    bool beyond_max() const { return low_quadword(P) > 0xFFFFFFFFFFFFF800; }

    [[gnu::always_inline]] double normal(bool negative) const
    {
        const __m128i sign = _mm_slli_epi64(_mm_cvtsi32_si128(negative), 63);
        // The head P >> 11 has its bit 52 set, which carries the exponent
        // field 1023 + 62 up to 1023 + 63: A is the head times 2^11.
        const __m128i head =
            _mm_or_si128(_mm_add_epi64(_mm_srli_epi64(P, 11), _mm_set_epi64x(0, std::int64_t(1023 + 62) << 52)), sign);
        // (P & 0x7FF) << 41 | L >> 23, on the bias 2^11 (exponent field only).
        const __m128i tail = _mm_or_si128(_mm_srli_epi64(_mm_slli_epi64(P, 53), 12), _mm_srli_epi64(L, 23));
        const __m128i bias = _mm_or_si128(_mm_set_epi64x(0, tail_bias), sign);
        return detail::sse_lane<double>::finish(_mm_castsi128_pd(head), _mm_castsi128_pd(_mm_or_si128(tail, bias)),
                                                _mm_castsi128_pd(bias), E);
    }

    // Bits below the head: the low 11 of P, and all of L.
    binary_product<std::uint64_t> exact() const
    {
        const std::uint64_t p = low_quadword(P);
        return {p, E, (p & 0x7FF) | low_quadword(L)};
    }
};

// The partial products come from pmuludq, which multiplies the 32-bit lanes
// 0 and 2 of its operands into two 64-bit lanes: with V in lanes (Vl, Vh)
// and T in (Th, Tl), one gives the cross products Vl Th and Vh Tl, another
// (Vh, Vl) times (Th, Tl) gives Vh Th and Vl Tl.
[[gnu::always_inline]] inline binary64_format::product binary64_format::multiply(std::uint64_t V, std::int32_t e)
{
    // Leading zeros of V (non-zero), without a branch on the half that holds
    // its top bit: short and long digit strings alternate freely.
    const std::uint32_t vh = std::uint32_t(V >> 32), vl = std::uint32_t(V);
    const int s = __builtin_clz(vh != 0 ? vh : vl) + (vh != 0 ? 0 : 32);
    const __m128i v = _mm_sll_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(vl)),
                                                       _mm_cvtsi32_si128(static_cast<int>(vh))),
                                    _mm_cvtsi32_si128(s));
    // V x 2^-s x 10^e = V x T x 2^(f(e) - 63 - s); P ~ V x T / 2^64.
    const __m128i t =
        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&__string_to_double_tbl[e - min_exponent]));
    const __m128i t_high_low = _mm_shuffle_epi32(t, _MM_SHUFFLE(0, 0, 1, 1));
    const __m128i cross = _mm_mul_epu32(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 0, 0)), t_high_low);
    const __m128i outer = _mm_mul_epu32(_mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 1, 1)), t_high_low);
    // P = Vh Th + ((Vl Th / 2 + Vh Tl / 2) >> 31), the halves floored.
    const __m128i halves = _mm_srli_epi64(cross, 1);
    __m128i P = _mm_add_epi64(outer, _mm_srli_epi64(_mm_add_epi64(halves, _mm_unpackhi_epi64(halves, halves)), 31));
    // L = Vl Tl + (the low halves of the cross products) x 2^32, mod 2^64.
    const __m128i shifted = _mm_slli_epi64(cross, 32);
    const __m128i L = _mm_add_epi64(_mm_add_epi64(shifted, _mm_unpackhi_epi64(shifted, shifted)),
                                    _mm_unpackhi_epi64(outer, outer));
    // Both factors have bit 63 set, so at most one normalising step; taken
    // without a branch (movmskpd reads bit 63), since it is as likely as not.
    const int step = ~_mm_movemask_pd(_mm_castsi128_pd(P)) & 1;
    P = _mm_sll_epi64(P, _mm_cvtsi32_si128(step));
    return {P, L, floor_log2_pow10(e) - s + 1 - step};
}

} // namespace zeb::fparse

using namespace zeb::fparse;

ZEB_FLOAT_PARSE_BINARY64_ENTRIES(ZEB_FLOAT_PARSE_STAMP)
