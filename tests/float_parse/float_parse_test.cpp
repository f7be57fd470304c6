// binary32 and binary64 parsers through the exported functions: the telling
// cases of each core (the approximation is visible in some of them), the
// front end's grammar and end positions, the counted form, errno, and every
// text against a guard page.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/guard_page.h"
#include "support/rounding.h"
#include "zebconv.h"

namespace {

// Adjacent string literals join, so "0." ZEROS70 "1" is 10^-71 and "1" ZEROS70 "e-5" is 10^65. The
// second has 71 digits; binary32 keeps 9 and drops 62, and 62 - 5 gives the i = 57 noted in its
// row.
#define ZEROS10 "0000000000"
#define ZEROS70 ZEROS10 ZEROS10 ZEROS10 ZEROS10 ZEROS10 ZEROS10 ZEROS10

constexpr int N = FE_TONEAREST, U = FE_UPWARD, D = FE_DOWNWARD, Z = FE_TOWARDZERO;

// Tests compare encodings because == on values cannot tell -0 from +0 and fails for a NaN even
// against itself.
uint32_t bits_of(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

uint64_t bits_of(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

// One row serves either format: a binary32 encoding sits in the low 32 bits of the field, and
// check_telling narrows it to the type bits_of returns.
struct telling_case {
    const char *text;
    int mode;
    uint64_t bits;
    // Whether errno must be ERANGE, which does not follow from the result. In binary32, 4e38 gives
    // infinity with errno untouched, while 1e39 gives the same infinity and sets it.
    bool erange;
};

// Results of the algorithm, one unit off the correctly rounded value where
// the comment says so.
const telling_case float_cases[] = {
    {"0.1", N, 0x3DCCCCCD, false},
    {"16777217", N, 0x4B800000, false}, // tie to even
    {"16777217", U, 0x4B800001, false},
    {"1e38", N, 0x7E967699, false},
    {"3.4028235e38", N, 0x7F7FFFFF, false},
    {"3.4028236e38", N, 0x7F800000, false}, // overflow inside the table range: no errno
    {"3.4028236e38", Z, 0x7F7FFFFF, false},
    {"4e38", N, 0x7F800000, false},
    {"-3.4028236e38", N, 0xFF800000, false},
    {"-3.4028236e38", D, 0xFF800000, false},
    {"-3.4028236e38", Z, 0xFF7FFFFF, false},
    {"-3.4028236e38", U, 0xFF7FFFFF, false},
    {"1.17549435e-38", N, 0x00800000, false},
    {"1.17549435e-38", Z, 0x007FFFFF, false},
    {"1.4e-45", N, 0x00000001, false},
    {"1e-45", N, 0x00000001, false},
    {"7.0e-46", N, 0x00000000, false},
    {"7.1e-46", N, 0x00000001, false},
    {"7.0e-46", U, 0x00000001, false},
    {"1.17549424e-38", N, 0x007FFFFF, false},
    {"1.17549424e-38", U, 0x00800000, false},
    {"1079e25", N, 0x6E0B751D, false},  // correctly rounded: 0x6E0B751E
    {"0.5", U, 0x3F000001, false},      // entry for 10^-1 rounded up
    {"31815.25", Z, 0x46F88E7F, false}, // entry for 10^-2 rounded down
    {"31815.25", D, 0x46F88E7F, false},
    {"12345678901", N, 0x5037F707, false}, // keeps 123456789: 12345678900
    {"1.00000005960464477539062500000001", N, 0x3F800000, false},
    {"1e39", N, 0x7F800000, true},
    {"1e-64", N, 0x00000000, false},
    {"1e-65", N, 0x00000000, true},
    {"1e-65", U, 0x00000001, true},
    {"1e39", Z, 0x7F7FFFFF, true},
    {"-1e39", N, 0xFF800000, true},
    {"0." ZEROS70 "1", N, 0, true},          // i = -71
    {"1" ZEROS70 "e-5", N, 0x7F800000, true}, // i = 57
};

// The error follows the decimal exponent here too: 1e309 is infinity without ERANGE and 1e310 has
// it; at the low end 1e-343 is silent and 1e-344 is not. The text for 10^-71, a range error in
// binary32, is an ordinary value here.
const telling_case double_cases[] = {
    {"  -1.5e3", N, 0xC097700000000000, false},
    {"1e22", N, 0x4480F0CF064DD592, false},
    {"1e23", N, 0x44B52D02C7E14AF6, false},
    {"1e23", U, 0x44B52D02C7E14AF7, false},
    {"2.2250738585072014e-308", N, 0x0010000000000000, false},
    {"4.9e-324", N, 0x0000000000000001, false},
    {"2.4703282292062328e-324", N, 0x0000000000000001, false},
    {"2.4703282292062327e-324", N, 0x0000000000000000, false},
    {"2.4703282292062327e-324", U, 0x0000000000000001, false},
    {"1.7976931348623157e308", N, 0x7FEFFFFFFFFFFFFF, false},
    {"1.7976931348623158e308", N, 0x7FEFFFFFFFFFFFFF, false},
    {"1.7976931348623159e308", N, 0x7FF0000000000000, false},
    {"1.7976931348623158e308", U, 0x7FF0000000000000, false},
    {"8811972863263e-25", N, 0x3D6F011E9A37C6B2, false}, // correctly rounded: ...C6B3
    {"0.5", U, 0x3FE0000000000001, false},
    {"31815.25", Z, 0x40DF11CFFFFFFFFF, false},
    {"31815.25", D, 0x40DF11CFFFFFFFFF, false},
    {"2225073858507201012e-326", N, 0x000FFFFFFFFFFFFF, false},
    {"2225073858507201012e-326", U, 0x0010000000000000, false},
    // P has only zeros below the subnormal's last place, the low half of the
    // product does not: below half, so upward rounds away.
    {"97969921e-316", U, 0x00070B77A191C782, false},
    {"97969921e-316", N, 0x00070B77A191C781, false},
    {"97969921e-316", Z, 0x00070B77A191C781, false},
    {"49406564584124654423.E-343", U, 0x0000000000000002, false},
    {"49406564584124654423.E-343", D, 0x0000000000000001, false},
    {"0.3", N, 0x3FD3333333333333, false},
    {"0.3", U, 0x3FD3333333333334, false},
    {"1e-343", U, 0x0000000000000001, false},
    {"1e-344", U, 0x0000000000000001, true},
    {"1e309", N, 0x7FF0000000000000, false},
    {"1e310", N, 0x7FF0000000000000, true},
    {"0." ZEROS70 "1", N, 0x3131AB20E472914A, false}, // inside the binary64 range
    {"1111111111111111111" "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
     N, 0x7FF0000000000000, true}, // 400 digits: 19 kept, times 10^381
    // Exponent digits: leading zeros do not count toward the seven.
    {"1e00000001", N, 0x4024000000000000, false},
    {"1e-00000001", N, 0x3FB999999999999A, false},
    {"1e-0000000000000001", N, 0x3FB999999999999A, false},
    {"1e0000000000", N, 0x3FF0000000000000, false},
    {"1e12345678", N, 0x7FF0000000000000, true},
    {"1e-12345678", N, 0x0000000000000000, true},
    {"-1e-12345678", U, 0x8000000000000000, true},
    {"1e1234567", N, 0x7FF0000000000000, true},
};

// T appears in no parameter, so the caller names it; the row count K and the parser type are
// deduced. T also selects the bits_of overload and with it the width of the comparison.
template <class T, size_t K, class Parse>
void check_telling(const telling_case (&cases)[K], Parse parse)
{
    for (const telling_case &c : cases) {
        // This must come before the parse, since the result depends on the direction in force:
        // 16777217 ends in ...00 to nearest and in ...01 upward.
        zebtest::scoped_rounding r(c.mode);
        // The parsers never clear errno, so without this reset an ERANGE from one row would show
        // up in the next.
        errno = 0;
        char *end = nullptr;
        T v = parse(c.text, &end);
        // Saved at once, because the calls and checks that follow may change errno themselves.
        int e = errno;
        // Only the bits depend on the rounding direction being reproducible; errno and the end
        // position are checked in every mode.
        if (zebtest::rounding_reproducible(c.mode))
            EXPECT_EQ(bits_of(v), static_cast<decltype(bits_of(v))>(c.bits)) << c.text << " mode " << c.mode;
        EXPECT_EQ(e == ERANGE, c.erange) << c.text << " mode " << c.mode;
        EXPECT_EQ(end, c.text + std::strlen(c.text)) << c.text;
    }
}

TEST(FloatParse, TellingCasesBinary32) { check_telling<float>(float_cases, __ZEB_string_to_float); }
TEST(FloatParse, TellingCasesBinary64) { check_telling<double>(double_cases, __ZEB_string_to_double); }

// Texts that stop early or are no number at all: end offset and the double
// result (the float result has the same class).
struct front_case {
    const char *text;
    // Offset from the start of the text, leading spaces included. 0 means nothing was converted,
    // so "   " gives 0 and not 3.
    long end;
    uint64_t bits;
};

// Some ends differ from strtod's: a dangling exponent is consumed, so "1e" ends at 2 and "1e+" at
// 3, and "0x1p3" stops after its 0 because hexadecimal is not read. "nan(12ab)" is consumed whole
// but leaves the payload zero, while "nan(1-2)" ends before the parenthesis.
const front_case front_cases[] = {
    {"", 0, 0},
    {"   ", 0, 0},
    {"-", 0, 0},
    {"+.", 0, 0},
    {"abc", 0, 0},
    {"-x", 0, 0}, // +0 even after a minus sign
    {".5", 2, 0x3FE0000000000000},
    {"5.", 2, 0x4014000000000000},
    {"5.e2", 4, 0x407F400000000000},
    {"1.2.3", 3, 0x3FF3333333333333},
    {"0x1p3", 1, 0},
    {"InFiNiTy", 8, 0x7FF0000000000000},
    {"infinit", 3, 0x7FF0000000000000},
    {"-inf", 4, 0xFFF0000000000000},
    {"nan", 3, 0x7FF8000000000000},
    {"-NaN", 4, 0x7FF8000000000000},
    {"nan(0x5)", 8, 0x7FF8000000000005},
    {"nan(12ab)", 9, 0x7FF8000000000000},
    {"nan(1-2)", 3, 0x7FF8000000000000},
    {"nan(", 3, 0x7FF8000000000000},
    {"-0", 2, 0x8000000000000000},
    {"-0.000e5", 8, 0x8000000000000000},
    {"0e99999999", 10, 0},
    {"1e", 2, 0x3FF0000000000000},
    {"1e+", 3, 0x3FF0000000000000},
    {"1e-x", 3, 0x3FF0000000000000},
};

TEST(FloatParse, FrontEndEndPositions)
{
    for (const front_case &c : front_cases) {
        // One reset covers both parsers below, as no row of this table may set errno in either
        // format.
        errno = 0;
        char *end = nullptr;
        double d = __ZEB_string_to_double(c.text, &end);
        EXPECT_EQ(bits_of(d), c.bits) << c.text;
        EXPECT_EQ(end - c.text, c.end) << c.text;
        char *fend = nullptr;
        float f = __ZEB_string_to_float(c.text, &fend);
        EXPECT_EQ(fend, end) << c.text;
        // Only the sign is compared across formats: the values may differ by rounding, and NaNs
        // never compare equal. This still catches a lost minus on "-0" or a kept one on "-x".
        EXPECT_EQ(std::signbit(f), std::signbit(d)) << c.text;
        EXPECT_EQ(errno, 0) << c.text;
    }
    char *end = nullptr;
    EXPECT_EQ(bits_of(__ZEB_string_to_float("nan(0x5)", &end)), 0x7FC00005u);
    // A payload wider than the fraction field must not spill into the sign: 32 one bits give
    // 0x7FFFFFFF, with the top bit still clear.
    EXPECT_EQ(bits_of(__ZEB_string_to_float("nan(0xFFFFFFFF)", &end)), 0x7FFFFFFFu);
}

struct counted_case {
    const char *digits;
    // The value is the digit run times 10^exponent: "000123" with -2 is 1.23. The length bounds
    // the run, so "0000" with length 2 ends at 2; a zero or negative length converts nothing.
    int length, exponent;
    long end;
    uint64_t double_bits;
    bool erange;
};

const counted_case counted_cases[] = {
    {"000123", 6, -2, 6, 0x3FF3AE147AE147AE, false},
    {"12x", 3, 0, 2, 0x4028000000000000, false},
    {"5", 0, 0, 0, 0, false},
    {"5", -3, 0, 0, 0, false},
    {"0000", 2, 5, 2, 0, false},
    {"1", 1, 310, 1, 0x7FF0000000000000, true},
    {"1", 1, -344, 1, 0, true},
    {"1", 1, 2147483647, 1, 0x7FF0000000000000, true},
    {"12345678901234567890123", 23, 2147483640, 23, 0x7FF0000000000000, true}, // saturates, no wrap
    {"12345678901234567890123", 23, -2147483647 - 1, 23, 0, true},
    {"12345678901234567890", 20, 309, 20, 0x7FF0000000000000, true}, // 309 + 1 dropped
};

TEST(FloatParse, CountedForm)
{
    for (const counted_case &c : counted_cases) {
        errno = 0;
        char *end = nullptr;
        double d = __ZEB_str_to_d(c.digits, c.length, c.exponent, &end);
        EXPECT_EQ(bits_of(d), c.double_bits) << c.digits << " " << c.exponent;
        EXPECT_EQ(end - c.digits, c.end) << c.digits;
        EXPECT_EQ(errno == ERANGE, c.erange) << c.digits << " " << c.exponent;
    }
    // A named array, because the end pointer is compared with an address inside it; two equal
    // string literals need not share one address.
    const char twelve[] = "12x";
    char *end = nullptr;
    EXPECT_EQ(__ZEB_str_to_f(twelve, 3, 0, &end), 12.0f);
    EXPECT_EQ(end, twelve + 2);
    EXPECT_EQ(bits_of(__ZEB_str_to_f("1234567891", 10, 38, &end)), 0x7F800000u); // i = 39
}

TEST(FloatParse, ErrnoIsNeverCleared)
{
    errno = ERANGE;
    __ZEB_string_to_double("1.5", nullptr);
    __ZEB_str_to_f("15", 2, 0, nullptr);
    EXPECT_EQ(errno, ERANGE);
    // EDOM is a value the parsers have no reason to store, so both a clearing and a stray ERANGE
    // would show.
    errno = EDOM;
    __ZEB_string_to_float("4e38", nullptr); // overflow inside the range: errno untouched
    EXPECT_EQ(errno, EDOM);
}

// Every text with its NUL as the last readable byte; every counted run
// ending at the guard page. A read one byte too far faults.
TEST(FloatParse, GuardPages)
{
    zebtest::guarded_buffer page;
    // The pointer to member lets one lambda collect the text field from tables of two different
    // row types.
    auto texts_of = [](auto &table, auto field) {
        std::vector<std::string> out;
        for (auto &c : table)
            out.push_back(c.*field);
        return out;
    };
    std::vector<std::string> texts = texts_of(float_cases, &telling_case::text);
    for (auto &t : texts_of(double_cases, &telling_case::text))
        texts.push_back(t);
    for (auto &t : texts_of(front_cases, &front_case::text))
        texts.push_back(t);
    // Texts cut off where a parser must look ahead: inside a word, after an opening parenthesis,
    // after an exponent sign.
    for (const char *t : {"infinity", "inf", "INFINI", "nan(", "nan(0x5", "nan(0x5)", "nan(abc", "1e", "1e-",
                          "1.", ".", "-", "+", " ", "\t", "0", "1e0000000"})
        texts.push_back(t);
    for (const std::string &t : texts) {
        const char *p = page.place_cstr(t.c_str());
        char *end = nullptr;
        double d = __ZEB_string_to_double(p, &end);
        float f = __ZEB_string_to_float(p, &end);
        // The expected value comes from the same parser on an ordinary copy, so this checks only
        // that placement changes nothing; the tables above check correctness. Bits are compared
        // because some texts are NaNs.
        EXPECT_EQ(bits_of(d), bits_of(__ZEB_string_to_double(t.c_str(), nullptr))) << t;
        EXPECT_EQ(bits_of(f), bits_of(__ZEB_string_to_float(t.c_str(), nullptr))) << t;
        __ZEB_string_to_double(p, nullptr);
        __ZEB_string_to_float(p, nullptr);
    }
    for (const char *run : {"", "0", "0000", "5", "000123", "12345678901234567890123456789012345678901234",
                            "99999999999999999999", "1"}) {
        // The length leaves out the NUL, so unlike the texts above no terminator stands before the
        // guard page, and the length alone must stop the scan.
        const int n = static_cast<int>(std::strlen(run));
        // The extremes meet the 44-digit run, whose dropped digits (25 in binary64) raise the
        // exponent past the largest int. The smallest int is written as a difference because
        // -2147483648 has type long, and the braced list needs a single type.
        for (int exponent : {0, -30, 300, -2147483647 - 1, 2147483647}) {
            const char *p = page.place(run, n);
            char *end = nullptr;
            __ZEB_str_to_d(p, n, exponent, &end);
            // The whole run counts as consumed even when the exponent drives the result to
            // infinity or zero.
            EXPECT_EQ(end, p + n);
            __ZEB_str_to_f(p, n, exponent, &end);
            EXPECT_EQ(end, p + n);
        }
    }
}

} // namespace
