// SSE4.2 variant of the 64-bit decimal integer formatters, past their
// assembly entry (format_decimal32.S), which hands the values of the 32-bit
// type to the 32-bit formatters: the terminated forms get here with
// magnitudes from 2^31 on, the counted ones (whose smaller magnitudes would
// store bytes after the NUL) from 10^6 on. The magnitude is split into a top
// part and a block of two 8-digit groups, and the block's 16 digits are
// computed at once in a 128-bit register. The visible result equals the
// generic variant's, with one exception kept on purpose: the counted forms
// with 7 to 14 digits also store the block bytes that follow the NUL, inside
// the size (see store_block).
//
// Letters: x an 8-digit group, v a 4-digit value (half a group), q and r a
// quotient and its remainder, m a multiplier, s and k shifts, n the number
// of significant block digits, p the position of the block's first
// significant digit, room the bytes that remain in the buffer.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "frame/export.h"

#include "integer/format_common.h"

using namespace zeb::ifmt;

namespace {

// Powers-of-ten quotients of a 4-digit value v held four times, as 4v, in
// 16-bit lanes: mulhi(4v, m) then mulhi(., 2^s) gives floor(v * m / 2^k) with
//   v / 1000: m = 8389  = ceil(2^23 / 1000), s = 7  (k = 23; excess 392,
//             exact for v < 2^23 / 392 = 21399)
//   v / 100:  m = 5243  = ceil(2^19 / 100),  s = 11 (k = 19; excess 12,
//             exact for v < 43690)
//   v / 10:   m = 13108 = ceil(2^17 / 10),   s = 13 (k = 17; excess 8,
//             exact for v < 16384)
//   v / 1:    m = 32768, s = 15 (4v * 2^15 >> 16 = 2v, 2v * 2^15 >> 16 = v)
// (nested floors of divisions by integers equal the single floor). The lanes
// therefore hold a, ab, abc, abcd for v = abcd; 4v <= 39996 fits in 16 bits.
alignas(16) constexpr uint16_t quotient_multipliers[8] = {8389, 5243, 13108, 32768,
                                                           8389, 5243, 13108, 32768};
alignas(16) constexpr uint16_t quotient_shifts[8] = {1 << 7, 1 << 11, 1 << 13, 1 << 15,
                                                     1 << 7, 1 << 11, 1 << 13, 1 << 15};

// pshufb patterns that spread the 16-bit lanes (q, r) of one 8-digit group
// (its two 4-digit halves, already multiplied by 4) over four lanes each:
// the first for the group in 16-bit lanes 0, 1, the second for lanes 4, 5.
alignas(16) constexpr uint8_t spread_group_0[16] = {0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3};
alignas(16) constexpr uint8_t spread_group_1[16] = {8, 9, 8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11};

// Byte-shift patterns: the 16 bytes at shift_pattern + p make pshufb move a
// block p bytes toward its start. Positions that run past the block take
// byte 0, which is the character '0' whenever p > 0 (a leading zero). Entry
// 24 is only reached at position 15 with p = 9, the shift of a 7-digit
// magnitude in a 16-digit block: it yields 0. Entries 25..31 pad the loads
// of the counted tail store (store_block), whose upper half is never stored.
alignas(16) constexpr uint8_t shift_pattern[32] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

// x / 10^4 = x * 3518437209 >> 45 for x < 2^45 / 1168 (3518437209 =
// ceil(2^45 / 10^4), excess 1168), which covers every 8-digit group.
constexpr uint32_t div10000_multiplier = 3518437209u;

inline __m128i load(const void *p) { return _mm_load_si128(static_cast<const __m128i *>(p)); }

// Digit values (0..9) of the 8-digit groups in 32-bit lanes 0 and 2 of x,
// most significant first: bytes 0..7 from lane 0, bytes 8..15 from lane 2.
inline __m128i block_digits(__m128i x)
{
    __m128i q = _mm_srli_epi64(_mm_mul_epu32(x, _mm_set1_epi32(div10000_multiplier)), 45);
    __m128i r = _mm_sub_epi32(x, _mm_mul_epu32(q, _mm_set1_epi32(10000)));
    // 16-bit lanes: 4q, 4r of the first group in lanes 0, 1; of the second in 4, 5.
    __m128i halves = _mm_slli_epi16(_mm_or_si128(q, _mm_slli_epi64(r, 16)), 2);
    auto digits_of = [](__m128i spread) {
        __m128i quotients = _mm_mulhi_epu16(_mm_mulhi_epu16(spread, load(quotient_multipliers)),
                                            load(quotient_shifts));
        // a, ab, abc, abcd minus 0, a0, ab0, abc0: the digits a, b, c, d.
        __m128i tens = _mm_slli_epi64(_mm_mullo_epi16(quotients, _mm_set1_epi16(10)), 16);
        return _mm_sub_epi16(quotients, tens);
    };
    __m128i first = digits_of(_mm_shuffle_epi8(halves, load(spread_group_0)));
    __m128i second = digits_of(_mm_shuffle_epi8(halves, load(spread_group_1)));
    return _mm_packus_epi16(first, second);
}

inline void store8(char *p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i *>(p), v); }

// Stores the block of n significant digits (characters in `chars`, the
// same block moved to its first digit in `text`) at out, where room > n bytes
// remain, and the NUL after it. Every store lies below out + room.
//   counted: min(room, 16) bytes of `text`, so the bytes after the NUL are
//   stored too: '0' (leftover leading zeros), and 0 at position 15 for a
//   7-digit magnitude (entry 24 of shift_pattern).
//   terminated: exactly the n digits, by two overlapping stores (n >= 10,
//   as the magnitude is at least 2^31).
template <class Shape>
inline void store_block(char *out, size_t room, int n, int p, __m128i chars, __m128i text)
{
    if constexpr (Shape::counted) {
        if (room >= 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), text);
        } else {
            // 7 <= n < room < 16: bytes [0, 8) and [room - 8, room) of the shifted block.
            __m128i tail = _mm_shuffle_epi8(chars, _mm_loadu_si128(reinterpret_cast<const __m128i *>(
                                                       shift_pattern + p + room - 8)));
            store8(out, text);
            store8(out + room - 8, tail);
        }
    } else {
        // The last 8 digits are the upper half of the unshifted block.
        store8(out, text);
        store8(out + n - 8, _mm_unpackhi_epi64(chars, chars));
    }
    out[n] = '\0';
}

template <class Shape>
int format_blocks(char *buffer, size_t size, typename Shape::value_type value)
{
    // A 64-bit argument is taken into a pair of general registers first.
    // Otherwise GCC may load it with one 8-byte vector load, which the
    // store-to-load forwarding from the caller's two 4-byte pushes cannot
    // serve (a stall of a dozen cycles).
    __asm__("" : "+A"(value));
    auto [negative, magnitude] = sign_and_magnitude(value);

    digit_groups g = split_groups(magnitude);
    __m128i digits = block_digits(_mm_set_epi32(0, static_cast<int>(g.low8), 0, static_cast<int>(g.high8)));
    uint32_t top = g.top;

    // Without a top part the block starts at its first non-zero digit p
    // (p <= 9, as the magnitude has at least 7 digits).
    int top_digits = 0, p = 0;
    if (top != 0)
        top_digits = count_digits(top);
    else
        p = __builtin_ctz(~_mm_movemask_epi8(_mm_cmpeq_epi8(digits, _mm_setzero_si128())));
    int n = 16 - p;
    int length = negative + top_digits + n;

    __m128i chars = _mm_add_epi8(digits, _mm_set1_epi8('0'));
    __m128i text = _mm_shuffle_epi8(chars, _mm_loadu_si128(reinterpret_cast<const __m128i *>(shift_pattern + p)));
    // The sign is captured by an init-capture: a structured binding itself
    // cannot be named inside a lambda by every compiler we build with.
    auto render_head = [&, negative = negative](char *out) {
        if (negative)
            *out++ = '-';
        if (top_digits != 0)
            put_digits(out, top, top_digits);
        return out + top_digits;
    };
    if (size > static_cast<size_t>(length)) {
        char *out = render_head(buffer);
        store_block<Shape>(out, size - (out - buffer), n, p, chars, text);
    } else if (size != 0) {
        alignas(16) char whole[32];
        char *out = render_head(whole);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), text);
        put_truncated<Shape>(buffer, size, whole);
    }
    return length;
}

} // namespace

#define ZEB_SSE4_WIDE(symbol, base, type, form, is_signed, base32)                                    \
    ZEB_DEFINE_DECIMAL_FORMATTER_WIDE(base, type, form, sse4, format_blocks)
ZEB_INTEGER_FORMATTERS_64(ZEB_SSE4_WIDE)
