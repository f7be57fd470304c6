// The classification tables checked entry by entry against their rule, and
// the overflow limits of every parser shape against their defining values.
#include <gtest/gtest.h>

#include <cstring>

#include "integer/digit_tables.h"
#include "integer/parse_common.h"

namespace {

// Each row pairs a table, bound by reference so the test reads the library's own entries, with the
// rule that defines it. digits must hold at least radix characters, because the test indexes it
// from 0 to radix - 1.
struct table_under_test {
    const zeb::iparse::classification_table &table;
    unsigned radix;
    const char *digits; // in value order; letters also in upper case
};

TEST(DigitTables, EveryEntryFollowsTheRule)
{
    const table_under_test tables[] = {
        {zeb::iparse::ascii_8, 8, "01234567"},
        {zeb::iparse::ascii_10, 10, "0123456789"},
        {zeb::iparse::ascii_16, 16, "0123456789abcdef"},
    };
    for (const auto &t : tables) {
        for (unsigned b = 0; b < 256; ++b) {
            // A byte that is no digit must hold the radix itself, so the single test entry < radix
            // separates digits from everything else.
            unsigned expected = t.radix;
            for (unsigned v = 0; v < t.radix; ++v) {
                char lower = t.digits[v];
                // Only letters have a second case: 'b' gives 'B' and both must map to 11, while
                // '0' to '9' lie below 'a' in ASCII and stay as they are.
                char upper = lower >= 'a' ? char(lower - 'a' + 'A') : lower;
                if (b == static_cast<unsigned char>(lower) || b == static_cast<unsigned char>(upper))
                    expected = v;
            }
            EXPECT_EQ(t.table[b], expected) << "radix " << t.radix << " byte " << b;
        }
    }
}

TEST(DigitTables, TellingEntries)
{
    for (unsigned b = 0x80; b < 0x100; ++b) {
        EXPECT_EQ(zeb::iparse::ascii_8[b], 8u);
        EXPECT_EQ(zeb::iparse::ascii_10[b], 10u);
        EXPECT_EQ(zeb::iparse::ascii_16[b], 16u);
    }
    // NUL is no digit in any radix, so a digit run ends at the terminator; 'x' is none even in
    // radix 16.
    for (unsigned char c : {'\0', ' ', '\t', '+', '-', 'x', 'X'}) {
        EXPECT_EQ(zeb::iparse::ascii_8[c], 8u);
        EXPECT_EQ(zeb::iparse::ascii_10[c], 10u);
        EXPECT_EQ(zeb::iparse::ascii_16[c], 16u);
    }
    // Here 8 means "no digit", not the value of '8'.
    EXPECT_EQ(zeb::iparse::ascii_8['8'], 8u);
    EXPECT_EQ(zeb::iparse::ascii_8['9'], 8u);
    EXPECT_EQ(zeb::iparse::ascii_10['9'], 9u);
    EXPECT_EQ(zeb::iparse::ascii_16['9'], 9u);
    for (unsigned char c : {'G', 'g'})
        EXPECT_EQ(zeb::iparse::ascii_16[c], 16u);
    EXPECT_EQ(zeb::iparse::ascii_16['A'], 10u);
    EXPECT_EQ(zeb::iparse::ascii_16['f'], 15u);
    // The same number differs in meaning by table: 10 is the value of 'A' in ascii_16 but the
    // no-digit mark in ascii_10.
    EXPECT_EQ(zeb::iparse::ascii_10['a'], 10u);
}

// T and L of every shape: 10 * T + L (radix * T + radix - 1 for octal and
// hexadecimal) is the largest magnitude of the sign.
template <class R, unsigned Radix>
using shape = zeb::iparse::integer_shape<R, Radix>;

// 10 * 429496729 + 5 = 4294967295. Checked at compile time, so a wrong limit stops the build.
static_assert(shape<unsigned int, 10>::threshold == 429496729u && shape<unsigned int, 10>::last_positive == 5);
static_assert(shape<unsigned long long, 10>::threshold == 1844674407370955161ull &&
              shape<unsigned long long, 10>::last_positive == 5 && shape<unsigned long long, 10>::last_negative == 5);
// Both signs share T and differ in L: 2147483647 ends in 7, and the magnitude of the minimum,
// 2147483648, in 8.
static_assert(shape<int, 10>::threshold == 214748364u && shape<int, 10>::last_positive == 7 &&
              shape<int, 10>::last_negative == 8);
static_assert(shape<long long, 10>::threshold == 922337203685477580ull && shape<long long, 10>::last_positive == 7 &&
              shape<long long, 10>::last_negative == 8);
// 8 * 0x1FFFFFFF + 7 = 0xFFFFFFFF.
static_assert(shape<unsigned int, 8>::threshold == 0x1FFFFFFFu && shape<unsigned long long, 8>::threshold == 0x1FFFFFFFFFFFFFFFull);
static_assert(shape<int, 8>::threshold == 0x0FFFFFFFu && shape<long long, 8>::threshold == 0x0FFFFFFFFFFFFFFFull);
static_assert(shape<unsigned int, 16>::threshold == 0x0FFFFFFFu && shape<unsigned long long, 16>::threshold == 0x0FFFFFFFFFFFFFFFull);
static_assert(shape<int, 16>::threshold == 0x07FFFFFFu && shape<long long, 16>::threshold == 0x07FFFFFFFFFFFFFFull);
static_assert(shape<int, 16>::last_positive == 15 && shape<int, 16>::last_negative == 15 &&
              shape<long long, 8>::last_negative == 7);

} // namespace
