// Every binary32 formatter against glibc's snprintf on the value widened to
// double, in all four rounding directions, over random encodings of every
// class, values next to powers of ten and to the %f bound, decimal ties, and
// every precision around the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "float_format_float/float_formatters.h"
#include "support/rounding.h"

namespace {

using namespace zebtest;

std::vector<float> special_values()
{
    std::vector<std::uint32_t> bits = {
        0x00000000, 0x80000000,                          // zeros
        0x7F800000, 0xFF800000,                          // infinities
        0x7FC00000, 0xFFC00000, 0x7F800001, 0xFFBFFFFF,  // quiet and signalling NaNs
        0x7FC12345, 0xFFE00001, 0x7FFFFFFF,              // payloads
        0x00000001, 0x80000001, 0x007FFFFF, 0x00400000,  // subnormals
        0x00800000, 0x7F7FFFFF, 0xFF7FFFFF,              // smallest normal, largest finite
        0x3F800000, 0x3F000000, 0x3DCCCCCD, 0x41180000,  // 1, 0.5, 0.1, 9.5
        0x411F5C29, 0x3F75C28F,                          // 9.96, 0.96
    };
    std::vector<float> values;
    for (std::uint32_t b : bits)
        values.push_back(from_bits(b));
    return values;
}

// The binary32 values nearest to 10^k and their neighbours, both signs.
std::vector<float> near_powers_of_ten()
{
    std::vector<float> values;
    for (int k = -45; k <= 38; ++k) {
        float p = static_cast<float>(std::pow(10.0L, k));
        std::uint32_t b = to_bits(p);
        for (int d = -3; d <= 3; ++d) {
            std::uint32_t n = b + static_cast<std::uint32_t>(d);
            if ((n & 0x7FFFFFFF) < 0x7F800000 && n != 0) {
                values.push_back(from_bits(n));
                values.push_back(-from_bits(n));
            }
        }
    }
    return values;
}

// The %f bound: for each precision P the largest binary32 below 10^(18 - P)
// (formatted by the library) and the next value (handed over), and values
// whose rounding to P digits reaches the bound.
std::vector<float> near_fixed_bound()
{
    std::vector<float> values;
    for (int p = 0; p <= 6; ++p) {
        float below = std::nextafterf(static_cast<float>(std::pow(10.0L, 18 - p)), 0.0f);
        while (static_cast<long double>(below) >= std::pow(10.0L, 18 - p))
            below = std::nextafterf(below, 0.0f);
        for (float v : {below, std::nextafterf(below, 1e30f), std::nextafterf(below, 0.0f)}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    values.push_back(999999995904.0f);
    values.push_back(std::nextafterf(999999995904.0f, 1e30f));
    return values;
}

// Dyadic values a * 2^-j with a odd: their decimal expansion ends in a 5, a
// tie for the precision that drops that last digit. Also integers ending
// in 5 and exact halves of small integers.
std::vector<float> decimal_ties(std::mt19937 &rng)
{
    std::vector<float> values = {0.125f, 0.375f, 2.5f, 0.5f, 1.5f, 0.015625f, 12.5f, 1234565.0f, 0.0625f};
    for (int i = 0; i < 2000; ++i) {
        std::uint32_t a = (rng() >> (8 + rng() % 24)) | 1;
        int j = static_cast<int>(rng() % 34) - 4;
        float v = std::ldexp(static_cast<float>(a), -j);
        values.push_back(rng() & 1 ? -v : v);
    }
    return values;
}

// Random encodings: uniform bits (every class in proportion) plus uniform
// finite values by exponent, both signs.
std::vector<float> random_values(std::mt19937 &rng, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i) {
        std::uint32_t b = rng();
        if (i % 2)  // exponent uniform over the finite range, subnormals included
            b = (b & 0x807FFFFF) | ((rng() % 255) << 23);
        values.push_back(from_bits(b));
    }
    return values;
}

std::vector<int> precisions(int limit)
{
    std::vector<int> p;
    for (int i = -2; i <= limit + 2; ++i)
        p.push_back(i);
    for (int i : {30, 60, 400})
        p.push_back(i);
    return p;
}

class Differential : public ::testing::TestWithParam<rounding_mode> {};

TEST_P(Differential, AgreesWithSnprintf)
{
    std::mt19937 rng(20240601u + static_cast<unsigned>(GetParam().mode));
    std::vector<float> values = special_values();
    for (auto more : {near_powers_of_ten(), near_fixed_bound(), decimal_ties(rng), random_values(rng, 6000)})
        values.insert(values.end(), more.begin(), more.end());

    scoped_rounding mode(GetParam().mode);
    const bool compare = rounding_reproducible(GetParam().mode);
    for (const formatter &f : float_formatters) {
        int checked = 0, failed = 0;
        for (int p : precisions(f.limit)) {
            // The long precisions are slow in the C library: every 7th value.
            size_t step = p >= 30 ? 7 : 1;
            for (size_t i = 0; i < values.size(); i += step) {
                std::string diff = compare_with_reference(f, p, values[i]);
                ++checked;
                if (compare && !diff.empty() && ++failed <= 8)
                    ADD_FAILURE() << GetParam().name << ": " << diff;
            }
        }
        EXPECT_EQ(failed, 0) << f.name << " in " << GetParam().name << ", " << checked << " requests";
        std::printf("%-24s %-12s %d requests\n", f.name, GetParam().name, checked);
    }
}

INSTANTIATE_TEST_SUITE_P(AllDirections, Differential, ::testing::ValuesIn(rounding_modes),
                         mode_test_name<::testing::TestParamInfo<rounding_mode>>);

} // namespace
