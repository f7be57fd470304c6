// Differential test of the binary64 formatters against glibc's snprintf, in
// all four rounding directions, one thread per direction (or
// FMT64_THREADS_PER_MODE). FMT64_VALUES_PER_MODE values per direction (the
// long run sets it higher).
#include <gtest/gtest.h>

#include "float_format_double/formatters.h"

#ifndef FMT64_VALUES_PER_MODE
#define FMT64_VALUES_PER_MODE 20000
#endif
#ifndef FMT64_THREADS_PER_MODE
#define FMT64_THREADS_PER_MODE 1
#endif

namespace {

using namespace fmt64test;

// Every precision from -2 to the limit + 2 for every value; the long
// hand-overs (30, 60, 400) for every eighth value.
void double_run(const zebtest::rounding_mode &mode, uint64_t seed, uint64_t values, tally &t)
{
    zebtest::scoped_rounding r(mode.mode);
    double_source source(seed);
    for (uint64_t i = 0; i < values; ++i) {
        double v = source.next();
        for (const auto &f : double_formatters) {
            for (int P = -2; P <= f.limit + 2; ++P)
                compare(f, P, v, t, mode.name);
            if (i % 8 == 0)
                for (int P : {30, 60, 400})
                    compare(f, P, v, t, mode.name);
        }
    }
}

TEST(Fmt64Differential, DoubleFormattersMatchSnprintf)
{
    in_every_direction(double_run, FMT64_VALUES_PER_MODE, FMT64_THREADS_PER_MODE, "double");
}

// Every power of ten in range and its two neighbours (the decimal exponent
// decision and the carries), every precision, every direction.
TEST(Fmt64Differential, PowersOfTenAndNeighbours)
{
    tally t;
    for (const auto &mode : zebtest::rounding_modes) {
        zebtest::scoped_rounding r(mode.mode);
        for (int k = -323; k <= 308; ++k) {
            uint64_t b = to_bits(pow10_nearest(k));
            for (uint64_t bits : {b - 1, b, b + 1})
                for (const auto &f : double_formatters)
                    for (int P = -1; P <= f.limit + 1; ++P)
                        compare(f, P, from_bits(bits), t, mode.name);
        }
    }
    EXPECT_EQ(t.failed.load(), 0u);
}

} // namespace
