// Every 32-bit value through __ZEB_uint_to_string and __ZEB_int_to_string,
// generic and SSE4.2 variants, against a decimal counter that is stepped
// along with the value (an independent formatter: carries on characters).
// The magnitudes are cut into chunks that the threads take in turn.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "integer_format/formatters.h"

namespace {

using namespace zebtest;

// 2^20 values per chunk leaves 2^12 = 4096 chunks, so a thread touches the shared counter once per
// million or so magnitudes and the load still evens out near the end.
constexpr unsigned chunk_bits = 20;
constexpr uint64_t chunk_count = 1ull << (32 - chunk_bits);
constexpr char canary = '\x5A';

// "-" followed by the decimal digits of a magnitude; incremented in place.
struct decimal_counter {
    // The longest content is the sign, ten digits and the NUL, 12 bytes.
    char text[16];
    // Excludes the sign. As the sign sits at index 0, text[digits] is the last digit and
    // text[digits + 1] the NUL.
    int digits;

    explicit decimal_counter(uint32_t start)
    {
        text[0] = '-';
        digits = std::snprintf(text + 1, sizeof text - 1, "%u", start);
    }
    const char *positive() const { return text + 1; }
    const char *negative() const { return text; }
    void increment()
    {
        int i = digits;
        while (i >= 1 && text[i] == '9')
            text[i--] = '0';
        if (i >= 1) {
            ++text[i];
        } else { // 99..9 became 00..0: one more digit
            // From "-999" the loop leaves "-000" with digits at 3; the first digit becomes 1 and a
            // zero is appended, giving "-1000".
            text[1] = '1';
            text[++digits] = '0';
            text[digits + 1] = '\0';
        }
    }
};

struct failure_log {
    std::atomic<uint64_t> count{0};
    std::mutex lock;
    std::vector<std::string> first;

    void add(const char *name, long long value)
    {
        // The atomic post-increment gives each caller a distinct number, so exactly the first ten
        // failures are stored while all are counted. The mutex guards only the vector.
        if (count++ < 10) {
            std::lock_guard<std::mutex> guard(lock);
            first.push_back(std::string(name) + "(" + std::to_string(value) + ")");
        }
    }
};

// One call with a roomy buffer: the text, its NUL, the length, and the byte
// after the NUL left alone.
template <class T>
inline bool formats(int (*fn)(char *, size_t, T), T value, const char *text, int length)
{
    // The longest text, "-2147483648", has 11 characters, which puts the canary at index 12,
    // inside the size passed to the call.
    char buf[16];
    buf[length + 1] = canary;
    return fn(buf, sizeof buf, value) == length && std::memcmp(buf, text, length + 1) == 0 &&
           buf[length + 1] == canary;
}

TEST(DecimalFormatExhaustive, EveryThirtyTwoBitValueInBothVariants)
{
    const bool sse4 = cpu_has_sse42_path();
    std::atomic<uint64_t> next_chunk{0};
    failure_log failures;
    auto work = [&] {
        // Each fetch hands out a chunk number once; a thread stops at its first number past the
        // end.
        for (uint64_t chunk; (chunk = next_chunk++) < chunk_count;) {
            uint32_t m = static_cast<uint32_t>(chunk << chunk_bits);
            decimal_counter counter(m);
            // The loop counts i rather than m, because m wraps to 0 after the last value of the
            // last chunk.
            for (uint32_t i = 0; i < (1u << chunk_bits); ++i, ++m, counter.increment()) {
                int len = counter.digits;
                const char *pos = counter.positive(), *neg = counter.negative();
                if (!formats(__ZEB_uint_to_string_A, m, pos, len))
                    failures.add("__ZEB_uint_to_string.A", m);
                if (sse4 && !formats(__ZEB_uint_to_string_sse4, m, pos, len))
                    failures.add("__ZEB_uint_to_string_sse4", m);
                if (m <= 0x7FFFFFFFu) {
                    int v = static_cast<int>(m);
                    if (!formats(__ZEB_int_to_string_A, v, pos, len))
                        failures.add("__ZEB_int_to_string.A", v);
                    if (sse4 && !formats(__ZEB_int_to_string_sse4, v, pos, len))
                        failures.add("__ZEB_int_to_string_sse4", v);
                }
                // Zero is left out since it has no "-0" form. Negation is done in unsigned
                // arithmetic so that 0x80000000 maps to INT_MIN without signed overflow; m = 5
                // gives 0xFFFFFFFB, which converts to -5.
                if (m >= 1 && m <= 0x80000000u) {
                    int v = static_cast<int>(0u - m);
                    if (!formats(__ZEB_int_to_string_A, v, neg, len + 1))
                        failures.add("__ZEB_int_to_string.A", v);
                    if (sse4 && !formats(__ZEB_int_to_string_sse4, v, neg, len + 1))
                        failures.add("__ZEB_int_to_string_sse4", v);
                }
            }
        }
    };

    auto start = std::chrono::steady_clock::now();
    // hardware_concurrency may return 0 when the number is unknown, and at least one worker is
    // needed.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (auto &t : pool)
        t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("2^32 values x 2 operations x %d variant(s) on %u threads: %.1f s, %llu failures\n", sse4 ? 2 : 1,
                threads, seconds, static_cast<unsigned long long>(failures.count.load()));
    // The workers have been joined, so the list is read without the lock.
    for (const auto &f : failures.first)
        ADD_FAILURE() << f;
    EXPECT_EQ(failures.count.load(), 0u);
    if (!sse4)
        GTEST_SKIP() << "no SSE4.2 path on this processor: only the generic variant ran";
}

} // namespace
