// Digit-character tables of the decimal integer formatters, computed at
// compile time. The tables have internal linkage, so every unit that
// includes this header carries its own copy. They are plain arrays (no
// std::array) so that indexing involves no library function, which the
// generic unit, compiled for general-purpose registers only, could not inline.
#pragma once

#include <cstdint>

namespace zeb::ifmt {

template <unsigned N>
struct digit_table {
    uint32_t entries[N];
};

// The two digit-character tables in the layout the library documents for
// its integer conversions: to_decimal_char_2 (units in the low, tens in the
// high half of a 32-bit entry, the order in which digits peel off the low
// end of a number) and to_decimal_char_1. No formatter reads them at run
// time: the writers below store a pair in text order with one 16-bit move
// (decimal_pairs), which an entry of to_decimal_char_2 would need two
// stores or a shuffle for, and a single digit is '0' + n. They are kept as
// the reference statement of that layout, checked by the tests; being
// constexpr and unread, they take no space in the shared object.
//
// Entry n (0..99): the units character '0' + n % 10 in the low 16 bits and
// the tens character '0' + n / 10 in the high 16 bits. In memory (little
// endian) an entry reads units, 0, tens, 0: entry 42 is 0x00340032.
constexpr digit_table<100> decimal_char_2_table = [] {
    digit_table<100> t{};
    for (uint32_t n = 0; n < 100; ++n)
        t.entries[n] = (('0' + n / 10) << 16) | ('0' + n % 10);
    return t;
}();

// Entry n (0..9): the character '0' + n.
constexpr digit_table<10> decimal_char_1_table = [] {
    digit_table<10> t{};
    for (uint32_t n = 0; n < 10; ++n)
        t.entries[n] = '0' + n;
    return t;
}();

// Entry n (0..99): the two characters of n in text order, tens first, so
// that one 16-bit load and store put a digit pair into the text.
struct digit_pair_table {
    char entries[100][2];
};
constexpr digit_pair_table decimal_pairs_table = [] {
    digit_pair_table t{};
    for (unsigned n = 0; n < 100; ++n) {
        t.entries[n][0] = static_cast<char>('0' + n / 10);
        t.entries[n][1] = static_cast<char>('0' + n % 10);
    }
    return t;
}();

// Digit count of a 32-bit x from b = the index of its highest set bit (x | 1
// for 0): x has k or k + 1 digits, k being the digit count of 2^b, and
// k + 1 exactly when x >= 10^k. Entry b holds (k + 1) * 2^32 - 10^k, or
// k * 2^32 when 10^k > 2^32 - 1 (then x < 10^k always), so the high word of
// x + entry (a 64-bit sum) is the digit count: the low word carries into it
// exactly when x >= 10^k. Stored as {low, high} 32-bit words.
struct digit_count_table {
    uint32_t entries[32][2];
};
constexpr digit_count_table digit_count_table_value = [] {
    digit_count_table t{};
    for (unsigned b = 0; b < 32; ++b) {
        uint64_t power = 10;
        unsigned k = 1;
        while ((uint64_t{1} << b) >= power)
            power *= 10, ++k;
        uint64_t entry = power > 0xFFFFFFFFu ? uint64_t{k} << 32 : (uint64_t{k + 1} << 32) - power;
        t.entries[b][0] = static_cast<uint32_t>(entry);
        t.entries[b][1] = static_cast<uint32_t>(entry >> 32);
    }
    return t;
}();

// Entry x (0..999), for a writer that knows the text fits: byte 0 and 1
// the first two characters of the text of x (for x < 10 its digit and a
// NUL), byte 2 its last digit, byte 3 its digit count d. Stored as a 16-bit
// half at p, then byte 2 at p + d - 1 and a NUL at p + d, they write exactly
// the d digits and the NUL, for every d (for d = 1 the byte at p + 1 is the
// NUL of byte 1, written again).
struct small_text_table {
    uint32_t entries[1000];
};
constexpr small_text_table small_text_table_value = [] {
    small_text_table t{};
    for (uint32_t x = 0; x < 1000; ++x) {
        unsigned char text[3] = {0, 0, 0};
        uint32_t d = x >= 100 ? 3 : x >= 10 ? 2 : 1;
        for (uint32_t i = 0, rest = x; i < d; ++i, rest /= 10)
            text[d - 1 - i] = static_cast<unsigned char>('0' + rest % 10);
        t.entries[x] = text[0] | uint32_t{text[1]} << 8 | uint32_t{text[d - 1]} << 16 | d << 24;
    }
    return t;
}();

// Entry r (0..999): the three digits of r, leading zeros included, and a
// NUL, in text order: one 32-bit store writes the last three digits of a
// text and its terminator.
struct digit_triple_table {
    uint32_t entries[1000];
};
constexpr digit_triple_table digit_triple_table_value = [] {
    digit_triple_table t{};
    for (uint32_t r = 0; r < 1000; ++r)
        t.entries[r] = ('0' + r / 100) | ('0' + r / 10 % 10) << 8 | ('0' + r % 10) << 16;
    return t;
}();

// The tables under their own names; `static` because a namespace-scope
// reference would otherwise have external linkage.
static constexpr const uint32_t (&to_decimal_char_2)[100] = decimal_char_2_table.entries;
static constexpr const uint32_t (&to_decimal_char_1)[10] = decimal_char_1_table.entries;
static constexpr const char (&decimal_pairs)[100][2] = decimal_pairs_table.entries;
static constexpr const uint32_t (&digit_count_entries)[32][2] = digit_count_table_value.entries;
static constexpr const uint32_t (&small_text_entries)[1000] = small_text_table_value.entries;
static constexpr const uint32_t (&digit_triple_entries)[1000] = digit_triple_table_value.entries;

} // namespace zeb::ifmt
