// The scanners themselves: kept digits, exponent (leading zeros of the
// exponent do not count toward its seven digits), saturation of the sums,
// the second accumulator of the extended format, and the out-of-range
// results with their flags.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <climits>
#include <cmath>
#include <string>

#include "float_parse/binary_core.h"
#include "support/rounding.h"

namespace {

using namespace zeb::fparse;

// The scanner's view of the extended format (19 + 19 digits).
struct two_accumulators {
    using accumulator = std::uint64_t;
    static constexpr int kept_digits = 19;
    static constexpr bool low_accumulator = true;
};

struct scan_case {
    const char *text;
    std::uint64_t value;
    std::int32_t exponent;
    bool saturated;
    long end;
};

const scan_case binary32_scans[] = {
    {"  -1.5e3", 15, 2, false, 8},
    {"12345678901", 123456789, 2, false, 11},
    {"0.000123456789012", 123456789, -12, false, 17},
    {"000000000000001", 1, 0, false, 15},
    {"1.00000005960464477539062500000001", 100000005, -8, false, 34},
    {"1e00000001", 1, 1, false, 10},
    {"1e-0000000000000001", 1, -1, false, 19},
    {"1e0000000000", 1, 0, false, 12},
    {"1e9999999", 1, 9999999, false, 9},
    {"1e12345678", 1, 2147483647, true, 10},
    {"0.001e-12345678", 1, -2147483647, true, 15}, // the adjustment is dropped
    {"123.456e-0000002", 123456, -5, false, 16},
    {"1e", 1, 0, false, 2},
    {"1e+", 1, 0, false, 3},
    {"5.", 5, 0, false, 2},
    {"1.2.3", 12, -1, false, 3},
    {"-0.000e5", 0, 2, false, 8},
};

TEST(FloatParseFrontEnd, Digits)
{
    for (const scan_case &c : binary32_scans) {
        scan_result r = scan_text<binary32_format>(c.text, true);
        EXPECT_EQ(r.kind, scan_result::number) << c.text;
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.exponent, c.exponent) << c.text;
        EXPECT_EQ(r.saturated, c.saturated) << c.text;
        EXPECT_EQ(r.end - c.text, c.end) << c.text;
        EXPECT_EQ(r.low_digits, 0);
    }
}

TEST(FloatParseFrontEnd, SecondAccumulator)
{
    // 23 significant digits after a point: 19 kept, the next 4 in low_value
    // (zeros count), weight 10^(exponent - low_digits) for the last one.
    scan_result r = scan_text<two_accumulators>("1.2345678901234567890123e2", true);
    EXPECT_EQ(r.value, 1234567890123456789u);
    EXPECT_EQ(r.exponent, -16);
    EXPECT_EQ(r.low_value, 123u);
    EXPECT_EQ(r.low_digits, 4);
    // Past 38 digits everything is dropped; before the point each dropped or
    // low digit raises the exponent.
    r = scan_text<two_accumulators>("12345678901234567890000000000000000000123", true);
    EXPECT_EQ(r.value, 1234567890123456789u);
    EXPECT_EQ(r.low_value, 0u);
    EXPECT_EQ(r.low_digits, 19);
    EXPECT_EQ(r.exponent, 22);
    const char run[] = "0012345678901234567890000000000000000000123";
    scan_result c = scan_counted<two_accumulators>(run, 43, -5);
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(c.low_value, 0u);
    EXPECT_EQ(c.low_digits, 19);
    EXPECT_EQ(c.exponent, 22 - 5);
    EXPECT_EQ(c.end, run + 43);
}

// The per-character rules of the digit scan, as a reference for the chunked
// scanner: leading zeros (before or after the point) take no slot, a kept
// digit after the point lowers the adjustment, a digit past the kept ones
// raises it before the point (and goes to the low accumulator first when
// there is one).
struct reference_scan {
    std::uint64_t value = 0, low_value = 0;
    int low_digits = 0;
    std::int32_t adjustment = 0;
    size_t end = 0;
};

reference_scan scan_by_character(const std::string &text, int kept, bool low_accumulator)
{
    reference_scan r;
    bool seen_point = false;
    int slots = kept, low_slots = low_accumulator ? 19 : 0;
    size_t p = 0;
    for (;; ++p) {
        const char c = p < text.size() ? text[p] : '\0';
        if (c == '.' && !seen_point) {
            seen_point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        const unsigned d = c - '0';
        if (slots > 0) {
            r.value = r.value * 10 + d;
            if (r.value != 0)
                --slots;
            if (seen_point)
                --r.adjustment;
        } else {
            if (low_slots > 0) {
                r.low_value = r.low_value * 10 + d;
                --low_slots;
            }
            if (!seen_point)
                ++r.adjustment;
        }
    }
    r.low_digits = low_accumulator ? 19 - low_slots : 0;
    r.end = p;
    return r;
}

template <class Format>
void check_point_positions(const std::string &digits)
{
    for (size_t point = 0; point <= digits.size() + 1; ++point) {
        std::string text = digits;
        if (point <= digits.size())
            text.insert(point, ".");
        text += "x";
        if (text[0] == '.' && (text.size() < 2 || text[1] < '0' || text[1] > '9'))
            continue; // no number
        const reference_scan want = scan_by_character(text, Format::kept_digits, Format::low_accumulator);
        const scan_result got = scan_text<Format>(text.c_str(), true);
        ASSERT_EQ(got.kind, scan_result::number) << text;
        EXPECT_EQ(got.value, want.value) << text;
        EXPECT_EQ(got.low_value, want.low_value) << text;
        EXPECT_EQ(got.low_digits, want.low_digits) << text;
        EXPECT_EQ(got.exponent, want.adjustment) << text;
        EXPECT_EQ(static_cast<size_t>(got.end - text.c_str()), want.end) << text;
    }
}

TEST(FloatParseFrontEnd, ChunksAcrossThePoint)
{
    // Every run length up to 45 digits with the point at every position (and
    // none): the kept digits fill 9-digit chunks that the point may split.
    const std::string shapes[] = {"123456789", "900000001", "000012345", "000000000"};
    for (const std::string &shape : shapes) {
        for (size_t length = 1; length <= 45; ++length) {
            std::string digits;
            for (size_t k = 0; k < length; ++k)
                digits += shape[k % shape.size()];
            check_point_positions<binary32_format>(digits);
            check_point_positions<binary64_format>(digits);
            check_point_positions<two_accumulators>(digits);
        }
    }
}

TEST(FloatParseFrontEnd, CountedStopsAtEveryByte)
{
    // Eight characters are examined at once where eight may be read: every
    // byte value that is no digit, at every position of a 24-character run,
    // ends the digits exactly there; and a shorter length ends them at the
    // length whatever follows.
    for (int byte = 0; byte < 256; ++byte) {
        if (byte >= '0' && byte <= '9')
            continue;
        for (int at = 0; at < 24; ++at) {
            char run[24];
            for (int k = 0; k < 24; ++k)
                run[k] = static_cast<char>('1' + (k * 7) % 9);
            run[at] = static_cast<char>(byte);
            const scan_result d = scan_counted<binary64_format>(run, 24, 0);
            const scan_result f = scan_counted<binary32_format>(run, 24, 0);
            const scan_result x = scan_counted<two_accumulators>(run, 24, 0);
            std::uint64_t want = 0;
            for (int k = 0; k < at && k < 19; ++k)
                want = want * 10 + (run[k] - '0');
            EXPECT_EQ(d.end, run + at) << byte << " at " << at;
            EXPECT_EQ(d.value, want) << byte << " at " << at;
            EXPECT_EQ(d.exponent, at > 19 ? at - 19 : 0) << byte << " at " << at;
            EXPECT_EQ(f.end, run + at);
            EXPECT_EQ(f.exponent, at > 9 ? at - 9 : 0);
            EXPECT_EQ(x.end, run + at);
            EXPECT_EQ(x.low_digits, at > 19 ? at - 19 : 0);
        }
    }
    const char digits[] = "98765432109876543210987654321";
    for (int length = 0; length <= 29; ++length) {
        const scan_result d = scan_counted<binary64_format>(digits, length, 0);
        EXPECT_EQ(d.end, digits + length) << length;
        EXPECT_EQ(d.exponent, length > 19 ? length - 19 : 0) << length;
        std::uint64_t want = 0;
        for (int k = 0; k < length && k < 19; ++k)
            want = want * 10 + (digits[k] - '0');
        EXPECT_EQ(d.value, want) << length;
    }
}

TEST(FloatParseFrontEnd, Words)
{
    const char text[] = "-InFiNiTy";
    scan_result r = scan_text<binary64_format>(text, true);
    EXPECT_EQ(r.kind, scan_result::infinity);
    EXPECT_TRUE(r.negative);
    EXPECT_EQ(r.end, text + 9);
    r = scan_text<binary64_format>("infinity", false); // "inity" not compared
    EXPECT_EQ(r.kind, scan_result::infinity);
    r = scan_text<binary64_format>("-nan(0x1F)", true);
    EXPECT_EQ(r.kind, scan_result::nan);
    EXPECT_FALSE(r.negative);
    EXPECT_TRUE(r.nan_has_payload);
    EXPECT_EQ(r.nan_payload, 31u);
    r = scan_text<binary64_format>("nan(0x)", true);
    EXPECT_FALSE(r.nan_has_payload);
    r = scan_text<binary64_format>("- 1", true);
    EXPECT_EQ(r.kind, scan_result::no_number);
}

TEST(FloatParseFrontEnd, SaturatingSums)
{
    EXPECT_EQ(saturating_add(INT_MAX, 5), INT_MAX);
    EXPECT_EQ(saturating_add(INT_MIN, -5), INT_MIN);
    EXPECT_EQ(saturating_add(INT_MIN, 5), INT_MIN + 5);
    EXPECT_EQ(saturating_sub(-2147483647, 19), INT_MIN);
    EXPECT_EQ(saturating_sub(2147483647, -1), INT_MAX);
    const char digits[] = "123456789012345678901234";
    EXPECT_EQ(scan_counted<binary32_format>(digits, 24, INT_MAX - 3).exponent, INT_MAX);
    EXPECT_EQ(scan_counted<binary32_format>(digits, 24, INT_MIN).exponent, INT_MIN + 15);
    EXPECT_EQ(scan_counted<binary64_format>(digits, 24, -10).exponent, -5);
    EXPECT_EQ(scan_counted<binary64_format>(digits, -1, 0).end, digits);
}

TEST(FloatParseFrontEnd, OutOfRangeResults)
{
    struct expected {
        int mode;
        bool negative, above;
        std::uint32_t bits;
    };
    const expected cases[] = {
        {FE_TONEAREST, false, false, 0}, {FE_UPWARD, false, false, 1}, {FE_DOWNWARD, true, false, 0x80000001},
        {FE_TOWARDZERO, true, false, 0x80000000}, {FE_TONEAREST, true, true, 0xFF800000},
        {FE_TOWARDZERO, false, true, 0x7F7FFFFF}, {FE_DOWNWARD, false, true, 0x7F7FFFFF},
        {FE_UPWARD, true, true, 0xFF7FFFFF},
    };
    for (const expected &c : cases) {
        zebtest::scoped_rounding r(c.mode);
        errno = 0;
        std::feclearexcept(FE_ALL_EXCEPT);
        float v = out_of_range<binary32_format>(c.negative, c.above);
        int flags = std::fetestexcept(FE_ALL_EXCEPT);
        if (zebtest::rounding_reproducible(c.mode))
            EXPECT_EQ(std::bit_cast<std::uint32_t>(v), c.bits) << c.mode;
        EXPECT_EQ(errno, ERANGE);
        if (!zebtest::under_valgrind())
            EXPECT_EQ(flags & (FE_INEXACT | FE_UNDERFLOW | FE_OVERFLOW),
                      FE_INEXACT | (c.above ? FE_OVERFLOW : FE_UNDERFLOW));
    }
    zebtest::scoped_rounding r(FE_UPWARD);
    double upward = out_of_range<binary64_format>(false, false);
    if (zebtest::rounding_reproducible(FE_UPWARD))
        EXPECT_EQ(std::bit_cast<std::uint64_t>(upward), 1u);
}

} // namespace
