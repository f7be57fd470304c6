// The binary64 digit generator's pieces: the telling rows of its tables, the
// multiply-shift approximations over their whole domain, the reciprocal
// divisions, the residual classes against the exact decimal expansion, and
// the two rounding policies.
#include <gtest/gtest.h>

#include <cfenv>
#include <random>

#include "float_format/binary64_generator.h"
#include "float_format_double/formatters.h"
#include "support/rounding.h"

namespace {

using namespace zeb::ffmt;
using namespace zeb::ffmt::binary64;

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

// The multiply-shift forms of floor(E log10 2) and floor(log2 10^(17-K)) over
// every exponent, and the shift J that follows from them.
TEST(Fmt64Generator, ExponentApproximationsOverTheirDomain)
{
    for (int E = -1074; E <= 1023; ++E) {
        // floor(E log10 2) by repeated scaling in long double (exact enough
        // far from integers; log10 2^E is never an integer for E != 0).
        int K0 = static_cast<int>(std::floor(E * 0.30102999566398119521L));
        EXPECT_EQ((E * 315653) >> 20, K0) << E;
        for (int K : {K0, K0 + 1}) {
            int t = (29608016 - 1741648 * K) >> 19;
            EXPECT_EQ(t, static_cast<int>(std::floor((17 - K) * 3.32192809488736234787L))) << K;
            int J = E + t - 51;
            EXPECT_GE(J, 2) << E << " " << K;
            EXPECT_LE(J, 8) << E << " " << K;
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
    const uint64_t top = 1000000000000000000u;
    for (int k = 1; k <= 18; ++k) {
        uint64_t d = tens[18 - k];
        std::vector<uint64_t> ns = {0, 1, d - 1, d, d + 1, top, top - 1, top - d, top - d - 1};
        for (int i = 0; i < 3000; ++i) {
            uint64_t q = rng() % (top / d + 1);
            ns.push_back(q * d - (q != 0));
            ns.push_back(q * d);
            ns.push_back(rng() % (top + 1));
        }
        for (uint64_t n : ns) {
            if (n <= top) {
                ASSERT_EQ(div_pow10(n, k), n / d) << n << " / 10^" << k;
            }
        }
    }
    for (uint64_t n : {0ull, 999999999ull, 1000000000ull, top, top - 1, 123456789012345678ull})
        EXPECT_EQ(div_1e9(n), n / 1000000000u);
    // The split of N at 10^9: its estimate is off by one on either side near
    // multiples of 10^9 and of 2^28, the corrections' edges.
    std::vector<uint64_t> split_cases = {0, 1, top, top - 1, 999999999, 1000000000};
    for (int i = 0; i < 20000; ++i) {
        uint64_t q = rng() % (top / 1000000000u + 1);
        split_cases.push_back(q * 1000000000u + (rng() % 3) - 1);
        split_cases.push_back(((rng() % (top >> 28)) << 28) + (rng() % 3) - 1);
        split_cases.push_back(rng() % (top + 1));
    }
    for (uint64_t n : split_cases) {
        if (n > top)
            continue;
        halves h = split_1e9(n);
        ASSERT_EQ(h.hi, n / 1000000000u) << n;
        ASSERT_EQ(h.lo, n % 1000000000u) << n;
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
        int K = std::atoi(std::strchr(text, 'e') + 1);
        unpacked u = unpack(mag);
        ASSERT_EQ(u.K, K) << fmt64test::describe(v);
        scaled s = scale(u);
        ASSERT_EQ(s.N, std::stoull(digits.substr(0, 18))) << fmt64test::describe(v);
        std::string rest = digits.substr(18);
        size_t nz = rest.find_last_not_of('0');
        uint32_t want = nz == std::string::npos                      ? exact
                        : rest[0] == '5' && nz == 0                  ? half
                        : rest[0] >= '5'                             ? above_half
                                                                     : below_half;
        ASSERT_EQ(s.cls, want) << fmt64test::describe(v) << " " << text;
    }
}

// Both rounding policies against the rule, for every direction, sign,
// parity and class value.
TEST(Fmt64Generator, RoundingPoliciesFollowTheDirection)
{
    struct row { int mode; bool negative; uint32_t parity; double b; uint32_t up; };
    const row rows[] = {
        {FE_TONEAREST, false, 0, 0.25, 0}, {FE_TONEAREST, false, 0, 0.5, 0}, {FE_TONEAREST, false, 1, 0.5, 1},
        {FE_TONEAREST, true, 0, 0.5, 0},   {FE_TONEAREST, true, 1, 0.5, 1},  {FE_TONEAREST, true, 0, 0.75, 1},
        {FE_UPWARD, false, 0, 0.25, 1},    {FE_UPWARD, true, 0, 0.75, 0},    {FE_UPWARD, true, 1, 0.5, 0},
        {FE_DOWNWARD, false, 1, 0.75, 0},  {FE_DOWNWARD, true, 0, 0.25, 1},  {FE_DOWNWARD, true, 1, 0.5, 1},
        {FE_TOWARDZERO, false, 1, 0.75, 0}, {FE_TOWARDZERO, true, 0, 0.75, 0},
    };
    for (const auto &r : rows) {
        zebtest::scoped_rounding s(r.mode);
        EXPECT_EQ(round_x87::increment(r.negative, r.parity, r.b), r.up) << r.mode << " " << r.negative << " " << r.b;
        EXPECT_EQ(round_sse2::increment(r.negative, r.parity, r.b), r.up) << r.mode << " " << r.negative << " " << r.b;
    }
}

} // namespace
