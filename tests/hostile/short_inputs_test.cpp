// Short hostile texts, always ending right before a guard page: every byte
// value at every position, counts up to (size_t)-1, counted float lengths and
// exponents at the limits of int, and NaN payloads of thousands of
// characters.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfenv>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/all_functions.h"
#include "support/guard_page.h"

namespace {

using namespace zebtest;

// ---- integer parsers -------------------------------------------------------------

int digit_value(unsigned char c, unsigned radix)
{
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
    return v < static_cast<int>(radix) ? v : -1;
}

// What the rules give: white space (terminated form, C locale), one sign, a
// run of digits whose magnitude saturates beyond the type's range. A count
// of SIZE_MAX with `counted` false reads up to the NUL.
int_outcome reference(const int_parser &p, const char *text, size_t count, bool counted)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    auto at = [&](size_t i) { return !counted || i < count ? int(s[i]) : -1; };
    size_t i = 0;
    if (!counted)
        while (std::strchr(" \t\n\v\f\r", at(i)) && at(i) != 0)
            ++i;
    bool negative = false;
    if (at(i) == '+' || at(i) == '-')
        negative = at(i++) == '-';
    if (at(i) < 0 || digit_value(static_cast<unsigned char>(at(i)), p.radix) < 0)
        return {0, 0, 0};
    unsigned long long limit = p.bits == 64 ? ~0ULL : (1ULL << p.bits) - 1;
    if (p.is_signed)
        limit = (limit >> 1) + negative;
    unsigned long long v = 0;
    bool saturated = false;
    for (int d; at(i) >= 0 && (d = digit_value(static_cast<unsigned char>(at(i)), p.radix)) >= 0; ++i) {
        if (saturated || v > (limit - d) / p.radix)
            saturated = true;
        else
            v = v * p.radix + d;
    }
    int error = saturated && p.radix == 10 && runs_sse42_code(p.variant) ? ERANGE : 0;
    if (saturated)
        return {p.saturated(negative), i, error};
    unsigned long long value = negative ? 0 - v : v;
    if (p.bits == 32)
        value = p.is_signed ? static_cast<unsigned long long>(static_cast<long long>(static_cast<int>(value)))
                            : value & 0xFFFFFFFFu;
    return {value, i, error};
}

const char *const integer_bases[] = {
    "-1234",       "+77",        "  42",          "0x1f",         "ffff",          "\t-0",
    "4294967296",  "-2147483649", "2147483648",   "9223372036854775808", "18446744073709551616",
    "-9223372036854775808", "777777777777777777777", "1777777777777777777777", "fffffffffffffffff",
    "0000000000000000000123", "12345678901234567",
};

// Byte b at position i of each text; the terminated text ends with its NUL
// at the guard page, the counted one with its last byte there. All variants
// and both forms must give what the rules give.
TEST(EveryByte, IntegerParsersAtEveryPosition)
{
    guarded_buffer guard;
    const auto parsers = integer_parsers();
    for (const char *base : integer_bases) {
        const size_t len = std::strlen(base);
        std::string s = base;
        for (size_t pos = 0; pos < len; ++pos) {
            for (int b = 0; b < 256; ++b) {
                s[pos] = static_cast<char>(b);
                const char *term = guard.place(s.c_str(), len + 1);
                for (const int_parser &p : parsers) {
                    int_outcome want = reference(p, term, SIZE_MAX, false);
                    ASSERT_EQ(run_terminated(p, term), want) << p.name << " on \"" << s << "\" byte " << b;
                }
                for (size_t count : {len, pos + 1, pos}) {
                    const char *cnt = guard.place(s.data(), count);
                    for (const int_parser &p : parsers) {
                        int_outcome want = reference(p, cnt, count, true);
                        ASSERT_EQ(run_counted(p, cnt, count), want)
                            << p.name << " counted " << count << " on \"" << s << "\" byte " << b;
                    }
                }
            }
            s[pos] = base[pos];
        }
    }
}

// Counts far beyond the readable bytes, up to (size_t)-1, so that text +
// count wraps around the address space: the octal and hexadecimal parsers
// stop at the non-digit that ends the readable text. The decimal parsers
// (both variants) may read whole blocks inside the count, which the count
// must therefore not exceed, so they only get counts up to the readable
// bytes.
TEST(HugeCounts, StopAtTheFirstNonDigit)
{
    guarded_buffer guard;
    const char *texts[] = {"-123x", "+7 ", "42\0", "0 ", "-x", "99999999999999999999999999x", "fff.", "-80000000z"};
    const size_t lengths[] = {5, 3, 3, 2, 2, 27, 4, 10};
    const size_t counts[] = {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX / 2 + 1, SIZE_MAX / 2, 0x10000, 4096};
    for (size_t t = 0; t < std::size(texts); ++t) {
        const char *text = guard.place(texts[t], lengths[t]);
        for (const int_parser &p : integer_parsers()) {
            const bool blocks = p.radix == 10;
            for (size_t count : counts) {
                size_t n = blocks ? lengths[t] : count;
                ASSERT_EQ(run_counted(p, text, n), reference(p, text, n, true))
                    << p.name << " count " << n << " on \"" << texts[t] << "\"";
            }
        }
    }
}

// ---- floating-point parsers ---------------------------------------------------------

struct float_result {
    long double value;
    size_t end;
};

float_result run_float(const float_parser &p, const char *text)
{
    char *end = nullptr;
    long double v = p.terminated(text, &end);
    return {v, static_cast<size_t>(end - text)};
}

float_result glibc_float(float_type type, const char *text)
{
    char *end = nullptr;
    long double v = type == float_type::binary32   ? std::strtof(text, &end)
                    : type == float_type::binary64 ? std::strtod(text, &end)
                                                   : std::strtold(text, &end);
    return {v, static_cast<size_t>(end - text)};
}

// The C library's reading of a short text, where the grammars meet: the
// library reads no hexadecimal floating text ("0x1p3" is the number 0 with
// the end at the "x") and gives every NaN a clear sign bit.
float_result expected_float(float_type type, const char *text)
{
    size_t i = std::strspn(text, " \t\n\v\f\r");
    bool negative = text[i] == '-';
    i += text[i] == '-' || text[i] == '+';
    if (text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        return {negative ? -0.0L : 0.0L, i + 1};
    const bool numeral = std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.';
    float_result r = glibc_float(type, text);
    // The library consumes an exponent letter and its sign without digits.
    const bool has_exponent = std::string(text + i, r.end > i ? r.end - i : 0).find_first_of("eE") != std::string::npos;
    if (numeral && !has_exponent && r.end > 0 && (text[r.end] == 'e' || text[r.end] == 'E'))
        r.end += 1 + (text[r.end + 1] == '+' || text[r.end + 1] == '-');
    if (std::isnan(r.value))
        r.value = std::fabs(r.value);
    return r;
}

bool same_float(long double a, long double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Values may lie one unit in the last place from the correctly rounded one
// very close to a rounding boundary; the grammar and the end must agree.
bool near_float(float_type type, long double a, long double b)
{
    if (same_float(a, b))
        return true;
    if (std::isnan(a) || std::isnan(b) || std::signbit(a) != std::signbit(b))
        return false;
    switch (type) {
    case float_type::binary32:
        return float(a) == std::nextafter(float(b), -HUGE_VALF) || float(a) == std::nextafter(float(b), HUGE_VALF);
    case float_type::binary64:
        return double(a) == std::nextafter(double(b), -HUGE_VAL) || double(a) == std::nextafter(double(b), HUGE_VAL);
    default: return a == std::nextafter(b, -HUGE_VALL) || a == std::nextafter(b, HUGE_VALL);
    }
}

const char *const float_bases[] = {"1.5e+3", "-0.25", "  12e5", "nan(1)", "-inf", ".5e-2", "1e-45", "3.4e38",
                                   "infinity", "9007199254740993", "2.2250738585072011e-308"};

TEST(EveryByte, FloatParsersAtEveryPosition)
{
    guarded_buffer guard;
    for (const char *base : float_bases) {
        const size_t len = std::strlen(base);
        const size_t digits = std::strspn(base + std::strcspn(base, "0123456789"), "0123456789.") + 1;
        std::string s = base;
        for (size_t pos = 0; pos < len; ++pos) {
            for (int b = 0; b < 256; ++b) {
                s[pos] = static_cast<char>(b);
                const char *text = guard.place(s.c_str(), len + 1);
                for (const float_parser &p : float_parsers) {
                    if (digits > (p.type == float_type::binary32 ? 9u : 19u))
                        continue; // the library truncates after the digits it keeps
                    float_result got = run_float(p, text);
                    float_result want = expected_float(p.type, text);
                    ASSERT_TRUE((!exact_values(p.type) || near_float(p.type, got.value, want.value)) &&
                                got.end == want.end)
                        << p.name << " on \"" << s.c_str() << "\": got " << got.value << " end " << got.end
                        << ", want " << want.value << " end " << want.end;
                }
            }
            s[pos] = base[pos];
        }
    }
}

// The counted form converts the leading run of digits: it must equal the
// terminated form of that run with the same exponent written out.
TEST(EveryByte, CountedFloatParsersAgreeWithTheTerminatedForm)
{
    guarded_buffer guard;
    const std::string base = "000123456789012345678901";
    for (size_t pos = 0; pos < base.size(); ++pos) {
        std::string s = base;
        for (int b = 0; b < 256; ++b) {
            s[pos] = static_cast<char>(b);
            for (size_t length : {base.size(), pos + 1}) {
                const char *digits = guard.place(s.data(), length);
                size_t run = 0;
                while (run < length && digits[run] >= '0' && digits[run] <= '9')
                    ++run;
                for (int exponent : {0, -7, 290, -330}) {
                    std::string written = std::string(digits, run) + "e" + std::to_string(exponent);
                    for (const float_parser &p : float_parsers) {
                        char *end = nullptr;
                        errno = 0;
                        long double got = p.counted(digits, static_cast<int>(length), exponent, &end);
                        int got_errno = errno;
                        errno = 0;
                        long double want = run ? p.terminated(written.c_str(), nullptr) : 0.0L;
                        ASSERT_TRUE(same_float(got, want) && size_t(end - digits) == run && got_errno == errno)
                            << p.name << " counted \"" << s.substr(0, length) << "\" e" << exponent;
                    }
                }
            }
        }
    }
}

// Lengths of zero or below read nothing: the digits pointer may be the
// first byte of the guard page itself.
TEST(CountedFloat, NonPositiveLengthsReadNothing)
{
    guarded_buffer guard;
    const char *nothing = guard.tail(0);
    for (int length : {0, -1, -2, -1000, INT_MIN + 1, INT_MIN})
        for (int exponent : {0, INT_MAX, INT_MIN})
            for (const float_parser &p : float_parsers) {
                char *end = nullptr;
                errno = 0;
                long double v = p.counted(nothing, length, exponent, &end);
                EXPECT_EQ(v, 0.0L) << p.name << " length " << length;
                EXPECT_FALSE(std::signbit(v));
                EXPECT_EQ(end, nothing);
                EXPECT_EQ(errno, 0);
            }
}

// The length is the number of characters the parser may read (it reads
// eight at a time inside it), so a hostile caller can only make it as long
// as the readable text: every length up to the guard page, with the run
// ending at a non-digit or at the last readable byte.
TEST(CountedFloat, LengthsUpToTheGuardPage)
{
    guarded_buffer guard;
    const std::string text = "00000000012345678901234567890123456789012345x";
    for (size_t length = 0; length <= text.size(); ++length) {
        const char *digits = guard.place(text.data(), length);
        const size_t run = std::min(length, text.size() - 1);
        const std::string written = text.substr(0, run) + "e-30";
        for (const float_parser &p : float_parsers) {
            char *end = nullptr;
            long double v = p.counted(digits, static_cast<int>(length), -30, &end);
            EXPECT_EQ(v, run ? p.terminated(written.c_str(), nullptr) : 0.0L) << p.name << " length " << length;
            EXPECT_EQ(end, digits + run) << p.name << " length " << length;
        }
    }
}

// Exponents at the limits of int: a huge one gives an overflow, a tiny one
// an underflow, also where adding the dropped digits would leave the int
// range; never the opposite direction.
TEST(CountedFloat, ExponentsAtTheLimitsOfInt)
{
    guarded_buffer guard, guard_one;
    const std::string many(60, '7');
    const char *one = guard_one.place("1", 1);
    char *end = nullptr;
    for (const float_parser &p : float_parsers) {
        SCOPED_TRACE(p.name);
        for (int exponent : {INT_MAX, INT_MAX - 1, INT_MAX - 38, INT_MAX - 60, 5000}) {
            errno = 0;
            EXPECT_EQ(p.counted(one, 1, exponent, &end), HUGE_VALL) << exponent;
            EXPECT_EQ(errno, ERANGE) << exponent;
            const char *digits = guard.place(many.data(), many.size());
            long double v = p.counted(digits, 60, exponent, &end);
            EXPECT_GT(v, 1.0L) << exponent << " with 60 digits";
            EXPECT_EQ(end, digits + 60);
        }
        for (int exponent : {INT_MIN, INT_MIN + 1, INT_MIN + 38, INT_MIN + 60, -6000}) {
            errno = 0;
            long double v = p.counted(one, 1, exponent, &end);
            EXPECT_EQ(v, 0.0L) << exponent;
            EXPECT_FALSE(std::signbit(v));
            EXPECT_EQ(errno, ERANGE) << exponent;
            const char *digits = guard.place(many.data(), many.size());
            EXPECT_LT(p.counted(digits, 60, exponent, &end), 1.0L) << exponent << " with 60 digits";
        }
    }
}

// Written exponents beyond what seven digits hold saturate to +-2147483647.
TEST(TerminatedFloat, ExponentsBeyondInt)
{
    struct {
        const char *text;
        long double value;
        int error;
    } cases[] = {
        {"1e2147483647", HUGE_VALL, ERANGE},  {"1e2147483648", HUGE_VALL, ERANGE},
        {"1e-2147483648", 0.0L, ERANGE},      {"-1e99999999999999999999", -HUGE_VALL, ERANGE},
        {"1e-99999999999999999999", 0.0L, ERANGE}, {"0e99999999999999999999", 0.0L, 0},
        {"-0e-99999999999999999999", -0.0L, 0},     {"1e+000000000000000000001", 10.0L, 0},
        {"1e12345678", HUGE_VALL, ERANGE},              {"123456789e-2147483647", 0.0L, ERANGE},
    };
    guarded_buffer guard;
    for (const auto &c : cases)
        for (const float_parser &p : float_parsers) {
            const char *text = guard.place_cstr(c.text);
            char *end = nullptr;
            errno = 0;
            long double v = p.terminated(text, &end);
            EXPECT_TRUE(same_float(v, rounded_to(p.type, c.value))) << p.name << " " << c.text << " gave " << v;
            EXPECT_EQ(errno, c.error) << p.name << " " << c.text;
            EXPECT_EQ(end, text + std::strlen(c.text)) << p.name << " " << c.text;
        }
}

// ---- NaN payloads ---------------------------------------------------------------------

// The bits of a NaN: float and double as stored; long double as its
// significand, after checking the sign and exponent field (0x7FFF).
unsigned long long nan_bits(float_type type, const char *text, char **end)
{
    switch (type) {
    case float_type::binary32: return std::bit_cast<uint32_t>(__ZEB_string_to_float(text, end));
    case float_type::binary64: return std::bit_cast<uint64_t>(__ZEB_string_to_double(text, end));
    default: {
        long double v = __ZEB_string_to_long_double(text, end);
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        uint16_t top;
        std::memcpy(&top, bytes + 8, 2);
        EXPECT_EQ(top, 0x7FFF) << text;
        uint64_t significand;
        std::memcpy(&significand, bytes, 8);
        return significand;
    }
    }
}

// The NaN with payload p, as the formats place it.
unsigned long long nan_with(float_type type, unsigned long long p)
{
    switch (type) {
    case float_type::binary32: return 0x7FC00000u | (p & 0x7FFFFFu);
    case float_type::binary64: return 0x7FF8000000000000ull | (p & 0xFFFFFFFFFFFFFull);
    default: return 0xC000000000000000ull | p;
    }
}

TEST(NanPayloads, ThousandsOfCharacters)
{
    const std::string long_digits(5000, '9');
    struct {
        std::string text;
        bool payload; // the payload is read
        unsigned long long value;
        size_t end; // offset of the end pointer; 0 means the whole text
    } cases[] = {
        {"nan(" + long_digits + ")", true, ~0ULL, 0},           // strtoull saturates
        {"nan(0x" + std::string(3000, 'f') + ")", true, ~0ULL, 0},
        {"nan(" + std::string(4000, '0') + "17)", true, 017, 0}, // octal after a leading 0
        {"-nan(" + std::string(4000, '0') + "x5)", false, 0, 0}, // 0...0x5 stops at the x
        {"nan(" + std::string(5000, 'z') + ")", false, 0, 0},
        {"nan(" + std::string(5000, '_') + "1)", false, 0, 0},
        {"nan(" + long_digits, false, 0, 3},                     // unterminated: only "nan"
        {"nan(" + long_digits + "-)", false, 0, 3},
        {"NaN(", false, 0, 3},
        {"nan(", false, 0, 3},
        {"  -nan(_", false, 0, 6},
        {"nan()", false, 0, 0},
    };
    guarded_buffer guard(16384);
    for (const auto &c : cases)
        for (const float_parser &p : float_parsers) {
            const char *text = guard.place_cstr(c.text.c_str());
            char *end = nullptr;
            unsigned long long bits = nan_bits(p.type, text, &end);
            if (exact_values(p.type))
                EXPECT_EQ(bits, nan_with(p.type, c.payload ? c.value : 0))
                    << p.name << " on " << c.text.substr(0, 12) << "... (" << c.text.size() << " characters)";
            EXPECT_EQ(size_t(end - text), c.end ? c.end : c.text.size()) << p.name << " " << c.text.substr(0, 12);
        }
}

} // namespace
