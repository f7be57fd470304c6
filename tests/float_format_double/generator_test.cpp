// The binary64 digit generator's pieces: the telling rows of its tables, the
// multiply-shift exponent estimates over their whole domain, the reciprocal
// divisions, the residual classes against the exact decimal expansion, and
// the rounding decision.
#include <gtest/gtest.h>

#include <cfenv>
#include <random>

#include "float_format/binary64_generator.h"
#include "frame/exponent_estimates.h"
#include "frame/primitives.h"
#include "float_format_double/formatters.h"
#include "support/rounding.h"

namespace {

using namespace zeb::ffmt;
using namespace zeb::ffmt::binary64;
using zeb::frame::mul_high64;

TEST(Fmt64Tables, TellingRows)
{
    struct mmax_row { int E; double v; };
    for (auto r : {mmax_row{-1, 1.9999999999999998}, {0, 9.999999999999998}, {3, 1.2499999999999998},
                   {4, 6.249999999999999}, {52, 2.2204460492503126}, {-1074, 2.024022533073106},
                   {1023, 1.1125369292536005}})
        EXPECT_EQ(__binary64_to_string_mmax_tbl[r.E + 1074], r.v) << "E " << r.E;

    struct c_row { int K; uint64_t hi, lo; };
    for (auto r : {c_row{17, 0x8000000000000000u, 0}, {0, 0xB1A2BC2EC5000000u, 0}, {-1, 0xDE0B6B3A76400000u, 0},
                   {18, 0xCCCCCCCCCCCCCCCCu, 0xCCCCCCCCCCCCCCCDu}, {100, 0x9B69DBE1B548CE7Cu, 0xC986AFBE3EE11ABAu},
                   {308, 0x9FAACF3DF73609B1u, 0x77B191618C54E9ADu}, {-324, 0xDB68C2CA82ED2A05u, 0xA67398DB9F6820E1u}}) {
        EXPECT_EQ(__binary64_to_string_binary64_c_hi_tbl[r.K + 324], r.hi) << "K " << r.K;
        EXPECT_EQ(__binary64_to_string_binary64_c_lo_tbl[r.K + 324], r.lo) << "K " << r.K;
    }
    uint64_t p = 1;
    for (int i = 18; i >= 0; --i, p *= 10)
        EXPECT_EQ(tens[i], p);
    EXPECT_EQ(tens[19], 0u);
    for (int P = 0; P <= 6; ++P)
        EXPECT_EQ(bound[P], fmt64test::to_bits(fmt64test::pow10_nearest(18 - P))) << P;
    EXPECT_EQ(__binary_to_string_htu_tbl[7], 0x007u);
    EXPECT_EQ(__binary_to_string_htu_tbl[42], 0x042u);
    EXPECT_EQ(__binary_to_string_htu_tbl[999], 0x999u);
    EXPECT_EQ(__binary_to_string_htu_tbl[100], 0x100u);
}

// floor(e log10 2) for e = 0..count - 1, exactly: the decimal digits of 2^e
// less one, by doubling a decimal number (nine digits per limb).
std::vector<int> exact_floor_log10_pow2(int count)
{
    std::vector<int> out;
    std::vector<uint32_t> limbs = {1};
    for (int e = 0; e < count; ++e) {
        int digits = 9 * static_cast<int>(limbs.size() - 1);
        for (uint32_t top = limbs.back(); top; top /= 10)
            ++digits;
        out.push_back(digits - 1);
        uint32_t carry = 0;
        for (uint32_t &l : limbs) {
            uint32_t v = l * 2 + carry;
            carry = v >= 1000000000u;
            l = v - carry * 1000000000u;
        }
        if (carry)
            limbs.push_back(carry);
    }
    return out;
}

// floor(e log2 10) for e = 0..count - 1, exactly: the bit length of 10^e
// less one, by multiplying 32-bit limbs by ten.
std::vector<int> exact_floor_log2_pow10(int count)
{
    std::vector<int> out;
    std::vector<uint32_t> limbs = {1};
    for (int e = 0; e < count; ++e) {
        out.push_back(32 * static_cast<int>(limbs.size() - 1) + 31 - std::countl_zero(limbs.back()));
        uint64_t carry = 0;
        for (uint32_t &l : limbs) {
            uint64_t v = uint64_t{l} * 10 + carry;
            l = static_cast<uint32_t>(v);
            carry = v >> 32;
        }
        if (carry)
            limbs.push_back(static_cast<uint32_t>(carry));
    }
    return out;
}

// Every estimate equals the exact floor over its whole stated domain and is
// wrong at the first failing input its comment gives, on both sides. For
// e > 0, floor(-e log) = -floor(e log) - 1 (e log is never an integer).
TEST(ExponentEstimates, ExactOverTheDomainFirstWrongJustOutside)
{
    using namespace zeb::frame;
    struct estimate {
        const char *name;
        int (*fn)(int32_t);
        std::vector<int> (*exact)(int);
        int32_t bound;
    };
    const estimate estimates[] = {
        {"floor_log10_pow2", [](int32_t e) { return int{floor_log10_pow2(e)}; }, exact_floor_log10_pow2,
         floor_log10_pow2_bound},
        {"floor_log10_pow2_wide", [](int32_t e) { return int{floor_log10_pow2_wide(e)}; }, exact_floor_log10_pow2,
         floor_log10_pow2_wide_bound},
        {"floor_log2_pow10", [](int32_t e) { return int{floor_log2_pow10(e)}; }, exact_floor_log2_pow10,
         floor_log2_pow10_bound},
        {"floor_log2_pow10_wide", [](int32_t e) { return int{floor_log2_pow10_wide(e)}; }, exact_floor_log2_pow10,
         floor_log2_pow10_wide_bound},
    };
    for (const auto &est : estimates) {
        std::vector<int> exact = est.exact(est.bound + 2);
        for (int32_t e = 0; e <= est.bound; ++e) {
            ASSERT_EQ(est.fn(e), exact[e]) << est.name << "(" << e << ")";
            if (e > 0)
                ASSERT_EQ(est.fn(-e), -exact[e] - 1) << est.name << "(" << -e << ")";
        }
        // Just outside the domain (the asserts of a debug build would stop
        // these calls, so they are made only when NDEBUG is defined).
#ifdef NDEBUG
        int32_t first = est.bound + 1;
        EXPECT_NE(est.fn(first), exact[first]) << est.name << "(" << first << ")";
        EXPECT_NE(est.fn(-first), -exact[first] - 1) << est.name << "(" << -first << ")";
#endif
    }
}

// The estimates where the binary64 generator uses them: every binary
// exponent E, the decimal exponent X of its binade and the next, and the
// shift J that follows from them.
TEST(Fmt64Generator, ExponentEstimatesGiveTheShift)
{
    for (int E = -1074; E <= 1023; ++E) {
        int X0 = zeb::frame::floor_log10_pow2(E);
        for (int X : {X0, X0 + 1}) {
            int J = E + zeb::frame::floor_log2_pow10(8 - X) - 19;
            EXPECT_GE(J, 4) << E << " " << X;
            EXPECT_LE(J, 11) << E << " " << X;
        }
    }
}

// Shift-and-add reference for the high half of a 64 x 64-bit product.
uint64_t slow_mul_high(uint64_t a, uint64_t b)
{
    uint64_t hi = 0, lo = 0;
    for (int i = 0; i < 64; ++i) {
        if ((b >> i) & 1) {
            uint64_t add_lo = i ? a << i : a, add_hi = i ? a >> (64 - i) : 0;
            lo += add_lo;
            hi += add_hi + (lo < add_lo);
        }
    }
    return hi;
}

TEST(Fmt64Generator, MultiplyHighAndReciprocalDivision)
{
    std::mt19937_64 rng(3);
    for (int i = 0; i < 20000; ++i) {
        uint64_t a = rng(), b = rng() >> (rng() % 64);
        ASSERT_EQ(mul_high64(a, b), slow_mul_high(a, b)) << a << " " << b;
    }
    ASSERT_EQ(mul_high64(~0ull, ~0ull), ~0ull - 1);
    // The register form of the 64 x 128-bit product against the portable one,
    // with every limb also rebuilt from four mul_high64-checked halves.
    for (int i = 0; i < 20000; ++i) {
        uint64_t x = i < 4 ? ~0ull >> (i * 3) : rng() >> (rng() % 8), hi = i < 4 ? ~0ull : rng(), lo = i < 4 ? ~0ull : rng();
        product160 fast = mul_64x128(x, hi, lo), portable = mul_64x128_portable(x, hi, lo);
        for (int j = 0; j < 5; ++j)
            ASSERT_EQ(fast.w[j], portable.w[j]) << x << " " << hi << " " << lo << " limb " << j;
        // floor(x * (hi 2^64 + lo) / 2^32): x*lo = a 2^64 + b, x*hi = c 2^64 + d.
        uint64_t a = slow_mul_high(x, lo), b = x * lo, c = slow_mul_high(x, hi), d = x * hi;
        uint64_t mid = a + d, top = c + (mid < a);
        ASSERT_EQ(portable.w[0], static_cast<uint32_t>(b >> 32));
        ASSERT_EQ((uint64_t{portable.w[2]} << 32 | portable.w[1]), mid);
        ASSERT_EQ((uint64_t{portable.w[4]} << 32 | portable.w[3]), top) << x;
    }
    for (int k = 0; k <= 9; ++k) {
        uint32_t d = pow10_32(k);
        for (uint32_t x : {0u, 1u, d - 1, d, d + 1, 999999999u, 1000000000u, (1u << 30) - 1})
            ASSERT_EQ(div_pow10_32(x, k), x / d) << x << " / 10^" << k;
        for (int i = 0; i < 3000; ++i) {
            uint32_t x = static_cast<uint32_t>(rng() >> 34);
            ASSERT_EQ(div_pow10_32(x, k), x / d) << x << " / 10^" << k;
            uint32_t m = x / d * d;
            ASSERT_EQ(div_pow10_32(m, k), x / d) << m << " / 10^" << k;
            if (m)
                ASSERT_EQ(div_pow10_32(m - 1, k), (m - 1) / d) << m - 1 << " / 10^" << k;
        }
    }
}

// N and the residual class against the exact decimal expansion: glibc's
// %.800e toward zero writes every digit of a binary64 value.
TEST(Fmt64Generator, ScaledMagnitudeAndClassAreExact)
{
    zebtest::scoped_rounding r(FE_TOWARDZERO);
    std::mt19937_64 rng(11);
    std::vector<uint64_t> magnitudes = {0x6CCF92BACB3CB40Cu, 1, 0x7FEFFFFFFFFFFFFFu};
    for (uint64_t field = 0; field <= 0x7FE; ++field)
        for (uint64_t frac : {uint64_t{0}, (uint64_t{1} << 52) - 1, rng() >> 12, uint64_t{1}})
            magnitudes.push_back(field << 52 | frac);
    for (int k = -323; k <= 308; ++k)
        magnitudes.push_back(fmt64test::to_bits(fmt64test::pow10_nearest(k)));
    for (int i = 0; i < 2000; ++i) // k / 2^n: halves and exact values at many positions
        magnitudes.push_back(fmt64test::to_bits(std::ldexp(static_cast<double>(rng() >> (11 + rng() % 50)), -static_cast<int>(rng() % 60))));
    static char text[900];
    for (uint64_t mag : magnitudes) {
        if (mag == 0)
            continue;
        double v = fmt64test::from_bits(mag);
        std::snprintf(text, sizeof text, "%.800e", v);
        std::string digits = std::string(1, text[0]) + std::string(text + 2, 800);
        int X = std::atoi(std::strchr(text, 'e') + 1);
        unpacked u = unpack(mag);
        ASSERT_EQ(u.X, X) << fmt64test::describe(v);
        // Cut after nine digits and after eighteen.
        for (int n : {9, 18}) {
            scaled s = scale(u, n);
            uint64_t N = n == 9 ? s.A : uint64_t{s.A} * 1000000000u + s.B;
            ASSERT_EQ(N, std::stoull(digits.substr(0, n))) << fmt64test::describe(v) << " n " << n;
            std::string rest = digits.substr(n);
            size_t nz = rest.find_last_not_of('0');
            uint32_t want = nz == std::string::npos                      ? exact
                            : rest[0] == '5' && nz == 0                  ? half
                            : rest[0] >= '5'                             ? above_half
                                                                         : below_half;
            ASSERT_EQ(s.cls, want) << fmt64test::describe(v) << " " << text << " n " << n;
        }
    }
}

// The rounding decision against the rule, for every direction, sign,
// parity and class value, and for the general addends of the binary32
// generator (which may also take the kept digits down by one).
TEST(Fmt64Generator, RoundingFollowsTheDirection)
{
    struct row { int mode; bool negative; uint32_t parity; double b; int change; };
    const row rows[] = {
        {FE_TONEAREST, false, 0, 0.25, 0}, {FE_TONEAREST, false, 0, 0.5, 0}, {FE_TONEAREST, false, 1, 0.5, 1},
        {FE_TONEAREST, true, 0, 0.5, 0},   {FE_TONEAREST, true, 1, 0.5, 1},  {FE_TONEAREST, true, 0, 0.75, 1},
        {FE_UPWARD, false, 0, 0.25, 1},    {FE_UPWARD, true, 0, 0.75, 0},    {FE_UPWARD, true, 1, 0.5, 0},
        {FE_DOWNWARD, false, 1, 0.75, 0},  {FE_DOWNWARD, true, 0, 0.25, 1},  {FE_DOWNWARD, true, 1, 0.5, 1},
        {FE_TOWARDZERO, false, 1, 0.75, 0}, {FE_TOWARDZERO, true, 0, 0.75, 0},
        // General addends: below the kept digits, and tiny ones.
        {FE_TONEAREST, false, 0, -0.5, 0}, {FE_TONEAREST, false, 1, -0.5, -1}, {FE_TONEAREST, false, 0, -0.6, -1},
        {FE_DOWNWARD, false, 0, -1e-9, -1}, {FE_UPWARD, false, 0, -1e-9, 0},   {FE_UPWARD, true, 0, -1e-9, -1},
        {FE_UPWARD, false, 0, 1e-9, 1},     {FE_TOWARDZERO, true, 1, -0.25, -1}, {FE_TONEAREST, true, 1, 0.999, 1},
    };
    static const double class_value[4] = {0.0, 0.25, 0.5, 0.75};
    for (const auto &r : rows) {
        zebtest::scoped_rounding s(r.mode);
        const bool compare = zebtest::rounding_reproducible(r.mode);
        int change = static_cast<int>(rounding::change(r.negative, r.parity, r.b));
        if (compare)
            EXPECT_EQ(change, r.change) << r.mode << " " << r.negative << " " << r.parity << " " << r.b;
        for (uint32_t cls = 0; cls < 4; ++cls)
            if (class_value[cls] == r.b) {
                change = static_cast<int>(rounding::change_by_class(r.negative, r.parity, cls));
                if (compare)
                    EXPECT_EQ(change, r.change) << r.mode << " " << r.negative << " " << r.b;
            }
    }
}

} // namespace
