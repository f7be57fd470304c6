// The runtime stand-in: 64-bit division and the processor-feature word.
#include <gtest/gtest.h>

#include <cpuid.h>

#include <thread>
#include <vector>

#include "morvalc.h"

// Restoring division one bit at a time, independent of the routine under test.
static unsigned long long reference_div(unsigned long long x, unsigned long long d)
{
    unsigned long long q = 0, r = 0;
    for (int bit = 63; bit >= 0; --bit) {
        bool carry = r >> 63;
        r = (r << 1) | ((x >> bit) & 1);
        // Since r < d before the shift, the shifted value is below 2d, so one subtraction is
        // enough to bring it back under d.
        if (carry || r >= d) {
            r -= d;
            q |= 1ULL << bit;
        }
    }
    return q;
}

TEST(Udivdi3, OneAndTwoWordDivisors)
{
    // Edge operands for both divisor sizes. For 2^63 / (2^32 + 1), dividing the high words alone
    // gives 2^31, one more than the true quotient 2147483647.
    struct {
        unsigned long long n, d;
    } fixed[] = {
        {0, 1}, {~0ULL, 1}, {~0ULL, ~0ULL}, {~0ULL - 1, ~0ULL}, {~0ULL, 10},
        {10000000000000000000ULL, 10000}, {1ULL << 63, (1ULL << 32) + 1},
        {0xFFFFFFFF00000000ULL, 0xFFFFFFFF}, {0x8000000000000000ULL, 0x80000000},
        {0xFFFFFFFFFFFFFFFFULL, 0x100000000ULL}, {0x123456789ABCDEF0ULL, 0x0FEDCBA987ULL},
    };
    for (const auto &c : fixed)
        EXPECT_EQ(__udivdi3(c.n, c.d), reference_div(c.n, c.d)) << c.n << " / " << c.d;

    unsigned long long x = 88172645463325252ULL;
    for (int i = 0; i < 50000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        unsigned long long n = x;
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // The shift cycles through 0 to 63, so divisors range from full width down to a single
        // bit. A large shift can leave zero, which is replaced below.
        unsigned long long d = x >> (i % 64);
        if (d == 0)
            d = 3;
        ASSERT_EQ(__udivdi3(n, d), reference_div(n, d)) << n << " / " << d;
    }
}

static unsigned long long expected_word()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return MORVA_FEATURE_INITIALISED;
    // All four features must be present together; lacking any one gives the same word as having no
    // CPUID leaf 1.
    bool all = (d & bit_SSE2) && (c & bit_SSSE3) && (c & bit_SSE4_1) && (c & bit_SSE4_2);
    return all ? MORVA_FEATURES_SSE42_PATH : MORVA_FEATURE_INITIALISED;
}

TEST(FeatureWord, InitialiserSetsTheProcessorsWord)
{
    // Cleared first, so a word left by an earlier initialisation cannot satisfy the check.
    __morva_cpu_feature_indicator = 0;
    __morva_cpu_features_init();
    EXPECT_EQ(__morva_cpu_feature_indicator, expected_word());
    // Idempotent.
    __morva_cpu_features_init();
    EXPECT_EQ(__morva_cpu_feature_indicator, expected_word());
}

TEST(FeatureWord, ConcurrentFirstCallsAgree)
{
    for (int round = 0; round < 20; ++round) {
        // Reset while no worker is running, so each round's eight threads can race on an unset
        // word.
        __morva_cpu_feature_indicator = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([] { __morva_cpu_features_init(); });
        for (auto &t : threads)
            t.join();
        // Read only after every join, so the check cannot overlap a worker's write.
        ASSERT_EQ(__morva_cpu_feature_indicator, expected_word());
    }
}
