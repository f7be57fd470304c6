// Every binary32 encoding in all four rounding directions against glibc's
// snprintf (long run, threaded). Per encoding and direction: nine digits
// (%.9g or %.8e, alternately, so that the generator sees every value at
// full length), and for every fourth encoding one more request in rotation
// over %g 1..8, %e 0..7 and %f 0..6. Forms alternate too.
// ZEB_EXHAUSTIVE_STRIDE=n checks every n-th encoding only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "float_format_float/float_formatters.h"
#include "support/rounding.h"

namespace {

using namespace zebtest;

// Counters shared by all threads of one direction, atomic because the threads update them without
// a lock.
struct tally {
    std::atomic<unsigned long long> checked{0}, failed{0};
};

// Formats one value with both the library and snprintf under the calling thread's direction, and
// compares length and bytes. Widening to double is exact, so both start from the same value.
bool check_one(const formatter &f, int precision, float v, tally &t)
{
    // The longest text asked for here is %.6f of the largest negative finite value: 1 + 39 + 1 + 6
    // = 47 characters, which fits.
    char got[64], want[64];
    const char *format = f.conv == 'g' ? "%.*g" : f.conv == 'e' ? "%.*e" : "%.*f";
    int w = std::snprintf(want, sizeof want, format, precision, static_cast<double>(v));
    int n = f.fn(got, sizeof got, precision, v);
    // The extra byte includes the NUL in the comparison. A text too long for the buffers is judged
    // by its length alone, so memcmp never reads past them.
    bool ok = n == w && (w >= static_cast<int>(sizeof got) || std::memcmp(got, want, static_cast<size_t>(w) + 1) == 0);
    // Each mismatch is counted, but only the first 20 of a direction are reported.
    if (!ok && t.failed.fetch_add(1) < 20)
        ADD_FAILURE() << f.name << " P=" << precision << " 0x" << std::hex << to_bits(v) << ": got \""
                      << std::string(got, n < 64 && n > 0 ? n : 0) << "\" want \"" << want << "\"";
    return ok;
}

// Covers the half-open range from begin to end. The counter has 64 bits because end can be 2^32,
// which a 32-bit counter would never reach before wrapping.
void sweep(int mode, std::uint64_t begin, std::uint64_t end, std::uint64_t stride, tally &t)
{
    std::fesetround(mode); // this thread's direction
    const formatter &g_t = formatter_for('g', false), &g_c = formatter_for('g', true);
    const formatter &e_t = formatter_for('e', false), &e_c = formatter_for('e', true);
    // Counted locally and added once at the end, so the threads don't contend for the atomic on
    // every request.
    unsigned long long local = 0;
    for (std::uint64_t b = begin; b < end; b += stride) {
        std::uint32_t bits = static_cast<std::uint32_t>(b);
        float v = from_bits(bits);
        bool counted = (bits >> 1) & 1;
        if (bits & 1)
            check_one(counted ? g_c : g_t, 9, v, t);
        else
            check_one(counted ? e_c : e_t, 8, v, t);
        ++local;
        if ((bits & 3) == 0) {
            // The 23 slots are 8 for %g, 8 for %e and 7 for %f. For example, bits 0x3C gives slot
            // 15, which is %e at precision 7, and 0x40 gives slot 16, which is %f at precision 0.
            unsigned which = (bits >> 2) % 23;
            char conv = which < 8 ? 'g' : which < 16 ? 'e' : 'f';
            int precision = which < 8 ? static_cast<int>(which) + 1 : which < 16 ? static_cast<int>(which) - 8
                                                                              : static_cast<int>(which) - 16;
            check_one(formatter_for(conv, counted), precision, v, t);
            ++local;
        }
    }
    t.checked += local;
}

TEST(FloatFormatExhaustive, EveryEncodingEveryDirection)
{
    std::uint64_t stride = 1;
    // Text that is not a number parses as 0 and is raised to 1, since a zero stride would divide
    // by zero below and never advance the sweep.
    if (const char *s = std::getenv("ZEB_EXHAUSTIVE_STRIDE"))
        stride = std::max(1ull, std::strtoull(s, nullptr, 10));
    // hardware_concurrency may return 0 when the count is unknown.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (const rounding_mode &m : rounding_modes) {
        auto start = std::chrono::steady_clock::now();
        tally t;
        std::vector<std::thread> pool;
        // Rounding to a multiple of the stride keeps all threads on the same grid of encodings,
        // and adding the stride first makes the chunks cover the whole range. With 4 threads and
        // stride 7, (2^30 + 7) / 7 * 7 = 1073741830, just above 2^30.
        std::uint64_t chunk = ((1ull << 32) / threads + stride) / stride * stride; // multiple of stride
        for (unsigned i = 0; i < threads; ++i) {
            // The last chunk is cut at 2^32, and with a very large stride later chunks can be
            // empty and get no thread.
            std::uint64_t begin = i * chunk, end = std::min<std::uint64_t>((i + 1) * chunk, 1ull << 32);
            if (begin < end)
                pool.emplace_back(sweep, m.mode, begin, end, stride, std::ref(t));
        }
        // The threads hold references to the tally, so they must end before it is read and goes
        // out of scope.
        for (auto &th : pool)
            th.join();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-12s %llu requests, %llu mismatches, %.1f s on %u threads\n", m.name, t.checked.load(),
                    t.failed.load(), seconds, threads);
        EXPECT_EQ(t.failed.load(), 0u) << m.name;
    }
}

} // namespace
