// zebconv::format and zebconv::to_string: every overload once into spans of
// every size up to the text's length, each span ending at a guard page; the
// string forms against snprintf in the four rounding directions, on both
// sides of the stack-buffer bound; the constexpr maximum lengths.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

#include "support/guard_page.h"
#include "support/rounding.h"
#include "zebconv.hpp"

std::string zeb_cxx_usage_example();
int zeb_cxx_instantiate_all();

namespace {

using zebconv::chars_format;
using zebconv::format;
using zebconv::max_chars;
using zebconv::to_string;

const char *c_format(chars_format style, bool long_double)
{
    if (long_double)
        return style == chars_format::general ? "%.*Lg" : style == chars_format::scientific ? "%.*Le" : "%.*Lf";
    return style == chars_format::general ? "%.*g" : style == chars_format::scientific ? "%.*e" : "%.*f";
}

template <class T> std::string c_text(T value, chars_format style, int precision)
{
    const char *f = c_format(style, std::is_same_v<T, long double>);
    auto v = std::conditional_t<std::is_same_v<T, float>, double, T>(value);
    std::string s(size_t(std::snprintf(nullptr, 0, f, precision, v)), '\0');
    std::snprintf(s.data(), s.size() + 1, f, precision, v);
    return s;
}

template <class T> std::string c_text(T value)
{
    char buffer[32];
    if constexpr (std::is_signed_v<T>)
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(value));
    return buffer;
}

// Formats into spans of 0 .. L + 1 bytes, each ending right before a
// PROT_NONE page: the result is always L, the span holds the text's prefix,
// and a NUL follows only when the whole text fits.
void check_spans(const std::string &text, const std::function<int(std::span<char>)> &fmt)
{
    zebtest::guarded_buffer guard(8192);
    for (size_t size = 0; size <= text.size() + 1; ++size) {
        std::span<char> out(size == 0 ? nullptr : guard.tail(size), size);
        if (size != 0)
            std::memset(out.data(), '#', size);
        ASSERT_EQ(fmt(out), int(text.size())) << text << " size " << size;
        const size_t chars = std::min(size, text.size());
        EXPECT_EQ(std::string(out.data(), chars), text.substr(0, chars)) << size;
        if (size > text.size())
            EXPECT_EQ(out[text.size()], '\0');
    }
}

TEST(CxxFormat, EachIntegerOverloadIntoShortSpans)
{
    check_spans("-2147483648", [](std::span<char> s) { return format(s, INT_MIN); });
    check_spans("4294967295", [](std::span<char> s) { return format(s, UINT_MAX); });
    check_spans("-2147483647", [](std::span<char> s) { return format(s, -LONG_MAX); });
    check_spans("4000000000", [](std::span<char> s) { return format(s, 4000000000ul); });
    check_spans("-9223372036854775808", [](std::span<char> s) { return format(s, LLONG_MIN); });
    check_spans("18446744073709551615", [](std::span<char> s) { return format(s, ULLONG_MAX); });
}

TEST(CxxFormat, EachFloatOverloadIntoShortSpans)
{
    check_spans("-1.5e+00", [](std::span<char> s) { return format(s, -1.5f, chars_format::scientific, 1); });
    check_spans("0.1", [](std::span<char> s) { return format(s, 0.1f); });
    check_spans("3.14", [](std::span<char> s) { return format(s, 3.14159f, chars_format::fixed, 2); });
    check_spans("9.99999999999999916e+22", [](std::span<char> s) { return format(s, 1e23, chars_format::scientific, 17); });
    check_spans("0.100000000000000006", [](std::span<char> s) { return format(s, 0.1, chars_format::general, 18); });
    check_spans(c_text(-DBL_MAX, chars_format::fixed, 6),
                [](std::span<char> s) { return format(s, -DBL_MAX, chars_format::fixed, 6); });
    check_spans("-nan", [](std::span<char> s) { return format(s, -std::numeric_limits<long double>::quiet_NaN()); });
    check_spans("2e+00", [](std::span<char> s) { return format(s, 1.5L, chars_format::scientific, 0); });
    check_spans(c_text(1.0L / 3, chars_format::fixed, 21),
                [](std::span<char> s) { return format(s, 1.0L / 3, chars_format::fixed, 21); });
}

template <class T> void check_integer_strings()
{
    for (T v : {T(0), T(7), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()})
        EXPECT_EQ(to_string(v), c_text(v));
}

TEST(CxxFormat, IntegerStringsEqualSnprintf)
{
    check_integer_strings<int>();
    check_integer_strings<unsigned>();
    check_integer_strings<long>();
    check_integer_strings<unsigned long>();
    check_integer_strings<long long>();
    check_integer_strings<unsigned long long>();
}

// Precisions on both sides of the library's own limits and of the 512-byte
// stack buffer (600 for %e and %g; %f of the largest magnitudes).
template <class T> void check_float_strings(std::initializer_list<T> values)
{
    for (const auto &mode : zebtest::rounding_modes) {
        zebtest::scoped_rounding rounding(mode.mode);
        // Under valgrind an extended value reaches snprintf through the
        // emulator's 64-bit x87 registers (an infinity as LDBL_MAX), while
        // the formatters read the argument's bits: no comparison there.
        const bool compare = zebtest::rounding_reproducible(mode.mode) &&
                             !(std::is_same_v<T, long double> && zebtest::under_valgrind());
        for (chars_format style : {chars_format::general, chars_format::scientific, chars_format::fixed})
            for (int p : {-1, 0, 1, 6, 9, 17, 18, 19, 40, 600})
                for (T v : values) {
                    std::string own = to_string(v, style, p), c = c_text(v, style, p);
                    if (compare)
                        EXPECT_EQ(own, c) << mode.name << " " << c_format(style, false) << " " << p;
                }
    }
}

TEST(CxxFormat, FloatStringsEqualSnprintf)
{
    check_float_strings<float>({0.1f, -FLT_MAX, FLT_TRUE_MIN, -0.0f, 123456.0f, std::numeric_limits<float>::infinity()});
    check_float_strings<double>({0.1, -DBL_MAX, -DBL_TRUE_MIN, 1e23, 999999999999.5, std::nan("")});
    check_float_strings<long double>({0.1L, -LDBL_MAX, LDBL_MIN, -0.0L, 1e4000L});
}

TEST(CxxFormat, StringDefaultsAndBounds)
{
    EXPECT_EQ(to_string(0.1), "0.1");  // %g, precision 6
    EXPECT_EQ(to_string(0.1, chars_format::fixed), "0.100000");
    EXPECT_EQ(to_string(123.456, chars_format::general, 0), "1e+02");  // %g precision 0 is 1
    EXPECT_EQ(to_string(-LDBL_MAX, chars_format::fixed, 6).size(), 4941u);
    EXPECT_EQ(to_string(1.0, chars_format::general, 100000), "1");  // bound capped at 774
    // A text that could be longer than INT_MAX is not representable.
    EXPECT_EQ(to_string(1.0, chars_format::scientific, INT_MAX), "");
}

static_assert(max_chars<int>() == 11);
static_assert(max_chars<unsigned>() == 10);
static_assert(max_chars<long>() == 11);
static_assert(max_chars<long long>() == 20);
static_assert(max_chars<unsigned long long>() == 20);
static_assert(max_chars<double>(chars_format::fixed, 6) == 317);
static_assert(max_chars<double>(chars_format::fixed) == 317);
static_assert(max_chars<long double>(chars_format::fixed, -1) == 4941);
static_assert(max_chars<float>(chars_format::scientific, 0) == 6);
static_assert(max_chars<double>(chars_format::general, 0) == max_chars<double>(chars_format::general, 1));
static_assert(max_chars<double>(chars_format::general, INT_MAX) == 774);
static_assert(max_chars<double>(chars_format::scientific, INT_MAX) == std::size_t(INT_MAX) + 8);  // "-d." p digits "e+ddd"

TEST(CxxFormat, MaximumLengthsAreTheMacros)
{
    for (int p : {-1, 0, 1, 6, 40, 1000}) {
        EXPECT_EQ(max_chars<float>(chars_format::general, p), size_t(ZEBCONV_FLOAT_G_MAX_CHARS(p)));
        EXPECT_EQ(max_chars<double>(chars_format::scientific, p), size_t(ZEBCONV_DOUBLE_E_MAX_CHARS(p)));
        EXPECT_EQ(max_chars<long double>(chars_format::fixed, p), size_t(ZEBCONV_LONG_DOUBLE_F_MAX_CHARS(p)));
    }
}

TEST(CxxFormat, UsageExample)
{
    EXPECT_EQ(zeb_cxx_usage_example(), "-42000000000000 1.50e+03 255 big");
    EXPECT_GT(zeb_cxx_instantiate_all(), 0);
}

} // namespace
