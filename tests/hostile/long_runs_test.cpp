// Digit runs far longer than any value: every parser must saturate (or keep
// the value its few significant digits give), put the end pointer after the
// whole run, and read nothing after the text, which ends at a guard page.
// RUN_BYTES sets the run length; the long build also runs texts of more
// than 2^31 characters, where no counter may wrap.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <climits>
#include <initializer_list>
#include <cmath>
#include <string>

#include "hostile/long_text.h"
#include "support/all_functions.h"
#include "support/rounding.h"

#ifndef RUN_BYTES
#define RUN_BYTES (1u << 20)
#endif

namespace {

using namespace zebtest;

constexpr size_t run_bytes = RUN_BYTES;

// ERANGE is stored by the SSE4.2 decimal code alone, and only on saturation.
int expected_errno(const int_parser &p, bool saturated)
{
    return saturated && p.radix == 10 && runs_sse42_code(p.variant) ? ERANGE : 0;
}

// Runs of "7" (a digit in every radix) after white space and each sign; the
// text ends in "x" and its NUL right before the guard page.
void check_saturating_runs(size_t length, std::initializer_list<const char *> signs = {"", "+", "-"})
{
    long_text text(length, '7');
    ASSERT_TRUE(text.valid()) << "no address space for " << length << " bytes";
    text.set_suffix("x");
    const size_t x_at = length - 2;
    for (const char *sign : signs) {
        const bool negative = sign[0] == '-';
        std::string lead = std::string(" \t\n") + sign;
        text.set_prefix(lead.c_str());
        const char *counted_text = text.text() + 3; // the sign, no white space
        const size_t counted_x = x_at - 3;
        for (const int_parser &p : integer_parsers()) {
            SCOPED_TRACE(std::string(p.name) + " sign '" + sign + "'");
            unsigned long long want = p.saturated(negative);
            int_outcome t = run_terminated(p, text.text());
            EXPECT_EQ(t.value, want);
            EXPECT_EQ(t.end, x_at);
            EXPECT_EQ(t.error, expected_errno(p, true));

            // The whole text as the count, and the count ending at the run's
            // end. Every count is a count, in both variants, also from 2^31 on.
            for (size_t count : {counted_x + 1, counted_x}) {
                int_outcome c = run_counted(p, counted_text, count);
                EXPECT_EQ(c.value, want) << "count " << count;
                EXPECT_EQ(c.end, counted_x) << "count " << count;
                EXPECT_EQ(c.error, expected_errno(p, true)) << "count " << count;
            }
        }
        text.clear_prefix(lead.size(), '7');
    }
}

TEST(LongRuns, IntegerParsersSaturateAndConsumeTheWholeRun) { check_saturating_runs(run_bytes); }

// Leading zeros never overflow: a run of them followed by 123 is the number
// 123 of the radix.
TEST(LongRuns, IntegerParsersSkipLeadingZerosOfAnyLength)
{
    long_text text(run_bytes, '0');
    ASSERT_TRUE(text.valid());
    text.set_prefix("  -");
    text.set_suffix("123x");
    const char *counted_text = text.text() + 2;
    const size_t x_at = run_bytes - 2;
    for (const int_parser &p : integer_parsers()) {
        SCOPED_TRACE(p.name);
        unsigned long long magnitude = (p.radix + 2) * p.radix + 3;
        unsigned long long want = -magnitude;
        if (p.bits == 32)
            want = p.is_signed ? want : want & 0xFFFFFFFFu;
        int_outcome t = run_terminated(p, text.text());
        EXPECT_EQ(t.value, want);
        EXPECT_EQ(t.end, x_at);
        EXPECT_EQ(t.error, 0);
        int_outcome c = run_counted(p, counted_text, x_at - 1);
        EXPECT_EQ(c.value, want);
        EXPECT_EQ(c.end, x_at - 2);
        EXPECT_EQ(c.error, 0);
    }
}

struct float_outcome {
    long double value;
    size_t end;
    int error;
};

float_outcome parse_float(const float_parser &p, const char *text)
{
    char *end = nullptr;
    errno = 0;
    long double v = p.terminated(text, &end);
    return {v, static_cast<size_t>(end - text), errno};
}

float_outcome parse_float_counted(const float_parser &p, const char *digits, int length, int exponent)
{
    char *end = nullptr;
    errno = 0;
    long double v = p.counted(digits, length, exponent, &end);
    return {v, static_cast<size_t>(end - digits), errno};
}

// A bulk of one character between a short head and tail, and what the
// terminated parsers must give for it.
struct float_run_case {
    const char *head;
    char filler;
    const char *tail; // ends where the number ends, followed by "x"
    long double value;
    int error;
};

constexpr long double inf = HUGE_VALL;

const float_run_case float_run_cases[] = {
    {"  -", '9', "", -inf, ERANGE},                       // too many integer digits: overflow
    {"1", '0', "", inf, ERANGE},                          // a 1 and zeros before the point
    {"0.", '0', "1", 0.0L, ERANGE},                       // zeros after the point, then a 1
    {"", '0', "1.5", 1.5L, 0},                            // leading zeros take no digit slot
    {"1.", '0', "1", 1.0L, 0},                            // dropped digits after the point truncate
    {"-.", '0', "", -0.0L, 0},                            // only zeros: a signed zero
    {"", '0', "e99999999999999999999", 0.0L, 0},          // zero whatever the exponent
    {"1", '0', "e-2147483647", 0.0L, ERANGE},             // 10^(run - 2^31): underflow
    {"0.", '0', "1e2147483647", inf, ERANGE},             // 10^(2^31 - run): overflow
    {"1e", '0', "5", 1e5L, 0},                            // leading zeros of the exponent are
    {"+1e-", '0', "", 1.0L, 0},                           // consumed but take none of its seven
    {"1.25e+", '0', "1", 12.5L, 0},                       // digits
    {"1e", '0', "12345678", inf, ERANGE},                 // eight significant exponent digits
};

TEST(LongRuns, FloatParsersReadTheWholeText)
{
    for (const float_run_case &c : float_run_cases) {
        long_text text(run_bytes, c.filler);
        ASSERT_TRUE(text.valid());
        text.set_prefix(c.head);
        text.set_suffix((std::string(c.tail) + "x").c_str());
        for (const float_parser &p : float_parsers) {
            SCOPED_TRACE(std::string(p.name) + ": " + c.head + "<" + c.filler + " x " + std::to_string(run_bytes) +
                         ">" + c.tail);
            float_outcome r = parse_float(p, text.text());
            if (exact_values(p.type))
                EXPECT_EQ(r.value, c.value);
            EXPECT_EQ(std::signbit(r.value), std::signbit(c.value));
            EXPECT_EQ(r.end, run_bytes - 2);
            EXPECT_EQ(r.error, c.error);
        }
    }
}

// 1 followed by zeros and the exponent that cancels them: every digit after
// the kept ones raises the exponent by one, so the run gives what a run of
// 40 digits (more than any format keeps) gives with the same exponent.
TEST(LongRuns, CountedFloatParsersCountDroppedDigits)
{
    long_text zeros(run_bytes, '0');
    ASSERT_TRUE(zeros.valid());
    zeros.set_prefix("1");
    long_text nines(run_bytes, '9');
    ASSERT_TRUE(nines.valid());
    const std::string short_run = "1" + std::string(39, '0');
    const int n = static_cast<int>(run_bytes);
    for (const rounding_mode &mode : rounding_modes) {
        scoped_rounding in(mode.mode);
        for (const float_parser &p : float_parsers) {
            SCOPED_TRACE(std::string(p.name) + " " + mode.name);
            for (int shift : {1, 0, -300}) {
                float_outcome got = parse_float_counted(p, zeros.text(), n, shift - n);
                float_outcome want = parse_float_counted(p, short_run.c_str(), 40, shift - 40);
                EXPECT_EQ(got.value, want.value) << "10^" << shift - 1;
                EXPECT_EQ(got.end, run_bytes);
                EXPECT_EQ(got.error, want.error);
            }
            // The last digit before the guard page is read, none after it.
            float_outcome huge = parse_float_counted(p, nines.text(), n, 0);
            EXPECT_TRUE(std::isinf(huge.value) || huge.value > 1e30L);
            EXPECT_EQ(huge.end, run_bytes);
            EXPECT_EQ(huge.error, ERANGE);
            float_outcome tiny = parse_float_counted(p, nines.text(), n, -n - 5000);
            EXPECT_LT(tiny.value, 1e-30L);
            EXPECT_GE(tiny.value, 0.0L);
            EXPECT_EQ(tiny.error, ERANGE);
        }
    }
}

#ifdef BEYOND_2G
// More than 2^31 characters: counts, positions and digit tallies exceed
// the 32-bit signed range. Integer parsers must still saturate and consume
// the run; float parsers may do anything but turn a huge value into a tiny
// one or the reverse.
constexpr size_t beyond = (size_t{1} << 31) + 4096 + 77;

TEST(BeyondTwoGigabytes, IntegerParsersSaturateAndConsumeTheWholeRun) { check_saturating_runs(beyond, {"-"}); }

TEST(BeyondTwoGigabytes, FloatParsersKeepTheDirection)
{
    struct {
        const char *head;
        const char *tail;
        bool huge;
    } cases[] = {{"1", "", true}, {"0.", "1", false}, {"1.", "1", false}};
    for (const auto &c : cases) {
        long_text text(beyond, '0');
        ASSERT_TRUE(text.valid());
        text.set_prefix(c.head);
        text.set_suffix((std::string(c.tail) + "x").c_str());
        for (const float_parser &p : float_parsers) {
            SCOPED_TRACE(std::string(p.name) + " " + c.head + "<zeros>" + c.tail);
            float_outcome r = parse_float(p, text.text());
            EXPECT_EQ(r.end, beyond - 2);
            if (c.huge)
                EXPECT_GT(r.value, 1.0L);
            else
                EXPECT_LE(r.value, 1.0L);
        }
    }
    // The counted form's longest run: INT_MAX digits, with the exponent
    // that cancels them.
    long_text digits(size_t{INT_MAX}, '0');
    ASSERT_TRUE(digits.valid());
    digits.set_prefix("1");
    for (const float_parser &p : float_parsers) {
        float_outcome r = parse_float_counted(p, digits.text(), INT_MAX, 1 - INT_MAX);
        EXPECT_EQ(r.value, 1.0L) << p.name;
        EXPECT_EQ(r.end, size_t{INT_MAX}) << p.name;
    }
}
#endif

} // namespace
