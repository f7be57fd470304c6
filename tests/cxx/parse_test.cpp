// zebconv::parse: every overload once, the out-of-range flag against both
// integer variants, views without a NUL in front of a guard page, and the
// floating-point paths for views longer than the stack copy against the C
// parser on the same text terminated.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "morvalc.h"
#include "support/guard_page.h"
#include "support/rounding.h"
#include "zebconv.hpp"

namespace {

using zebconv::parse;

template <class T> struct expected {
    T value;
    std::ptrdiff_t end;  // offset of ptr
    std::errc ec;
};

template <class T> void expect(std::string_view text, int base, expected<T> want)
{
    auto r = parse<T>(text, base);
    EXPECT_EQ(r.value, want.value) << text;
    EXPECT_EQ(r.ptr - text.data(), want.end) << text;
    EXPECT_EQ(r.ec, want.ec) << text;
}

constexpr std::errc ok{};
constexpr std::errc none = std::errc::invalid_argument;
constexpr std::errc out = std::errc::result_out_of_range;

TEST(CxxParse, EachIntegerOverload)
{
    expect<int>("-42xyz", 10, {-42, 3, ok});
    expect<int>("  -42", 10, {0, 0, none});  // the counted form skips no white space
    expect<int>("-", 10, {0, 0, none});
    expect<int>("0x1A", 16, {0, 1, ok});  // no radix prefix
    expect<int>("12", 2, {0, 0, none});   // bases 8, 10, 16 only
    expect<int>("-80000000", 16, {INT_MIN, 9, ok});
    expect<unsigned>("-1", 10, {4294967295u, 2, ok});  // negated modulo 2^32
    expect<unsigned>("+ff", 16, {255u, 3, ok});
    expect<long>("-2147483648", 10, {LONG_MIN, 11, ok});
    expect<unsigned long>("777", 8, {511ul, 3, ok});
    expect<long long>("-1000000000000000000000", 10, {LLONG_MIN, 23, out});
    expect<unsigned long long>("FFFFFFFFFFFFFFFF", 16, {ULLONG_MAX, 16, ok});
    expect<unsigned long long>("2000000000000000000000", 8, {ULLONG_MAX, 22, out});

    EXPECT_EQ(parse<unsigned long long>(std::string_view()).ec, none);  // empty, no data pointer
    EXPECT_EQ(parse<double>(std::string_view()).ec, none);

    auto r = parse<int>("7");
    EXPECT_TRUE(r);
    EXPECT_FALSE(parse<int>("99999999999"));
    EXPECT_TRUE(parse<int>("99999999999").out_of_range());
}

// ---- out of range: the same answer from the generic and the SSE4.2 variant

bool sse42_path()
{
    __morva_cpu_features_init();
    auto word = static_cast<unsigned>(__morva_cpu_feature_indicator);
    return (word & MORVA_FEATURES_SSE42_PATH) == MORVA_FEATURES_SSE42_PATH;
}

template <class C> using counted_parser = C (*)(const char *, size_t, char **);

template <class C> struct variants {
    counted_parser<C> generic, sse4;
};

// Around each extreme: exact (also with leading zeros and a '+'), one
// beyond, far beyond, and for the unsigned types the minus forms.
template <class C> std::vector<std::pair<std::string, bool>> extreme_cases()
{
    const std::string high = std::to_string(std::numeric_limits<C>::max());
    std::string beyond = high;
    beyond.back() = static_cast<char>(beyond.back() + 1);
    std::vector<std::pair<std::string, bool>> cases = {
        {high, false}, {"000" + high, false}, {"+" + high, false}, {beyond, true},
        {high + "0", true}, {"0" + beyond + "x", true}, {"1", false}, {"-0", false},
    };
    if constexpr (std::is_signed_v<C>) {
        const std::string low = std::to_string(std::numeric_limits<C>::min());
        std::string below = low;
        below.back() = static_cast<char>(below.back() + 1);
        cases.insert(cases.end(), {{low, false}, {"-00" + low.substr(1), false}, {below, true}, {low + "9", true}});
    } else {
        cases.insert(cases.end(), {{"-1", false}, {"-" + high, false}, {"-" + beyond, true}});
    }
    return cases;
}

template <class C> void check_variants_agree(variants<C> v)
{
    const bool sse4 = sse42_path();
    for (const auto &[text, beyond] : extreme_cases<C>()) {
        auto r = parse<C>(text);
        EXPECT_EQ(r.out_of_range(), beyond) << text;
        for (counted_parser<C> f : {v.generic, v.sse4}) {
            if (f == v.sse4 && !sse4)
                continue;
            char *end;
            errno = 0;
            C value = f(text.data(), text.size(), &end);
            auto c = zebconv::detail::classify<C>(text, value, end, 10);
            EXPECT_EQ(c.value, r.value) << text;
            EXPECT_EQ(c.ptr, r.ptr) << text;
            EXPECT_EQ(c.ec, r.ec) << text;
            // Why errno is no witness: only the SSE4.2 variant stores ERANGE.
            EXPECT_EQ(errno == ERANGE, f == v.sse4 && beyond) << text;
        }
    }
    if (!sse4)
        GTEST_LOG_(INFO) << "no SSE4.2 path on this processor: generic variant only";
}

TEST(CxxParse, OutOfRangeSameOnBothVariants)
{
    check_variants_agree<int>({__ZEB_str_to_i_A, __ZEB_str_to_i_sse4});
    check_variants_agree<unsigned>({__ZEB_str_to_u_A, __ZEB_str_to_u_sse4});
    check_variants_agree<long long>({__ZEB_str_to_ll_A, __ZEB_str_to_ll_sse4});
    check_variants_agree<unsigned long long>({__ZEB_str_to_ull_A, __ZEB_str_to_ull_sse4});
}

TEST(CxxParse, OutOfRangeOctalAndHexadecimal)
{
    expect<int>("7FFFFFFF", 16, {INT_MAX, 8, ok});
    expect<int>("80000000", 16, {INT_MAX, 8, out});
    expect<int>("-20000000000", 8, {INT_MIN, 12, ok});
    expect<int>("-20000000001", 8, {INT_MIN, 12, out});
    expect<unsigned>("37777777777", 8, {UINT_MAX, 11, ok});
    expect<unsigned>("100000000", 16, {UINT_MAX, 9, out});
    expect<long long>("0007fffffffffffffff", 16, {LLONG_MAX, 19, ok});
    expect<long long>("1000000000000000000000", 8, {LLONG_MAX, 22, out});
    expect<unsigned long long>("-1", 16, {ULLONG_MAX, 2, ok});
    expect<unsigned long long>("-10000000000000000", 16, {ULLONG_MAX, 18, out});
}

// ---- views without a NUL: the last byte of each sits before a guard page

TEST(CxxParse, ViewsEndAtGuardPage)
{
    zebtest::guarded_buffer guard(8192);
    auto at_guard = [&](std::string_view s) { return std::string_view(guard.place(s.data(), s.size()), s.size()); };
    // Every integer overload and base reads up to the end and stops there.
    EXPECT_EQ(parse<int>(at_guard("-2147483648")).value, INT_MIN);
    EXPECT_EQ(parse<unsigned>(at_guard("4294967295")).value, UINT_MAX);
    EXPECT_EQ(parse<long long>(at_guard("123456789012345678")).value, 123456789012345678LL);
    EXPECT_TRUE(parse<unsigned long long>(at_guard("99999999999999999999999999999999")).out_of_range());
    EXPECT_EQ(parse<int>(at_guard("7fff"), 16).value, 0x7fff);
    EXPECT_EQ(parse<unsigned long long>(at_guard("1777"), 8).value, 01777u);
    std::string_view v = at_guard("12");
    EXPECT_EQ(parse<int>(v.substr(0, 1)).value, 1);  // a view that ends one byte early

    // Floating point: short views (copied whole), long ones (cut, then
    // scanned), long payloads.
    EXPECT_EQ(parse<double>(at_guard("-1.5e3")).value, -1500.0);
    EXPECT_EQ(parse<float>(at_guard("inf")).value, HUGE_VALF);
    const std::string digits(5000, '7');
    auto r = parse<double>(at_guard(digits + ".5e-4990"));
    EXPECT_EQ(r.ptr, guard.tail(0));
    EXPECT_EQ(r.value, __ZEB_string_to_double((digits + ".5e-4990").c_str(), nullptr));
    EXPECT_NEAR(r.value, 7.777777777777777777e9, 1e-5);
    auto l = parse<long double>(at_guard("0." + std::string(100, '0') + digits));
    EXPECT_EQ(l.ptr, guard.tail(0));
    EXPECT_EQ(l.value, __ZEB_string_to_long_double(("0." + std::string(100, '0') + digits).c_str(), nullptr));
    auto n = parse<float>(at_guard("nan(" + digits));  // no ')': the payload is not taken
    EXPECT_TRUE(std::isnan(n.value));
    EXPECT_EQ(n.ptr - guard.tail(digits.size() + 4), 3);
    auto e = parse<double>(at_guard(digits + "e"));
    EXPECT_EQ(e.ptr, guard.tail(0));
}

// ---- floating point against the C parser on the same text with a NUL

template <class T> bool same_bits(T a, T b)
{
    return std::memcmp(&a, &b, std::is_same_v<T, long double> ? 10 : sizeof(T)) == 0;
}

std::vector<std::string> float_texts()
{
    const std::string z80(80, '0'), n70 = "1234567890123456789012345678901234567890123456789012345678901234567890";
    std::vector<std::string> t = {
        "0", "-0", "1.5", "-1.5e3", ".5", "5.", "5.e2", "1.2.3", "1e", "1e+", "-1e-", "1e0000001", "1e00000001",
        "-1e-00000001", "2e308", "-2e308", "1e400", "1e-400", "4e38", "1e39", "1e-46", "1e-320", "0e99999999",
        "InFiNiTy", "infinit", "-inf", "nan", "-NaN", "nan(0x5)", "nan(12ab)", "nan(1-2)", "nan(", "nan()", "0x1p3",
        "+.", "-", ".", "+", "1.00000005960464477539062500000001",
        "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497791",
        n70, "-" + n70, n70 + "." + n70, "0." + z80 + n70, "-0." + z80 + n70 + "e-4900", z80 + n70 + "e-60",
        z80 + "." + z80, "-" + z80 + "e5", "1" + z80 + "e-5", "0." + z80 + "1", n70 + "e" + z80 + "5",
        n70 + "e-" + z80 + "1", n70 + "e+", n70 + "e-", n70 + ".", n70 + ".e7", n70 + "e-0000070", "1e-" + z80,
        "9" + std::string(60, '9') + "e-20", std::string(62, '1'), std::string(63, '1'), std::string(64, '1'),
        "nan(" + z80 + "5)", "nan(0x" + z80 + "abc)", "nan(0X" + z80 + "ABC)", "nan(" + n70 + ")",
        "nan(0" + std::string(70, '7') + ")", "nan(0" + std::string(70, '7') + "8)", "nan(" + std::string(70, 'a') + ")",
        "nan(" + std::string(70, '_') + ")", "nan(" + std::string(70, '_'), "nan(0x" + std::string(70, 'f') + "g)",
        "nan(0x)" + z80, "nan(" + z80 + "123456789012345)", "nan(0x" + z80 + "123456789abcdef)",
        // Just above the long double midpoint 1 + 2^-64 = 1.0000000000000000000542101086242752217003...
        // only through its 38th significant digit.
        z80 + "1.00000000000000000005421010862427522180", "nan(0x" + std::string(60, '0') + ")", "-nan(" + std::string(60, '0') + "12345678)",
    };
    return t;
}

template <class T> void check_against_c(const std::string &text, const char *mode)
{
    char *end;
    T want = zebconv::detail::terminated_parse<T>(text.c_str(), &end);
    const std::ptrdiff_t want_end = end - text.c_str();
    // The text alone, then inside a longer view that continues with
    // characters no number takes.
    for (const std::string &view : {text, text + std::string(100, 'x'), text + "," + std::string(100, '5')}) {
        auto r = parse<T>(view);
        EXPECT_TRUE(same_bits(r.value, want)) << text << " " << mode << " view " << view.size();
        EXPECT_EQ(r.ptr - view.data(), want_end) << text << " view " << view.size();
        EXPECT_EQ(r.ec == std::errc::invalid_argument, want_end == 0) << text;
    }
}

template <class T> void check_all_against_c()
{
    for (const auto &mode : zebtest::rounding_modes) {
        zebtest::scoped_rounding rounding(mode.mode);
        for (const std::string &text : float_texts())
            check_against_c<T>(text, mode.name);
    }
}

TEST(CxxParse, FloatMatchesTerminatedParser) { check_all_against_c<float>(); }
TEST(CxxParse, DoubleMatchesTerminatedParser) { check_all_against_c<double>(); }
TEST(CxxParse, LongDoubleMatchesTerminatedParser) { check_all_against_c<long double>(); }

TEST(CxxParse, EachFloatOverload)
{
    auto f = parse<float>("1e39");
    EXPECT_TRUE(f.out_of_range());
    EXPECT_EQ(f.value, HUGE_VALF);
    auto d = parse<double>("2e308,");  // the core's overflow: no ERANGE from C, still out of range here
    EXPECT_TRUE(d.out_of_range());
    EXPECT_EQ(*d.ptr, ',');
    EXPECT_TRUE(parse<double>("-1e-400").out_of_range());
    EXPECT_EQ(parse<double>("0e999").ec, ok);
    EXPECT_EQ(parse<double>("-inf").ec, ok);
    EXPECT_EQ(parse<double>("1e-320").ec, ok);  // subnormal, not zero
    EXPECT_EQ(parse<double>(" 1").ec, none);     // no white space skipped
    auto l = parse<long double>("1.18973149535723176502e+4932");
    EXPECT_EQ(l.ec, ok);
    bool huge = parse<long double>("1.2e4932").out_of_range();
    if (!zebtest::under_valgrind())  // decided in extended precision, which valgrind lacks
        EXPECT_TRUE(huge);
    EXPECT_TRUE(parse<long double>("1e-4952").out_of_range());
}

} // namespace
