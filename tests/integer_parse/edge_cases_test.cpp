// The edge cases that matter, as one table per shape, each run against every
// symbol of the shape (dispatcher, .A, .P and _sse4 for the decimal shapes).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "integer_parse/parse_variants.h"

namespace {

using namespace zebtest;

// count: both forms (terminated, and counted with count = strlen when the
// text does not begin with white space), terminated only, or the counted
// form with the given count.
constexpr long both = -1;
// Both markers are negative so that a count of zero or more in a row can be taken as a real count;
// run_cases tells them apart by that sign.
constexpr long terminated_only = -2;

template <class R>
struct parse_case {
    // Also read by strlen and by the terminated form, so it must end in a NUL even where count is
    // shorter than the text.
    const char *text;
    long count;
    R value;
    // Offset from the start of the text, so skipped white space and the sign are included: "
    // +42abc" ends at 5. It is 0 when no digit follows them, as for "   -".
    size_t end;
    // Whether a decimal value was clamped to a limit. Whether ERANGE is then expected is up to the
    // variant, so one row serves both kinds.
    bool saturated;
};

// Callers name Shape explicitly, since it cannot be deduced from a nested result type; N comes
// from the array.
template <class Shape, size_t N>
void run_cases(const parse_case<typename Shape::result> (&cases)[N])
{
    using R = typename Shape::result;
    for (const auto &variant : Shape::variants()) {
        for (const auto &c : cases) {
            size_t len = std::strlen(c.text);
            std::vector<std::pair<bool, size_t>> forms; // (counted, count)
            if (c.count >= 0) {
                forms.push_back({true, size_t(c.count)});
            } else {
                // The zero is a placeholder: call does not pass a count to the terminated form.
                forms.push_back({false, 0});
                // Counted parsers do not skip white space, so such a text would give 0 with end 0
                // instead of the row's values. An empty text starts with its NUL, which is no
                // space, so it also runs counted with count 0. The cast keeps bytes such as 0xB0
                // from becoming negative.
                if (c.count == both && !reference_space(static_cast<unsigned char>(c.text[0])))
                    forms.push_back({true, len});
            }
            for (auto [counted, count] : forms) {
                SCOPED_TRACE(std::string(variant.name) + (counted ? " counted " + std::to_string(count) : " terminated") +
                             " \"" + c.text + "\"");
                observed<R> got = call(variant, c.text, count, counted);
                EXPECT_EQ(got.outcome.value, c.value);
                EXPECT_EQ(got.outcome.end, c.end);
                // A saturated row expects ERANGE from .P and _sse4 but 0 from .A. Rows that fit
                // expect 0 everywhere, which is meaningful because call clears errno before
                // parsing.
                EXPECT_EQ(got.error, c.saturated && variant.reports_erange ? ERANGE : 0);
                // A null end pointer changes nothing but the store.
                R again = counted ? variant.counted(c.text, count, nullptr) : variant.terminated(c.text, nullptr);
                EXPECT_EQ(again, c.value);
            }
        }
    }
}

// ---- decimal -------------------------------------------------------------------

TEST(DecimalEdgeCases, Grammar)
{
    // The rows with a count show that it bounds the sign too: "-5" with count 1 is a lone sign and
    // gives 0 with end 0, while "+7" with count 2 gives 7. The row " 5" with count 2 pins down
    // that the counted form rejects leading white space.
    const parse_case<int> cases[] = {
        {"  +42abc", terminated_only, 42, 5, false},
        {"\t-17", terminated_only, -17, 4, false},
        {"", both, 0, 0, false},
        {"   ", terminated_only, 0, 0, false},
        {"   -", terminated_only, 0, 0, false},
        {"- 5", both, 0, 0, false},
        {"+-5", both, 0, 0, false},
        {"-", both, 0, 0, false},
        {"12\xB0", both, 12, 2, false},
        {"12345a678", both, 12345, 5, false},
        {"000000000000000000000000000000" "42", both, 42, 32, false},
        {"123456", 3, 123, 3, false},
        {"123456", 0, 0, 0, false},
        {"-", 1, 0, 0, false},
        {" 5", 2, 0, 0, false},
        {"-5", 1, 0, 0, false},
        {"+7", 2, 7, 2, false},
    };
    run_cases<dec_i32>(cases);
}

TEST(DecimalEdgeCases, Uint32)
{
    // A minus sign negates modulo 2^32 and is no error by itself: -1 gives 4294967295 and
    // -4294967295 gives 1. Only the magnitude is held against the limit, so -4294967296 saturates
    // to the maximum, not to zero. Leading zeros add to the end offset but never to the magnitude,
    // and digits past the count cannot cause saturation: 99999999999 with count 5 is 99999.
    const parse_case<unsigned int> cases[] = {
        {"4294967295", both, 4294967295u, 10, false},
        {"4294967296", both, 4294967295u, 10, true},
        {"-1", both, 4294967295u, 2, false},
        {"-4294967295", both, 1u, 11, false},
        {"-4294967296", both, 4294967295u, 11, true},
        {"12345678901234567", both, 4294967295u, 17, true},
        {"0000000100000000", both, 100000000u, 16, false},
        {"0000000000000000123", both, 123u, 19, false},
        {"00000000000000004294967295", both, 4294967295u, 26, false},
        {"00000000000000004294967296", both, 4294967295u, 26, true},
        {"99999999999", 11, 4294967295u, 11, true},
        {"99999999999", 5, 99999u, 5, false},
        {"12345", 3, 123u, 3, false},
        {"12345", 0, 0u, 0, false},
    };
    run_cases<dec_u32>(cases);
}

TEST(DecimalEdgeCases, Int32)
{
    // The negative side reaches one further: 2147483648 saturates, but with a minus sign it is
    // exactly INT_MIN and must not be reported. After saturation the remaining digits are still
    // consumed, so "-21474836480" ends at 12.
    const parse_case<int> cases[] = {
        {"2147483647", both, INT_MAX, 10, false},
        {"2147483648", both, INT_MAX, 10, true},
        {"-2147483648", both, INT_MIN, 11, false},
        {"-2147483649", both, INT_MIN, 11, true},
        {"-21474836480", both, INT_MIN, 12, true},
        {"-21474836485", both, INT_MIN, 12, true},
        {"-0000000000000000002147483648", both, INT_MIN, 29, false},
    };
    run_cases<dec_i32>(cases);
}

TEST(DecimalEdgeCases, Uint64)
{
    // Values just above 2^64 would look small if the sum wrapped: 18446744073709551616 would
    // become 0 and 18446744073709551620 would become 4. Both have 20 digits like the largest valid
    // value, so the length alone cannot decide. The rows of 16, 17 and 19 digits lie on either
    // side of a 16-byte block.
    const parse_case<unsigned long long> cases[] = {
        {"18446744073709551615", both, ULLONG_MAX, 20, false},
        {"18446744073709551616", both, ULLONG_MAX, 20, true},
        {"18446744073709551620", both, ULLONG_MAX, 20, true},
        {"18446744073709551599", both, 18446744073709551599ull, 20, false},
        {"184467440737095516150", both, ULLONG_MAX, 21, true},
        {"0000000000000000000001", both, 1ull, 22, false},
        {"1234567890123456x", both, 1234567890123456ull, 16, false},
        {"12345678901234567", both, 12345678901234567ull, 17, false},
        {"1234567890123456789", both, 1234567890123456789ull, 19, false},
        {"9999999999999999999", both, 9999999999999999999ull, 19, false},
        {"-18446744073709551615", both, 1ull, 21, false},
        {"0000000000000000018446744073709551615", both, ULLONG_MAX, 37, false},
        {"18446744073709551615", 17, 18446744073709551ull, 17, false},
    };
    run_cases<dec_u64>(cases);
}

TEST(DecimalEdgeCases, Int64)
{
    // The row with two leading spaces checks that the end offset stays relative to the original
    // text after a saturated parse: 2 spaces, 1 sign and 19 digits give 22.
    const parse_case<long long> cases[] = {
        {"9223372036854775807", both, LLONG_MAX, 19, false},
        {"9223372036854775808", both, LLONG_MAX, 19, true},
        {"-9223372036854775808", both, LLONG_MIN, 20, false},
        {"-9223372036854775809", both, LLONG_MIN, 20, true},
        {"-92233720368547758080", both, LLONG_MIN, 21, true},
        {"  -9223372036854775809", terminated_only, LLONG_MIN, 22, true},
        {"9223372036854775810", both, LLONG_MAX, 19, true},
        {"-00000000000000000009223372036854775808", both, LLONG_MIN, 39, false},
        {"1234567890123456x", both, 1234567890123456ll, 16, false},
    };
    run_cases<dec_i64>(cases);
}

// Runs of every length 1 to 16 in the 64-bit parsers, and the same prefix
// counted down in the 32-bit ones.
TEST(DecimalEdgeCases, EveryRunLengthUpToTheBlock)
{
    const char digits[] = "12345678901234567890";
    unsigned long long expected = 0;
    for (size_t n = 1; n <= 16; ++n) {
        // Extends the previous prefix by one digit: 1, 12, 123 and so on. Sixteen digits stay
        // below LLONG_MAX, so the cast for the signed shape below keeps the value.
        expected = expected * 10 + unsigned(digits[n - 1] - '0');
        std::string text(digits, n);
        text += ';';
        for (const auto &v : dec_u64::variants()) {
            observed<unsigned long long> got = call(v, text.c_str(), 0, false);
            EXPECT_EQ(got.outcome.value, expected) << v.name << " " << text;
            EXPECT_EQ(got.outcome.end, n) << v.name << " " << text;
        }
        for (const auto &v : dec_i64::variants()) {
            // The count includes the semicolon, so the parser has to stop at the non-digit itself;
            // at n = 16 it gets 17 bytes and must end at 16.
            observed<long long> got = call(v, text.c_str(), text.size(), true);
            EXPECT_EQ(got.outcome.value, static_cast<long long>(expected)) << v.name << " " << text;
            EXPECT_EQ(got.outcome.end, n) << v.name << " " << text;
        }
    }
}

// A count that ends inside a run of digits, at every length: the digits
// after the count are never taken. Counts of 8 to 15 bytes are read by the
// SSE4.2 variants as two overlapping pieces inside the count, 16 and more as
// whole blocks with the rest of the width after them.
template <class Shape>
void count_inside_a_run()
{
    using R = typename Shape::result;
    // The first two texts pass from fitting to saturating as the count grows. The third stays
    // small through its leading zeros, so a digit taken from beyond the count shows in the value:
    // without the last byte it is 4, with it 42.
    for (const char *digits : {"123456789012345678901234567", "-98765432109876543210987654", "+00000000000000000000000042"}) {
        std::string text(digits);
        for (const auto &v : Shape::variants()) {
            for (size_t count = 0; count <= text.size(); ++count) {
                // The expected result depends on the count, so it comes from the reference parser.
                // For a signed text, count 1 leaves only the sign and gives 0 with end 0.
                parse_outcome<R> want = reference_parse<R>(text.data(), count, true, 10);
                observed<R> got = call(v, text.c_str(), count, true);
                EXPECT_EQ(got.outcome.value, want.value) << v.name << " " << digits << " count " << count;
                EXPECT_EQ(got.outcome.end, want.end) << v.name << " " << digits << " count " << count;
                EXPECT_EQ(got.error, expected_errno(v, want)) << v.name << " " << digits << " count " << count;
            }
        }
    }
}

TEST(DecimalEdgeCases, CountEndsInsideARun)
{
    count_inside_a_run<dec_u32>();
    count_inside_a_run<dec_i32>();
    count_inside_a_run<dec_u64>();
    count_inside_a_run<dec_i64>();
}

// Every count is a count: 2^31 and SIZE_MAX on a short numeral inside a
// readable buffer give what the generic variant gives. Such a count exceeds
// the bytes there, which callers must not do; here the 64 zeroed bytes
// hold every window the parsers load for these numerals of at most 20
// characters (a stop byte within the first 24).
TEST(DecimalEdgeCases, HugeCountsAreCounts)
{
    char buffer[64] = {};
    const char *texts[] = {"-5", "12345", "4294967296", "+0", "x"};
    // As signed 32-bit numbers, three of these would be negative and 0x7FFFFFFF the largest
    // positive one, so a parser that compares or adds to the count with a sign would give a
    // different result.
    for (size_t count : {size_t(0x80000000u), size_t(0xFFFFFFFFu), size_t(0x7FFFFFFFu), size_t(0x80000001u)}) {
        for (const char *t : texts) {
            // A shorter text leaves the tail of an earlier one behind its NUL. That does no harm,
            // because the NUL is a non-digit and ends the run first.
            std::strcpy(buffer, t);
            // Index 1 is the .A variant, which shape::variants places after the dispatcher whether
            // or not the processor has SSE4.2. Changing that order changes the baseline here.
            auto generic = dec_u32::variants()[1];
            observed<unsigned int> want = call(generic, buffer, count, true);
            for (const auto &v : dec_u32::variants()) {
                observed<unsigned int> got = call(v, buffer, count, true);
                EXPECT_EQ(got.outcome.value, want.outcome.value) << v.name << " " << t << " " << count;
                EXPECT_EQ(got.outcome.end, want.outcome.end) << v.name << " " << t << " " << count;
            }
        }
        // The loop above compares variants only with each other, so fixed values follow: -5 wraps
        // to 2^32 - 5 = 4294967291.
        std::strcpy(buffer, "-5");
        for (const auto &v : dec_u32::variants()) {
            observed<unsigned int> got = call(v, buffer, count, true);
            EXPECT_EQ(got.outcome.value, 4294967291u) << v.name << " " << count;
            EXPECT_EQ(got.outcome.end, 2u) << v.name << " " << count;
        }
        // One beyond LLONG_MIN, so saturation, the end after 20 characters and errno are checked
        // under a huge count as well.
        std::strcpy(buffer, "-9223372036854775809");
        for (const auto &v : dec_i64::variants()) {
            observed<long long> got = call(v, buffer, count, true);
            EXPECT_EQ(got.outcome.value, LLONG_MIN) << v.name << " " << count;
            EXPECT_EQ(got.outcome.end, 20u) << v.name << " " << count;
            EXPECT_EQ(got.error, v.reports_erange ? ERANGE : 0) << v.name << " " << count;
        }
    }
}

// ---- octal and hexadecimal -------------------------------------------------------

TEST(RadixEdgeCases, HexUint32)
{
    // There is no prefix handling: "0x1A" is the digit 0 with the end at the x. Values beyond the
    // limit are clamped here too, yet the last column stays false, since the single hexadecimal or
    // octal variant does not report ERANGE and errno must remain 0.
    const parse_case<unsigned int> cases[] = {
        {"ff", both, 255u, 2, false},
        {"FF", both, 255u, 2, false},
        {"  1f ", terminated_only, 31u, 4, false},
        {"0x1A", both, 0u, 1, false},
        {"FFFFFFFF", both, 4294967295u, 8, false},
        {"100000000", both, 4294967295u, 9, false},
        {"-1", both, 4294967295u, 2, false},
        {"a\xB0", both, 10u, 1, false},
        {"g", both, 0u, 0, false},
        {"abc", 2, 171u, 2, false},
        {"abc", 0, 0u, 0, false},
        {"-", 1, 0u, 0, false},
        {"000000000000000000000000000000ABCDEF01", both, 0xABCDEF01u, 38, false},
    };
    run_cases<hex_u32>(cases);
}

TEST(RadixEdgeCases, HexInt32AndInt64)
{
    // 80000000 must clamp to INT_MAX, not wrap to INT_MIN, while -80000000 is INT_MIN exactly.
    const parse_case<int> cases32[] = {
        {"7FFFFFFF", both, INT_MAX, 8, false},
        {"80000000", both, INT_MAX, 8, false},
        {"-80000000", both, INT_MIN, 9, false},
        {"-80000001", both, INT_MIN, 9, false},
        {"-7fffffff", both, -INT_MAX, 9, false},
    };
    run_cases<hex_i32>(cases32);
    // The last magnitude is 2^64, which would wrap to 0 in 64 bits; it must clamp to LLONG_MIN.
    const parse_case<long long> cases64[] = {
        {"7fffffffffffffff", both, LLONG_MAX, 16, false},
        {"8000000000000000", both, LLONG_MAX, 16, false},
        {"-8000000000000000", both, LLONG_MIN, 17, false},
        {"-10000000000000000", both, LLONG_MIN, 18, false},
    };
    run_cases<hex_i64>(cases64);
    // Sixteen digits fill all 64 bits, so a seventeenth after a nonzero first digit overflows. The
    // last row mixes upper and lower case.
    const parse_case<unsigned long long> casesu64[] = {
        {"ffffffffffffffff", both, ULLONG_MAX, 16, false},
        {"10000000000000000", both, ULLONG_MAX, 17, false},
        {"DeadBeefCafe", both, 0xDEADBEEFCAFEull, 12, false},
    };
    run_cases<hex_u64>(casesu64);
}

TEST(RadixEdgeCases, Octal)
{
    // Octal digits do not divide 32 bits evenly, so the digit count cannot decide overflow:
    // 17777777777 is INT_MAX and 20000000000 is one more, both with 11 digits. The digit 8 ends a
    // run, and a leading zero is an ordinary digit: 0777 is 7*64 + 7*8 + 7 = 511.
    const parse_case<int> cases32[] = {
        {"17777777777", both, INT_MAX, 11, false},
        {"20000000000", both, INT_MAX, 11, false},
        {"-20000000000", both, INT_MIN, 12, false},
        {"-20000000001", both, INT_MIN, 12, false},
        {"0777", both, 511, 4, false},
        {"78", both, 7, 1, false},
        {"8", both, 0, 0, false},
        {"  +12", terminated_only, 10, 5, false},
    };
    run_cases<oct_i32>(cases32);
    // A leading 1 and twenty-one sevens make 1 + 21*3 = 64 one bits, the largest value; the next
    // row is 2^64 at the same length.
    const parse_case<unsigned long long> cases64[] = {
        {"1777777777777777777777", both, ULLONG_MAX, 22, false},
        {"2000000000000000000000", both, ULLONG_MAX, 22, false},
        {"-1", both, ULLONG_MAX, 2, false},
    };
    run_cases<oct_u64>(cases64);
    // Here the top digit may be at most 3, for 2 + 10*3 = 32 bits; 40000000000 is 2^32 and clamps.
    const parse_case<unsigned int> casesu32[] = {
        {"37777777777", both, 4294967295u, 11, false},
        {"40000000000", both, 4294967295u, 11, false},
    };
    run_cases<oct_u32>(casesu32);
    // Twenty-one sevens are 63 one bits, which is LLONG_MAX. The next value, 2^63, clamps when
    // positive but fits exactly as LLONG_MIN when negative.
    const parse_case<long long> casesi64[] = {
        {"777777777777777777777", both, LLONG_MAX, 21, false},
        {"1000000000000000000000", both, LLONG_MAX, 22, false},
        {"-1000000000000000000000", both, LLONG_MIN, 23, false},
    };
    run_cases<oct_i64>(casesi64);
}

} // namespace
