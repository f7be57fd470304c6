// Digit-character tables of the decimal integer formatters, computed at
// compile time. The tables have internal linkage, so every unit that
// includes this header carries its own copy. They are plain arrays (no
// std::array) so that indexing involves no library function, which the
// generic unit, compiled for general-purpose registers only, could not inline.
#pragma once

#include <cstdint>

namespace zeb::intfmt {

template <unsigned N>
struct digit_table {
    uint32_t entries[N];
};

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

// 10^k for k = 0..9: the digit-count thresholds of 32-bit values.
constexpr digit_table<10> powers_of_ten_32_table = [] {
    digit_table<10> t{};
    uint32_t p = 1;
    for (uint32_t k = 0; k < 10; ++k, p *= 10)
        t.entries[k] = p;
    return t;
}();

// The tables under their own names; `static` because a namespace-scope
// reference would otherwise have external linkage.
static constexpr const uint32_t (&to_decimal_char_2)[100] = decimal_char_2_table.entries;
static constexpr const uint32_t (&to_decimal_char_1)[10] = decimal_char_1_table.entries;
static constexpr const uint32_t (&powers_of_ten_32)[10] = powers_of_ten_32_table.entries;

} // namespace zeb::intfmt
