// SSE4.2 variants of the eight decimal parsers, one body per row of
// ZEB_DECIMAL_PARSERS, from the hidden zeb_string_to_uint_sse4_core to
// zeb_str_to_ll_sse4_core. A body takes the address of the unit's constant
// block in %eax and the parser's arguments on the stack; the dispatcher F,
// the exported F_sse4 and F.P (parse_dispatch.S) enter it by a jump.
// Grammar, results and end pointer are those of the generic variants; in
// addition errno receives ERANGE whenever the result saturates.
//
// Counted form. The count says which bytes may be read, so the first
// sixteen bytes of the text (or all of them, when fewer are counted) are
// gathered with loads that stay inside the count, classified and converted
// at once. Neither the sign nor the number of digits nor the count (below
// 16) decides a branch: the gather chooses its loads with conditional
// moves, the sign's byte joins the run as a leading zero, and a text
// without digits is a run of length 0.
//
//   gather   r = min(count, 16) bytes; bytes from r on are 0 (no digit)
//   t = bytes - "0"; a digit where t <= 9 (unsigned)
//   taken = s + n: the sign's length and the leading digits after it
//   bytes  d0 d1 ... d15 (the run right-aligned, zeros before it)
//   pmaddubsw x (10,1,...)    -> 8 lanes  10*d[2i] + d[2i+1]          <= 99
//   pmaddwd   x (100,1,...)   -> 4 lanes  g0..g3, four digits each    <= 9999
//   packusdw, pmaddwd x (10000,1) -> X0 = 10000*g0 + g1, X1 = 10000*g2 + g3
//   value = X0 * 10^8 + X1    (pmuludq, paddq)
//
// The 64-bit parsers classify the bytes after the first sixteen (up to
// window + s of them: 4 for u64, as twenty digits reach 2^64 - 1, 3 for
// i64) in a second vector the same way, when the first sixteen bytes are
// all taken. The 32-bit parsers need no second block: sixteen digits are
// already far beyond their range.
//
// Terminated form: a byte may be read only once every byte before it is
// known to be no NUL, so its digits come one at a time whatever converts
// them. The first byte is a digit or a sign that adds nothing, the digit
// loop (in 32-bit registers, no test but the digit test while the digits
// cannot overflow) runs from the second byte for both, and the sign is
// applied at the end with a conditional negation.
//
// Runs longer than the window (more than 16 digits for 32 bits, 16 +
// window for 64) finish with the checked digit loop from the accumulated
// prefix, which is exact: it saturates exactly when the whole run's value
// exceeds the limit, so leading zeros never count.
//
// In the counted form every count is a count, however large (as in the
// generic variant): the count is only compared and decreased, and no
// address is formed from it beyond the last byte that may be read.
//
// Letters: s the sign's length (0 or 1); r the bytes of a counted text,
// capped at 16 where said; q = r - 4; t a byte less "0"; d0..d15 the digit
// values of a block; n the number of leading digits after the sign (the
// run); m the digits taken after the first sixteen bytes; g0..g3 groups of
// four digits, X0 and X1 groups of eight; H the value of the digits of the
// first sixteen bytes, L that of the next m.
#include <immintrin.h>

#include <cstring>

#include "integer/parse_common.h"

namespace zeb::iparse {
namespace {

// Gathering r bytes, 4 <= r < 16, with four 4-byte loads that stay inside
// them: lane j (bytes 4j .. 4j+3) is loaded from offset o_j = min(4j, q),
// q = r - 4, so the last lane that reaches byte r - 1 ends exactly there.
// Byte i < r of the text then sits in lane j = i / 4 at 4j + i - o_j: for
// 4j <= q that is i itself; otherwise o_j = q < 4j and 0 < i - q < 4. The
// 16 controls of row q put every byte i < r back in place and select zero
// (0x80) for i >= r.
//
// Run alignment: the 16 bytes at offset n of run_align select, for output
// byte i, input byte i - (16 - n) when that is >= 0 and zero (control 0x80)
// otherwise, which right-aligns a run of n digits (0 <= n <= 16). Bytes at
// or after n are never selected, so whatever follows the run needs no
// masking. The 16 bytes at offset 32 + n do the same but select zero for
// input byte 0 as well: a run of n bytes whose first is a sign.
//
// Every constant of the unit lives in this one block, which the parsers
// reach through a pointer argument: the dispatchers, which have the GOT
// address at hand already, pass it, and the parsers need no GOT register
// of their own.
struct sse4_constants {
    alignas(16) uint8_t zeros[16];
    alignas(16) uint8_t ascii_zero[16];
    alignas(16) uint8_t nine[16];
    alignas(16) int8_t weights_10_1[16];
    alignas(16) int16_t weights_100_1[8];
    alignas(16) int16_t weights_10000_1[8];
    alignas(16) uint32_t hundred_million[4];
    alignas(16) uint8_t run_align[64];
    alignas(16) uint8_t gather[13][16];
    // 10^k: the digits after the first sixteen bytes (k <= 5) and the
    // second register of the terminated form (k <= 9).
    uint32_t powers_of_ten[10];

    constexpr sse4_constants()
        : zeros(), ascii_zero(), nine(), weights_10_1(), weights_100_1(), weights_10000_1(), hundred_million(),
          run_align(), gather(), powers_of_ten()
    {
        for (unsigned i = 0; i < 16; ++i) {
            ascii_zero[i] = '0';
            nine[i] = 9;
            weights_10_1[i] = i % 2 ? 1 : 10;
            run_align[i] = run_align[32 + i] = 0x80;
            run_align[16 + i] = uint8_t(i);
            run_align[48 + i] = uint8_t(i == 0 ? 0x80 : i);
        }
        for (unsigned i = 0; i < 8; ++i) {
            weights_100_1[i] = i % 2 ? 1 : 100;
            weights_10000_1[i] = i % 2 ? 1 : 10000;
        }
        hundred_million[0] = hundred_million[2] = 100000000;
        for (unsigned q = 0; q <= 12; ++q) {
            for (unsigned i = 0; i < 16; ++i) {
                unsigned j = i / 4, o = 4 * j < q ? 4 * j : q;
                gather[q][i] = uint8_t(i < q + 4 ? 4 * j + i - o : 0x80);
            }
        }
        uint32_t p = 1;
        for (unsigned k = 0; k < 10; ++k, p *= 10)
            powers_of_ten[k] = p;
    }
};

// c ? a : b as a conditional move. The compiler would turn these choices
// into branches on the length of the text, which is exactly what data the
// predictor cannot learn decides.
template <class T>
inline T choose(bool c, T a, T b)
{
    static_assert(sizeof(T) == 4);
    __asm__("testl %2, %2\n\tcmovnel %1, %0" : "+r"(b) : "rm"(a), "r"(unsigned(c)) : "cc");
    return b;
}

inline __m128i load16(const void *p) { return _mm_load_si128(static_cast<const __m128i *>(p)); }
inline __m128i loadu16(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
inline uint32_t load32(const unsigned char *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The first min(r, 16) bytes of a counted text at p in the first bytes of a
// vector, for r >= 1. Every byte read is inside the count. From 16 bytes
// on one load; below, without a branch on r: for r >= 4 the four lanes
// above, and the bytes from r on are 0 (no digit); below 4 the lanes come
// from the constant zeros instead (row 0 of the controls keeps the four
// zeros), and the up to three bytes are read one by one from offsets
// clamped to r - 1 and ORed in: bytes from r on then repeat byte r - 1,
// and the caller bounds the run by r. For r >= 4 those three bytes are
// p[0..2], the lanes' own first bytes.
inline __m128i gather(const sse4_constants *tables, const unsigned char *p, size_t r)
{
    if (r >= 16)
        return loadu16(p);
    bool lanes = r >= 4;
    const unsigned char *base = choose(lanes, p, &tables->zeros[0]);
    unsigned q = choose(lanes, unsigned(r) - 4, 0u);
    unsigned o1 = q < 4 ? q : 4, o2 = q < 8 ? q : 8;
    __m128i v = _mm_cvtsi32_si128(int(load32(base)));
    v = _mm_insert_epi32(v, int(load32(base + o1)), 1);
    v = _mm_insert_epi32(v, int(load32(base + o2)), 2);
    v = _mm_insert_epi32(v, int(load32(base + q)), 3);
    v = _mm_shuffle_epi8(v, load16(tables->gather[q]));
    unsigned last = unsigned(r) - 1;
    unsigned i1 = last < 1 ? last : 1, i2 = last < 2 ? last : 2;
    __m128i w = _mm_insert_epi8(_mm_insert_epi8(_mm_cvtsi32_si128(p[0]), p[i1], 1), p[i2], 2);
    return _mm_or_si128(v, w);
}

// Digit values of a block (byte - "0", wrapping for bytes below "0") and the
// number of its leading digits, 0 to 16: a byte is a digit exactly when its
// value is at most 9 as an unsigned byte (min(t, 9) == t); bytes 0x80..0xFF
// and NUL give values from 0xD0 on. The lowest clear bit of the 16-bit digit
// mask, with bit 16 forced clear, ends the run.
struct classified_block {
    __m128i values;
    unsigned mask;
    unsigned run;
};

inline classified_block classify(const sse4_constants *tables, __m128i block)
{
    __m128i t = _mm_sub_epi8(block, load16(tables->ascii_zero));
    __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(t, load16(tables->nine)), t);
    unsigned mask = unsigned(_mm_movemask_epi8(digits));
    return {t, mask, unsigned(__builtin_ctz(~mask))};
}

// The first n digit values right-aligned, the first of them cleared when
// `signed_run` is 1, combined into 16-bit lanes of two digits and 32-bit
// lanes g0..g3 of four.
inline __m128i four_digit_groups(const sse4_constants *tables, __m128i values, unsigned n, unsigned signed_run)
{
    __m128i d = _mm_shuffle_epi8(values, loadu16(tables->run_align + 32 * signed_run + n));
    __m128i pairs = _mm_maddubs_epi16(d, load16(tables->weights_10_1));
    return _mm_madd_epi16(pairs, load16(tables->weights_100_1));
}

// Value of the first n digit values of the block, 0 <= n <= 16, the first
// of them taken as 0 when `signed_run` is 1; below 10^16.
inline uint64_t run_value(const sse4_constants *tables, __m128i values, unsigned n, unsigned signed_run = 0)
{
    __m128i quads = four_digit_groups(tables, values, n, signed_run);
    // Four-digit groups fit signed 16-bit lanes, and 10000 * 9999 + 9999
    // fits a 32-bit lane.
    __m128i eights = _mm_madd_epi16(_mm_packus_epi32(quads, quads), load16(tables->weights_10000_1));
    // X0 * 10^8 + X1 in the low 64-bit lane: X0 is its low half, X1 its
    // high half moved down.
    __m128i sum = _mm_add_epi64(_mm_mul_epu32(eights, load16(tables->hundred_million)), _mm_srli_epi64(eights, 32));
    return uint64_t(uint32_t(_mm_extract_epi32(sum, 1))) << 32 | uint32_t(_mm_cvtsi128_si32(sum));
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

// The cold ends, which report ERANGE, with the sign as a template parameter
// again.
template <class Shape, class Input>
[[gnu::noinline, gnu::cold]] typename Shape::result saturate_reporting(Input in, bool negative, char **end)
{
    if (negative)
        return saturate<Shape, true, true>(in, end);
    return saturate<Shape, true, false>(in, end);
}

template <class Shape, class Input>
[[gnu::noinline, gnu::cold]] typename Shape::result accumulate_reporting(typename Shape::carrier v, Input in,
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

// The block is gathered from the text itself, so that its loads do not wait
// for the sign: with s the sign's length, the run starts at bit s of the
// digit mask and may hold 16 - s digits; n = 0 is the text without digits.
template <class Shape>
[[gnu::always_inline]] inline typename Shape::result parse_counted_sse4(const sse4_constants *tables, const char *text,
                                                                         size_t count, char **end)
{
    using carrier = typename Shape::carrier;
    const unsigned char *p = bytes_of(text);
    if (count == 0)
        return no_digits(text, end);
    unsigned s = sign_length(p[0]);
    bool negative = p[0] == '-';
    classified_block block = classify(tables, gather(tables, p, count));
    // The sign's byte counts as a leading zero: its mask bit is set and its
    // value is not selected, so that the run of `taken` = s + n bytes starts
    // at the text. The run ends at the first non-digit or at the count (bit
    // min(count, 16) of the complement; bit 16 is set in it anyway).
    unsigned bound = count < 16 ? unsigned(count) : 16;
    unsigned taken = unsigned(__builtin_ctz(~(block.mask | s) | 1u << bound));
    uint64_t value = run_value(tables, block.values, taken, s);
    bool over, more;

    if constexpr (sizeof(carrier) == 4) {
        // Sixteen digits are below 10^16: one 64-bit comparison decides.
        over = value > max_magnitude<Shape>(negative);
        // A run that fills the block may go on (leading zeros); the byte
        // after it is read only when the count holds it.
        more = taken == 16 && count > 16 && is_digit(p[16]);
    } else {
        // The digits after the block complete the type's width (20 digits
        // for 2^64 - 1, 19 for 2^63), up to window + s of them: the bytes
        // p[16 .. w) with w = min(count, 16 + window + s) <= 21. The eight
        // bytes that end at p + w (w >= 16 here), moved down by 24 - w
        // bytes, put p[16] first and zeros (no digits) after the last one.
        constexpr unsigned window = Shape::max_positive > 0x7FFFFFFFFFFFFFFFull ? 4 : 3;
        unsigned n = taken - s;
        over = false;
        unsigned m = 0;
        if (__builtin_expect(taken == 16, 0)) {
            size_t w = count < 16 + window + s ? count : 16 + window + s;
            __m128i tail = _mm_srl_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + w - 8)),
                                         _mm_cvtsi32_si128(int(8 * (24 - w))));
            classified_block next = classify(tables, tail);
            m = next.run;
            uint32_t low = uint32_t(run_value(tables, next.values, m));
            // H * 10^m + L with H < 10^16 and 10^m <= 10^5 is below 10^21:
            // formed in 32-bit pieces, anything above 64 bits marks an
            // overflow (only possible for twenty digits and more).
            uint32_t scale = tables->powers_of_ten[m];
            uint64_t lo = uint64_t(uint32_t(value)) * scale;
            uint64_t hi = uint64_t(uint32_t(value >> 32)) * scale + (lo >> 32);
            uint64_t v = (hi << 32 | uint32_t(lo)) + low;
            over = (hi >> 32) != 0 || v < low;
            value = v;
        }
        over |= value > max_magnitude<Shape>(negative);
        more = n + m == 16 + window && count > taken + m && is_digit(p[taken + m]);
        taken += m;
    }
    if (__builtin_expect(over, 0))
        return saturate_reporting<Shape>(counted_text{p + taken, count - taken}, negative, end);
    if (__builtin_expect(more, 0))
        return accumulate_reporting<Shape>(carrier(value), counted_text{p + taken, count - taken}, negative, end);
    store_end(end, taken != s ? p + taken : p);
    return apply_sign<Shape>(carrier(value), negative);
}

// ---- terminated form -----------------------------------------------------------

// The number from p on, whose first byte is a digit or a sign (so no NUL,
// and the byte after it may be read). The sign takes no branch and delays
// no load: the first byte is the value's first digit or a sign that adds
// nothing, and the digits that follow are read from p + 1 on either way;
// a sign without a digit after it is no number.
//
// Digits that cannot overflow, in 32-bit registers: the first byte and 8
// more, then for 32 bits one checked in 64 bits; for 64 bits up to 9 more in a
// second register joined by one multiplication (18 digits, below
// 10^18 < 2^63). Longer runs go on in the checked loop.
template <class Shape>
[[gnu::always_inline]] inline typename Shape::result terminated_run(const sse4_constants *tables,
                                                                     const unsigned char *p, const char *text,
                                                                     char **end)
{
    using carrier = typename Shape::carrier;
    (void)tables;
    unsigned first = p[0] - '0';
    bool digit = first <= 9;
    bool negative = p[0] == '-';
    uint32_t high = digit ? first : 0;
    ++p;
    unsigned k = 0;
    while (k < 8 && is_digit(p[k])) {
        high = high * 10 + (p[k] - '0');
        ++k;
    }
    if (__builtin_expect(!digit && k == 0, 0))
        return no_digits(text, end);
    p += k;
    carrier v = high;
    if constexpr (sizeof(carrier) == 4) {
        // One more digit may still fit: 10 * high + d < 2^34 decides in 64
        // bits.
        if (k == 8 && is_digit(*p)) {
            uint64_t w = uint64_t(high) * 10 + (*p++ - '0');
            if (__builtin_expect(w > max_magnitude<Shape>(negative), 0))
                return saturate_reporting<Shape>(terminated_text{p}, negative, end);
            v = carrier(w);
        }
    } else {
        if (k == 8 && is_digit(*p)) {
            uint32_t low = *p++ - '0';
            unsigned j = 1;
            while (j < 9 && is_digit(*p)) {
                low = low * 10 + (*p++ - '0');
                ++j;
            }
            v = uint64_t(high) * tables->powers_of_ten[j] + low;
        }
    }
    if (__builtin_expect(is_digit(*p), 0))
        return accumulate_reporting<Shape>(v, terminated_text{p}, negative, end);
    store_end(end, p);
    return apply_sign<Shape>(v, negative);
}

// A text that starts with neither a digit nor a sign: white space (the
// locale's), then the number, if any.
template <class Shape>
[[gnu::noinline, gnu::cold]] typename Shape::result terminated_after_space(const sse4_constants *tables,
                                                                            const char *text, char **end)
{
    const unsigned char *p = skip_white_space(bytes_of(text));
    if (!is_digit(*p) && sign_length(*p) == 0)
        return no_digits(text, end);
    return terminated_run<Shape>(tables, p, text, end);
}

template <class Shape>
[[gnu::always_inline]] inline typename Shape::result parse_terminated_sse4(const sse4_constants *tables, const char *text,
                                                                            char **end)
{
    unsigned c = bytes_of(text)[0];
    if (__builtin_expect(!is_digit(c) && sign_length(c) == 0, 0))
        return terminated_after_space<Shape>(tables, text, end);
    return terminated_run<Shape>(tables, bytes_of(text), text, end);
}

} // namespace
} // namespace zeb::iparse

extern "C" ZEB_HIDDEN constexpr zeb::iparse::sse4_constants zeb_parse_sse4_constants{};

// One row of ZEB_DECIMAL_PARSERS: the hidden zeb_<base>_sse4_core, which
// takes the address of zeb_parse_sse4_constants in %eax and the parser's
// own arguments on the stack as usual. The exported F_sse4 and F.P, and the
// dispatcher F, load that address and jump here (parse_dispatch.S).
#define ZEB_SSE4_PARAMS_terminated (const zeb::iparse::sse4_constants *tables, const char *text, char **end)
#define ZEB_SSE4_PARAMS_counted (const zeb::iparse::sse4_constants *tables, const char *text, size_t count, char **end)
#define ZEB_SSE4_PARSER(symbol, base, type, form, radix)                                                 \
    extern "C" ZEB_HIDDEN __attribute__((regparm(1))) type zeb_##base##_sse4_core ZEB_SSE4_PARAMS_##form \
    {                                                                                                    \
        return zeb::iparse::parse_##form##_sse4<zeb::iparse::integer_shape<type, radix>>(                \
            tables, ZEB_PARSER_ARGS_##form);                                                                  \
    }
ZEB_DECIMAL_PARSERS(ZEB_SSE4_PARSER)
