// The digit writer of the binary32 and binary64 formatters: a digit string
// S = A * 10^9 + B (A, B < 10^9; letters as in NOTATION, conversion.h) as up
// to six groups of three ASCII digits, read from
// __binary_to_string_ascii3_tbl and written by one 32-bit store per group,
// with the decimal point placed inside the store of its group.
//
// A group's store writes a fourth byte that the next store or the end of the
// text overwrites, so digits are written into the formatters' scratch
// (output.h), never straight into the caller's buffer.
#pragma once

#include <bit>
#include <cstdint>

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

// Digit words of groups 0..5 (group 0 the first three digits of S), entries
// of __binary_to_string_ascii3_tbl: three ASCII digits and, in the top byte,
// the group's digits up to its last nonzero one (a store of a word writes
// that byte as a fourth, which the next store or the end of the text
// overwrites).
struct digit_groups {
    uint32_t word[6];
};

// Groups first..first + 2 from v < 10^9 (two 32-bit divisions by
// constants, which become multiplications).
inline void put_groups9(digit_groups &g, int first, uint32_t v)
{
    uint32_t a = v / 1000000, r = v - a * 1000000;
    uint32_t b = r / 1000, c = r - b * 1000;
    g.word[first] = __binary_to_string_ascii3_tbl[a];
    g.word[first + 1] = __binary_to_string_ascii3_tbl[b];
    g.word[first + 2] = __binary_to_string_ascii3_tbl[c];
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

// Digits up to the last nonzero one among the nine of groups w0, w1, w2 (not
// all zero): the last group with a nonzero digit and its count.
inline int significant_count9(uint32_t w0, uint32_t w1, uint32_t w2)
{
    uint32_t c0 = w0 >> 24, c1 = w1 >> 24, c2 = w2 >> 24;
    uint32_t c = c1 != 0 ? 3 + c1 : c0;
    return static_cast<int>(c2 != 0 ? 6 + c2 : c);
}

// Digits of S up to its last nonzero one (S's first digit is not 0).
inline int significant_count(const digit_groups &g, uint32_t B)
{
    if (B != 0)
        return 9 + significant_count9(g.word[3], g.word[4], g.word[5]);
    return significant_count9(g.word[0], g.word[1], g.word[2]);
}

// Writes the groups at p with a point after digit X (0 <= X <= 17; X = 18
// for no point): the group holding digit X gets the point inside its word,
// later groups move one place on. Writes up to 3 * groups + 1 bytes.
inline void put_groups(char *p, const digit_groups &g, int groups, int X)
{
    int with_point = (X * 11) >> 5; // X / 3 for 0 <= X <= 18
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

} // namespace zeb::ffmt
