// SSE4.2 variants of the eight decimal parsers (F_sse4, entered through
// F.P), one function per row of ZEB_DECIMAL_PARSERS, from the hidden
// zeb_string_to_uint_sse4 (__ZEB_string_to_uint_sse4) to
// zeb_str_to_ll_sse4. Grammar, results and end pointer are those of the
// generic variants; in addition errno receives ERANGE whenever the result
// saturates.
//
// Counted form. The count says which bytes may be read, so the first
// sixteen bytes of the numeral (or all of them, when fewer remain) are
// gathered with loads that stay inside the count, classified and converted
// at once; the sign is taken without a branch, and neither the number of
// digits nor the sign decides a branch on the common path:
//
//   gather   r = min(remaining, 16) bytes; bytes from r on are 0 (no digit)
//   t = bytes - "0"; a digit where t <= 9 (unsigned); n = leading digits
//   bytes  d0 d1 ... d15 (the run right-aligned, zeros before it)
//   pmaddubsw x (10,1,...)    -> 8 lanes  10*d[2i] + d[2i+1]          <= 99
//   pmaddwd   x (100,1,...)   -> 4 lanes  g0..g3, four digits each    <= 9999
//   packusdw, pmaddwd x (10000,1) -> X0 = 10000*g0 + g1, X1 = 10000*g2 + g3
//   value = X0 * 10^8 + X1    (one 32 x 32 -> 64-bit multiplication)
//
// The 64-bit parsers classify the up to `window` bytes after the first
// sixteen (4 for u64: twenty digits reach 2^64 - 1; 3 for i64) in a second,
// four-byte vector the same way, and use them only when the first sixteen
// bytes are all digits. The 32-bit parsers need no second block: sixteen
// digits are already far beyond their range.
//
// Terminated form: a byte may be read only once every byte before it is
// known to be no NUL, so its digits come one at a time whatever converts
// them. The sign is taken without a branch, and the digit loop (in 32-bit
// registers, no test but the digit test while the digits cannot overflow)
// is shared by both signs, which are applied at the end with a conditional
// negation.
//
// Runs longer than the window (more than 16 digits for 32 bits, 16 +
// window for 64) finish with the checked digit loop from the accumulated
// prefix, which is exact: it saturates exactly when the whole run's value
// exceeds the limit, so leading zeros never count.
//
// In the counted form every count is a count, however large (as in the
// generic variant): the remaining count is only compared and decreased,
// never added to the text pointer, where text + count could wrap.
//
// Letters: r the bytes left of a counted text after the sign, capped at 16
// (or 16 + window) where said; q = r - 4; t a byte less "0"; d0..d15 the
// digit values of a block; n the number of leading digits of the block (its
// run); m the digits taken after the first sixteen; g0..g3 groups of four
// digits, X0 and X1 groups of eight; H the value of the first sixteen
// digits, L that of the next m.
#include <immintrin.h>

#include <cstring>

#include "integer/parse_common.h"

namespace zeb::iparse {
namespace {

alignas(16) constexpr uint8_t vec_ascii_zero[16] = {'0', '0', '0', '0', '0', '0', '0', '0',
                                                     '0', '0', '0', '0', '0', '0', '0', '0'};
alignas(16) constexpr uint8_t vec_nine[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
alignas(16) constexpr int8_t vec_weights_10_1[16] = {10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1};
alignas(16) constexpr int16_t vec_weights_100_1[8] = {100, 1, 100, 1, 100, 1, 100, 1};
alignas(16) constexpr int16_t vec_weights_10000_1[8] = {10000, 1, 10000, 1, 10000, 1, 10000, 1};

// Shuffle controls that right-align a run of n digits (0 <= n <= 16): the 16
// bytes at offset n select, for output byte i, input byte i - (16 - n) when
// that is >= 0 and zero (control 0x80) otherwise. Bytes at or after n are
// never selected, so whatever follows the run does not need masking.
alignas(16) constexpr uint8_t run_align_controls[32] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Gathering r bytes, 4 <= r <= 16, with four 4-byte loads that stay inside
// them: lane j (bytes 4j .. 4j+3) is loaded from offset o_j = min(4j, q),
// q = r - 4, so the last lane that reaches byte r - 1 ends exactly there.
// Byte i < r of the text then sits in lane j = i / 4 at 4j + i - o_j: for
// 4j <= q that is i itself; otherwise o_j = q < 4j and 0 < i - q < 4. The
// 16 controls of row q put every byte i < r back in place and select zero
// (0x80) for i >= r.
struct gather_table {
    alignas(16) uint8_t control[13][16];
    constexpr gather_table() : control()
    {
        for (unsigned q = 0; q <= 12; ++q) {
            for (unsigned i = 0; i < 16; ++i) {
                unsigned j = i / 4, o = 4 * j < q ? 4 * j : q;
                control[q][i] = uint8_t(i < q + 4 ? 4 * j + i - o : 0x80);
            }
        }
    }
};
constexpr gather_table gather_controls{};

// 10^m for the digits after the first sixteen, m <= 4.
constexpr uint32_t tail_scales[5] = {1, 10, 100, 1000, 10000};

inline __m128i load16(const void *p) { return _mm_load_si128(static_cast<const __m128i *>(p)); }
inline __m128i loadu16(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
inline uint32_t load32(const unsigned char *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The first min(r, 16) bytes of a counted text at p in the first bytes of a
// vector, the rest 0, for r >= 1. Every byte read is inside the count. Up to
// three bytes are read one by one from clamped offsets (a byte past r - 1
// repeats byte r - 1 and is cleared afterwards).
inline __m128i gather(const unsigned char *p, size_t r)
{
    if (r < 4) {
        unsigned last = unsigned(r) - 1;
        unsigned i1 = last < 1 ? last : 1, i2 = last < 2 ? last : 2;
        uint32_t w = p[0] | uint32_t(p[i1]) << 8 | uint32_t(p[i2]) << 16;
        return _mm_cvtsi32_si128(int(w & ((1u << (8 * last + 8)) - 1)));
    }
    unsigned q = (r < 16 ? unsigned(r) : 16) - 4;
    unsigned o1 = q < 4 ? q : 4, o2 = q < 8 ? q : 8;
    __m128i v = _mm_cvtsi32_si128(int(load32(p)));
    v = _mm_insert_epi32(v, int(load32(p + o1)), 1);
    v = _mm_insert_epi32(v, int(load32(p + o2)), 2);
    v = _mm_insert_epi32(v, int(load32(p + q)), 3);
    return _mm_shuffle_epi8(v, load16(gather_controls.control[q]));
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

// The first n digit values right-aligned, combined into 16-bit lanes of two
// digits and 32-bit lanes g0..g3 of four.
inline __m128i four_digit_groups(__m128i values, unsigned n)
{
    __m128i d = _mm_shuffle_epi8(values, loadu16(run_align_controls + n));
    __m128i pairs = _mm_maddubs_epi16(d, load16(vec_weights_10_1));
    return _mm_madd_epi16(pairs, load16(vec_weights_100_1));
}

// Value of the first n digits of the block's digit values, 0 <= n <= 16;
// below 10^16.
inline uint64_t run_value(__m128i values, unsigned n)
{
    __m128i quads = four_digit_groups(values, n);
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

// Sign of a numeral from its first byte: 1 for "+" and "-" ("+" is 0x2B,
// "-" is 0x2D, so c - "+" is 0 or 2 for them alone), 0 otherwise.
inline unsigned sign_length(unsigned c) { return ((c - '+') & ~2u) == 0; }

template <class Shape>
typename Shape::result apply_sign(typename Shape::carrier v, bool negative)
{
    using carrier = typename Shape::carrier;
    // Two's complement negation without a branch: (v ^ -1) + 1 or v.
    carrier flip = carrier(0) - carrier(negative);
    return static_cast<typename Shape::result>((v ^ flip) + carrier(negative));
}

// The largest magnitude of the sign.
template <class Shape>
typename Shape::carrier max_magnitude(bool negative)
{
    if constexpr (Shape::is_signed)
        return Shape::max_positive + typename Shape::carrier(negative);
    else
        return Shape::max_positive;
}

// The cold ends, with the sign as a template parameter again.
template <class Shape, class Input>
[[gnu::noinline, gnu::cold]] typename Shape::result saturate_signed(Input in, bool negative, char **end)
{
    if (negative)
        return saturate<Shape, true, true>(in, end);
    return saturate<Shape, true, false>(in, end);
}

template <class Shape, class Input>
[[gnu::noinline, gnu::cold]] typename Shape::result continue_run(typename Shape::carrier v, Input in,
                                                                  bool negative, char **end)
{
    if (negative)
        return accumulate<Shape, true, true>(v, in, end);
    return accumulate<Shape, true, false>(v, in, end);
}

[[gnu::cold]] inline unsigned no_digits(const char *text, char **end)
{
    store_end(end, bytes_of(text));
    return 0;
}

inline bool is_digit(unsigned char c) { return unsigned(c) - '0' <= 9; }

// ---- counted form --------------------------------------------------------------

template <class Shape>
typename Shape::result parse_counted_sse4(const char *text, size_t count, char **end)
{
    using carrier = typename Shape::carrier;
    const unsigned char *p = bytes_of(text);
    if (count == 0)
        return no_digits(text, end);
    unsigned s = sign_length(p[0]);
    bool negative = p[0] == '-';
    p += s;
    size_t r = count - s;
    if (r == 0)
        return no_digits(text, end);

    classified_block block = classify(gather(p, r));
    unsigned n = block.run;
    uint64_t value = run_value(block.values, n);
    unsigned taken = n;
    bool over, more;

    if constexpr (sizeof(carrier) == 4) {
        // Sixteen digits are below 10^16: one 64-bit comparison decides.
        over = value > max_magnitude<Shape>(negative);
        // A run of sixteen may go on (leading zeros); the byte after it is
        // read only when the count holds it.
        more = n == 16 && r > 16 && is_digit(p[16]);
    } else {
        // Up to `window` more digits complete the type's width (20 digits for
        // 2^64 - 1, 19 for 2^63). They are the bytes p[16 .. w) with
        // w = min(r, 16 + window): the four bytes that end at p + w (w >= 4
        // whenever n can be 16, since then r >= 16) moved down by 20 - w bytes
        // put p[16] first and zeros (no digits) after the last one. For
        // r < 4 the load would leave the count; n is below 16 then and the
        // tail is not used, so a zero word stands in.
        constexpr unsigned window = Shape::max_positive > 0x7FFFFFFFFFFFFFFFull ? 4 : 3;
        over = false;
        unsigned m = 0;
        if (__builtin_expect(n == 16, 0)) {
            size_t w = r < 16 + window ? r : 16 + window;
            __m128i tail = _mm_srl_epi64(_mm_cvtsi32_si128(int(load32(p + w - 4))), _mm_cvtsi32_si128(int(8 * (20 - w))));
            classified_block next = classify(tail);
            m = next.run;
            uint32_t low = uint32_t(_mm_extract_epi32(four_digit_groups(next.values, m), 3));
            uint32_t scale = tail_scales[m];
            uint64_t lo = uint64_t(uint32_t(value)) * scale;
            uint64_t hi = uint64_t(uint32_t(value >> 32)) * scale + (lo >> 32);
            uint64_t v = (hi << 32 | uint32_t(lo)) + low;
            over = (hi >> 32) != 0 || v < low;
            value = v;
        }
        over |= value > max_magnitude<Shape>(negative);
        taken = n + m;
        more = m == window && r > 16 + window && is_digit(p[16 + window]);
    }
    if (__builtin_expect(over, 0))
        return saturate_signed<Shape>(counted_text{p + taken, r - taken}, negative, end);
    if (__builtin_expect(more, 0))
        return continue_run<Shape>(carrier(value), counted_text{p + taken, r - taken}, negative, end);
    store_end(end, taken ? p + taken : bytes_of(text));
    return apply_sign<Shape>(carrier(value), negative);
}

// ---- terminated form -----------------------------------------------------------

// Front end of the terminated form when the first byte is neither a digit
// nor a sign: white space, then one sign. Returns the position of the first
// digit, or null when no digit follows.
[[gnu::noinline]] inline const unsigned char *after_white_space(const unsigned char *p, bool &negative)
{
    p = skip_white_space(p);
    unsigned s = sign_length(*p);
    negative = *p == '-';
    p += s;
    return is_digit(*p) ? p : nullptr;
}

template <class Shape>
typename Shape::result parse_terminated_sse4(const char *text, char **end)
{
    using carrier = typename Shape::carrier;
    const unsigned char *p = bytes_of(text);
    // A sign is no NUL, so the byte after it may be read.
    unsigned s = sign_length(p[0]);
    bool negative = p[0] == '-';
    p += s;
    if (__builtin_expect(!is_digit(*p), 0)) {
        if (s != 0 || !(p = after_white_space(p, negative)))
            return no_digits(text, end);
    }
    // Digits that cannot overflow, in 32-bit registers: 9, then for 32 bits
    // a tenth checked in 64 bits; for 64 bits up to 9 more in a second
    // register joined by one multiplication (18 digits, below 10^18 < 2^63).
    uint32_t high = *p++ - '0';
    unsigned k = 1;
    while (k < 9 && is_digit(*p)) {
        high = high * 10 + (*p++ - '0');
        ++k;
    }
    carrier v = high;
    if constexpr (sizeof(carrier) == 4) {
        // A tenth digit may still fit: 10 * high + d < 2^34 decides in 64
        // bits.
        if (k == 9 && is_digit(*p)) {
            uint64_t w = uint64_t(high) * 10 + (*p++ - '0');
            if (__builtin_expect(w > max_magnitude<Shape>(negative), 0))
                return saturate_signed<Shape>(terminated_text{p}, negative, end);
            v = carrier(w);
        }
    } else {
        if (k == 9 && is_digit(*p)) {
            uint32_t low = *p++ - '0';
            unsigned j = 1;
            while (j < 9 && is_digit(*p)) {
                low = low * 10 + (*p++ - '0');
                ++j;
            }
            v = uint64_t(high) * radix_powers<10>.value[j] + low;
        }
    }
    if (__builtin_expect(is_digit(*p), 0))
        return continue_run<Shape>(v, terminated_text{p}, negative, end);
    store_end(end, p);
    return apply_sign<Shape>(v, negative);
}

} // namespace
} // namespace zeb::iparse

// One row of ZEB_DECIMAL_PARSERS: the hidden zeb_<base>_sse4, exported as
// symbol + "_sse4" as well.
#define ZEB_SSE4_PARSER(symbol, base, type, form, radix)                                                 \
    extern "C" ZEB_HIDDEN type zeb_##base##_sse4 ZEB_PARSER_PARAMS_##form                                \
    {                                                                                                    \
        return zeb::iparse::parse_##form##_sse4<zeb::iparse::integer_shape<type, radix>>(                \
            ZEB_PARSER_ARGS_##form);                                                                     \
    }                                                                                                    \
    ZEB_EXPORT_ALIAS(type, #symbol "_sse4", zeb_##base##_sse4, ZEB_PARSER_PARAMS_##form);
ZEB_DECIMAL_PARSERS(ZEB_SSE4_PARSER)
