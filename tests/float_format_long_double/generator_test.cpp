// The extended digit generator from the inside: how often it hands a value
// over because the exact value lies too close to a rounding boundary for
// its product (rare on random values, never on values with a short decimal
// form or an exact one), and its decimal exponent estimate at the ends of
// the range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "float_format/extended_generator.h"
#include "float_format_long_double/ld_formatters.h"

namespace {

using namespace zeb::ffmt;

extended::unpacked unpack(long double v)
{
    uint64_t sig;
    uint16_t se;
    std::memcpy(&sig, &v, 8);
    std::memcpy(&se, reinterpret_cast<const char *>(&v) + 8, 2);
    return extended::unpack(sig, se & 0x7FFF);
}

// Hand-overs of the generator for v at every significant precision and
// every %f precision whose digits it covers.
int hand_overs(long double v)
{
    extended::unpacked u = unpack(v);
    char digits[40];
    int count = 0;
    for (int n = 1; n <= extended::max_digits; ++n)
        count += extended::generate<extended::keep::significant>(u, n, false, digits).hand_over;
    int X0 = extended::floor_log10_pow2(u.q + 63);
    for (int P = 0; P <= extended::max_digits; ++P)
        if (P + X0 + 2 >= 0 && P + X0 + 2 <= extended::max_digits)
            count += extended::generate<extended::keep::fixed>(u, P, false, digits).hand_over;
    return count;
}

TEST(FmtLdGenerator, HandOverIsRareOnRandomValues)
{
    std::mt19937_64 rng(0xa11);
    long requests = 0, handed = 0;
    for (int i = 0; i < 200000; ++i) {
        uint16_t field = static_cast<uint16_t>(1 + rng() % 0x7FFE);
        long double v = fmtldtest::make_long_double(field, rng() | uint64_t{1} << 63);
        handed += hand_overs(v);
        requests += extended::max_digits;
    }
    std::printf("%ld hand-overs in %ld significant-digit requests of random values\n", handed, requests);
    EXPECT_LE(handed, 2);
}

TEST(FmtLdGenerator, ShortAndExactDecimalsAreNeverHandedOver)
{
    // Decimals of up to ten significant digits at every scale (the nearest
    // long double; exact when the decimal is a binary fraction), integers,
    // and binary fractions with ties at every precision.
    std::mt19937_64 rng(0xdec);
    long handed = 0, values = 0;
    char text[48];
    for (int i = 0; i < 60000; ++i) {
        unsigned long long digits = rng() % 10000000000ull;
        int exponent = static_cast<int>(rng() % 80) - 40;
        std::snprintf(text, sizeof text, "%llue%d", digits | 1, exponent);
        handed += hand_overs(std::strtold(text, nullptr));
        handed += hand_overs(std::ldexp(static_cast<long double>(rng() >> (rng() % 60) | 1), -static_cast<int>(rng() % 70)));
        values += 2;
    }
    for (uint64_t x = 1, i = 0; i < 20; x = x * 10 + 7, ++i)
        handed += hand_overs(static_cast<long double>(x));
    EXPECT_EQ(handed, 0) << "in " << values << " values";
}

TEST(FmtLdGenerator, ExactTests)
{
    // v * 10^kappa * 2^h an integer: 3.25 * 10^2, 0.5 * 10^0 * 2, 5^27 / 10^27 * 2^27.
    EXPECT_TRUE(extended::is_integer(unpack(3.25L), 2, 0));
    EXPECT_FALSE(extended::is_integer(unpack(3.25L), 1, 0));
    EXPECT_TRUE(extended::is_integer(unpack(3.25L), 1, 1));
    EXPECT_TRUE(extended::is_integer(unpack(0.5L), 0, 1));
    EXPECT_FALSE(extended::is_integer(unpack(0.5L), 0, 0));
    long double five27 = 7450580596923828125.0L; // 5^27, exact
    EXPECT_TRUE(extended::is_integer(unpack(five27), -27, 27));
    EXPECT_FALSE(extended::is_integer(unpack(five27), -27, 26));
    EXPECT_FALSE(extended::is_integer(unpack(five27 * 2), -28, 40));
    EXPECT_TRUE(extended::is_integer(unpack(1e20L), -20, 0));
}

TEST(FmtLdGenerator, DecimalExponentEstimate)
{
    // floor(e log10 2) at the ends and at the powers of two nearest to powers
    // of ten (the generator's table test checks every e).
    EXPECT_EQ(extended::floor_log10_pow2(-16445), -4951);
    EXPECT_EQ(extended::floor_log10_pow2(16383), 4931);
    EXPECT_EQ(extended::floor_log10_pow2(0), 0);
    EXPECT_EQ(extended::floor_log10_pow2(-1), -1);
    EXPECT_EQ(extended::floor_log10_pow2(10), 3);
    EXPECT_EQ(extended::floor_log10_pow2(-10), -4);
}

} // namespace
