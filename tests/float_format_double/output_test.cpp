// The output rule of both forms of the binary64 formatters at every size
// (guard pages, canaries), the telling cases of the generator and the
// layout, and threads that format in different rounding directions at once.
#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <thread>

#include "float_format_double/formatters.h"
#include "support/guard_page.h"
#include "support/rounding.h"

namespace {

using namespace fmt64test;

// Looks up the table entry for one conversion in its terminated (false) or counted (true) form. It
// returns a reference into double_formatters, so nothing is copied.
const formatter<double> &dfmt(conv c, bool counted) { return pick(double_formatters, c, counted); }

// Binds the shared size sweep to the binary64 table. The call has to be qualified, because this
// wrapper has the same name and hides the helper from ordinary lookup.
void check_every_size(conv c, int P, double v) { fmt64test::check_every_size(double_formatters, c, P, v); }

TEST(Fmt64Output, EverySizeOwnTexts)
{
    struct item { conv c; int P; double v; };
    // These requests stay within the limits that the locale test below makes visible: precision 18
    // for %g, 17 for %e and 6 for %f. With %f the magnitude also counts, so -999999999999.5 at
    // precision 6 sits just below the bound of 10^(18 - 6) = 10^12.
    const item items[] = {
        {conv::g, 6, 0.1},          {conv::g, -1, -1234567.0},   {conv::g, 17, -1.2345678901234567e-300},
        {conv::g, 18, 0.1},         {conv::e, 1, -1.5},          {conv::e, 17, -1e300},
        {conv::e, 0, 5e-324},       {conv::f, 2, 3.14159},       {conv::f, 6, -999999999999.5},
        {conv::f, 0, 0.5},          {conv::f, -1, -0.0},         {conv::e, 17, -0.0},
        {conv::g, 3, -NAN},         {conv::e, 3, INFINITY},      {conv::g, 6, 0.0001},
    };
    for (const auto &it : items)
        check_every_size(it.c, it.P, it.v);
}

// Hand-overs, including texts longer than the counted form's stack scratch
// (1024 bytes), which take the route through a byte window on a stream.
TEST(Fmt64Output, EverySizeHandOvers)
{
    struct item { conv c; int P; double v; };
    // Most entries step past a precision limit, such as 18 for %e or 7 for %f, while 1e300 is
    // beyond the %f magnitude. The text of 0.1 at precision 5000 has 2 + 5000 = 5002 characters
    // and so outgrows the scratch. The %g request at 1100 does not: -1.0 / 3 has 54 decimals and
    // %g drops trailing zeros, which leaves 57 characters.
    const item items[] = {
        {conv::g, 25, 1.0 / 3},  {conv::e, 18, -2.0 / 3},   {conv::f, 7, 0.1},    {conv::f, 6, 1e300},
        {conv::f, 3, -INFINITY}, {conv::f, 2, NAN},         {conv::e, 400, M_PI}, {conv::g, 1100, -1.0 / 3},
        {conv::f, 5000, 0.1},
    };
    for (const auto &it : items)
        check_every_size(it.c, it.P, it.v);
}

// The examples of the short-buffer rules, byte for byte.
TEST(Fmt64Output, ShortBufferExamples)
{
    char b[16];
    // The filler shows where writing stopped: each comparison takes in one byte past the expected
    // output where that byte must stay untouched. Expected strings with a NUL inside need an
    // explicit length, or they would end at it.
    std::memset(b, 'x', sizeof b);
    // The full text "-1.5e+00" has 8 characters, and that is returned whatever the size. With size
    // 4 the terminated form keeps three characters and spends the fourth byte on the NUL.
    EXPECT_EQ(__ZEB_double_to_string_e(b, 4, 1, -1.5), 8);
    EXPECT_EQ(std::string(b, 5), std::string("-1.\0x", 5));
    std::memset(b, 'x', sizeof b);
    EXPECT_EQ(__ZEB_double_to_string_e(b, 1, 1, -1.5), 8);
    EXPECT_EQ(std::string(b, 2), std::string("\0x", 2));
    std::memset(b, 'x', sizeof b);
    // The counted form may fill the whole buffer: at size 8 all eight characters fit and no NUL
    // follows, so b[8] is still the filler. At size 9 there is a spare byte and the NUL appears.
    EXPECT_EQ(__ZEB_d_to_str_e(b, 8, 1, -1.5), 8);
    EXPECT_EQ(std::string(b, 9), "-1.5e+00x");
    EXPECT_EQ(__ZEB_d_to_str_e(b, 9, 1, -1.5), 8);
    EXPECT_EQ(std::string(b, 9), std::string("-1.5e+00\0", 9));
    std::memset(b, 'x', sizeof b);
    EXPECT_EQ(__ZEB_d_to_str(b, 2, 6, NAN), 3);
    EXPECT_EQ(std::string(b, 3), "nax");
    // No refill is needed here, since the call before wrote only two bytes and b[2] still holds
    // the filler. The sign counts towards the length, which makes it 4 instead of 3.
    EXPECT_EQ(__ZEB_d_to_str(b, 2, 6, -NAN), 4);
    EXPECT_EQ(std::string(b, 3), "-nx");
    std::memset(b, 'x', sizeof b);
    EXPECT_EQ(__ZEB_d_to_str_f(b, 4, 2, 3.14159), 4);
    EXPECT_EQ(std::string(b, 5), "3.14x");
}

// One request with the rounding direction it runs under and its full text. The text serves twice,
// as the expected output of the library and as a check of the table against the reference.
struct telling_case {
    conv c;
    int mode;
    int P;
    double v;
    const char *text;
};

constexpr int N = FE_TONEAREST, U = FE_UPWARD, D = FE_DOWNWARD, Z = FE_TOWARDZERO;

// Texts worth naming: each is also checked against snprintf, in both forms.
const telling_case telling_cases[] = {
    // 18-digit ties and the precision limits
    {conv::g, N, 18, 120563270.5185546875, "120563270.518554688"},
    {conv::g, N, 18, 120563270.5205078125, "120563270.520507812"},
    {conv::g, U, 18, 120563270.5205078125, "120563270.520507813"},
    {conv::g, N, 18, 0.1, "0.100000000000000006"},
    {conv::e, N, 17, 1e300, "1.00000000000000005e+300"},
    // powers of ten beyond the exact multipliers, and 10^23 (not representable)
    {conv::e, N, 17, 1e20, "1.00000000000000000e+20"}, {conv::e, U, 17, 1e20, "1.00000000000000000e+20"},
    {conv::e, D, 17, 1e20, "1.00000000000000000e+20"}, {conv::e, Z, 17, 1e20, "1.00000000000000000e+20"},
    {conv::e, N, 17, 1e22, "1.00000000000000000e+22"}, {conv::e, U, 17, 1e22, "1.00000000000000000e+22"},
    {conv::e, D, 17, 1e22, "1.00000000000000000e+22"}, {conv::e, Z, 17, 1e22, "1.00000000000000000e+22"},
    {conv::e, N, 17, 1e23, "9.99999999999999916e+22"}, {conv::e, U, 17, 1e23, "9.99999999999999917e+22"},
    // the value whose scaled magnitude comes nearest to a half-integer
    {conv::e, N, 17, 0x1.f92bacb3cb40cp+717, "1.36052020756121240e+216"},
    {conv::e, U, 17, 0x1.f92bacb3cb40cp+717, "1.36052020756121240e+216"},
    {conv::e, Z, 17, 0x1.f92bacb3cb40cp+717, "1.36052020756121239e+216"},
    {conv::e, D, 17, 0x1.f92bacb3cb40cp+717, "1.36052020756121239e+216"},
    // extremes
    {conv::e, N, 17, 5e-324, "4.94065645841246544e-324"}, {conv::e, U, 17, 5e-324, "4.94065645841246545e-324"},
    {conv::e, N, 17, 1.7976931348623157e308, "1.79769313486231571e+308"},
    {conv::e, N, 16, 1e-310, "9.9999999999999694e-311"},
    {conv::g, N, 6, 5e-324, "4.94066e-324"}, {conv::g, N, 1, 5e-324, "5e-324"}, {conv::g, N, 6, 1e300, "1e+300"},
    // carries
    {conv::e, N, 0, 9.5, "1e+01"}, {conv::e, N, 1, 9.96, "1.0e+01"}, {conv::f, N, 1, 0.96, "1.0"},
    {conv::g, N, 6, 9.9999995, "10"}, {conv::g, N, 6, 0.000099999995, "0.0001"}, {conv::g, N, 6, 999999.5, "1e+06"},
    // %f halves and tiny magnitudes
    {conv::f, N, 0, 0.5, "0"}, {conv::f, N, 0, 1.5, "2"}, {conv::f, U, 0, 0.5, "1"}, {conv::f, N, 0, 2.5, "2"},
    {conv::f, N, 2, 0.015, "0.01"}, {conv::f, U, 2, 0.015, "0.02"},
    {conv::f, N, 6, 4e-07, "0.000000"}, {conv::f, U, 6, 4e-07, "0.000001"},
    {conv::f, N, 6, 1e-30, "0.000000"}, {conv::f, D, 6, -1e-30, "-0.000001"}, {conv::f, Z, 6, -1e-30, "-0.000000"},
    {conv::f, N, 2, 0.001, "0.00"}, {conv::f, U, 2, 0.001, "0.01"},
    {conv::f, N, 2, -0.0001, "-0.00"}, {conv::f, N, 0, -0.4, "-0"},
    {conv::f, N, 2, 0.0625, "0.06"}, {conv::f, N, 0, 12.5, "12"},
    // %f at its magnitude limit
    {conv::f, N, 0, 999999999999999872.0, "999999999999999872"},
    {conv::f, N, 6, 999999999999.9998779296875, "999999999999.999878"},
    {conv::f, N, 6, 999999999999.5, "999999999999.500000"},
    {conv::f, N, 6, 1e12, "1000000000000.000000"},
    // exact values in directed modes, ties, signs
    {conv::e, U, 0, 1.0, "1e+00"}, {conv::g, U, 17, 1e22, "1e+22"},
    {conv::g, N, 2, 0.125, "0.12"}, {conv::g, N, 2, 0.375, "0.38"}, {conv::g, D, 2, -0.125, "-0.13"},
    {conv::g, N, 1, 2.5, "2"},
    // precisions -1 and 0, zeros, infinities, NaNs
    {conv::g, N, 0, 123.456, "1e+02"}, {conv::e, N, 0, 123.456, "1e+02"}, {conv::f, N, 0, 123.456, "123"},
    {conv::g, N, -1, 0.1, "0.1"}, {conv::e, N, -1, 0.1, "1.000000e-01"}, {conv::f, N, -1, 0.1, "0.100000"},
    {conv::g, N, -1, -0.0, "-0"}, {conv::e, N, -1, -0.0, "-0.000000e+00"}, {conv::f, N, -1, -0.0, "-0.000000"},
    {conv::g, N, 6, -NAN, "-nan"}, {conv::e, N, 6, -INFINITY, "-inf"}, {conv::g, N, 6, INFINITY, "inf"},
    // %g style boundaries and trailing zeros
    {conv::g, N, 6, 0.0001, "0.0001"}, {conv::g, N, 6, 0.00001, "1e-05"}, {conv::g, N, 6, 123456.0, "123456"},
    {conv::g, N, 6, 1234567.0, "1.23457e+06"}, {conv::g, N, 6, 0.5, "0.5"}, {conv::g, N, 6, 100.0, "100"},
    {conv::g, N, 17, 1e15, "1000000000000000"},
};

TEST(Fmt64Cases, TellingCases)
{
    // Confirms that the hexadecimal literal in the table is the intended encoding: the biased
    // exponent is 717 + 1023 = 1740 = 0x6CC, followed by the 52 fraction bits F92BACB3CB40C.
    ASSERT_EQ(to_bits(0x1.f92bacb3cb40cp+717), 0x6CCF92BACB3CB40Cu);
    for (const auto &t : telling_cases) {
        // The direction must be set before both the reference and the formatter run, as both round
        // by it. For example, 120563270.5205078125 is a tie at 18 digits: to nearest it goes to
        // the even ...812, upward to ...813.
        zebtest::scoped_rounding r(t.mode);
        EXPECT_EQ(reference(t.c, t.P, t.v), t.text) << "the table itself, " << t.text;
        for (bool counted : {false, true}) {
            const formatter<double> &f = dfmt(t.c, counted);
            int result = 0;
            std::string text = own_text(f, t.P, t.v, &result);
            // Only the comparison of the library's text depends on this condition. The table check
            // above and the length check below run in every direction.
            if (zebtest::rounding_reproducible(t.mode))
                EXPECT_EQ(text, t.text) << f.name << " P " << t.P << " " << describe(t.v);
            EXPECT_EQ(result, static_cast<int>(std::strlen(t.text))) << f.name;
        }
    }
}

// In a locale whose decimal point is not ".", the own paths still write "."
// while the hand-overs follow the locale: this shows where the limits lie.
TEST(Fmt64Cases, PrecisionLimitsSeenThroughTheLocale)
{
    const char *saved = std::setlocale(LC_NUMERIC, nullptr);
    // The string returned by setlocale may be overwritten by a later call, so the name is copied
    // before any other locale is tried.
    std::string keep = saved ? saved : "C";
    const char *found = nullptr;
    // Locale names differ between systems, so the first one that is installed wins. A failed
    // setlocale returns null and changes nothing, which is why the skip below has no locale to
    // restore.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"})
        if ((found = std::setlocale(LC_NUMERIC, name)))
            break;
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    char b[64];
    // The separator tells which path wrote the text: at precision 18 the point shows the library's
    // own path, at 19 the comma shows the hand-over. The pairs below do the same for %e at 17 and
    // 18 and for %f at 6 and 7.
    __ZEB_double_to_string(b, sizeof b, 18, 0.1);
    EXPECT_STREQ(b, "0.100000000000000006");
    __ZEB_double_to_string(b, sizeof b, 19, 0.1);
    EXPECT_STREQ(b, "0,1000000000000000056");
    __ZEB_double_to_string_e(b, sizeof b, 17, 0.5);
    EXPECT_EQ(b[1], '.');
    __ZEB_double_to_string_e(b, sizeof b, 18, 0.5);
    EXPECT_EQ(b[1], ',');
    __ZEB_double_to_string_f(b, sizeof b, 6, 0.5);
    EXPECT_EQ(b[1], '.');
    __ZEB_double_to_string_f(b, sizeof b, 7, 0.5);
    EXPECT_EQ(b[1], ',');
    // Here the precision stays at 6 and the magnitude decides: 999999999999.5 is below 10^12 and
    // is written with a point, while 1e12 itself is handed over.
    __ZEB_double_to_string_f(b, sizeof b, 6, 999999999999.5);
    EXPECT_STREQ(b, "999999999999.500000");
    __ZEB_double_to_string_f(b, sizeof b, 6, 1e12);
    EXPECT_STREQ(b, "1000000000000,000000");
    // The locale belongs to the whole process, so later tests would see the comma if it stayed.
    // The checks above are EXPECT and not ASSERT, so a failure still reaches this line.
    std::setlocale(LC_NUMERIC, keep.c_str());
}

// Threads in different directions at once get what each direction gives alone.
TEST(Fmt64Threads, EachThreadItsOwnDirection)
{
    std::vector<double> values;
    double_source source(77);
    for (int i = 0; i < 1500; ++i)
        values.push_back(source.next());
    // The last three values straddle the limits of %e and %g, and those from 15 up are beyond that
    // of %f, so the threads run through both the own paths and the hand-overs.
    constexpr int precisions[] = {-1, 1, 2, 6, 15, 17, 18, 19};
    // Sets the direction for the calling thread only, then collects the texts in a fixed order of
    // value, formatter and precision. Two results can therefore be compared element by element.
    auto texts = [&](int mode) {
        zebtest::scoped_rounding r(mode);
        std::vector<std::string> out;
        for (double v : values)
            for (const auto &f : double_formatters)
                for (int P : precisions)
                    out.push_back(own_text(f, P, v));
        return out;
    };
    std::vector<std::vector<std::string>> alone;
    for (const auto &m : zebtest::rounding_modes)
        alone.push_back(texts(m.mode));
    // If these were equal, a thread picking up another's direction could go unnoticed below.
    EXPECT_NE(alone[1], alone[2]); // the directions do differ on these values

    // Sized before the threads start, so each one assigns its own element and no lock is needed.
    std::vector<std::vector<std::string>> together(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it. Taking it modulo 4
    // gives each direction to two threads, for example 1 and 5.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { together[t] = texts(zebtest::rounding_modes[t % 4].mode); });
    for (auto &th : threads)
        th.join();
    // Comparing inside EXPECT_TRUE keeps a failure from printing the two long vectors.
    for (int t = 0; t < 8; ++t)
        EXPECT_TRUE(together[t] == alone[t % 4]) << "thread " << t << " " << zebtest::rounding_modes[t % 4].name;
}

} // namespace
