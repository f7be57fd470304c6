// The six binary64 formatters as a table, glibc's snprintf as the oracle,
// the output rule of the two forms, the checks shared with the extended
// formatters' tests (every buffer size, differential runs in every rounding
// direction), and a generator of binary64 values.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "float_format/entries.h"
#include "support/guard_page.h"
#include "support/rounding.h"
#include "zebconv.h"

namespace fmt64test {

enum class conv { g, e, f };

template <class T>
struct formatter {
    const char *name;
    int (*fn)(char *, size_t, int, T);
    conv c;
    bool counted;
    int limit; // largest precision with own text (none for the extended formatters: -100)
};

// Rows of an entry list that a table leaves out.
#define FMT64_SKIP(symbol, form, c)

// The largest precision with own text, by conversion.
constexpr int double_limit(conv c) { return c == conv::g ? 18 : c == conv::e ? 17 : 6; }

// Terminated %g, %e, %f, then counted %g, %e, %f (the order of the list).
inline constexpr formatter<double> double_formatters[] = {
#define FMT64_ENTRY(symbol, form, c) {#symbol, symbol, conv::c, std::string_view(#form) == "counted", double_limit(conv::c)},
#define FMT64_ROW(symbol, format, type, form, c) ZEB_FLOAT_FORMAT_SELECT_##format(FMT64_SKIP, FMT64_ENTRY, FMT64_SKIP)(symbol, form, c)
    ZEB_FLOAT_FORMAT_ENTRIES(FMT64_ROW)
#undef FMT64_ROW
#undef FMT64_ENTRY
};

template <class T> const char *c_format(conv c)
{
    if constexpr (sizeof(T) > sizeof(double))
        return c == conv::g ? "%.*Lg" : c == conv::e ? "%.*Le" : "%.*Lf";
    else
        return c == conv::g ? "%.*g" : c == conv::e ? "%.*e" : "%.*f";
}

// The C library's complete text in the current rounding direction.
template <class T> std::string reference(conv c, int P, T v)
{
    char small[512];
    int n = std::snprintf(small, sizeof small, c_format<T>(c), P, v);
    if (n < static_cast<int>(sizeof small))
        return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), c_format<T>(c), P, v);
    big.resize(static_cast<size_t>(n));
    return big;
}

// The bytes the output rule writes for a complete text into `size` bytes.
inline std::string expected_bytes(const std::string &text, size_t size, bool counted)
{
    if (size == 0)
        return "";
    if (counted)
        return text.size() < size ? text + '\0' : text.substr(0, size);
    return text.substr(0, std::min(text.size(), size - 1)) + '\0';
}

// The complete text of one formatter, through a buffer that is large enough.
template <class T> std::string own_text(const formatter<T> &f, int P, T v, int *result = nullptr)
{
    char small[512];
    int n = f.fn(small, sizeof small, P, v);
    if (result)
        *result = n;
    if (n >= 0 && n < static_cast<int>(sizeof small) && small[n] == '\0')
        return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n < 0 ? 0 : n) + 1, '\x7f');
    f.fn(big.data(), big.size(), P, v);
    if (big[static_cast<size_t>(n)] != '\0')
        return "<no terminator after the complete text>";
    big.resize(static_cast<size_t>(n));
    return big;
}

inline double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
inline uint64_t to_bits(double v) { return std::bit_cast<uint64_t>(v); }

// An exact power of ten when representable, otherwise the nearest binary64.
inline double pow10_nearest(int k)
{
    char s[16];
    std::snprintf(s, sizeof s, "1e%d", k);
    return std::strtod(s, nullptr);
}

// Doubles of the classes that matter, drawn by class in turn.
class double_source {
  public:
    explicit double_source(uint64_t seed) : rng_(seed) {}

    double next()
    {
        uint64_t r = rng_();
        uint64_t sign = (rng_() & 1) << 63;
        switch (count_++ % 10) {
        case 0: // any bit pattern
        case 1:
            return from_bits(r);
        case 2: { // subnormal, zero or near the smallest normal
            uint64_t frac = r >> (12 + rng_() % 52);
            return from_bits(sign | (rng_() % 8 == 0 ? (uint64_t{1} << 52) + frac : frac));
        }
        case 3: { // infinity, NaN with any payload, zero
            uint64_t payload = r & ((uint64_t{1} << 52) - 1);
            switch (rng_() % 4) {
            case 0: return from_bits(sign | (uint64_t{0x7FF} << 52));
            case 1: return from_bits(sign);
            default: return from_bits(sign | (uint64_t{0x7FF} << 52) | (payload ? payload : 1));
            }
        }
        case 4: { // within a few units in the last place of a power of ten
            int k = static_cast<int>(rng_() % 632) - 323;
            int64_t step = static_cast<int64_t>(rng_() % 9) - 4;
            return from_bits(sign | (to_bits(pow10_nearest(k)) + static_cast<uint64_t>(step)));
        }
        case 5: { // k / 2^n: decimal expansions that end in a 5 (ties)
            uint64_t k = r >> (11 + rng_() % 50);
            int n = static_cast<int>(rng_() % 70);
            return std::ldexp(static_cast<double>(k | 1), -n) * (sign ? -1.0 : 1.0);
        }
        case 6: { // at the %f magnitude bound 10^(18 - P)
            int P = static_cast<int>(rng_() % 7);
            int64_t step = static_cast<int64_t>(rng_() % 7) - 3;
            return from_bits(sign | (to_bits(pow10_nearest(18 - P)) + static_cast<uint64_t>(step)));
        }
        case 7: { // short decimals such as 0.015, 2.5e-7
            char s[40];
            std::snprintf(s, sizeof s, "%s%llue%d", sign ? "-" : "", static_cast<unsigned long long>(r % 100000),
                          static_cast<int>(rng_() % 40) - 25);
            return std::strtod(s, nullptr);
        }
        default: { // random significand, moderate exponent (the %f range)
            uint64_t e = 1023 - 70 + rng_() % 140;
            return from_bits(sign | (e << 52) | (r & ((uint64_t{1} << 52) - 1)));
        }
        }
    }

  private:
    std::mt19937_64 rng_;
    uint64_t count_ = 0;
};

inline std::string describe(double v)
{
    char s[64];
    std::snprintf(s, sizeof s, "%a (0x%016llx)", v, static_cast<unsigned long long>(to_bits(v)));
    return s;
}

// (The extended values' form is here so that compare() below finds it.)
inline std::string describe(long double v)
{
    char s[64];
    std::snprintf(s, sizeof s, "%La", v);
    return s;
}

// The formatter of conversion c in one form from a table ordered as the
// entry lists (terminated g, e, f, then counted g, e, f).
template <class T> const formatter<T> &pick(const formatter<T> (&table)[6], conv c, bool counted)
{
    return table[(counted ? 3 : 0) + static_cast<int>(c)];
}

constexpr unsigned char canary = 0xA5;

// Calls both forms of conversion c at every size 0..L+2 with the buffer
// ending at a PROT_NONE page and canaries in and before it; checks the bytes
// written and the result.
template <class T> void check_every_size(const formatter<T> (&table)[6], conv c, int P, T v)
{
    std::string text = reference(c, P, v);
    size_t L = text.size();
    zebtest::guarded_buffer gb(L + 64);
    for (bool counted : {false, true}) {
        const formatter<T> &f = pick(table, c, counted);
        for (size_t size = 0; size <= L + 2; ++size) {
            char *buf = gb.tail(size);
            std::memset(buf - 1, canary, size + 1);
            int result = f.fn(buf, size, P, v);
            std::string want = expected_bytes(text, size, counted);
            ASSERT_EQ(result, static_cast<int>(L)) << f.name << " size " << size;
            ASSERT_EQ(std::string(buf, want.size()), want) << f.name << " P " << P << " size " << size;
            for (size_t i = want.size(); i < size; ++i)
                ASSERT_EQ(static_cast<unsigned char>(buf[i]), canary) << f.name << " size " << size << " byte " << i;
            ASSERT_EQ(static_cast<unsigned char>(buf[-1]), canary) << f.name << " size " << size;
        }
        EXPECT_EQ(f.fn(nullptr, 0, P, v), static_cast<int>(L)) << f.name << " null buffer";
    }
}

// Comparisons and mismatches of a differential run, over its threads.
struct tally {
    std::atomic<uint64_t> compared{0}, failed{0};
};

// One request against the C library's text and length.
template <class T> void compare(const formatter<T> &f, int P, T v, tally &t, const char *mode)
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

// run(mode, seed, values, tally) in every rounding direction, split over
// threads_per_mode threads per direction, each with its own seed.
template <class Run> void in_every_direction(Run run, uint64_t values, uint64_t threads_per_mode, const char *what)
{
    tally t;
    std::vector<std::thread> threads;
    uint64_t seed = 0x5eed0001;
    for (const auto &mode : zebtest::rounding_modes)
        for (uint64_t i = 0; i < threads_per_mode; ++i)
            threads.emplace_back([&, m = mode, s = seed++] { run(m, s, values / threads_per_mode, t); });
    for (auto &th : threads)
        th.join();
    std::printf("%s: %llu values per direction, %llu comparisons, %llu mismatches\n", what,
                static_cast<unsigned long long>(values), static_cast<unsigned long long>(t.compared.load()),
                static_cast<unsigned long long>(t.failed.load()));
    EXPECT_EQ(t.failed.load(), 0u);
}

} // namespace fmt64test
