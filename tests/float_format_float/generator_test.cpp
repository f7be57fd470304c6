// The nine-digit generator alone (through its internal test entry): the
// rounded digits and decimal exponent for every count of significant digits
// against the digits of glibc's "%.*e", in all four rounding directions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "float_format_float/float_formatters.h"
#include "support/rounding.h"

extern "C" int zeb_binary32_digits(float value, int k, char *digits);

namespace {

using namespace zebtest;

// Values that stress the generator: around every power of ten (where the
// nine-digit window moves by one digit and where directed rounding borrows),
// the ends of every binade and of the subnormal steps, and random encodings.
std::vector<std::uint32_t> generator_inputs()
{
    std::vector<std::uint32_t> bits;
    for (int k = -45; k <= 38; ++k) {
        std::uint32_t p = to_bits(static_cast<float>(std::pow(10.0L, k)));
        for (int d = -64; d <= 64; ++d)
            bits.push_back(p + static_cast<std::uint32_t>(d));
    }
    for (std::uint32_t e = 1; e < 255; ++e)
        for (std::uint32_t f : {0u, 1u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu})
            bits.push_back(e << 23 | f);
    for (int s = 0; s < 23; ++s)
        for (std::uint32_t f : {1u << s, (1u << s) - 1, (1u << s) + 1, (2u << s) - 1})
            bits.push_back(f);
    std::mt19937 rng(7);
    for (int i = 0; i < 30000; ++i)
        bits.push_back(rng());
    std::vector<std::uint32_t> finite;
    for (std::uint32_t b : bits) {
        std::uint32_t m = b & 0x7FFFFFFF;
        if (m != 0 && m < 0x7F800000) {
            finite.push_back(m);
            finite.push_back(m | 0x80000000);
        }
    }
    return finite;
}

class Generator : public ::testing::TestWithParam<rounding_mode> {};

TEST_P(Generator, DigitsOfEveryLengthMatchSnprintf)
{
    std::vector<std::uint32_t> inputs = generator_inputs();
    scoped_rounding mode(GetParam().mode);
    const bool compare = rounding_reproducible(GetParam().mode);
    long checked = 0, failed = 0;
    for (std::uint32_t b : inputs) {
        float v = from_bits(b);
        for (int k = 1; k <= 9; ++k) {
            char digits[9];
            int x = zeb_binary32_digits(v, k, digits);
            // "%.*e": [-]d[.ddd]e(+|-)XX
            std::string ref = reference_text('e', k - 1, v);
            std::string want;
            size_t pos = ref[0] == '-';
            for (; ref[pos] != 'e'; ++pos)
                if (ref[pos] != '.')
                    want += ref[pos];
            int want_x = std::stoi(ref.substr(pos + 1));
            bool zeros = std::string(digits + k, digits + 9) == std::string(9 - k, '0');
            ++checked;
            if (((compare && (std::string(digits, k) != want || x != want_x)) || !zeros) && ++failed <= 10)
                ADD_FAILURE() << std::hex << "0x" << b << std::dec << " k=" << k << ": got "
                              << std::string(digits, 9) << " X=" << x << ", want " << ref;
        }
    }
    EXPECT_EQ(failed, 0) << checked << " requests";
    std::printf("%s: %ld requests\n", GetParam().name, checked);
}

INSTANTIATE_TEST_SUITE_P(AllDirections, Generator, ::testing::ValuesIn(rounding_modes),
                         mode_test_name<::testing::TestParamInfo<rounding_mode>>);

} // namespace
