// c99_snprintf and the 64-bit remainder routines.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "zebconv.h"

TEST(C99Snprintf, FormatsLikeVsnprintf)
{
    char buf[32];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(c99_snprintf(buf, sizeof buf, "%d-%s", 42, "ab"), 5);
    EXPECT_STREQ(buf, "42-ab");
    EXPECT_EQ(buf[6], 'x');
}

TEST(C99Snprintf, TruncatesAndReportsFullLength)
{
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(c99_snprintf(buf, 4, "%s", "abcdefgh"), 8);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], 'x');
    // Size 0 writes nothing, even through a null buffer.
    EXPECT_EQ(c99_snprintf(nullptr, 0, "%05d", 7), 5);
}

struct signed_case {
    long long a, b, r;
};

TEST(Moddi3, SignOfTheDividend)
{
    const signed_case cases[] = {
        {7, 3, 1},   {-7, 3, -1}, {7, -3, 1}, {-7, -3, -1}, {0, 5, 0},
        {LLONG_MIN, 10, -8}, {LLONG_MIN, -1, 0}, {LLONG_MAX, 10, 7},
        {LLONG_MIN, LLONG_MAX, -1}, {1234567890123456789LL, 1000000007LL, 481481622LL},
        {-(1LL << 40), (1LL << 33) + 1, -8589934465LL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(__moddi3(c.a, c.b), c.r) << c.a << " % " << c.b;
}

// Restoring division one bit at a time: independent of any runtime routine
// (a `%` here could itself resolve to the function under test).
static unsigned long long reference_mod(unsigned long long x, unsigned long long d)
{
    unsigned long long r = 0;
    for (int bit = 63; bit >= 0; --bit) {
        bool carry = r >> 63;
        r = (r << 1) | ((x >> bit) & 1);
        if (carry || r >= d)
            r -= d;
    }
    return r;
}

TEST(Umoddi3, AgreesWithBitwiseDivision)
{
    // A simple multiplicative sequence covers one-word and two-word divisors.
    unsigned long long x = 0x9E3779B97F4A7C15ULL, y = 0xD1B54A32D192ED03ULL;
    for (int i = 0; i < 20000; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        y = y * 2862933555777941757ULL + 3037000493ULL;
        unsigned long long d = y >> (i % 64);
        if (d == 0)
            d = 1;
        ASSERT_EQ(__umoddi3(x, d), reference_mod(x, d)) << x << " % " << d;
    }
    EXPECT_EQ(__umoddi3(~0ULL, 1), 0u);
    EXPECT_EQ(__umoddi3(~0ULL, ~0ULL), 0u);
    EXPECT_EQ(__umoddi3(5, ~0ULL), 5u);
}
