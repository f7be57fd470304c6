// Byte classification tables of the integer parsers.
//
// Entry b of ascii_R is the value of byte b as a digit of radix R, or R
// itself when b is no such digit, so that one lookup and one comparison
// (entry < R) both classify a byte and give its value. The index is the
// byte taken as unsigned: 0x80..0xFF, NUL, white space, signs and "x" are
// non-digits everywhere.
//
// The tables are built by the compiler from that rule. Namespace-scope
// constexpr objects have internal linkage, so every unit that includes this
// header carries its own copy.
#pragma once

#include <array>
#include <cstdint>

namespace zeb::iparse {

using classification_table = std::array<uint16_t, 256>;

constexpr classification_table make_classification_table(unsigned radix)
{
    classification_table t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned v = radix;
        if (b >= '0' && b <= '9')
            v = b - '0';
        else if (b >= 'A' && b <= 'Z')
            v = b - 'A' + 10;
        else if (b >= 'a' && b <= 'z')
            v = b - 'a' + 10;
        t[b] = static_cast<uint16_t>(v < radix ? v : radix);
    }
    return t;
}

constexpr classification_table ascii_8 = make_classification_table(8);
constexpr classification_table ascii_10 = make_classification_table(10);
constexpr classification_table ascii_16 = make_classification_table(16);

} // namespace zeb::iparse
