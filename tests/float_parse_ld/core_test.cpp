// The extended-precision core on (v1, i, v2, n2) without the text front end:
// the exponent formula, the compiled table, the region edges, two terms and
// their out-of-range exponents.
#include <gtest/gtest.h>

#include <cmath>

#include "float_parse/generated/long_double_table.h"
#include "float_parse/long_double_core.h"
#include "float_parse_ld/ld_values.h"
#include "support/rounding.h"

namespace {

using namespace zebtest;
using zeb::fparse::extended::convert;
using zeb::fparse::extended::floor_log2_pow10;

TEST(LongDoubleCore, ExponentFormulaOverTheWholeTable)
{
    // Reference: floor(e * log2(10)) in long double. Over the table range
    // e * log2(10) stays at least 9.2e-5 (at e = -4004) from an integer,
    // far beyond the rounding error of the product (below 1e-15).
    scoped_rounding nearest(FE_TONEAREST);
    const long double log2_10 = std::log2(10.0L);
    for (int e = zeb::fparse::extended::table_min_exponent; e <= zeb::fparse::extended::table_max_exponent; ++e)
        ASSERT_EQ(floor_log2_pow10(e), static_cast<int>(std::floor(e * log2_10))) << "e = " << e;
    EXPECT_EQ(floor_log2_pow10(-4970), -16510);
    EXPECT_EQ(floor_log2_pow10(4933), 16387);
}

TEST(LongDoubleCore, CompiledTableTellingRows)
{
    struct row {
        int e;
        std::uint32_t w2, w1, w0;
    };
    const row rows[] = {
        {-4970, 0x818CDFA8, 0x8F9898A9, 0x005F3E1D}, {-1, 0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCD},
        {0, 0x80000000, 0, 0},                        {1, 0xA0000000, 0, 0},
        {41, 0x92EFD1B8, 0xD0CF37BE, 0x5AA1CAE5},    {42, 0xB7ABC627, 0x050305AD, 0xF14A3D9E},
        {4933, 0x867BEFA9, 0xD9CF5A40, 0x11117731},
    };
    using zeb::fparse::extended::__string_to_long_double_tbl;
    static_assert(sizeof(__string_to_long_double_tbl) == 9904 * 12);
    for (const row &r : rows) {
        const std::uint32_t *t = &__string_to_long_double_tbl[3 * (r.e + 4970)];
        EXPECT_EQ(t[0], r.w2) << r.e;
        EXPECT_EQ(t[1], r.w1) << r.e;
        EXPECT_EQ(t[2], r.w0) << r.e;
    }
}

struct core_case {
    bool negative;
    std::uint64_t v1;
    std::int32_t i;
    std::uint64_t v2;
    int n2;
    int mode;
    x87_bits want;
    bool erange;
    int flags;
};

constexpr std::uint64_t one = 0x8000000000000000u;
constexpr int S = FE_TONEAREST, U = FE_UPWARD, D = FE_DOWNWARD, Z = FE_TOWARDZERO;

// Values checked against the exact model (ld_model.py).
const core_case core_cases[] = {
    // 1 = 1e0: exact, no flag.
    {false, 1, 0, 0, 0, S, {0x3FFF, one}, false, 0},
    {true, 1, 0, 0, 0, U, {0xBFFF, one}, false, 0},
    // Between the largest subnormal and the midpoint below 2^-16382 the kept
    // bits end in R = 0 with lo != 0: inexact, rounded in the direction.
    {false, 3362103143112093506u, -4950, 0, 0, S, {0x0000, 0x7FFFFFFFFFFFFFFFu}, false, FE_INEXACT},
    {false, 3362103143112093506u, -4950, 0, 0, U, {0x0001, one}, false, FE_INEXACT},
    {false, 3362103143112093506u, -4950, 0, 0, D, {0x0000, 0x7FFFFFFFFFFFFFFFu}, false, FE_INEXACT},
    {false, 3362103143112093506u, -4950, 0, 0, Z, {0x0000, 0x7FFFFFFFFFFFFFFFu}, false, FE_INEXACT},
    {true, 3362103143112093506u, -4950, 0, 0, D, {0x8001, one}, false, FE_INEXACT},
    {true, 3362103143112093506u, -4950, 0, 0, U, {0x8000, 0x7FFFFFFFFFFFFFFFu}, false, FE_INEXACT},
    // The two-term form of the same value lands one unit above 2^-16382.
    {false, 3362103143112093506u, -4950, 26, 2, U, {0x0001, one + 1}, false, fe_iu},
    // Term 2 below the table range: ERANGE although term 1 is in range.
    {false, 3645199531882474602u, -4969, 53, 2, S, {0x0000, 1}, true, fe_iu},
    {false, 3645199531882474602u, -4969, 53, 2, U, {0x0000, 2}, true, fe_iu},
    // Term 2 exactly at the lower edge (i - n2 = -4970): no ERANGE.
    {false, 3645199531882474602u, -4968, 5, 2, S, {0x0000, 10}, false, fe_iu},
    // Saturated exponents: i - n2 must not wrap around.
    {false, 1234567890123456789u, -2147483647, 123, 3, U, {0x0000, 2}, true, fe_iu},
    {false, 1234567890123456789u, 2147483647, 123, 3, S, {0x7FFF, one}, true, fe_io},
    {false, 1234567890123456789u, 2147483647, 123, 3, Z, {0x7FFE, 0xFFFFFFFFFFFFFFFFu}, true, fe_io},
    {true, 1, -2147483647 - 1, 0, 0, D, {0x8000, 1}, true, fe_iu},
    // The table range edges for one term.
    {false, 1, 4933, 0, 0, S, {0x7FFF, one}, false, fe_io},
    {false, 1, 4934, 0, 0, S, {0x7FFF, one}, true, fe_io},
    {false, 1000000000000000000u, -4970, 0, 0, S, {0x0000, 0}, false, fe_iu},
    {false, 1000000000000000000u, -4971, 0, 0, U, {0x0000, 1}, true, fe_iu},
    // Largest finite value and the first value beyond it (two terms); toward
    // zero the two terms rounded down sum to less than one unit above it.
    {false, 1189731495357231765u, 4914, 2, 2, S, {0x7FFE, 0xFFFFFFFFFFFFFFFFu}, false, FE_INEXACT},
    {false, 1189731495357231765u, 4914, 9, 2, S, {0x7FFF, one}, false, fe_io},
    {false, 1189731495357231765u, 4914, 9, 2, Z, {0x7FFE, 0xFFFFFFFFFFFFFFFFu}, false, FE_INEXACT},
};

TEST(LongDoubleCore, RegionEdgesAndTwoTerms)
{
    for (const core_case &c : core_cases) {
        scoped_rounding mode(c.mode);
        outcome o = observe([&] { return convert(c.negative, c.v1, c.i, c.v2, c.n2); });
        SCOPED_TRACE(testing::Message() << (c.negative ? "-" : "+") << c.v1 << "e" << c.i << " + " << c.v2
                                        << "e" << (static_cast<long long>(c.i) - c.n2) << " mode " << c.mode);
        if (!zebtest::under_valgrind())
            EXPECT_EQ(to_string(o.value), to_string(c.want));
        EXPECT_EQ(o.erange, c.erange);
        if (!zebtest::under_valgrind())
            EXPECT_EQ(o.flags, c.flags);
    }
}

} // namespace
