// SSE4.2 variants of the eight decimal parsers (F_sse4, entered through
// F.P). Grammar, results and end pointer are those of the generic variants;
// in addition errno receives ERANGE whenever the result saturates.
//
// A run of digits is classified sixteen bytes at a time by one implicit-
// length string compare in range mode, and converted by three multiply-add
// steps instead of one multiplication per digit:
//
//   bytes  d0 d1 ... d15 (the run right-aligned, zeros before it)
//   pmaddubsw x (10,1,...)    -> 8 lanes  10*d[2i] + d[2i+1]          <= 99
//   pmaddwd   x (100,1,...)   -> 4 lanes  g0..g3, four digits each    <= 9999
//   packusdw, pmaddwd x (10000,1) -> X0 = 10000*g0 + g1, X1 = 10000*g2 + g3
//   value = X0 * 10^8 + X1    (one 32 x 32 -> 64-bit multiplication)
//
// Runs longer than the window (16 digits for 32 bits; 16 plus the rest of
// the type's width, 3 or 4 digits, for 64 bits) finish with the digit loop
// of the generic variant from the accumulated prefix, which is exact: it
// saturates exactly when the whole run's value exceeds the limit, so
// leading zeros never count.
//
// In the counted form every count is a count, however large (as in the
// generic variant): the remaining count is only compared and decreased,
// never added to the text pointer, where text + count could wrap.
#include <immintrin.h>

#include "frame/export.h"
#include "integer/parse_common.h"

namespace zeb {
namespace {

// Range pairs of the string compare: every pair is "0".."9".
alignas(16) constexpr char vec_digit_range[16] = {'0', '9', '0', '9', '0', '9', '0', '9',
                                                   '0', '9', '0', '9', '0', '9', '0', '9'};
alignas(16) constexpr uint8_t vec_ascii_zero[16] = {'0', '0', '0', '0', '0', '0', '0', '0',
                                                     '0', '0', '0', '0', '0', '0', '0', '0'};
alignas(16) constexpr int8_t vec_weights_10_1[16] = {10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1};
alignas(16) constexpr int16_t vec_weights_100_1[8] = {100, 1, 100, 1, 100, 1, 100, 1};
alignas(16) constexpr int16_t vec_weights_10000_1[8] = {10000, 1, 10000, 1, 10000, 1, 10000, 1};

// Shuffle controls that right-align a run of n digits (1 <= n <= 16): the 16
// bytes at offset n select, for output byte i, input byte i - (16 - n) when
// that is >= 0 and zero (control 0x80) otherwise. Bytes at or after n are
// never selected, so whatever follows the run does not need masking.
alignas(16) constexpr uint8_t run_align_controls[32] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

constexpr uint32_t small_powers_of_ten[5] = {1, 10, 100, 1000, 10000};

inline __m128i load16(const void *p) { return _mm_load_si128(static_cast<const __m128i *>(p)); }

// The 16 bytes at the position, as far as they are input. Bytes that are
// not read count as zeros, which the string compare takes as the end of the
// text. A counted text with at least 16 bytes left is loaded directly.
// Otherwise the bytes are copied into a zeroed block one by one, up to the
// first non-digit: in the terminated form the NUL may be any of the 16
// bytes, and nothing after it (nor after the count) may be touched.
template <class Input>
__m128i load_block(const Input &in)
{
    size_t limit = 16;
    if constexpr (Input::counted) {
        if (in.remaining >= 16)
            return _mm_loadu_si128(reinterpret_cast<const __m128i *>(in.p));
        limit = in.remaining;
    }
    alignas(16) unsigned char block[16] = {};
    for (size_t i = 0; i < limit; ++i) {
        unsigned char c = in.p[i];
        if (unsigned(c - '0') > 9)
            break;
        block[i] = c;
    }
    return load16(block);
}

// Number of leading digits of the block, 0 to 16: the string compare marks
// each digit before the block's first NUL (bytes 0x80..0xFF are negative as
// signed bytes and fall outside the range); mask & (~mask - 1) keeps the
// run of set bits that starts at bit 0.
inline unsigned run_length(__m128i block)
{
    __m128i digits = _mm_cmpistrm(load16(vec_digit_range), block,
                                  _SIDD_SBYTE_OPS | _SIDD_CMP_RANGES | _SIDD_UNIT_MASK);
    unsigned mask = unsigned(_mm_movemask_epi8(digits));
    unsigned run = mask & (~mask - 1);
    return run ? 32 - unsigned(__builtin_clz(run)) : 0;
}

// Value of the first n digits of the block, 1 <= n <= 16; below 10^16.
inline uint64_t run_value(__m128i block, unsigned n)
{
    __m128i d = _mm_sub_epi8(block, load16(vec_ascii_zero));
    d = _mm_shuffle_epi8(d, _mm_loadu_si128(reinterpret_cast<const __m128i *>(run_align_controls + n)));
    __m128i pairs = _mm_maddubs_epi16(d, load16(vec_weights_10_1));
    __m128i quads = _mm_madd_epi16(pairs, load16(vec_weights_100_1));
    // Four-digit groups fit signed 16-bit lanes, and 10000 * 9999 + 9999
    // fits a 32-bit lane.
    __m128i eights = _mm_madd_epi16(_mm_packus_epi32(quads, quads), load16(vec_weights_10000_1));
    uint32_t high = uint32_t(_mm_cvtsi128_si32(eights));
    uint32_t low = uint32_t(_mm_extract_epi32(eights, 1));
    return uint64_t(high) * 100000000u + low;
}

consteval unsigned decimal_digits(uint64_t v)
{
    unsigned n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

template <class Shape>
constexpr typename Shape::carrier max_magnitude(bool negative)
{
    return negative ? Shape::max_negative : Shape::max_positive;
}

// The vector parser: front end as the digit loop, then one or two blocks.
struct sixteen_byte_blocks {
    template <class Shape, class Input>
    static typename Shape::result parse(Input in, char **end)
    {
        using carrier = typename Shape::carrier;
        const char *text = reinterpret_cast<const char *>(in.p);
        bool negative = read_sign(in);
        if (in.exhausted())
            return no_number<Shape>(text, end);
        __m128i block = load_block(in);
        unsigned n = run_length(block);
        if (n == 0)
            return no_number<Shape>(text, end);
        uint64_t value = run_value(block, n);
        in.advance(n);

        if constexpr (sizeof(carrier) == 4) {
            // Sixteen digits are below 10^16: one 64-bit comparison decides.
            if (value > max_magnitude<Shape>(negative))
                return saturate<Shape, true>(in, negative, end);
            if (n == 16)
                return accumulate<Shape, true>(carrier(value), in, negative, end);
        } else {
            if (n < 16) {
                store_end(end, in.p);
                return Shape::with_sign(value, negative);
            }
            // Second block: up to `window` more digits complete the type's width
            // (20 digits for 2^64 - 1, 19 for 2^63). With H the first sixteen and
            // L the next k digits, a run of exactly the full width overflows when
            // H > Hmax or H == Hmax and L > Lmax; shorter runs cannot overflow.
            // Unsigned: Hmax = 1844674407370955, Lmax = 1615; signed: Hmax =
            // 9223372036854775, Lmax = 807 (808 after "-").
            constexpr unsigned window = decimal_digits(Shape::max_positive) - 16;
            constexpr uint64_t scale = small_powers_of_ten[window];
            constexpr uint64_t prefix_limit = Shape::max_positive / scale;
            __m128i second = load_block(in);
            unsigned m = run_length(second);
            unsigned k = m < window ? m : window;
            if (k != 0) {
                uint64_t tail = run_value(second, k);
                in.advance(k);
                if (k == window) {
                    uint64_t tail_limit = max_magnitude<Shape>(negative) - prefix_limit * scale;
                    if (value > prefix_limit || (value == prefix_limit && tail > tail_limit))
                        return saturate<Shape, true>(in, negative, end);
                }
                value = value * small_powers_of_ten[k] + tail;
                if (m > window)
                    return accumulate<Shape, true>(value, in, negative, end);
            }
        }
        store_end(end, in.p);
        return Shape::with_sign(carrier(value), negative);
    }
};

using dec_u32 = integer_shape<unsigned int, 10>;
using dec_u64 = integer_shape<unsigned long long, 10>;
using dec_i32 = integer_shape<int, 10>;
using dec_i64 = integer_shape<long long, 10>;

} // namespace
} // namespace zeb

extern "C" {

ZEB_HIDDEN unsigned int zeb_string_to_uint_sse4(const char *text, char **end)
{
    return zeb::parse_terminated<zeb::dec_u32, zeb::sixteen_byte_blocks>(text, end);
}
ZEB_HIDDEN unsigned long long zeb_string_to_uint64_sse4(const char *text, char **end)
{
    return zeb::parse_terminated<zeb::dec_u64, zeb::sixteen_byte_blocks>(text, end);
}
ZEB_HIDDEN int zeb_string_to_int_sse4(const char *text, char **end)
{
    return zeb::parse_terminated<zeb::dec_i32, zeb::sixteen_byte_blocks>(text, end);
}
ZEB_HIDDEN long long zeb_string_to_int64_sse4(const char *text, char **end)
{
    return zeb::parse_terminated<zeb::dec_i64, zeb::sixteen_byte_blocks>(text, end);
}
ZEB_HIDDEN unsigned int zeb_str_to_u_sse4(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<zeb::dec_u32, zeb::sixteen_byte_blocks>(text, count, end);
}
ZEB_HIDDEN unsigned long long zeb_str_to_ull_sse4(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<zeb::dec_u64, zeb::sixteen_byte_blocks>(text, count, end);
}
ZEB_HIDDEN int zeb_str_to_i_sse4(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<zeb::dec_i32, zeb::sixteen_byte_blocks>(text, count, end);
}
ZEB_HIDDEN long long zeb_str_to_ll_sse4(const char *text, size_t count, char **end)
{
    return zeb::parse_counted<zeb::dec_i64, zeb::sixteen_byte_blocks>(text, count, end);
}

} // extern "C"

ZEB_EXPORT_ALIAS(unsigned int, "__ZEB_string_to_uint_sse4", zeb_string_to_uint_sse4, (const char *, char **));
ZEB_EXPORT_ALIAS(unsigned long long, "__ZEB_string_to_uint64_sse4", zeb_string_to_uint64_sse4, (const char *, char **));
ZEB_EXPORT_ALIAS(int, "__ZEB_string_to_int_sse4", zeb_string_to_int_sse4, (const char *, char **));
ZEB_EXPORT_ALIAS(long long, "__ZEB_string_to_int64_sse4", zeb_string_to_int64_sse4, (const char *, char **));
ZEB_EXPORT_ALIAS(unsigned int, "__ZEB_str_to_u_sse4", zeb_str_to_u_sse4, (const char *, size_t, char **));
ZEB_EXPORT_ALIAS(unsigned long long, "__ZEB_str_to_ull_sse4", zeb_str_to_ull_sse4, (const char *, size_t, char **));
ZEB_EXPORT_ALIAS(int, "__ZEB_str_to_i_sse4", zeb_str_to_i_sse4, (const char *, size_t, char **));
ZEB_EXPORT_ALIAS(long long, "__ZEB_str_to_ll_sse4", zeb_str_to_ll_sse4, (const char *, size_t, char **));
