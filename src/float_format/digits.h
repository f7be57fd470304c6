// The digit writer of the binary32 and binary64 formatters: a digit string
// S = A * 10^9 + B (A, B < 10^9; letters as in NOTATION, conversion.h) as
// ASCII text in the formatters' scratch (output.h).
//
// The wide writer (digit_text) turns S into its eighteen ASCII digits at once:
// the first sixteen in an SSE2 vector, the last two in a word; the layouts
// place them with 16-byte stores and put the decimal point into the vector by
// a byte blend, so no step depends on the number of digits. The group writer
// (digit_groups) reads three-digit groups from __binary_to_string_htu_tbl and
// writes them by 32-bit stores.
//
// Both write bytes beyond the text that a later store or the end of the text
// makes meaningless, so digits are written into the formatters' scratch
// (output.h), never straight into the caller's buffer.
#pragma once

#include <bit>
#include <cstdint>
#include <emmintrin.h>

#include "float_format/generated/binary_to_string_htu.h"

namespace zeb::ffmt {

// A rounded digit string: S = A * 10^9 + B (A, B < 10^9), whose first digit
// is not 0 (unless S = 0, the %f result 0), X the decimal exponent of that
// digit.
struct digit_string {
    uint32_t A, B;
    int X;
};

inline void store32(char *p, uint32_t v) { __builtin_memcpy(p, &v, 4); }
inline void store16(char *p, uint16_t v) { __builtin_memcpy(p, &v, 2); }

// The three ASCII digits of an entry t of __binary_to_string_htu_tbl in the
// low three bytes of a word, first digit lowest: (t & 0xFF) * 0x10010 holds
// the tens nibble at bits 8..11 and the units nibble at bits 16..19 (its
// other copies of them, at bits 4..7 and 20..23, are masked off; no sums
// overlap), the hundreds are t >> 8, and every nibble is at most 9, so OR
// with 0x30 is '0' + digit.
inline uint32_t ascii3(uint32_t t) { return (((t & 0xFF) * 0x10010u) & 0x0F0F00u) | (t >> 8) | 0x303030u; }

// Digit words and table entries of groups 0..5 (group 0 the first three
// digits of S).
struct digit_groups {
    uint32_t word[6];
    uint32_t entry[6];
};

// Groups first..first + 2 from v < 10^9 (three 32-bit divisions by
// constants, which become multiplications).
inline void put_groups9(digit_groups &g, int first, uint32_t v)
{
    uint32_t a = v / 1000000, r = v - a * 1000000;
    uint32_t b = r / 1000, c = r - b * 1000;
    g.entry[first] = __binary_to_string_htu_tbl[a];
    g.entry[first + 1] = __binary_to_string_htu_tbl[b];
    g.entry[first + 2] = __binary_to_string_htu_tbl[c];
    for (int i = first; i < first + 3; ++i)
        g.word[i] = ascii3(g.entry[i]);
}

// The groups of S = A * 10^9 + B; `groups` is 3 when only the first nine
// digits are written (B is then 0), otherwise 6.
inline digit_groups split_digits(uint32_t A, uint32_t B, int groups)
{
    digit_groups g;
    put_groups9(g, 0, A);
    if (groups > 3)
        put_groups9(g, 3, B);
    return g;
}

// Digits up to the last nonzero one among the nine of v (v != 0), from its
// table entries e0, e1, e2: the first eight digits are the nibbles of
// e0 << 20 | e1 << 8 | e2 >> 4, whose trailing zero bits count four per zero
// digit.
inline int significant_count9(uint32_t e0, uint32_t e1, uint32_t e2)
{
    if (e2 & 15)
        return 9;
    return 8 - (std::countr_zero((e0 << 20) | (e1 << 8) | (e2 >> 4)) >> 2);
}

// Digits of S up to its last nonzero one (S's first digit is not 0).
inline int significant_count(const digit_groups &g, uint32_t B)
{
    if (B != 0)
        return 9 + significant_count9(g.entry[3], g.entry[4], g.entry[5]);
    return significant_count9(g.entry[0], g.entry[1], g.entry[2]);
}

// Writes the groups at p with a point after digit X (0 <= X <= 17; X = 18
// for no point): the group holding digit X gets the point inside its word,
// later groups move one place on. Writes up to 3 * groups + 1 bytes.
inline void put_groups(char *p, const digit_groups &g, int groups, int X)
{
    int with_point = X / 3;
    for (int j = 0; j < groups; ++j)
        store32(p + 3 * j + (static_cast<uint32_t>(with_point - j) >> 31), g.word[j]);
    if (with_point < groups) {
        // That group's word again, with the point: its digits up to X, '.',
        // and its rest one place on (4 bytes, as far as the next group).
        uint32_t b = static_cast<uint32_t>(X + 1 - 3 * with_point); // the point's byte: 1..3
        uint32_t low = (1u << (8 * b)) - 1, w = g.word[with_point];
        store32(p + 3 * with_point, (w & low) | (uint32_t{'.'} << (8 * b)) | ((w & ~low) << 8));
    }
}

// e+XX or e+XXX (|X| < 1000): 'e' and the sign by one store, then the
// exponent's digits from __binary_to_string_exponent_tbl by a second one
// (6 bytes written). '-' is '+' + 2.
inline char *put_exponent(char *p, int X)
{
    uint32_t negative = static_cast<uint32_t>(X) >> 31;
    uint32_t a = static_cast<uint32_t>(negative ? -X : X);
    store16(p, static_cast<uint16_t>('e' | (('+' + 2 * negative) << 8)));
    store32(p + 2, __binary_to_string_exponent_tbl[a]);
    return p + 4 + (a >= 100);
}

// ---------------------------------------------------------------------------
// The wide writer.

// The eighteen digits of S in ASCII: d0..d15 in bytes 0..15 of head, d16 and
// d17 in bytes 0 and 1 of tail.
struct digit_text {
    __m128i head;
    uint32_t tail;
};

inline void store128(char *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// The sixteen ASCII digits of hi * 10^8 + lo (hi, lo < 10^8), first digit in
// byte 0. Every step is exact for its range (checked for every input by the
// generator test):
//   x / 10^4 = x * 0xD1B71759 >> 45 for x < 10^8 (32 x 32-bit products),
//   n / 100 = n * 5243 >> 19 for n < 10^4, y / 10 = y * 6554 >> 16 for
//   y < 100 (16-bit products).
// The four-digit numbers land in the 32-bit lanes in text order, their
// two-digit halves in the 16-bit lanes, and the digits in the bytes.
// A 16-bit lane constant kept whole, so that a product by it stays one
// pmullw instead of a chain of shifts and additions.
inline __m128i lanes16(short c)
{
    __m128i v = _mm_set1_epi16(c);
    __asm__("" : "+x"(v));
    return v;
}

inline __m128i ascii16(uint32_t hi, uint32_t lo)
{
    __m128i v = _mm_unpacklo_epi64(_mm_cvtsi32_si128(static_cast<int>(hi)), _mm_cvtsi32_si128(static_cast<int>(lo)));
    __m128i q = _mm_srli_epi64(_mm_mul_epu32(v, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
    __m128i r = _mm_sub_epi32(v, _mm_mul_epu32(q, _mm_set1_epi32(10000)));
    __m128i fours = _mm_or_si128(q, _mm_slli_epi64(r, 32));
    __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(fours, _mm_set1_epi16(5243)), 3);
    __m128i rest = _mm_sub_epi16(fours, _mm_mullo_epi16(hundreds, lanes16(100)));
    __m128i twos = _mm_or_si128(hundreds, _mm_slli_epi32(rest, 16));
    __m128i tens = _mm_mulhi_epu16(twos, _mm_set1_epi16(6554));
    __m128i units = _mm_sub_epi16(twos, _mm_mullo_epi16(tens, lanes16(10)));
    return _mm_or_si128(_mm_or_si128(tens, _mm_slli_epi16(units, 8)), _mm_set1_epi8('0'));
}

// S = A * 10^9 + B as text; `wide` false promises B = 0 (at most nine
// digits kept). S / 100 = (A div 10) * 10^8 + (A mod 10) * 10^7 + B div 100.
inline digit_text to_digit_text(uint32_t A, uint32_t B, bool wide)
{
    uint32_t hi = A / 10;
    uint32_t lo = (A - hi * 10) * 10000000u;
    uint32_t tail = 0x3030;
    if (wide) {
        uint32_t b = B / 100, t = B - b * 100;
        uint32_t t10 = t / 10;
        lo += b;
        tail |= t10 | ((t - t10 * 10) << 8);
    }
    return {ascii16(hi, lo), tail};
}

// Digits of S up to its last nonzero one (d0 is not '0').
inline int count_significant(const digit_text &d)
{
    uint32_t zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(d.head, _mm_set1_epi8('0'))));
    int count = 32 - std::countl_zero(~zeros & 0xFFFFu);
    count = (d.tail & 0xFF) != '0' ? 17 : count;
    return (d.tail >> 8) != '0' ? 18 : count;
}

// d0, '.', d1..d17 at p: the mantissa of the exponent layout (19 bytes).
inline void put_mantissa(char *p, const digit_text &d)
{
    store128(p + 1, d.head);
    store16(p + 17, static_cast<uint16_t>(d.tail));
    uint32_t first = static_cast<uint32_t>(_mm_cvtsi128_si32(d.head)) & 0xFF;
    store16(p, static_cast<uint16_t>(first | (uint32_t{'.'} << 8)));
}

// Byte i of these is i - 1 and i - 2: a byte compare with X (0..14) marks
// the bytes i <= X (the integer digits) and i <= X + 1 (they and the point).
alignas(16) inline constexpr int8_t byte_index_less1[16] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
alignas(16) inline constexpr int8_t byte_index_less2[16] = {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

inline __m128i load128(const int8_t *p) { return _mm_load_si128(reinterpret_cast<const __m128i *>(p)); }

// d0..dX, '.', d(X+1)..d17 at p (0 <= X <= 17; 20 bytes): the fixed layout
// with X + 1 integer digits. For X <= 14 the point falls inside the vector:
// its bytes up to X stay, the point follows, and the rest is the vector moved
// one byte on (whose d15 is stored first, by the vector at p + 1).
inline void put_fixed_digits(char *p, const digit_text &d, int X)
{
    if (X < 15) [[likely]] {
        store128(p + 1, d.head);
        store16(p + 17, static_cast<uint16_t>(d.tail));
        __m128i x = _mm_set1_epi8(static_cast<char>(X));
        __m128i integer = _mm_cmpgt_epi8(x, load128(byte_index_less1));
        __m128i with_point = _mm_cmpgt_epi8(x, load128(byte_index_less2));
        __m128i moved = _mm_andnot_si128(with_point, _mm_slli_si128(d.head, 1));
        __m128i point = _mm_and_si128(_mm_xor_si128(integer, with_point), _mm_set1_epi8('.'));
        store128(p, _mm_or_si128(_mm_or_si128(_mm_and_si128(d.head, integer), moved), point));
        return;
    }
    // The point after d15, d16 or d17 (byte 0, 1 or 2 of the tail's word).
    store128(p, d.head);
    uint32_t b = static_cast<uint32_t>(X - 15), low = (1u << (8 * b)) - 1;
    store32(p + 16, (d.tail & low) | (uint32_t{'.'} << (8 * b)) | ((d.tail & ~low) << 8));
}

// "0.", -X - 1 zeros (at most 6) and the digits at p (X < 0). Returns the
// position of d0.
inline char *put_small_fixed_digits(char *p, const digit_text &d, int X)
{
    store32(p, 0x30302E30u);     // "0.00"
    store32(p + 4, 0x30303030u); // "0000"
    char *first = p + 1 - X;
    store128(first, d.head);
    store16(first + 16, static_cast<uint16_t>(d.tail));
    return first;
}

} // namespace zeb::ffmt
