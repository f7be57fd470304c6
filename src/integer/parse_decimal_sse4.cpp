// SSE4.2 variants of the eight decimal parsers (F_sse4, entered through
// F.P), one function per row of ZEB_DECIMAL_PARSERS, from the hidden
// zeb_string_to_uint_sse4 (__ZEB_string_to_uint_sse4) to
// zeb_str_to_ll_sse4. Grammar, results and end pointer are those of the
// generic variants; in addition errno receives ERANGE whenever the result
// saturates.
//
// Where at least eight bytes from the first digit on are counted input, up
// to sixteen digits are classified and converted at once, without a branch
// per digit:
//
//   t = bytes - "0"; a digit where t <= 9 (unsigned); n = leading digits
//   bytes  d0 d1 ... d15 (the run right-aligned, zeros before it)
//   pmaddubsw x (10,1,...)    -> 8 lanes  10*d[2i] + d[2i+1]          <= 99
//   pmaddwd   x (100,1,...)   -> 4 lanes  g0..g3, four digits each    <= 9999
//   packusdw, pmaddwd x (10000,1) -> X0 = 10000*g0 + g1, X1 = 10000*g2 + g3
//   value = X0 * 10^8 + X1    (one 32 x 32 -> 64-bit multiplication)
//
// With sixteen or more bytes left the block is one unaligned load; with 8
// to 15 it is reassembled from two overlapping 8-byte loads, both inside
// the count, and its bytes past the count are zero. Shorter counted texts,
// and all terminated text, take the digit loop of the generic variant
// (compiled here, with ERANGE): in a terminated text a byte may be read
// only once every byte before it is known to be no NUL, so its digits come
// one at a time whatever converts them, and the loop spends two additions
// per digit on that.
//
// After sixteen digits the 64-bit parsers take the 3 or 4 digits that
// complete the type's width with the digit loop; every longer run (beyond
// 16 digits for 32 bits, beyond the width for 64) finishes with the checked
// digit loop from the accumulated prefix, which is exact: it saturates
// exactly when the whole run's value exceeds the limit, so leading zeros
// never count.
//
// In the counted form every count is a count, however large (as in the
// generic variant): the remaining count is only compared and decreased,
// never added to the text pointer, where text + count could wrap.
//
// Letters: t a byte less "0", d0..d15 the digit values of a block, n the
// number of leading digits of the block (its run), g0..g3 groups of four
// digits, X0 and X1 groups of eight, r the bytes left of a counted text, k
// the digits taken after the first sixteen.
#include <immintrin.h>

#include "integer/parse_common.h"

namespace zeb::iparse {
namespace {

alignas(16) constexpr uint8_t vec_ascii_zero[16] = {'0', '0', '0', '0', '0', '0', '0', '0',
                                                     '0', '0', '0', '0', '0', '0', '0', '0'};
alignas(16) constexpr uint8_t vec_nine[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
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

// Counted texts of r bytes, 8 <= r < 16: the pieces p[0..7] and
// p[r-8..r-1], both inside the count, are loaded into the low halves of two
// registers; the second is moved up by r - 8 bytes and the two are ORed.
// Bytes r - 8 .. 7 arrive from both pieces with the same value, bytes from r
// on are zero (no digit). The 16 controls at offset 16 - r (1 to 8) select,
// for output byte i, byte i - (r - 8) of the second piece when that is in
// 0..7, and zero (0x80) otherwise.
alignas(16) constexpr uint8_t tail_shift_controls[24] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0, 1, 2, 3, 4, 5, 6, 7,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

inline __m128i load16(const void *p) { return _mm_load_si128(static_cast<const __m128i *>(p)); }
inline __m128i loadu16(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }


// The block of a counted text of r >= 8 bytes at p: its first 16 bytes, or
// for r < 16 its r bytes followed by zeros. Every byte read is inside the
// count.
inline __m128i load_counted_block(const unsigned char *p, size_t r)
{
    if (r >= 16)
        return loadu16(p);
    __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
    __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + r - 8));
    return _mm_or_si128(first, _mm_shuffle_epi8(last, loadu16(tail_shift_controls + 16 - r)));
}

// Digit values of a block (byte - "0", wrapping for bytes below "0") and the
// number of its leading digits, 0 to 16: a byte is a digit exactly when its
// value is at most 9 as an unsigned byte (min(t, 9) == t); bytes 0x80..0xFF
// and NUL give values from 0xD0 on. The lowest clear bit of the 16-bit digit
// mask, with bit 16 forced clear, ends the run.
struct classified_block {
    __m128i values;
    unsigned run;
};

inline classified_block classify(__m128i block)
{
    __m128i t = _mm_sub_epi8(block, load16(vec_ascii_zero));
    __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(t, load16(vec_nine)), t);
    unsigned mask = unsigned(_mm_movemask_epi8(digits));
    return {t, unsigned(__builtin_ctz(~mask))};
}

// Value of the first n digits of the block's digit values, 1 <= n <= 16;
// below 10^16.
inline uint64_t run_value(__m128i values, unsigned n)
{
    __m128i d = _mm_shuffle_epi8(values, loadu16(run_align_controls + n));
    __m128i pairs = _mm_maddubs_epi16(d, load16(vec_weights_10_1));
    __m128i quads = _mm_madd_epi16(pairs, load16(vec_weights_100_1));
    // Four-digit groups fit signed 16-bit lanes, and 10000 * 9999 + 9999
    // fits a 32-bit lane.
    __m128i eights = _mm_madd_epi16(_mm_packus_epi32(quads, quads), load16(vec_weights_10000_1));
    uint32_t high = uint32_t(_mm_cvtsi128_si32(eights));
    uint32_t low = uint32_t(_mm_extract_epi32(eights, 1));
    // The sum is formed in 32-bit halves (add, carry), which keeps the
    // compiler from widening `low` in a vector register or in memory.
    uint64_t product = uint64_t(high) * 100000000u;
    uint32_t sum_low = uint32_t(product) + low;
    uint32_t sum_high = uint32_t(product >> 32) + (sum_low < low);
    return uint64_t(sum_high) << 32 | sum_low;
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

// The vector parser's digit run: short texts as the generic digit loop,
// blocks where at least eight bytes from the first digit on are counted
// input.
struct sixteen_byte_blocks {
    template <class Shape, bool Negative, class Input>
    static typename Shape::result run(Input in, unsigned first, char **end)
    {
        if constexpr (Input::counted) {
            // in stands after the first digit; the block starts on it.
            if (in.remaining >= 7)
                return blocks<Shape, Negative>(counted_text{in.p - 1, in.remaining + 1}, end);
        }
        return digit_run<Shape, true, Negative>(in, first, end);
    }

    // in: a counted text of at least 8 bytes that starts with a digit. Out
    // of line, entered by a jump: it gets registers of its own, and the
    // short paths of the caller need no GOT register for its constants.
    template <class Shape, bool Negative>
    [[gnu::noinline]] static typename Shape::result blocks(counted_text in, char **end)
    {
        using carrier = typename Shape::carrier;
        constexpr carrier max_magnitude = Negative ? Shape::max_negative : Shape::max_positive;
        classified_block block = classify(load_counted_block(in.p, in.remaining));
        unsigned n = block.run;
        uint64_t value = run_value(block.values, n);
        in.advance(n);

        if constexpr (sizeof(carrier) == 4) {
            // Sixteen digits are below 10^16: one 64-bit comparison decides.
            if (value > max_magnitude)
                return saturate<Shape, true, Negative>(in, end);
            if (n == 16)
                return accumulate<Shape, true, Negative>(carrier(value), in, end);
        } else if (n == 16) {
            // Up to `window` more digits complete the type's width (20 digits
            // for 2^64 - 1, 19 for 2^63); they are few, and the digit loop
            // takes them (32-bit, no branch but the digit test). With `value`
            // the first sixteen and `tail` the next k digits, a run of exactly
            // the full width overflows when value > prefix_limit, or value ==
            // prefix_limit and tail > tail_limit; shorter runs cannot
            // overflow. Unsigned: prefix_limit = 1844674407370955, tail_limit
            // = 1615; signed: prefix_limit = 9223372036854775, tail_limit =
            // 807 (808 after "-"). A digit after the full width goes to the
            // checked loop.
            constexpr unsigned window = decimal_digits(Shape::max_positive) - 16;
            constexpr uint64_t scale = radix_powers<10>.value[window];
            constexpr uint64_t prefix_limit = Shape::max_positive / scale;
            constexpr uint64_t tail_limit = max_magnitude - prefix_limit * scale;
            uint32_t tail = 0;
            unsigned k = take_digits<10, window>(in, tail);
            if (k == window && (value > prefix_limit || (value == prefix_limit && tail > tail_limit)))
                return saturate<Shape, true, Negative>(in, end);
            value = value * radix_powers<10>.value[k] + tail;
            if (k == window)
                return accumulate<Shape, true, Negative>(value, in, end);
        }
        return finish<Shape, Negative>(carrier(value), in.p, end);
    }
};

} // namespace
} // namespace zeb::iparse

#define ZEB_SSE4_PARSER(symbol, base, type, form, radix)                                                 \
    ZEB_STAMP_PARSER(symbol, base, type, form, radix, sse4, "_sse4", zeb::iparse::sixteen_byte_blocks)
ZEB_DECIMAL_PARSERS(ZEB_SSE4_PARSER)
