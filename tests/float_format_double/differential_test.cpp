// Differential test of the binary64 and extended formatters against glibc's
// snprintf, in all four rounding directions, one thread per direction.
// FMT64_VALUES_PER_MODE values per direction for the binary64 formatters and
// half as many for the extended ones (the long run sets it higher).
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <thread>

#include "float_format_double/formatters.h"
#include "support/rounding.h"

#ifndef FMT64_VALUES_PER_MODE
#define FMT64_VALUES_PER_MODE 20000
#endif
#ifndef FMT64_THREADS_PER_MODE
#define FMT64_THREADS_PER_MODE 1
#endif

namespace {

using namespace fmt64test;

struct tally {
    std::atomic<uint64_t> compared{0}, failed{0};
};

template <class T>
void compare(const formatter<T> &f, int P, T v, tally &t, const char *mode)
{
    int result = 0;
    std::string got = own_text(f, P, v, &result);
    std::string want = reference(f.c, P, v);
    t.compared.fetch_add(1, std::memory_order_relaxed);
    if (got != want || result != static_cast<int>(want.size())) {
        if (t.failed.fetch_add(1) < 20)
            ADD_FAILURE() << f.name << " precision " << P << " value " << describe(v) << " " << mode << ": got \""
                          << got << "\" (" << result << "), snprintf gives \"" << want << "\"";
    }
}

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

// One precision per value and formatter, in turn from -2..20, 30, 60, 400
// (the extended formatters only hand over; long texts of huge magnitudes
// make the C library slow here).
void long_double_run(const zebtest::rounding_mode &mode, uint64_t seed, uint64_t values, tally &t)
{
    static constexpr int precisions[] = {-2, -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                         11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 30, 60, 400};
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

template <class Run> void in_every_direction(Run run, uint64_t values, const char *what)
{
    tally t;
    std::vector<std::thread> threads;
    uint64_t seed = 0x5eed0001;
    constexpr uint64_t per_thread_split = FMT64_THREADS_PER_MODE;
    for (const auto &mode : zebtest::rounding_modes)
        for (uint64_t i = 0; i < per_thread_split; ++i)
            threads.emplace_back([&, m = mode, s = seed++] { run(m, s, values / per_thread_split, t); });
    for (auto &th : threads)
        th.join();
    std::printf("%s: %llu values per direction, %llu comparisons, %llu mismatches\n", what,
                static_cast<unsigned long long>(values), static_cast<unsigned long long>(t.compared.load()),
                static_cast<unsigned long long>(t.failed.load()));
    EXPECT_EQ(t.failed.load(), 0u);
}

TEST(Fmt64Differential, DoubleFormattersMatchSnprintf)
{
    in_every_direction(double_run, FMT64_VALUES_PER_MODE, "double");
}

TEST(Fmt64Differential, LongDoubleFormattersMatchSnprintf)
{
    in_every_direction(long_double_run, FMT64_VALUES_PER_MODE / 2, "long double");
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
