// The counted decimal parsers read their text eight bytes at a time inside
// the count. These tests place every text so that text + count is the
// first byte of an inaccessible page (a read at or beyond the count
// faults) and check every variant against the reference of
// parse_variants.h and against glibc:
//
// - every count 0..24, with a byte that is no digit at every position of
//   the windows, or none; the bytes that border the digits ("/" and ":"),
//   NUL, signs, and bytes from 0x80 on, among them 0xBA and 0xB9, whose
//   distance from "0" (0x8A, 0x89) lies at the edge of the carry that the
//   classification must not let reach the bytes before them;
// - the largest magnitude of each shape and the next one, after 0 to 17
//   leading zeros (so that the last digit falls on every byte of a window)
//   and with or without a byte after the run inside the count;
// - random runs of 1 to 24 digits compared with strtoul, strtol, strtoull
//   and strtoll.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "integer_parse/parse_variants.h"
#include "support/guard_page.h"

namespace {

using namespace zebtest;

template <class R>
void expect_reference(const parser_variant<R> &v, const char *text, size_t count, const std::string &what)
{
    parse_outcome<R> ref = reference_parse<R>(text, count, true, 10);
    observed<R> got = call(v, text, count, true);
    ASSERT_EQ(got.outcome.value, ref.value) << v.name << " count " << count << " " << what;
    ASSERT_EQ(got.outcome.end, ref.end) << v.name << " count " << count << " " << what;
    ASSERT_EQ(got.error, expected_errno(v, ref)) << v.name << " count " << count << " " << what;
}

std::string shown(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
        out += hex;
    }
    return out + "\"";
}

// Digits of three kinds (all "9" reaches saturation from 10 digits on in
// the 32-bit shapes and from 20 in the 64-bit ones), then one stop byte at
// position k, or none for k = n.
template <class Shape>
void every_stop_at_every_position(guarded_buffer &page, size_t &calls)
{
    const unsigned char stops[] = {'/', ':', 0, ' ', '-', '+', 'x', 0x80, 0xB0, 0xB9, 0xBA, 0xFF};
    const std::string patterns[] = {"98765432101234567890123456", std::string(26, '9'),
                                    "00000000000000000000000001"};
    for (const auto &v : Shape::variants()) {
        for (const char *sign : {"", "-", "+"}) {
            for (size_t n = 0; n <= 24; ++n) {
                for (const std::string &digits : patterns) {
                    std::string base = (sign + digits).substr(0, n);
                    for (size_t k = 0; k <= n; ++k) {
                        for (unsigned char stop : stops) {
                            std::string s = base;
                            if (k < n)
                                s[k] = char(stop);
                            expect_reference(v, page.place(s.data(), n), n, shown(s));
                            ++calls;
                            if (k == n)
                                break; // no stop byte: one text
                        }
                    }
                }
            }
        }
    }
}

TEST(CountedWindows, EveryCountWithAStopAtEveryPosition)
{
    guarded_buffer page;
    size_t calls = 0;
    every_stop_at_every_position<dec_u32>(page, calls);
    every_stop_at_every_position<dec_i32>(page, calls);
    every_stop_at_every_position<dec_u64>(page, calls);
    every_stop_at_every_position<dec_i64>(page, calls);
    std::printf("%zu guarded counted calls\n", calls);
}

// The largest magnitude of each sign, and one more, shifted through the
// windows by leading zeros.
template <class Shape>
void saturation_boundaries(guarded_buffer &page)
{
    using R = typename Shape::result;
    using U = std::make_unsigned_t<R>;
    struct boundary {
        const char *sign;
        U magnitude; // the largest that fits
    };
    std::vector<boundary> cases{{"", U(std::numeric_limits<R>::max())}, {"+", U(std::numeric_limits<R>::max())}};
    if (std::is_signed_v<R>)
        cases.push_back({"-", U(U(std::numeric_limits<R>::max()) + 1)});
    for (const auto &v : Shape::variants()) {
        for (const boundary &b : cases) {
            std::string fits = std::to_string(b.magnitude);
            std::string above = fits;
            for (size_t i = above.size(); i-- > 0;) { // fits + 1, in decimal
                if (above[i] != '9') {
                    ++above[i];
                    break;
                }
                above[i] = '0';
            }
            for (size_t zeros = 0; zeros <= 17; ++zeros) {
                for (const std::string &numeral : {fits, above}) {
                    std::string run = b.sign + std::string(zeros, '0') + numeral;
                    for (const char *after : {"", "x", "7x"}) {
                        std::string s = run + after;
                        const char *text = page.place(s.data(), s.size());
                        expect_reference(v, text, s.size(), s);
                        observed<R> got = call(v, text, s.size(), true);
                        bool saturates = numeral == above || *after == '7';
                        R want = saturates ? (std::is_signed_v<R> && *b.sign == '-' ? std::numeric_limits<R>::min()
                                                                                     : std::numeric_limits<R>::max())
                                           : static_cast<R>(*b.sign == '-' ? U(0) - b.magnitude : b.magnitude);
                        ASSERT_EQ(got.outcome.value, want) << v.name << " " << s;
                        ASSERT_EQ(got.outcome.end, run.size() + (*after == '7')) << v.name << " " << s;
                    }
                }
            }
        }
    }
}

TEST(CountedWindows, SaturationBoundariesAtEveryAlignment)
{
    guarded_buffer page;
    saturation_boundaries<dec_u32>(page);
    saturation_boundaries<dec_i32>(page);
    saturation_boundaries<dec_u64>(page);
    saturation_boundaries<dec_i64>(page);
}

// Random runs with random leading zeros and sign, counted exactly and with
// a stop byte inside the count; glibc reads the same text terminated.
template <class Shape>
void against_glibc(guarded_buffer &page, std::mt19937 &rng, size_t &calls)
{
    using R = typename Shape::result;
    auto variants = Shape::variants();
    for (int i = 0; i < 4000; ++i) {
        size_t length = 1 + rng() % 24;
        size_t zeros = rng() % 4 == 0 ? rng() % length : 0;
        std::string s = rng() % 3 == 0 ? (rng() % 2 ? "-" : "+") : "";
        for (size_t k = 0; k < length; ++k)
            s += k < zeros ? '0' : char('0' + rng() % 10);
        size_t run = s.size();
        if (rng() % 2)
            s += "/:x "[rng() % 4];
        char *end = nullptr;
        errno = 0;
        R want = glibc_parse<R>(s.c_str(), &end, 10);
        size_t want_end = size_t(end - s.c_str());
        bool saturated = errno == ERANGE;
        ASSERT_LE(want_end, run) << s;
        const char *text = page.place(s.data(), s.size());
        for (const auto &v : variants) {
            observed<R> got = call(v, text, s.size(), true);
            ++calls;
            ASSERT_EQ(got.outcome.value, want) << v.name << " " << s;
            ASSERT_EQ(got.outcome.end, want_end) << v.name << " " << s;
            ASSERT_EQ(got.error, saturated && v.reports_erange ? ERANGE : 0) << v.name << " " << s;
        }
    }
}

TEST(CountedWindows, RandomRunsAgainstGlibc)
{
    guarded_buffer page;
    std::mt19937 rng(20261225);
    size_t calls = 0;
    against_glibc<dec_u32>(page, rng, calls);
    against_glibc<dec_i32>(page, rng, calls);
    against_glibc<dec_u64>(page, rng, calls);
    against_glibc<dec_i64>(page, rng, calls);
    std::printf("%zu counted calls compared with glibc\n", calls);
}

} // namespace
