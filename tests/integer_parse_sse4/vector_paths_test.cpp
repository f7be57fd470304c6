// The SSE4.2 decimal parsers gather a counted text with loads that must
// stay inside the count, bound the run of digits by the count, take the
// sign without a branch and find the run with a mask; the 64-bit ones add
// the bytes after the first sixteen. Each of these steps has its own faults
// at a length, at a position of the first non-digit or at an alignment, so
// the cases below walk all of them, every variant of the shape against the
// reference of parse_variants.h (and so against each other), with the
// input ending right before an inaccessible page.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "integer_parse/parse_variants.h"
#include "support/guard_page.h"

namespace {

using namespace zebtest;

// One call of every variant on the bytes of s: counted with the count ending
// at the guard page, and terminated with the NUL as the last readable byte
// (only where s holds no NUL of its own, as the terminated form would stop
// there anyway and the reference sees the same).
template <class Shape>
void check_everywhere(guarded_buffer &page, const std::string &s, size_t &calls)
{
    using R = typename Shape::result;
    parse_outcome<R> counted_ref = reference_parse<R>(s.data(), s.size(), true, 10);
    bool has_nul = s.find('\0') != std::string::npos;
    parse_outcome<R> terminated_ref = reference_parse<R>(s.c_str(), s.size(), false, 10);
    for (const auto &v : Shape::variants()) {
        const char *text = page.place(s.data(), s.size());
        observed<R> got = call(v, text, s.size(), true);
        ASSERT_EQ(got.outcome.value, counted_ref.value) << v.name << " counted \"" << s << "\" count " << s.size();
        ASSERT_EQ(got.outcome.end, counted_ref.end) << v.name << " counted \"" << s << "\" count " << s.size();
        ASSERT_EQ(got.error, expected_errno(v, counted_ref)) << v.name << " counted \"" << s << "\"";
        ++calls;
        if (has_nul)
            continue;
        text = page.place_cstr(s.c_str());
        got = call(v, text, 0, false);
        ASSERT_EQ(got.outcome.value, terminated_ref.value) << v.name << " terminated \"" << s << "\"";
        ASSERT_EQ(got.outcome.end, terminated_ref.end) << v.name << " terminated \"" << s << "\"";
        ASSERT_EQ(got.error, expected_errno(v, terminated_ref)) << v.name << " terminated \"" << s << "\"";
        ++calls;
    }
}

// Texts of every length 0..40: a sign (none, "-", "+"), then digits of a
// pattern, with one byte replaced by a non-digit at every position (or
// none). The non-digits are those next to the digits ("/" and ":"), NUL,
// the space, a letter, a sign and bytes with the high bit set, which the
// classification must not take for digits in any lane.
template <class Shape>
void walk_lengths_and_breaks(size_t &calls)
{
    guarded_buffer page;
    const char *patterns[] = {"1234567890", "9", "0", "0000000000000000000012"};
    const char breaks[] = {'/', ':', '\0', ' ', 'a', '-', '+', char(0x80), char(0xB9), char(0xFF)};
    for (const char *sign : {"", "-", "+"}) {
        for (const char *pattern : patterns) {
            for (size_t length = 0; length <= 40; ++length) {
                std::string s = sign;
                for (size_t i = 0; s.size() < length; ++i)
                    s += pattern[i % std::strlen(pattern)];
                s.resize(length);
                check_everywhere<Shape>(page, s, calls);
                for (size_t at = 0; at < length; ++at) {
                    for (char b : breaks) {
                        std::string t = s;
                        t[at] = b;
                        check_everywhere<Shape>(page, t, calls);
                    }
                }
            }
        }
    }
}

// Runs walk(shape, calls) for the four decimal shapes and reports the calls.
template <class Walk>
void for_each_decimal_shape(Walk walk)
{
    size_t calls = 0;
    walk(dec_u32{}, calls);
    walk(dec_i32{}, calls);
    walk(dec_u64{}, calls);
    walk(dec_i64{}, calls);
    std::printf("%zu calls\n", calls);
}

TEST(VectorPaths, EveryLengthWithANonDigitAtEveryPosition)
{
    for_each_decimal_shape([](auto shape, size_t &calls) { walk_lengths_and_breaks<decltype(shape)>(calls); });
}

// The limits of each shape and their neighbours, each with leading zeros
// that move the numeral through the 16-byte block and into the bytes after
// it, behind every sign, followed by nothing, a digit or a non-digit, and
// placed at every offset from a 16-byte boundary (the loads of the counted
// form do not depend on alignment, the terminated form's reads must not
// either).
std::vector<std::string> limit_numerals(bool is_signed, bool wide)
{
    if (wide) {
        if (is_signed)
            return {"9223372036854775807", "9223372036854775808", "9223372036854775809", "9223372036854775806",
                    "92233720368547758070", "922337203685477580", "9999999999999999999", "1000000000000000000"};
        return {"18446744073709551615", "18446744073709551616", "18446744073709551614", "18446744073709551625",
                "184467440737095516150", "1844674407370955161", "99999999999999999999", "10000000000000000000"};
    }
    if (is_signed)
        return {"2147483647", "2147483648", "2147483649", "2147483646", "21474836470", "214748364", "9999999999"};
    return {"4294967295", "4294967296", "4294967294", "4294967305", "42949672950", "429496729", "9999999999",
            "9999999999999999"};
}

template <class Shape>
void walk_limits(size_t &calls)
{
    using R = typename Shape::result;
    guarded_buffer page;
    alignas(16) static char aligned[128];
    for (const std::string &numeral : limit_numerals(std::is_signed_v<R>, sizeof(R) == 8)) {
        for (const char *sign : {"", "-", "+"}) {
            for (size_t zeros = 0; zeros <= 22; ++zeros) {
                for (const char *after : {"", "7", "x"}) {
                    std::string s = std::string(sign) + std::string(zeros, '0') + numeral + after;
                    check_everywhere<Shape>(page, s, calls);
                    parse_outcome<R> ref = reference_parse<R>(s.c_str(), s.size(), false, 10);
                    for (size_t offset = 0; offset < 16; ++offset) {
                        std::memcpy(aligned + offset, s.c_str(), s.size() + 1);
                        for (const auto &v : Shape::variants()) {
                            for (bool counted : {true, false}) {
                                observed<R> got = call(v, aligned + offset, s.size(), counted);
                                ASSERT_EQ(got.outcome.value, ref.value) << v.name << " \"" << s << "\" +" << offset;
                                ASSERT_EQ(got.outcome.end, ref.end) << v.name << " \"" << s << "\" +" << offset;
                                ASSERT_EQ(got.error, expected_errno(v, ref)) << v.name << " \"" << s << "\"";
                                ++calls;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(VectorPaths, LimitsAtEveryAlignmentAndBlockPosition)
{
    for_each_decimal_shape([](auto shape, size_t &calls) { walk_limits<decltype(shape)>(calls); });
}

// A counted text inside a longer run of digits: the parser must stop at the
// count whatever follows, for every count (the bytes after the count are
// readable here, so only the result shows a fault).
TEST(VectorPaths, TheCountEndsTheRunWhateverFollows)
{
    const std::string digits = "12345678901234567890123456789012345678901234567890";
    for (size_t count = 0; count <= 40; ++count) {
        parse_outcome<unsigned long long> ref64 =
            reference_parse<unsigned long long>(digits.data(), count, true, 10);
        for (const auto &v : dec_u64::variants()) {
            observed<unsigned long long> got = call(v, digits.data(), count, true);
            EXPECT_EQ(got.outcome.value, ref64.value) << v.name << " count " << count;
            EXPECT_EQ(got.outcome.end, ref64.end) << v.name << " count " << count;
        }
        parse_outcome<int> ref32 = reference_parse<int>(digits.data(), count, true, 10);
        for (const auto &v : dec_i32::variants()) {
            observed<int> got = call(v, digits.data(), count, true);
            EXPECT_EQ(got.outcome.value, ref32.value) << v.name << " count " << count;
            EXPECT_EQ(got.outcome.end, ref32.end) << v.name << " count " << count;
        }
    }
}

} // namespace
