// The maximum-length macros against the longest texts really produced:
// glibc's snprintf and the library's terminated and counted formatters, over
// the values whose texts are longest (largest magnitudes, the subnormals
// with the longest exact expansions, maximal exponent digits, negative NaN
// and infinity), for the precisions -1, 0, 1..40, 100, 1000 and around the
// %g digit caps. Each bound must hold in every rounding direction and be
// reached in the default one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "support/rounding.h"
#include "zebconv.h"

extern "C" int zeb_limits_c_double_f(char *out, double value);
extern "C" int zeb_limits_c_width(int chars);

namespace {

using zebtest::rounding_modes;
using zebtest::scoped_rounding;

template <class T> using formatter = int (*)(char *, size_t, int, T);

// One conversion of one type: the macro, the library's two forms, the
// C library's format, and the precisions beyond the default list.
template <class T> struct conversion {
    const char *name;
    int (*bound)(int precision);
    formatter<T> terminated, counted;
    const char *format;
    std::vector<int> extra_precisions;
};

// A float goes to the C library widened, as the formatters hand it over.
template <class T> std::string c_text(const char *format, int precision, T value)
{
    auto v = std::conditional_t<std::is_same_v<T, float>, double, T>(value);
    int n = std::snprintf(nullptr, 0, format, precision, v);
    std::string s(size_t(n), '\0');
    std::snprintf(s.data(), s.size() + 1, format, precision, v);
    return s;
}

std::vector<int> precisions(const std::vector<int> &extra)
{
    std::vector<int> ps = {-1, -7, 0};
    for (int p = 1; p <= 40; ++p)
        ps.push_back(p);
    ps.push_back(100);
    ps.push_back(1000);
    ps.insert(ps.end(), extra.begin(), extra.end());
    return ps;
}

// Longest text over the values at one precision, checking on the way that
// every text fits a buffer of the published size in both forms, unchanged.
template <class T>
size_t longest(const conversion<T> &c, int precision, const std::vector<T> &values, int bound, bool compare)
{
    size_t most = 0;
    std::vector<char> buffer(size_t(bound) + 1);
    for (T v : values) {
        std::string want = c_text(c.format, precision, v);
        most = std::max(most, want.size());
        int n = c.terminated(buffer.data(), buffer.size(), precision, v);
        std::string own(buffer.data());
        if (compare) {
            EXPECT_EQ(n, int(want.size())) << c.name << " precision " << precision;
            EXPECT_EQ(own, want) << c.name << " precision " << precision;
        }
        n = c.counted(buffer.data(), size_t(bound), precision, v);
        if (compare)
            EXPECT_EQ(std::string(buffer.data(), size_t(std::min(n, bound))), want) << c.name;
    }
    return most;
}

template <class T> void check(const conversion<T> &c, const std::vector<T> &values)
{
    for (const auto &mode : rounding_modes) {
        scoped_rounding rounding(mode.mode);
        for (int p : precisions(c.extra_precisions)) {
            int bound = c.bound(p);
            // Under valgrind an extended value reaches snprintf through the
            // emulator's 64-bit x87 registers (an infinity as LDBL_MAX), while
            // the formatters read the argument's bits: no text comparison there.
            const bool compare = zebtest::rounding_reproducible(mode.mode) &&
                                 !(std::is_same_v<T, long double> && zebtest::under_valgrind());
            size_t most = longest(c, p, values, bound, compare);
            EXPECT_LE(most, size_t(bound)) << c.name << " precision " << p << " " << mode.name;
            // valgrind builds the extended values of the table in 64 bits.
            if (mode.mode == FE_TONEAREST && !(std::is_same_v<T, long double> && zebtest::under_valgrind()))
                EXPECT_EQ(most, size_t(bound)) << c.name << " precision " << p << ": bound not reached";
        }
    }
}

// The macros wrapped so that a table can hold them.
#define ZEB_BOUND(macro) [](int p) { return macro(p); }

TEST(MaximumLength, Float)
{
    const float sub_max = std::nextafter(FLT_MIN, 0.0f);
    std::vector<float> values = {-FLT_MAX, -FLT_MIN, -FLT_TRUE_MIN, -sub_max, -std::nextafter(FLT_MIN, 1.0f),
                                 -0.000123456789f, -9.87654e-5f, -1e-40f, -std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::quiet_NaN(), -0.0f};
    check<float>({"%e", ZEB_BOUND(ZEBCONV_FLOAT_E_MAX_CHARS), __ZEB_float_to_string_e, __ZEB_f_to_str_e, "%.*e", {}},
                 values);
    check<float>({"%f", ZEB_BOUND(ZEBCONV_FLOAT_F_MAX_CHARS), __ZEB_float_to_string_f, __ZEB_f_to_str_f, "%.*f", {}},
                 values);
    check<float>({"%g", ZEB_BOUND(ZEBCONV_FLOAT_G_MAX_CHARS), __ZEB_float_to_string, __ZEB_f_to_str, "%.*g",
                  {111, 112, 113, 500}},
                 values);
}

TEST(MaximumLength, Double)
{
    const double sub_max = std::nextafter(DBL_MIN, 0.0);
    std::vector<double> values = {-DBL_MAX, -DBL_MIN, -DBL_TRUE_MIN, -sub_max, -std::nextafter(DBL_MIN, 1.0),
                                  -1.234567890123456789e-300, -0.000123456789012345678, -9.87654321e-5,
                                  -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::quiet_NaN(),
                                  -0.0};
    check<double>({"%e", ZEB_BOUND(ZEBCONV_DOUBLE_E_MAX_CHARS), __ZEB_double_to_string_e, __ZEB_d_to_str_e, "%.*e", {}},
                  values);
    check<double>({"%f", ZEB_BOUND(ZEBCONV_DOUBLE_F_MAX_CHARS), __ZEB_double_to_string_f, __ZEB_d_to_str_f, "%.*f", {}},
                  values);
    check<double>({"%g", ZEB_BOUND(ZEBCONV_DOUBLE_G_MAX_CHARS), __ZEB_double_to_string, __ZEB_d_to_str, "%.*g",
                   {766, 767, 768, 2000}},
                  values);
}

TEST(MaximumLength, LongDouble)
{
    const long double sub_max = std::nextafter(LDBL_MIN, 0.0L);
    const long double sub_min = std::nextafter(0.0L, 1.0L);  // 2^-16445, the smallest subnormal
    std::vector<long double> values = {-LDBL_MAX, -LDBL_MIN, -sub_min, -sub_max, -std::nextafter(LDBL_MIN, 1.0L),
                                       -1.234567890123456789e-4000L, -0.000123456789012345678L,
                                       -std::numeric_limits<long double>::infinity(),
                                       -std::numeric_limits<long double>::quiet_NaN(), -0.0L};
    check<long double>({"%Le", ZEB_BOUND(ZEBCONV_LONG_DOUBLE_E_MAX_CHARS), __ZEB_long_double_to_string_e,
                        __ZEB_ld_to_str_e, "%.*Le", {}},
                       values);
    check<long double>({"%Lf", ZEB_BOUND(ZEBCONV_LONG_DOUBLE_F_MAX_CHARS), __ZEB_long_double_to_string_f,
                        __ZEB_ld_to_str_f, "%.*Lf", {}},
                       values);
    check<long double>({"%Lg", ZEB_BOUND(ZEBCONV_LONG_DOUBLE_G_MAX_CHARS), __ZEB_long_double_to_string,
                        __ZEB_ld_to_str, "%.*Lg", {11513, 11514, 11515}},
                       values);
}

// The %g caps are the longest exact decimal expansions: the largest
// subnormal prints all its significant digits and no more.
TEST(MaximumLength, GeneralCapIsTheLongestExpansion)
{
    const float f = -std::nextafter(FLT_MIN, 0.0f);
    const double d = -std::nextafter(DBL_MIN, 0.0);
    const long double ld = -std::nextafter(LDBL_MIN, 0.0L);
    EXPECT_EQ(c_text("%.*g", 200, f).size(), size_t(ZEBCONV_FLOAT_G_MAX_CHARS(112)));
    EXPECT_EQ(c_text("%.*g", 1000, d).size(), size_t(ZEBCONV_DOUBLE_G_MAX_CHARS(767)));
    const size_t ld_length = c_text("%.*Lg", 20000, ld).size();
    if (!zebtest::under_valgrind()) // in its 64-bit arithmetic the extended subnormal is zero
        EXPECT_EQ(ld_length, size_t(ZEBCONV_LONG_DOUBLE_G_MAX_CHARS(11514)));
    EXPECT_EQ(ZEBCONV_DOUBLE_G_MAX_CHARS(INT_MAX), ZEBCONV_DOUBLE_G_MAX_CHARS(767));
}

template <class T> using int_formatter = int (*)(char *, size_t, T);

template <class T>
void check_integer(int bound, int_formatter<T> terminated, int_formatter<T> counted, const char *format)
{
    const T values[] = {T(0), T(-1), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(1000000000)};
    size_t most = 0;
    for (T v : values) {
        char want[64];
        int length = std::snprintf(want, sizeof want, format, v);
        most = std::max(most, size_t(length));
        char buffer[64];
        EXPECT_EQ(terminated(buffer, size_t(bound) + 1, v), length);
        EXPECT_STREQ(buffer, want);
        EXPECT_EQ(counted(buffer, size_t(bound), v), length);
        EXPECT_EQ(std::string(buffer, size_t(length)), want);
    }
    EXPECT_EQ(most, size_t(bound)) << format;
}

TEST(MaximumLength, Integers)
{
    check_integer<int>(ZEBCONV_INT32_MAX_CHARS, __ZEB_int_to_string, __ZEB_i_to_str, "%d");
    check_integer<unsigned>(ZEBCONV_UINT32_MAX_CHARS, __ZEB_uint_to_string, __ZEB_u_to_str, "%u");
    check_integer<long long>(ZEBCONV_INT64_MAX_CHARS, __ZEB_int64_to_string, __ZEB_ll_to_str, "%lld");
    check_integer<unsigned long long>(ZEBCONV_UINT64_MAX_CHARS, __ZEB_uint64_to_string, __ZEB_ull_to_str, "%llu");
    EXPECT_EQ(ZEBCONV_INT64_BUFFER_SIZE, ZEBCONV_INT64_MAX_CHARS + 1);
}

TEST(MaximumLength, FromC)
{
    char text[ZEBCONV_DOUBLE_F_BUFFER_SIZE(6)];
    EXPECT_EQ(zeb_limits_c_double_f(text, -DBL_MAX), 317);
    EXPECT_EQ(std::string(text), c_text("%.*f", 6, -DBL_MAX));
    EXPECT_EQ(zeb_limits_c_width(11), 32);
    EXPECT_EQ(zeb_limits_c_width(20), 64);
}

static_assert(ZEBCONV_FLOAT_F_MAX_CHARS(6) == 47, "-FLT_MAX with six decimals");
static_assert(ZEBCONV_LONG_DOUBLE_E_MAX_CHARS(-1) == 15, "-1.189731e+4932");
static_assert(ZEBCONV_FLOAT_G_MAX_CHARS(0) == 7, "-0.0001");

} // namespace
