// The extended-precision formatters' own digits against glibc's snprintf in
// all four rounding directions, on the values where a digit generator goes
// wrong: powers of ten and their neighbours over the whole exponent range,
// exact values and ties (integers, binary fractions, short decimals), the
// extremes and subnormals, the boundary to the hand-over (precisions 26 to
// 29, %f magnitudes around 10^(27 - P)), and the encodings the C library
// prints in its own way. Every buffer size near the length of the longest
// own texts, with a guard page. Under valgrind every call is made but the
// texts are not compared with glibc's (its x87 arithmetic has 64 bits); the
// buffer sizes are checked against the library's own complete text there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "float_format_long_double/ld_formatters.h"
#include "support/rounding.h"

namespace {

using namespace fmt64test;
using fmtldtest::long_double_formatters;
using fmtldtest::make_long_double;

long double parse(const char *text) { return std::strtold(text, nullptr); }

long double power_of_ten(int k)
{
    char s[16];
    std::snprintf(s, sizeof s, "1e%d", k);
    return parse(s);
}

// Every formatter at every precision of the list, for each value, in every
// rounding direction that can be compared (under valgrind, whose x87
// arithmetic has 64 bits, every call is made and none compared).
void compare_values(const std::vector<long double> &values, const std::vector<int> &precisions, bool with_fixed = true)
{
    tally t;
    for (const auto &mode : zebtest::rounding_modes) {
        if (!zebtest::rounding_reproducible(mode.mode))
            continue;
        zebtest::scoped_rounding r(mode.mode);
        for (long double v : values)
            for (int P : precisions)
                for (const auto &f : long_double_formatters) {
                    if (!with_fixed && f.c == conv::f)
                        continue;
                    if (zebtest::under_valgrind())
                        own_text(f, P, v);
                    else
                        compare(f, P, v, t, mode.name);
                }
    }
    EXPECT_EQ(t.failed.load(), 0u) << t.compared.load() << " comparisons";
}

std::vector<int> own_precisions()
{
    std::vector<int> p;
    for (int i = -1; i <= 29; ++i)
        p.push_back(i);
    return p;
}

TEST(FmtLdOwn, PowersOfTenAndTheirNeighbours)
{
    // Every decimal exponent of the format; the nearest value to 10^k and one
    // unit in the last place either side, at a few precisions each (%f only
    // where its text stays short).
    // (Under valgrind, whose glibc calls are slow here, every 47th exponent.)
    const int stride = zebtest::under_valgrind() ? 47 : 1;
    std::vector<long double> fixed_values, values;
    for (int k = -4951; k <= 4932; k += stride) {
        long double v = power_of_ten(k);
        for (long double w : {v, std::nextafterl(v, 0.0L), std::nextafterl(v, INFINITY)}) {
            if (w == 0 || std::isinf(w))
                continue;
            (k >= -30 && k <= 30 ? fixed_values : values).push_back(w);
        }
    }
    compare_values(fixed_values, own_precisions());
    // Far from 1: two precisions per value in turn (glibc's big-number code
    // is slow at these magnitudes).
    static constexpr int far[] = {0, 5, 17, 20, 26, 27, 28};
    for (size_t i = 0; i < 7; ++i) {
        std::vector<long double> some;
        for (size_t j = i; j < values.size(); j += 7)
            some.push_back(values[j]);
        compare_values(some, {far[i], far[(i + 3) % 7]}, false);
    }
}

TEST(FmtLdOwn, ExactValuesAndTies)
{
    std::vector<long double> values;
    // Integers of every length, with trailing zero bits and digits.
    for (uint64_t x = 1, i = 0; i < 41; x = x * 3 + (x >> 7), ++i)
        values.push_back(static_cast<long double>(x));
    for (uint64_t x : {uint64_t{999999999}, uint64_t{1000000000}, uint64_t{999999999999999999},
                       uint64_t{10000000000000000000u}, ~uint64_t{0}})
        values.push_back(static_cast<long double>(x));
    // Odd multiples of 2^-n: their decimal expansions end in a 5 (ties).
    for (int n = 1; n <= 90; n += 3)
        for (uint64_t k : {1ull, 3ull, 5ull, 25ull, 125ull, 999ull, 123456789ull, 0x7FFFFFFFFFFFFFFFull})
            values.push_back(std::ldexp(static_cast<long double>(k), -n));
    // Short decimals, exact or not, ties in decimal that are inexact in
    // binary among them.
    for (const char *s : {"0.1", "0.5", "1.5", "2.5", "3.25", "0.125", "0.375", "2.675", "1.005", "0.15",
                          "1e22", "1e23", "123456.5", "9.5", "9.96", "0.96", "999999.5", "9.9999995", "0.0001",
                          "0.00001", "99999.995", "0.045", "1234567890123456789.5"})
        values.push_back(parse(s));
    for (size_t i = 0, n = values.size(); i < n; ++i)
        values.push_back(-values[i]);
    compare_values(values, own_precisions());
}

TEST(FmtLdOwn, ExtremesAndSubnormals)
{
    std::vector<long double> values = {
        make_long_double(0x7FFE, ~uint64_t{0}),          // the largest finite value
        make_long_double(0x0001, uint64_t{1} << 63),     // the smallest normal
        make_long_double(0x0000, ~uint64_t{0} >> 1),     // the largest subnormal
        make_long_double(0x0000, 1),                     // the smallest subnormal
        make_long_double(0x8000, 1),
        make_long_double(0x7FFE, uint64_t{1} << 63),
        make_long_double(0x0001, ~uint64_t{0}),
    };
    for (int bits = 2; bits < 64; bits += 5)
        values.push_back(make_long_double(0, (uint64_t{1} << bits) - 3));
    compare_values(values, own_precisions(), false);
    compare_values({values[1], values[3], values[4]}, {0, 2, 6, 27});
}

TEST(FmtLdOwn, HandOverBoundary)
{
    // Random values of moderate exponent at the precisions around the own
    // limits (%g 27, %e 26, %f 27), and %f at magnitudes 10^(27 - P).
    std::mt19937_64 rng(0x1d0b);
    std::vector<long double> values;
    for (int i = 0; i < 300; ++i)
        values.push_back(make_long_double(static_cast<uint16_t>(16383 - 90 + rng() % 180), rng() | uint64_t{1} << 63));
    compare_values(values, {25, 26, 27, 28, 29});
    std::vector<long double> fixed;
    for (int P = 0; P <= 28; ++P) {
        long double v = power_of_ten(27 - P);
        for (long double w : {v, std::nextafterl(v, 0.0L), std::nextafterl(v, INFINITY), v / 3, v * 0.999L})
            fixed.push_back(w);
    }
    tally t;
    for (const auto &mode : zebtest::rounding_modes) {
        if (!zebtest::rounding_reproducible(mode.mode))
            continue;
        zebtest::scoped_rounding r(mode.mode);
        for (const auto &f : long_double_formatters)
            if (f.c == conv::f)
                for (size_t i = 0; i < fixed.size(); ++i)
                    for (int P : {static_cast<int>(i / 5) - 1, static_cast<int>(i / 5), static_cast<int>(i / 5) + 1})
                        compare(f, P, fixed[i], t, mode.name);
    }
    EXPECT_EQ(t.failed.load(), 0u);
}

TEST(FmtLdOwn, SpecialEncodings)
{
    // Zeros, infinities and NaNs are written by the library; the encodings
    // the C library prints in its own way (pseudo-denormals, unnormals,
    // pseudo-infinities, pseudo-NaNs) are handed over.
    std::vector<long double> values;
    for (uint16_t sign : {uint16_t{0}, uint16_t{0x8000}}) {
        for (uint64_t sig : {uint64_t{0}, uint64_t{1} << 63, uint64_t{3} << 62, (uint64_t{1} << 63) | 1})
            values.push_back(make_long_double(sign | 0x7FFF, sig));
        values.push_back(make_long_double(sign | 0x7FFF, uint64_t{1} << 62));
        values.push_back(make_long_double(sign, 0));
        values.push_back(make_long_double(sign, (uint64_t{1} << 63) | 12345));
        values.push_back(make_long_double(sign | 0x3FFF, uint64_t{1} << 62));
        values.push_back(make_long_double(sign | 0x1234, 0));
    }
    compare_values(values, own_precisions());
}

TEST(FmtLdOutput, EverySizeOfOwnTexts)
{
    struct item {
        conv c;
        int P;
        long double v;
    };
    const item items[] = {
        {conv::e, 26, -make_long_double(0, 1)},       // -d.(26)e-4951, the longest %e
        {conv::g, 27, -0.000123456789012345678901234567L},
        {conv::g, 27, 1.0L / 3},
        {conv::g, 6, 1e4932L},
        {conv::f, 27, -0.5L},
        {conv::f, 2, -123456789012345678.25L},
        {conv::f, 0, 0.5L},
        {conv::e, 0, 9.5L},
        {conv::e, 26, -0.0L},
        {conv::g, 3, -INFINITY},
    };
    for (const auto &it : items) {
        if (!zebtest::under_valgrind()) {
            check_every_size(long_double_formatters, it.c, it.P, it.v);
            continue;
        }
        for (bool counted : {false, true}) {
            const formatter<long double> &f = pick(long_double_formatters, it.c, counted);
            std::string text = own_text(f, it.P, it.v);
            zebtest::guarded_buffer gb(text.size() + 64);
            for (size_t size = 0; size <= text.size() + 2; ++size) {
                char *buf = gb.tail(size);
                std::memset(buf, canary, size);
                ASSERT_EQ(f.fn(buf, size, it.P, it.v), static_cast<int>(text.size())) << f.name;
                std::string want = expected_bytes(text, size, counted);
                ASSERT_EQ(std::string(buf, want.size()), want) << f.name << " size " << size;
            }
        }
    }
}

} // namespace
