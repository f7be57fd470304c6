// The decimal integer formatters, every symbol (dispatcher, .A, .P, _sse4)
// of the eight operations, against snprintf: text, result, and exactly which
// bytes are written for every size from 0 to L + 2 (at least 18).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "integer_format/formatters.h"
#include "support/guard_page.h"

namespace {

using namespace zebtest;

constexpr unsigned char canary = 0xA5;
constexpr size_t margin = 24; // canary bytes on each side of the buffer

template <class T>
constexpr bool is_wide = sizeof(T) == 8;

// Boundary values and random values of every digit count, with their
// negatives for the signed types.
template <class T>
std::vector<T> test_values()
{
    using limits = std::numeric_limits<T>;
    const unsigned long long max = limits::max();
    std::vector<T> values;
    auto add = [&](unsigned long long magnitude) {
        if (magnitude <= max)
            values.push_back(static_cast<T>(magnitude));
        if (limits::is_signed && magnitude != 0 && magnitude <= max + 1)
            values.push_back(static_cast<T>(0ULL - magnitude)); // modular conversion
    };
    add(0);
    add(max);
    add(max + 1); // the most negative value of a signed type
    for (unsigned long long p = 1, k = 0; k <= 19; ++k, p *= 10) {
        add(p - 1);
        add(p);
        add(p + 1);
    }
    add(10000000000000000000ULL + 5);
    for (int k = 0; k < 64; ++k) {
        add((1ULL << k) - 1);
        add(1ULL << k);
    }
    std::mt19937_64 random(20240611);
    for (unsigned long long low = 1, digits = 1; digits <= 20; ++digits, low *= 10) {
        unsigned long long high = digits == 20 ? ~0ULL : low * 10 - 1;
        std::uniform_int_distribution<unsigned long long> in_range(low, high);
        for (int i = 0; i < 150; ++i)
            add(in_range(random));
    }
    for (int i = 0; i < 1000; ++i)
        values.push_back(static_cast<T>(random()));
    return values;
}

// The buffer content, with `margin` canary bytes on each side, that a call
// of f with this size must leave: snprintf's bytes for the terminated form,
// the counted rule of counted_bytes otherwise.
template <class T>
std::vector<unsigned char> expected_buffer(const formatter<T> &f, T value, const std::string &text, size_t size)
{
    std::vector<unsigned char> want(size + 2 * margin, canary);
    if (!f.counted) {
        std::snprintf(reinterpret_cast<char *>(want.data() + margin), size, format_type<T>::conversion, value);
    } else {
        std::vector<int> bytes = counted_bytes(text, size, runs_sse4(f.shape) && is_wide<T>);
        for (size_t i = 0; i < size; ++i)
            if (bytes[i] >= 0)
                want[margin + i] = static_cast<unsigned char>(bytes[i]);
    }
    return want;
}

std::string show(const unsigned char *bytes, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", bytes[i]);
        out += hex;
    }
    return out;
}

// One value through one symbol at every size, twice: in a canary-filled
// buffer (every byte around and inside checked) and right before a guard
// page (any access at or past position size faults).
template <class T>
testing::AssertionResult formats_like_reference(const formatter<T> &f, T value, guarded_buffer &guard)
{
    const std::string text = reference_text(value);
    // Up to L + 2, and at least to 18 so that the 16-byte block of the
    // SSE4.2 variant is seen whole, after a sign, and one byte beyond.
    const size_t largest = std::max<size_t>(text.size() + 2, 18);
    for (size_t size = 0; size <= largest; ++size) {
        std::vector<unsigned char> want = expected_buffer(f, value, text, size);

        std::vector<unsigned char> got(want.size(), canary);
        int result = f.fn(reinterpret_cast<char *>(got.data() + margin), size, value);
        if (result != static_cast<int>(text.size()) || got != want)
            return testing::AssertionFailure()
                   << f.name << "(" << text << ", size " << size << "): result " << result << ", bytes\n  "
                   << show(got.data(), got.size()) << "\nexpected\n  " << show(want.data(), want.size());

        char *tail = guard.tail(size);
        std::memset(tail, canary, size);
        result = f.fn(tail, size, value);
        if (result != static_cast<int>(text.size()) || std::memcmp(tail, want.data() + margin, size) != 0)
            return testing::AssertionFailure() << f.name << "(" << text << ", size " << size
                                               << ") differs when the buffer ends at a guard page";
    }
    return testing::AssertionSuccess();
}

template <class T>
class DecimalFormat : public testing::Test {};
using value_types = testing::Types<int, unsigned, long long, unsigned long long>;
TYPED_TEST_SUITE(DecimalFormat, value_types);

TYPED_TEST(DecimalFormat, EverySymbolMatchesSnprintfAtEverySize)
{
    using T = TypeParam;
    guarded_buffer guard(64);
    const std::vector<T> values = test_values<T>();
    const auto symbols = runnable_symbols<T>();
    for (const auto &f : symbols) {
        int failures = 0;
        for (T v : values) {
            auto ok = formats_like_reference(f, v, guard);
            EXPECT_TRUE(ok);
            if (!ok && ++failures == 5)
                break;
        }
    }
    std::printf("%zu values x %zu symbols, each at every size 0..max(L + 2, 18), in both buffers\n", values.size(),
                symbols.size());
    if (!cpu_has_sse42_path())
        GTEST_SKIP() << "no SSE4.2 path on this processor: only the generic variant ran";
}

// The short paths: every value below 1000 (and a little beyond, where the
// long path takes over) and both sides of every power of ten, through every
// symbol at every size, with canaries before the buffer and a guard page
// right after it.
template <class T>
std::vector<T> short_path_values()
{
    std::vector<T> values;
    auto add = [&](unsigned long long magnitude) {
        if (magnitude <= static_cast<unsigned long long>(std::numeric_limits<T>::max()))
            values.push_back(static_cast<T>(magnitude));
        if (std::numeric_limits<T>::is_signed && magnitude != 0 &&
            magnitude - 1 <= static_cast<unsigned long long>(std::numeric_limits<T>::max()))
            values.push_back(static_cast<T>(0ULL - magnitude));
    };
    for (unsigned long long x = 0; x <= 1100; ++x)
        add(x);
    for (unsigned long long p = 10000, k = 4; k <= 19; ++k, p *= 10)
        for (unsigned long long x : {p - 1, p, p + 1})
            add(x);
    return values;
}

TYPED_TEST(DecimalFormat, ShortValuesAndPowersOfTenAtEverySize)
{
    using T = TypeParam;
    guarded_buffer guard(64);
    for (const auto &f : runnable_symbols<T>()) {
        int failures = 0;
        for (T v : short_path_values<T>()) {
            auto ok = formats_like_reference(f, v, guard);
            EXPECT_TRUE(ok);
            if (!ok && ++failures == 5)
                break;
        }
    }
}

TYPED_TEST(DecimalFormat, NullBufferWithSizeZeroGivesTheLength)
{
    using T = TypeParam;
    const T values[] = {0, 7, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), static_cast<T>(1000000),
                        static_cast<T>(123456789)};
    for (const auto &f : runnable_symbols<T>())
        for (T v : values)
            EXPECT_EQ(f.fn(nullptr, 0, v), static_cast<int>(reference_text(v).size())) << f.name << " " << v;
}

// The documented cases, as bytes written into an 8-byte canary buffer.
struct documented_case {
    long long value;
    bool counted;
    size_t size;
    const char *bytes; // the bytes written, NULs included
    size_t written;
    int result;
};

TEST(DecimalFormatCases, TruncationOfSignAndDigits)
{
    const documented_case cases[] = {
        {-123, true, 1, "-", 1, 4},       {-123, true, 3, "-12", 3, 4},   {-123, true, 4, "-123", 4, 4},
        {-123, true, 5, "-123", 5, 4},    {-5, false, 1, "", 1, 2},       {-5, false, 2, "-", 2, 2},
        {-5, false, 3, "-5", 3, 2},       {123456, false, 4, "123", 4, 6}, {7, true, 1, "7", 1, 1},
        {0, false, 2, "0", 2, 1},         {5, true, 2, "5", 2, 1},        {100, false, 8, "100", 4, 3},
        {4294967295LL, true, 1, "4", 1, 10}, {4294967295LL, false, 2, "4", 2, 10},
    };
    for (const auto &c : cases) {
        auto run = [&](const auto &list, auto value) {
            for (const auto &f : list) {
                if (f.counted != c.counted)
                    continue;
                unsigned char buf[8];
                std::memset(buf, canary, sizeof buf);
                EXPECT_EQ(f.fn(reinterpret_cast<char *>(buf), c.size, value), c.result) << f.name << " " << c.value;
                std::vector<unsigned char> want(sizeof buf, canary);
                std::memcpy(want.data(), c.bytes, c.written);
                EXPECT_EQ(std::vector<unsigned char>(buf, buf + sizeof buf), want)
                    << f.name << "(" << c.value << ", size " << c.size << ")";
            }
        };
        if (c.value >= INT_MIN && c.value <= INT_MAX)
            run(runnable_symbols<int>(), static_cast<int>(c.value));
        if (c.value >= 0 && c.value <= UINT_MAX)
            run(runnable_symbols<unsigned>(), static_cast<unsigned>(c.value));
        run(runnable_symbols<long long>(), c.value);
        if (c.value >= 0)
            run(runnable_symbols<unsigned long long>(), static_cast<unsigned long long>(c.value));
    }
}

// The SSE4.2 variant of __ZEB_ll_to_str and __ZEB_ull_to_str stores its
// whole 16-byte block, so with 7 to 14 digits the bytes after the NUL are
// written too (inside the size); the generic variant stops at the NUL.
struct after_nul_case {
    long long value;
    size_t size;
    const char *sse4_bytes; // what the SSE4.2 variant writes (size bytes)
};

TEST(DecimalFormatCases, Sse4CountedWideFormsStoreTheBlockAfterTheNul)
{
    if (!cpu_has_sse42_path())
        GTEST_SKIP() << "no SSE4.2 path on this processor";
    const after_nul_case cases[] = {
        {1000000, 16, "1000000\0" "0000000\0"},
        {1000000, 12, "1000000\0" "0000"},
        {-1000000, 17, "-1000000\0" "0000000\0"},
        {12345678, 16, "12345678\0" "0000000"},
        {123456789, 14, "123456789\0" "0000"},
        {99999999999999LL, 16, "99999999999999\0" "0"},
        {999999999999999LL, 16, "999999999999999\0"},
    };
    for (const auto &c : cases) {
        const std::string text = std::to_string(c.value);
        auto check = [&]<class T>(int (*fn)(char *, size_t, T), T value, const char *name, bool sse4) {
            unsigned char buf[24];
            std::memset(buf, canary, sizeof buf);
            EXPECT_EQ(fn(reinterpret_cast<char *>(buf), c.size, value), static_cast<int>(text.size()));
            std::vector<unsigned char> want(sizeof buf, canary);
            if (sse4)
                std::memcpy(want.data(), c.sse4_bytes, c.size);
            else
                std::memcpy(want.data(), text.c_str(), text.size() + 1); // nothing after the NUL
            EXPECT_EQ(std::vector<unsigned char>(buf, buf + sizeof buf), want) << name << "(" << c.value << ", " << c.size << ")";
        };
        check(__ZEB_ll_to_str_sse4, c.value, "__ZEB_ll_to_str_sse4", true);
        check(__ZEB_ll_to_str_P, c.value, "__ZEB_ll_to_str.P", true);
        check(__ZEB_ll_to_str, c.value, "__ZEB_ll_to_str", true);
        check(__ZEB_ll_to_str_A, c.value, "__ZEB_ll_to_str.A", false);
        check(__ZEB_int64_to_string_sse4, c.value, "__ZEB_int64_to_string_sse4", false);
        if (c.value > 0) {
            auto u = static_cast<unsigned long long>(c.value);
            check(__ZEB_ull_to_str_sse4, u, "__ZEB_ull_to_str_sse4", true);
            check(__ZEB_ull_to_str_A, u, "__ZEB_ull_to_str.A", false);
            check(__ZEB_uint64_to_string_sse4, u, "__ZEB_uint64_to_string_sse4", false);
        }
    }
}

} // namespace
