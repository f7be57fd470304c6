// The three terminated float parsers in locales whose case mapping is not
// ASCII's. In a Turkish locale the C library maps 'I' to a dotless i (and,
// in ISO-8859-9, the byte 0xDD, a dotted capital I, to 'i'), so a
// locale-dependent comparison would read "INF" as no number and take 0xDD
// for a payload letter. The words and the payload letters are ASCII in every
// locale; white space stays the locale's isspace. The locales are generated
// by the test set-up (LOCPATH); a locale that could not be generated skips
// its test with a message.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zebconv.h"

namespace {

// Bits of the value (the significand and the sign-and-exponent word of a
// long double) and the end offset of every terminated parser.
struct outcome {
    uint32_t f;
    uint64_t d;
    uint64_t ld_significand;
    uint16_t ld_sign_exponent;
    long end_f, end_d, end_ld;
    bool operator==(const outcome &) const = default;
};

outcome parse_all(const char *text)
{
    outcome o{};
    char *end = nullptr;
    const float f = __ZEB_string_to_float(text, &end);
    o.end_f = end - text;
    const double d = __ZEB_string_to_double(text, &end);
    o.end_d = end - text;
    const long double ld = __ZEB_string_to_long_double(text, &end);
    o.end_ld = end - text;
    std::memcpy(&o.f, &f, 4);
    std::memcpy(&o.d, &d, 8);
    std::memcpy(&o.ld_significand, &ld, 8);
    std::memcpy(&o.ld_sign_exponent, reinterpret_cast<const char *>(&ld) + 8, 2);
    return o;
}

std::string show(const outcome &o)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "float %08x end %ld, double %016llx end %ld, long double %04x:%016llx end %ld",
                  o.f, o.end_f, static_cast<unsigned long long>(o.d), o.end_d, o.ld_sign_exponent,
                  static_cast<unsigned long long>(o.ld_significand), o.end_ld);
    return buf;
}

void PrintTo(const outcome &o, std::ostream *os) { *os << show(o); }

// The words in every case, the payload forms strtoull reads with base 0, and
// texts with bytes that a Turkish locale maps to or from an ASCII i.
const char *const word_texts[] = {
    "INF", "Inf", "iNF", "inf", "INFINITY", "-INFINITY", "+Infinity", "InFiNiTy", "INFINIT", "INFINITYX",
    "-INF", "  INF", "NAN", "NaN", "-NAN", "nAn", "NAN(0x5)", "nan(0X5)", "nan(0XAbC)", "NaN(077)", "nan(08)",
    "nan(12ab)", "nan(I)", "nan(i)", "NAN(0xI)", "nan(Zz_9)", "nan(0xFFFFFFFFFFFFFFFFF)", "nan()",
    "\xDDNF", "\xFDnf", "\xC4\xB0NF", "\xC4\xB1nf", "nan(\xDD)", "nan(\xFD)", "nan(0x\xDD)", "nan(\xC4\xB0)",
    "IN", "I", "NA", "INFI\xDD", "INFIN\xDDTY", "INFINITY\xDD",
};

class TurkishLocale : public ::testing::TestWithParam<const char *> {
  protected:
    void SetUp() override
    {
        if (!std::setlocale(LC_ALL, GetParam())) {
            const char *path = std::getenv("LOCPATH");
            GTEST_SKIP() << "locale " << GetParam() << " is not available (LOCPATH=" << (path ? path : "unset")
                         << "); the test set-up could not generate it";
        }
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// Every word text gives in the Turkish locale exactly what it gives in the C
// locale: value bits, end position and errno, for all three formats.
TEST_P(TurkishLocale, WordsAndPayloadsAsInTheCLocale)
{
    std::vector<outcome> in_c;
    std::vector<int> errno_in_c;
    std::setlocale(LC_ALL, "C");
    for (const char *text : word_texts) {
        errno = 0;
        in_c.push_back(parse_all(text));
        errno_in_c.push_back(errno);
    }
    ASSERT_TRUE(std::setlocale(LC_ALL, GetParam()));
    for (size_t i = 0; i < std::size(word_texts); ++i) {
        errno = 0;
        const outcome here = parse_all(word_texts[i]);
        EXPECT_EQ(here, in_c[i]) << GetParam() << " \"" << word_texts[i] << "\"";
        EXPECT_EQ(errno, errno_in_c[i]) << word_texts[i];
    }
}

// glibc's own parsers read the words in this locale as infinity and NaN.
TEST_P(TurkishLocale, InfinityAsGlibcReadsIt)
{
    for (const char *text : {"INF", "Inf", "INFINITY", "-INFINITY", "iNfInItY", "NAN", "-NaN", "NAN(0x5)"}) {
        char *ours = nullptr, *theirs = nullptr;
        const double d = __ZEB_string_to_double(text, &ours);
        const double g = std::strtod(text, &theirs);
        EXPECT_EQ(ours - text, theirs - text) << text;
        EXPECT_EQ(std::isinf(d), std::isinf(g)) << text;
        EXPECT_EQ(std::isnan(d), std::isnan(g)) << text;
        EXPECT_EQ(std::signbit(d), std::signbit(g) && !std::isnan(g)) << text;
        const float f = __ZEB_string_to_float(text, &ours);
        std::strtof(text, &theirs);
        EXPECT_EQ(ours - text, theirs - text) << text;
        EXPECT_FALSE(f == 0) << text;
        const long double ld = __ZEB_string_to_long_double(text, &ours);
        std::strtold(text, &theirs);
        EXPECT_EQ(ours - text, theirs - text) << text;
        EXPECT_FALSE(ld == 0) << text;
    }
    char *end = nullptr;
    EXPECT_TRUE(std::isinf(__ZEB_string_to_double("-INFINITY", &end)));
    EXPECT_LT(__ZEB_string_to_double("-INFINITY", &end), 0);
    EXPECT_EQ(*end, '\0');
}

// White space is the locale's: every byte that isspace accepts here is
// skipped before a number, and a byte that it rejects and that starts no
// number gives no number.
TEST_P(TurkishLocale, WhiteSpaceIsTheLocales)
{
    for (int b = 1; b < 256; ++b) {
        const char text[] = {static_cast<char>(b), '7', '\0'};
        char *end = nullptr;
        const double d = __ZEB_string_to_double(text, &end);
        if (std::isspace(b)) {
            EXPECT_EQ(d, 7.0) << "byte " << b;
            EXPECT_EQ(end, text + 2) << "byte " << b;
        } else if (b >= 0x80 || std::isalpha(b)) {
            EXPECT_EQ(end, text) << "byte " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, TurkishLocale, ::testing::Values("tr_TR.UTF-8", "tr_TR.ISO-8859-9"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return info.index == 0 ? "tr_TR_UTF8" : "tr_TR_ISO8859_9";
                         });

} // namespace
