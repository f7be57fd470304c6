// Telling cases of the binary32 formatters, written out, in both forms; which
// requests reach the C library; and threads in different rounding directions
// at once.
#include <gtest/gtest.h>

#include <cstdarg>
#include <thread>
#include <vector>

#include "float_format_float/float_formatters.h"
#include "support/rounding.h"

// Counts the library's hand-overs: the program's definition of the C
// library's checking formatter takes the place of glibc's for the library's
// calls (default visibility, so that the shared object binds to it too), and
// forwards to vsnprintf.
thread_local int hand_overs = 0;

extern "C" __attribute__((visibility("default"))) int __snprintf_chk(char *s, size_t maxlen, int, size_t,
                                                                    const char *format, ...)
{
    ++hand_overs;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(s, maxlen, format, args);
    va_end(args);
    return n;
}

namespace {

using namespace zebtest;

struct text_case {
    char conv;
    int mode;
    int precision;
    std::uint32_t bits;
    const char *text;
};

constexpr int near = FE_TONEAREST, up = FE_UPWARD, down = FE_DOWNWARD, zero = FE_TOWARDZERO;

constexpr text_case cases[] = {
    // Nine digits, extremes.
    {'g', near, 9, 0x3DCCCCCD, "0.100000001"},
    {'g', near, 9, 0x7F7FFFFF, "3.40282347e+38"},
    {'g', near, 6, 0x00000001, "1.4013e-45"},
    {'e', near, 6, 0x00000001, "1.401298e-45"},
    {'e', near, 8, 0x80000001, "-1.40129846e-45"},
    // Ties to even, and directed rounding of a negative value.
    {'g', near, 2, 0x3E000000, "0.12"},   // 0.125
    {'g', near, 2, 0x3EC00000, "0.38"},   // 0.375
    {'g', near, 1, 0x40200000, "2"},      // 2.5
    {'g', down, 2, 0xBE000000, "-0.13"},  // -0.125
    {'g', up, 2, 0xBE000000, "-0.12"},
    {'g', near, 6, 0x497423F8, "1e+06"},  // 999999.5
    // Borrow: just below 1e-23, rounded toward zero, loses a digit.
    {'g', zero, 9, 0x19416D9A, "9.99999999e-24"},
    {'e', zero, 3, 0x19416D9A, "9.999e-24"},
    {'g', near, 9, 0x19416D9A, "1e-23"},
    {'e', near, 3, 0x19416D9A, "1.000e-23"},
    // Carries into a new digit.
    {'e', near, 0, 0x41180000, "1e+01"},     // 9.5
    {'e', near, 1, 0x411F5C29, "1.0e+01"},   // 9.96
    {'f', near, 1, 0x3F75C28F, "1.0"},       // 0.96
    {'g', near, 6, 0x411FFFFF, "10"},        // 9.99999905
    // Exact values stay unchanged in every direction.
    {'e', up, 0, 0x3F800000, "1e+00"},
    {'g', down, 9, 0x4B3C614E, "12345678"},
    // Precision defaults and zero precision.
    {'g', near, -1, 0x3DCCCCCD, "0.1"},
    {'e', near, -1, 0x3DCCCCCD, "1.000000e-01"},
    {'f', near, -1, 0x3DCCCCCD, "0.100000"},
    {'g', near, 0, 0x42F6E979, "1e+02"},  // 123.456
    {'e', near, 0, 0x42F6E979, "1e+02"},
    {'f', near, 0, 0x42F6E979, "123"},
    // %g style boundaries and trailing zeros.
    {'g', near, 6, 0x38D1B717, "0.0001"},
    {'g', near, 6, 0x3727C5AC, "1e-05"},
    {'g', near, 6, 0x47F12000, "123456"},
    {'g', near, 6, 0x4996B438, "1.23457e+06"},
    {'g', near, 6, 0x42C80000, "100"},
    {'g', near, 9, 0x3F000000, "0.5"},
    // Zeros, infinities, NaNs.
    {'g', near, 6, 0x80000000, "-0"},
    {'e', near, -1, 0x80000000, "-0.000000e+00"},
    {'f', near, -1, 0x80000000, "-0.000000"},
    {'e', up, 0, 0x00000000, "0e+00"},
    {'f', near, 0, 0x00000000, "0"},
    {'g', near, 6, 0xFFC00000, "-nan"},
    {'e', near, 3, 0x7F800001, "nan"},
    {'g', near, 6, 0xFF800000, "-inf"},
    {'e', near, 2, 0x7F800000, "inf"},
    // %f halves, tiny magnitudes, signs of values that round to zero.
    {'f', near, 0, 0x3F000000, "0"},       // 0.5
    {'f', near, 0, 0x3FC00000, "2"},       // 1.5
    {'f', up, 0, 0x3F000000, "1"},
    {'f', near, 0, 0x41480000, "12"},      // 12.5
    {'f', near, 2, 0x3D800000, "0.06"},    // 0.0625
    {'f', near, 6, 0x34D6BF95, "0.000000"},  // 4e-07
    {'f', up, 6, 0x34D6BF95, "0.000001"},
    {'f', down, 6, 0x8DA24260, "-0.000001"},  // -1e-30
    {'f', near, 2, 0xB8D1B717, "-0.00"},
    {'f', near, 0, 0xBECCCCCD, "-0"},      // -0.4
    // %f at its bound: formatted here, the next value by the C library.
    {'f', near, 6, 0x5368D4A5, "999999995904.000000"},
    {'f', near, 6, 0x5368D4A6, "1000000061440.000000"},
    {'f', near, 0, 0x5D5E0B6B, "999999984306749440"},
    {'f', near, 0, 0x5D5E0B6C, "1000000053026226176"},
    // Limits of the library's own precisions (the text is the same).
    {'g', near, 10, 0x3DCCCCCD, "0.1000000015"},
    {'e', near, 9, 0x3DCCCCCD, "1.000000015e-01"},
    {'f', near, 7, 0x3DCCCCCD, "0.1000000"},
};

TEST(FloatFormatCases, TellingTexts)
{
    for (const text_case &c : cases) {
        scoped_rounding mode(c.mode);
        for (bool counted : {false, true}) {
            const formatter &f = formatter_for(c.conv, counted);
            char buffer[64];
            int n = f.fn(buffer, sizeof buffer, c.precision, from_bits(c.bits));
            if (rounding_reproducible(c.mode)) {
                EXPECT_EQ(std::string(buffer, n > 0 && n < 64 ? n : 0), c.text)
                    << f.name << " P=" << c.precision << " bits 0x" << std::hex << c.bits << " mode " << c.mode;
                EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
            }
            EXPECT_EQ(reference_text(c.conv, c.precision, from_bits(c.bits)), c.text) << "the table itself";
        }
    }
}

// The library writes every request within its limits itself, without any
// call into the C library, and hands over exactly the others.
TEST(FloatFormatCases, HandOverExactlyBeyondTheLimits)
{
    struct limit_case {
        char conv;
        int precision;
        std::uint32_t bits;
        bool handed_over;
    };
    constexpr limit_case limits[] = {
        {'g', 9, 0x3DCCCCCD, false}, {'g', 10, 0x3DCCCCCD, true}, {'g', -5, 0x3DCCCCCD, false},
        {'g', 0, 0x7FC00000, false}, {'g', 9, 0xFF800000, false}, {'g', 10, 0x80000000, true},
        {'e', 8, 0x00000001, false}, {'e', 9, 0x00000001, true},  {'e', 0, 0x7F800000, false},
        {'f', 6, 0x5368D4A5, false}, {'f', 6, 0x5368D4A6, true},  {'f', 7, 0x3F800000, true},
        {'f', 0, 0x5D5E0B6B, false}, {'f', 0, 0x5D5E0B6C, true},  {'f', -1, 0xD368D4A5, false},
        {'f', 3, 0x7F800000, true},  {'f', 3, 0xFFC00000, true},  {'f', 6, 0x80000000, false},
        {'f', 6, 0x00000001, false}, {'f', 0, 0xDD5E0B6B, false},
    };
    for (const limit_case &c : limits) {
        for (bool counted : {false, true}) {
            const formatter &f = formatter_for(c.conv, counted);
            for (size_t size : {0u, 3u, 64u}) {
                char buffer[64];
                hand_overs = 0;
                f.fn(buffer, size, c.precision, from_bits(c.bits));
                EXPECT_EQ(hand_overs > 0, c.handed_over)
                    << f.name << " P=" << c.precision << " bits 0x" << std::hex << c.bits << " size " << size;
            }
        }
    }
}

// Four threads, each in its own rounding direction, format the same values
// at once and get what each direction gives alone.
TEST(FloatFormatCases, ThreadsInDifferentDirections)
{
    std::vector<float> values;
    for (std::uint32_t b = 0x3DCCCCCD, i = 0; i < 4000; ++i, b = b * 1664525u + 1013904223u)
        values.push_back(from_bits(b));
    auto run = [&](int mode, std::vector<std::string> &out) {
        std::fesetround(mode);
        char buffer[64];
        for (float v : values)
            for (const formatter &f : float_formatters) {
                int n = f.fn(buffer, sizeof buffer, f.limit - 3, v);
                out.emplace_back(buffer, n < 64 ? n : 0);
            }
    };
    std::vector<std::vector<std::string>> alone(4), together(4);
    for (int i = 0; i < 4; ++i) {
        scoped_rounding keep(std::fegetround());
        run(rounding_modes[i].mode, alone[i]);
    }
    std::vector<std::thread> threads;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            together[i].clear();
            threads.emplace_back(run, rounding_modes[i].mode, std::ref(together[i]));
        }
        for (auto &t : threads)
            t.join();
        threads.clear();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(together[i] == alone[i]) << rounding_modes[i].name;
    }
}

} // namespace
