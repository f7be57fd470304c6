// The six extended-precision formatters: the own text of the common
// requests and the C library's beyond them, both under the output rule of
// the form. Differential against glibc's snprintf in all four rounding
// directions (FMTLD_VALUES_PER_MODE values of raw encodings per direction),
// every buffer size with guard pages, and the examples of the two forms.
#include <gtest/gtest.h>

#include <cmath>

#include "float_format_long_double/ld_formatters.h"

#ifndef FMTLD_VALUES_PER_MODE
#define FMTLD_VALUES_PER_MODE 10000
#endif
#ifndef FMTLD_THREADS_PER_MODE
#define FMTLD_THREADS_PER_MODE 1
#endif

namespace {

using namespace fmt64test;
using fmtldtest::long_double_formatters;

// x87 extended values: raw 80-bit patterns, moderate exponents, specials.
class long_double_source {
  public:
    explicit long_double_source(uint64_t seed) : rng_(seed) {}

    long double next()
    {
        uint64_t sig = rng_();
        uint32_t sign = (rng_() & 1) << 15;
        uint32_t exp;
        switch (count_++ % 6) {
        case 0: exp = static_cast<uint32_t>(rng_() & 0x7FFF); break; // anything, unnormals too
        case 1: exp = 0; if (rng_() & 1) sig >>= rng_() % 64; sig &= ~(uint64_t{1} << 63); break;
        case 2: exp = 0x7FFF; sig |= uint64_t{1} << 63; if (rng_() % 3 == 0) sig = uint64_t{1} << 63; break;
        default: exp = 16383 - 70 + static_cast<uint32_t>(rng_() % 140); sig |= uint64_t{1} << 63; break;
        }
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &sig, 8);
        uint16_t top = static_cast<uint16_t>(sign | exp);
        std::memcpy(bytes + 8, &top, 2);
        long double v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }

  private:
    std::mt19937_64 rng_;
    uint64_t count_ = 0;
};

// One precision per value and formatter, in turn from -2..29 (the own
// paths and the boundary to the hand-over), 30, 60, 400 (long texts of huge
// magnitudes make the C library slow here).
void long_double_run(const zebtest::rounding_mode &mode, uint64_t seed, uint64_t values, tally &t)
{
    static constexpr int precisions[] = {-2, -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                         16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 60, 400};
    constexpr size_t count = sizeof precisions / sizeof precisions[0];
    zebtest::scoped_rounding r(mode.mode);
    long_double_source source(seed);
    size_t k = 0;
    for (uint64_t i = 0; i < values; ++i) {
        long double v = source.next();
        for (const auto &f : long_double_formatters)
            compare(f, precisions[k++ % count], v, t, mode.name);
    }
}

TEST(FmtLdDifferential, LongDoubleFormattersMatchSnprintf)
{
    in_every_direction(long_double_run, FMTLD_VALUES_PER_MODE, FMTLD_THREADS_PER_MODE, "long double");
}

// Precision 30 and beyond go to the C library as they are; truncated texts
// longer than the counted form's stack scratch (1024 bytes) take the route
// through a byte window on a stream.
TEST(FmtLdOutput, EverySize)
{
    struct item { conv c; int P; long double v; };
    const item items[] = {
        {conv::e, 0, 1.5L},        {conv::g, -1, -1.0L / 3}, {conv::g, 30, 1.0L / 3},  {conv::f, 6, -0.0L},
        {conv::e, 3, -NAN},        {conv::f, 1, INFINITY},   {conv::e, 400, 1e-4000L}, {conv::f, 2000, 1e100L},
    };
    for (const auto &it : items)
        check_every_size(long_double_formatters, it.c, it.P, it.v);
}

TEST(FmtLdOutput, SizeZeroWritesNothing)
{
    char b[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(__ZEB_ld_to_str_e(b, 0, 0, 1.5L), 5); // "2e+00"
    EXPECT_EQ(__ZEB_long_double_to_string_e(b, 0, 0, 1.5L), 5);
    EXPECT_EQ(std::string(b, 4), "xxxx");
}

} // namespace
