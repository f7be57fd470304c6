// Differential runs of every parser against the reference of
// parse_variants.h and, for the terminated form, against glibc's strtoul,
// strtol, strtoull and strtoll, over random and adversarial corpora. Every
// input is copied into an allocation of exactly its size (the counted form:
// the count; the terminated form: through its NUL), so that the sanitizer
// build catches any read beyond the input.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "integer_parse/parse_variants.h"

namespace {

using namespace zebtest;

// ---- corpora -----------------------------------------------------------------------

// Non-negative numbers below 2^128 as four 32-bit limbs, enough for the
// limits of every type plus one and for 10^21.
struct wide {
    uint32_t limb[4] = {0, 0, 0, 0}; // least significant first

    static wide of(uint64_t v)
    {
        wide w;
        w.limb[0] = uint32_t(v);
        w.limb[1] = uint32_t(v >> 32);
        return w;
    }
    wide times(uint32_t m) const
    {
        wide w;
        uint64_t carry = 0;
        for (int i = 0; i < 4; ++i) {
            uint64_t t = uint64_t(limb[i]) * m + carry;
            w.limb[i] = uint32_t(t);
            carry = t >> 32;
        }
        return w;
    }
    wide plus(int64_t d) const // |d| small; the result stays non-negative
    {
        wide w = *this;
        if (d >= 0) {
            uint64_t carry = uint64_t(d);
            for (int i = 0; i < 4 && carry; ++i) {
                uint64_t t = uint64_t(w.limb[i]) + carry;
                w.limb[i] = uint32_t(t);
                carry = t >> 32;
            }
        } else {
            uint64_t borrow = uint64_t(-d);
            for (int i = 0; i < 4 && borrow; ++i) {
                uint64_t take = borrow & 0xFFFFFFFFu;
                borrow >>= 32;
                if (w.limb[i] < take)
                    ++borrow;
                w.limb[i] = uint32_t(w.limb[i] - take);
            }
        }
        return w;
    }
    bool zero() const { return !(limb[0] | limb[1] | limb[2] | limb[3]); }
    std::string in_radix(unsigned radix) const
    {
        if (zero())
            return "0";
        wide w = *this;
        std::string s;
        while (!w.zero()) {
            uint64_t rem = 0;
            for (int i = 3; i >= 0; --i) {
                uint64_t cur = (rem << 32) | w.limb[i];
                w.limb[i] = uint32_t(cur / radix);
                rem = cur % radix;
            }
            s.insert(s.begin(), "0123456789abcdef"[rem]);
        }
        return s;
    }
};

// Numerals at every power of ten and of two (every type limit among them),
// each -1, 0 and +1, with signs, white space, leading zeros and endings.
std::vector<std::string> boundary_corpus(unsigned radix)
{
    std::vector<std::string> numerals;
    wide p10 = wide::of(1), p2 = wide::of(1);
    for (int k = 0; k <= 21; ++k, p10 = p10.times(10))
        for (int d = -1; d <= 1; ++d)
            if (!(k == 0 && d < 0))
                numerals.push_back(p10.plus(d).in_radix(radix));
    for (int k = 0; k <= 66; ++k, p2 = p2.times(2))
        for (int d = -1; d <= 1; ++d)
            if (!(k == 0 && d < 0))
                numerals.push_back(p2.plus(d).in_radix(radix));
    const char *prefixes[] = {"", "-", "+", " ", " -", "\t+", "\n\v\f\r-", "- ", "+-"};
    const size_t zeros[] = {0, 1, 3, 16, 25};
    const char *suffixes[] = {"", "x", "\xB0", " 1", "9", "\xFF" "5"};
    std::vector<std::string> corpus;
    for (const auto &n : numerals)
        for (const char *p : prefixes)
            for (size_t z : zeros)
                for (const char *s : suffixes)
                    corpus.push_back(p + std::string(z, '0') + n + s);
    for (const char *s : {"0x", "0X", "0x1A", "-0x10", "0xg", " 0x7f", "+0XFFFFFFFF", "0x0x1", "00x5"})
        corpus.push_back(s);
    return corpus;
}

// Random texts of every length 0 to 45: digits only behind a random run of
// zeros (long runs straddle every window), and digits mixed with signs,
// white space, letters, "x", NUL and bytes 0x80..0xFF.
std::vector<std::string> random_corpus(unsigned radix, unsigned per_length)
{
    std::mt19937 rng(12345 + radix);
    const std::string digits = std::string("0123456789abcdef").substr(0, radix) +
                               (radix == 16 ? "ABCDEF" : "");
    const char others[] = {' ', '\t', '\n', '+', '-', 'x', 'X', 'G', 'g', '.', '8', '9', 'a', 'F', '\0',
                           '\x80', '\xB0', '\xC3', '\xFF', '\x7F'};
    std::vector<std::string> corpus;
    for (size_t len = 0; len <= 45; ++len) {
        for (unsigned i = 0; i < per_length; ++i) {
            std::string s;
            bool mixed = i % 2;
            size_t zero_run = mixed ? 0 : rng() % (len + 1);
            for (size_t j = 0; j < len; ++j) {
                if (j < zero_run)
                    s += '0';
                else if (!mixed || rng() % 10 < 7)
                    s += digits[rng() % digits.size()];
                else
                    s += others[rng() % sizeof others];
            }
            if (!mixed && len > 0 && rng() % 4 == 0)
                s[0] = "+- "[rng() % 3];
            corpus.push_back(s);
        }
    }
    return corpus;
}

// ---- glibc ---------------------------------------------------------------------------

// glibc's base 16 also takes a "0x" prefix; there the two grammars differ.
bool has_hex_prefix(const char *s)
{
    while (reference_space(static_cast<unsigned char>(*s)))
        ++s;
    if (*s == '+' || *s == '-')
        ++s;
    return s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && reference_digit(static_cast<unsigned char>(s[2]), 16) >= 0;
}

// ---- the run -------------------------------------------------------------------------

struct tally {
    size_t inputs = 0;   // (text, form, count) triples judged by the reference
    size_t calls = 0;    // variant calls compared
    size_t glibc = 0;    // of the inputs, also compared with glibc
};

template <class Shape>
void check_input(const std::vector<parser_variant<typename Shape::result>> &variants, const std::string &s,
                 bool counted, size_t count, tally &t)
{
    using R = typename Shape::result;
    size_t size = counted ? count : std::strlen(s.c_str()) + 1;
    std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    std::memcpy(exact.get(), s.data(), size);
    const char *text = exact.get();
    parse_outcome<R> ref = reference_parse<R>(text, count, counted, Shape::radix);
    ++t.inputs;
    auto where = [&] {
        return ::testing::Message() << (counted ? "counted " + std::to_string(count) : std::string("terminated"))
                                    << " \"" << s << "\"";
    };
    for (const auto &v : variants) {
        observed<R> got = call(v, text, count, counted);
        ++t.calls;
        ASSERT_EQ(got.outcome.value, ref.value) << v.name << " " << where();
        ASSERT_EQ(got.outcome.end, ref.end) << v.name << " " << where();
        ASSERT_EQ(got.error, expected_errno(v, ref)) << v.name << " " << where();
    }
    if (!counted && !(Shape::radix == 16 && has_hex_prefix(text))) {
        char *end = nullptr;
        errno = 0;
        R value = glibc_parse<R>(text, &end, int(Shape::radix));
        ++t.glibc;
        ASSERT_EQ(value, ref.value) << "glibc " << where();
        ASSERT_EQ(size_t(end - text), ref.end) << "glibc " << where();
        ASSERT_EQ(errno == ERANGE, ref.saturated) << "glibc " << where();
    }
}

template <class Shape>
tally run_shape(const std::vector<std::string> &boundary, const std::vector<std::string> &random)
{
    tally t;
    auto variants = Shape::variants();
    for (const auto &s : boundary) {
        check_input<Shape>(variants, s, false, 0, t);
        check_input<Shape>(variants, s, true, s.size(), t);
        if (::testing::Test::HasFatalFailure())
            return t;
    }
    for (const auto &s : random) {
        check_input<Shape>(variants, s, false, 0, t);
        for (size_t count = 0; count <= s.size(); ++count)
            check_input<Shape>(variants, s, true, count, t);
        if (::testing::Test::HasFatalFailure())
            return t;
    }
    return t;
}

template <class... Shapes>
void run_radix(unsigned radix, unsigned per_length)
{
    auto boundary = boundary_corpus(radix);
    auto random = random_corpus(radix, per_length);
    tally total;
    for (tally t : {run_shape<Shapes>(boundary, random)...}) {
        total.inputs += t.inputs;
        total.calls += t.calls;
        total.glibc += t.glibc;
    }
    std::printf("radix %u: %zu boundary + %zu random texts; %zu inputs judged by the reference "
                "(%zu also by glibc), %zu parser calls compared\n",
                radix, boundary.size(), random.size(), total.inputs, total.glibc, total.calls);
}

TEST(Differential, Decimal) { run_radix<dec_u32, dec_i32, dec_u64, dec_i64>(10, 120); }
TEST(Differential, Octal) { run_radix<oct_u32, oct_i32, oct_u64, oct_i64>(8, 60); }
TEST(Differential, Hexadecimal) { run_radix<hex_u32, hex_i32, hex_u64, hex_i64>(16, 60); }

// The two decimal variants agree on value and end pointer for every input;
// only the SSE4.2 variant stores ERANGE, and only on a saturated result.
template <class Shape>
void compare_variants(const std::vector<std::string> &corpus, size_t &compared)
{
    using R = typename Shape::result;
    auto variants = Shape::variants();
    const auto &generic = variants[1];
    const auto &sse4 = variants[3];
    for (const auto &s : corpus) {
        for (size_t count = 0; count <= s.size() + 1; ++count) {
            bool counted = count <= s.size();
            observed<R> a = call(generic, s.c_str(), count, counted);
            observed<R> b = call(sse4, s.c_str(), count, counted);
            ++compared;
            ASSERT_EQ(a.outcome.value, b.outcome.value) << s << " " << count;
            ASSERT_EQ(a.outcome.end, b.outcome.end) << s << " " << count;
            ASSERT_EQ(a.error, 0) << s;
            bool extreme = b.outcome.value == std::numeric_limits<R>::max() ||
                           (std::is_signed_v<R> && b.outcome.value == std::numeric_limits<R>::min());
            ASSERT_TRUE(b.error == 0 || (b.error == ERANGE && extreme)) << s << " " << count;
        }
    }
}

TEST(Differential, GenericAndSse4Agree)
{
    if (!machine_has_sse42_path())
        GTEST_SKIP() << "this processor cannot run the SSE4.2 variants";
    auto corpus = random_corpus(10, 40);
    auto boundary = boundary_corpus(10);
    corpus.insert(corpus.end(), boundary.begin(), boundary.begin() + boundary.size() / 4);
    size_t compared = 0;
    compare_variants<dec_u32>(corpus, compared);
    compare_variants<dec_i32>(corpus, compared);
    compare_variants<dec_u64>(corpus, compared);
    compare_variants<dec_i64>(corpus, compared);
    std::printf("generic and SSE4.2 variants compared on %zu inputs\n", compared);
}

} // namespace
