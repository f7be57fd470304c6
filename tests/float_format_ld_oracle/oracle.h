// The six extended-precision formatters against glibc's snprintf: the
// functions as a table, x87 encodings, the C library's text, the output rule
// of the two forms, and a tally of comparisons that keeps the first
// mismatches in full (encoding, function, precision, direction, both texts).
//
// Under valgrind the x87 arithmetic is emulated in 64 bits and the rounding
// direction is not honoured everywhere, so glibc's text there is no oracle
// for the library's: the tests still make every call (memcheck watches the
// accesses) but compare only what does not depend on the value's arithmetic.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "float_format/entries.h"
#include "support/guard_page.h"
#include "support/rounding.h"
#include "support/valgrind.h"
#include "zebconv.h"

namespace ldoracle {

enum class conv { g, e, f };

struct formatter {
    const char *name;
    int (*fn)(char *, size_t, int, long double);
    conv c;
    bool counted;
};

#define LDORACLE_SKIP(symbol, form, c)
#define LDORACLE_ENTRY(symbol, form, c) {#symbol, symbol, conv::c, std::string_view(#form) == "counted"},
#define LDORACLE_ROW(symbol, format, type, form, c)                                                        \
    ZEB_FLOAT_FORMAT_SELECT_##format(LDORACLE_SKIP, LDORACLE_SKIP, LDORACLE_ENTRY)(symbol, form, c)
// Terminated %g, %e, %f, then counted %g, %e, %f.
inline constexpr formatter formatters[] = {ZEB_FLOAT_FORMAT_ENTRIES(LDORACLE_ROW)};
#undef LDORACLE_ROW
#undef LDORACLE_ENTRY
#undef LDORACLE_SKIP
static_assert(sizeof formatters / sizeof formatters[0] == 6);

inline const formatter &pick(conv c, bool counted) { return formatters[(counted ? 3 : 0) + static_cast<int>(c)]; }

// ---- x87 encodings ---------------------------------------------------------

// The sign and the 15-bit biased exponent, and the 64-bit significand with
// its explicit integer bit.
struct encoding {
    uint16_t top;
    uint64_t sig;
};

inline long double make(uint16_t top, uint64_t sig)
{
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &sig, 8);
    std::memcpy(bytes + 8, &top, 2);
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

inline encoding bits(long double v)
{
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    encoding e;
    std::memcpy(&e.sig, bytes, 8);
    std::memcpy(&e.top, bytes + 8, 2);
    return e;
}

constexpr uint64_t integer_bit = uint64_t{1} << 63;

inline std::string describe(long double v)
{
    encoding e = bits(v);
    char s[48];
    std::snprintf(s, sizeof s, "0x%04X:%016llX", e.top, static_cast<unsigned long long>(e.sig));
    return s;
}

// The nearest long double to d 10^k (glibc's strtold rounds correctly; read
// to nearest whatever the caller's direction).
inline long double pow10_nearest(int k, int d = 1)
{
    char s[24];
    std::snprintf(s, sizeof s, "%de%d", d, k);
    zebtest::scoped_rounding r(FE_TONEAREST);
    return std::strtold(s, nullptr);
}

// The encoding `steps` units in the last place further from zero (fewer when
// negative) than a canonical finite one, across binade edges and into the
// subnormals; zero stays zero.
inline long double ulp_step(long double v, int steps)
{
    encoding e = bits(v);
    uint16_t exp = e.top & 0x7FFF, sign = e.top & 0x8000;
    uint64_t s = e.sig;
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
        if (steps > 0) {
            if (s == ~uint64_t{0}) {
                s = integer_bit;
                ++exp;
            } else if (exp == 0 && s == integer_bit - 1) {
                s = integer_bit;
                exp = 1;
            } else {
                ++s;
            }
        } else {
            if (exp > 1 && s == integer_bit) {
                s = ~uint64_t{0};
                --exp;
            } else if (exp == 1 && s == integer_bit) {
                s = integer_bit - 1;
                exp = 0;
            } else if (s != 0) {
                --s;
            }
        }
    }
    return make(static_cast<uint16_t>(sign | exp), s);
}

// ---- texts -------------------------------------------------------------------

inline const char *c_format(conv c) { return c == conv::g ? "%.*Lg" : c == conv::e ? "%.*Le" : "%.*Lf"; }

// glibc's complete text in the calling thread's direction and locale.
inline std::string glibc_text(conv c, int P, long double v)
{
    char small[256];
    int n = std::snprintf(small, sizeof small, c_format(c), P, v);
    if (n < 0)
        return "<snprintf failed>";
    if (n < static_cast<int>(sizeof small))
        return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), c_format(c), P, v);
    big.resize(static_cast<size_t>(n));
    return big;
}

// The library's complete text, through a buffer one byte longer than the
// text (which both forms terminate); *result gets what the call returned.
inline std::string library_text(const formatter &f, int P, long double v, int *result)
{
    char small[256];
    int n = f.fn(small, sizeof small, P, v);
    *result = n;
    if (n < 0)
        return "<negative result>";
    if (n < static_cast<int>(sizeof small))
        return small[n] == '\0' ? std::string(small, static_cast<size_t>(n)) : "<no NUL after the text>";
    std::string big(static_cast<size_t>(n) + 1, '\x7f');
    if (f.fn(big.data(), big.size(), P, v) != n || big[static_cast<size_t>(n)] != '\0')
        return "<second call differs or leaves no NUL>";
    big.resize(static_cast<size_t>(n));
    return big;
}

// The bytes the output rule puts into `size` bytes for a complete text of L
// characters: terminated, the first min(L, size - 1) and a NUL; counted, the
// first min(L, size) and a NUL only when L < size; nothing when size is 0.
inline std::string expected_bytes(const std::string &text, size_t size, bool counted)
{
    if (size == 0)
        return "";
    std::string out = text.substr(0, std::min(text.size(), counted ? size : size - 1));
    if (!counted || text.size() < size)
        out += '\0';
    return out;
}

// ---- comparisons -------------------------------------------------------------

inline const char *direction_name(int mode)
{
    for (const auto &m : zebtest::rounding_modes)
        if (m.mode == mode)
            return m.name;
    return "?";
}

// Comparisons over the threads of a run; the first mismatches are kept in
// full and reported by the thread that asks (report()).
class tally {
  public:
    static constexpr size_t kept = 12;

    // The library against glibc for one request, in the thread's direction.
    void compare(const formatter &f, int P, long double v)
    {
        int result = 0;
        std::string got = library_text(f, P, v, &result);
        if (!compared_here()) {
            calls_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        std::string want = glibc_text(f.c, P, v);
        compared_.fetch_add(1, std::memory_order_relaxed);
        if (got != want || result != static_cast<int>(want.size()))
            mismatch(f.name, P, v, got + " (result " + std::to_string(result) + ")", want);
    }

    // Every function at precision P.
    void compare_all(int P, long double v)
    {
        for (const formatter &f : formatters)
            compare(f, P, v);
    }

    void mismatch(const char *what, int P, long double v, const std::string &got, const std::string &want)
    {
        if (failed_.fetch_add(1) >= kept)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(std::string(what) + " precision " + std::to_string(P) + " value " + describe(v) + " " +
                            direction_name(std::fegetround()) + ": library \"" + got + "\", glibc \"" + want + "\"");
    }

    // Whether the thread's direction allows comparing values (always natively).
    static bool compared_here() { return !zebtest::under_valgrind(); }

    uint64_t compared() const { return compared_.load(); }
    uint64_t failed() const { return failed_.load(); }

    // Prints the counts and fails the test with the kept mismatches.
    void report(const char *what)
    {
        std::printf("%s: %llu comparisons with glibc, %llu mismatches%s\n", what,
                    static_cast<unsigned long long>(compared_.load()), static_cast<unsigned long long>(failed_.load()),
                    zebtest::under_valgrind() ? " (under valgrind: calls made, values not compared)" : "");
        std::fflush(stdout);
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string &m : messages_)
            ADD_FAILURE() << m;
        EXPECT_EQ(failed_.load(), 0u) << what;
    }

  private:
    std::atomic<uint64_t> compared_{0}, calls_{0}, failed_{0};
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

// run(direction, seed, thread index, thread count) on `threads_per_direction`
// threads in each of the four rounding directions (direction indexes
// zebtest::rounding_modes), each thread setting its own.
template <class Run> void in_every_direction(unsigned threads_per_direction, Run run)
{
    std::vector<std::thread> threads;
    uint64_t seed = 0x1d0ac1e;
    for (size_t d = 0; d < std::size(zebtest::rounding_modes); ++d)
        for (unsigned i = 0; i < threads_per_direction; ++i)
            threads.emplace_back([&run, d, s = seed++, i, threads_per_direction] {
                std::fesetround(zebtest::rounding_modes[d].mode);
                run(d, s, i, threads_per_direction);
            });
    for (auto &t : threads)
        t.join();
}

// ---- buffer sizes ------------------------------------------------------------

constexpr unsigned char canary = 0xA5;

// Both forms of conversion c at every size 0..L+2, the buffer ending right
// before a PROT_NONE page, with canaries in it and in the byte before it:
// the bytes written, the bytes left alone and the result. The complete text
// is glibc's, or (under valgrind, whose x87 arithmetic is not the
// processor's) the library's own through a large buffer; valgrind, which
// makes an infinity the largest finite value and so a short text one of
// thousands of characters, takes the sizes up to 64 and those near L.
inline void check_every_size(conv c, int P, long double v)
{
    int result = 0;
    bool native = tally::compared_here();
    std::string text = native ? glibc_text(c, P, v) : library_text(pick(c, false), P, v, &result);
    size_t L = text.size();
    zebtest::guarded_buffer gb(L + 64);
    for (bool counted : {false, true}) {
        const formatter &f = pick(c, counted);
        for (size_t size = 0; size <= L + 2; size += native || size < 64 || size + 3 >= L ? 1 : L - 3 - size) {
            char *buf = gb.tail(size);
            std::memset(buf - 1, canary, size + 1);
            result = f.fn(buf, size, P, v);
            std::string want = expected_bytes(text, size, counted);
            ASSERT_EQ(result, static_cast<int>(L)) << f.name << " P " << P << " " << describe(v) << " size " << size;
            ASSERT_EQ(std::string(buf, want.size()), want) << f.name << " P " << P << " " << describe(v) << " size " << size;
            for (size_t i = want.size(); i < size; ++i)
                ASSERT_EQ(static_cast<unsigned char>(buf[i]), canary) << f.name << " size " << size << " byte " << i;
            ASSERT_EQ(static_cast<unsigned char>(buf[-1]), canary) << f.name << " size " << size;
        }
        ASSERT_EQ(f.fn(nullptr, 0, P, v), static_cast<int>(L)) << f.name << " null buffer of size 0";
    }
}

// The precisions of a sweep, in turn: every one from 0 to 45 (both sides of
// any hand-over limit of the own digits), -1 and INT_MIN (the default 6), a
// few beyond.
inline constexpr int precisions[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,      14, 15, 16, 17,
                                     18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,  31,      32, 33, 34, 35,
                                     36, 37, 38, 39, 40, 41, 42, 43, 44, 45, -1, 60, 100, INT_MIN, 17, 18, 19, 20, 21};
constexpr size_t precision_count = sizeof precisions / sizeof precisions[0];

// Whether %f of v is cheap for glibc (a huge magnitude has thousands of
// digits, at milliseconds a call): below 10^60.
inline bool f_affordable(long double v)
{
    encoding e = bits(v);
    return (e.top & 0x7FFF) < 16383 + 200 || (e.top & 0x7FFF) == 0x7FFF;
}

} // namespace ldoracle
