// The digit tables and the arithmetic helpers of the integer formatters,
// checked against computations that do not share their code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "integer/format_common.h"
#include "integer/format_tables.h"

namespace {

using namespace zeb::ifmt;

TEST(FormatTables, DigitPairEntriesHoldUnitsLowAndTensHigh)
{
    for (unsigned n = 0; n < 100; ++n) {
        char text[4];
        std::snprintf(text, sizeof text, "%02u", n);
        const unsigned char bytes[4] = {static_cast<unsigned char>(text[1]), 0, static_cast<unsigned char>(text[0]), 0};
        uint32_t expected;
        std::memcpy(&expected, bytes, 4); // little-endian memory order: units, 0, tens, 0
        EXPECT_EQ(to_decimal_char_2[n], expected) << n;
    }
    EXPECT_EQ(to_decimal_char_2[0], 0x00300030u);
    EXPECT_EQ(to_decimal_char_2[7], 0x00300037u);
    EXPECT_EQ(to_decimal_char_2[10], 0x00310030u);
    EXPECT_EQ(to_decimal_char_2[42], 0x00340032u);
    EXPECT_EQ(to_decimal_char_2[99], 0x00390039u);
}

TEST(FormatTables, TextOrderPairsAndDigitCountEntries)
{
    for (unsigned n = 0; n < 100; ++n) {
        char text[4];
        std::snprintf(text, sizeof text, "%02u", n);
        EXPECT_EQ(std::string(decimal_pairs[n], 2), std::string(text, 2)) << n;
    }
    // High word of x + entry[b] is the digit count, for the smallest and
    // largest x of each bit position and for 10^k - 1, 10^k inside it.
    for (unsigned b = 0; b < 32; ++b) {
        const uint64_t low = b == 0 ? 0 : 1ull << b, high = (2ull << b) - 1;
        std::vector<uint64_t> xs = {low, high};
        for (uint64_t p = 1; p <= 10000000000ull; p *= 10)
            for (uint64_t x : {p - 1, p})
                if (x >= low && x <= high)
                    xs.push_back(x);
        const uint64_t entry = digit_count_entries[b][0] | uint64_t{digit_count_entries[b][1]} << 32;
        for (uint64_t x : xs)
            EXPECT_EQ((x + entry) >> 32, std::to_string(x).size()) << "bit " << b << " x " << x;
    }
    EXPECT_EQ(digit_count_entries[31][1], 10u); // no carry: every 32-bit x below 2^32 has 10 digits
    EXPECT_EQ(digit_count_entries[31][0], 0u);
}

// The entries of the short paths, applied as the writer applies them: a
// small-text entry (two characters at p, the last digit at p + d - 1, the
// NUL at p + d) and a triple entry (four bytes at once) must leave the text
// and its NUL, and the digit count must be the text's length.
TEST(FormatTables, SmallTextAndTripleEntriesWriteTheText)
{
    for (unsigned x = 0; x < 1000; ++x) {
        char text[8];
        const int d = std::snprintf(text, sizeof text, "%u", x);
        const uint32_t entry = small_text_entries[x];
        ASSERT_EQ(static_cast<int>(entry >> 24), d) << x;
        char out[8];
        std::memset(out, 0x5A, sizeof out);
        std::memcpy(out, &entry, 2);
        out[d - 1] = static_cast<char>(entry >> 16);
        out[d] = '\0';
        EXPECT_EQ(std::string(out, d + 2), std::string(text, d + 1) + "\x5A") << x;

        std::snprintf(text, sizeof text, "%03u", x);
        EXPECT_EQ(std::memcmp(&digit_triple_entries[x], text, 4), 0) << x;
    }
}

TEST(FormatTables, SingleDigitEntries)
{
    for (unsigned n = 0; n < 10; ++n)
        EXPECT_EQ(to_decimal_char_1[n], static_cast<uint32_t>("0123456789"[n])) << n;
}

// 64x64 -> 128 product by 16-bit limbs, the high half.
uint64_t reference_mul_hi(uint64_t a, uint64_t b)
{
    uint32_t limbs[8] = {};
    for (int i = 0; i < 4; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < 4; ++j) {
            uint64_t t = ((a >> (16 * i)) & 0xFFFF) * ((b >> (16 * j)) & 0xFFFF) + limbs[i + j] + carry;
            limbs[i + j] = static_cast<uint32_t>(t & 0xFFFF);
            carry = t >> 16;
        }
        limbs[i + 4] += static_cast<uint32_t>(carry);
    }
    uint64_t hi = 0;
    for (int k = 7; k >= 4; --k)
        hi = (hi << 16) | limbs[k];
    return hi;
}

TEST(FormatArithmetic, MultiplyHighMatchesLimbProduct)
{
    const uint64_t edges[] = {0, 1, 0xFFFFFFFFull, 0x100000000ull, ~0ull, 0x8000000000000000ull, 0xABCC77118461CEFDull};
    for (uint64_t a : edges)
        for (uint64_t b : edges)
            EXPECT_EQ(zeb::frame::mul_high64(a, b), reference_mul_hi(a, b)) << a << " * " << b;
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        uint64_t a = random(), b = random();
        ASSERT_EQ(zeb::frame::mul_high64(a, b), reference_mul_hi(a, b)) << a << " * " << b;
    }
}

// The reciprocal division is exact where it is hardest: just below and at
// multiples of 10^8 near the top of the range, and at 2^k +- 1.
TEST(FormatArithmetic, DivisionByHundredMillionIsExact)
{
    auto check = [](uint64_t x) { ASSERT_EQ(div_1e8(x), x / 100000000ull) << x; };
    for (uint64_t q : {1ull, 42ull, 43ull, 184467440736ull, 184467440737ull, 99999999999ull})
        for (int64_t d = -2; d <= 2; ++d)
            check(q * 100000000ull + static_cast<uint64_t>(d));
    for (int k = 0; k < 64; ++k)
        for (int64_t d = -1; d <= 1; ++d)
            check((1ull << k) + static_cast<uint64_t>(d));
    check(~0ull);
    std::mt19937_64 random(8);
    for (int i = 0; i < 200000; ++i) {
        uint64_t x = random() >> (random() % 64);
        check(x);
        check(x - x % 100000000ull - 1);
    }
}

TEST(FormatArithmetic, DigitCountAndGroups)
{
    for (uint64_t p = 1; p <= 10000000000ull; p *= 10)
        for (int64_t d = -1; d <= 1; ++d) {
            uint64_t x = p + static_cast<uint64_t>(d);
            if (x > 0xFFFFFFFFull)
                continue;
            EXPECT_EQ(count_digits(static_cast<uint32_t>(x)), static_cast<int>(std::to_string(x).size())) << x;
        }
    EXPECT_EQ(count_digits(0), 1);
    EXPECT_EQ(count_digits(0xFFFFFFFFu), 10);

    std::mt19937_64 random(9);
    for (int i = 0; i < 100000; ++i) {
        uint64_t x = random() >> (random() % 64);
        digit_groups g = split_groups(x);
        ASSERT_LT(g.high8, 100000000u);
        ASSERT_LT(g.low8, 100000000u);
        ASSERT_EQ(g.top * 10000000000000000ull + g.high8 * 100000000ull + g.low8, x);
    }
    digit_groups g = split_groups(~0ull);
    EXPECT_EQ(g.top, 1844u);
    EXPECT_EQ(g.high8, 67440737u);
    EXPECT_EQ(g.low8, 9551615u);
}

} // namespace
