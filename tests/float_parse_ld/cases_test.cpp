// The telling cases of the extended-precision parsers through the exported
// functions: region edges, the table's rounding in the directed modes, two
// terms, the out-of-range exponents, the front end's words and layouts, the
// counted form's lengths. Expected values come from the exact model
// (ld_model.py); flags are the exact set raised by the call.
#include <gtest/gtest.h>

#include <cstring>

#include "float_parse_ld/ld_values.h"
#include "support/rounding.h"
#include "zebconv.h"

namespace {

using namespace zebtest;

constexpr int S = FE_TONEAREST, U = FE_UPWARD, D = FE_DOWNWARD, Z = FE_TOWARDZERO;

struct text_case {
    const char *text;
    int mode;
    x87_bits want;
    int end; // offset the end pointer receives
    bool erange;
    int flags;
};

const text_case text_cases[] = {
    // Region edges and the table's rounding.
    {"0.1", S, {0x3FFB, 0xCCCCCCCCCCCCCCCDu}, 3, false, FE_INEXACT},
    {"1e4932", S, {0x7FFE, 0xD72CB2A95C7EF6CDu}, 6, false, FE_INEXACT},
    {"1.18973149535723176502e4932", S, {0x7FFE, 0xFFFFFFFFFFFFFFFFu}, 27, false, FE_INEXACT},
    {"1.18973149535723176509e4932", S, {0x7FFF, 0x8000000000000000u}, 27, false, fe_io},
    {"3.6451995318824746e-4951", S, {0x0000, 0x0000000000000001u}, 24, false, fe_iu},
    {"1.9e-4951", S, {0x0000, 0x0000000000000001u}, 9, false, fe_iu},
    {"1.8e-4951", S, {0x0000, 0x0000000000000000u}, 9, false, fe_iu},
    {"1.8e-4952", S, {0x0000, 0x0000000000000000u}, 9, false, fe_iu},
    {"3.64519953188247460253e-4951", S, {0x0000, 0x0000000000000001u}, 28, true, fe_iu},
    // At or above the midpoint below 2^-16382 no numeral of 19 digits exists
    // (the interval is 5.4e-20 of the value wide); 20 digits are two terms,
    // here the largest subnormal (upward 2^-16382) plus 1e-4951.
    {"3.3621031431120935061e-4932", S, {0x0000, 0x7FFFFFFFFFFFFFFFu}, 27, false, fe_iu},
    {"3.3621031431120935061e-4932", U, {0x0001, 0x8000000000000001u}, 27, false, fe_iu},
    {"3.3621031431120935061e-4932", D, {0x0000, 0x7FFFFFFFFFFFFFFFu}, 27, false, fe_iu},
    {"3.3621031431120935061e-4932", Z, {0x0000, 0x7FFFFFFFFFFFFFFFu}, 27, false, fe_iu},
    {"0.5", U, {0x3FFE, 0x8000000000000001u}, 3, false, FE_INEXACT},
    {"111.25", Z, {0x4005, 0xDE7FFFFFFFFFFFFFu}, 6, false, FE_INEXACT},
    // 38 digits: 1234567890123456789e19 + 0123456789012345678, each rounded.
    {"12345678901234567890123456789012345678", S, {0x407A, 0x949B0F6F0023313Cu}, 38, false, FE_INEXACT},
    {"12345678901234567890123456789012345678", U, {0x407A, 0x949B0F6F0023313Eu}, 38, false, FE_INEXACT},
    {"12345678901234567890123456789012345678", D, {0x407A, 0x949B0F6F0023313Cu}, 38, false, FE_INEXACT},
    {"12345678901234567890123456789012345678", Z, {0x407A, 0x949B0F6F0023313Cu}, 38, false, FE_INEXACT},
    // 95157402003604126.5078125 is exactly representable; toward zero both
    // terms fall short (10^-2 and 10^-7 are rounded down) and their sum is
    // rounded down once more: two units below the exact value.
    {"951574020036041265078125e-7", S, {0x4037, 0xA908939416414F41u}, 27, false, FE_INEXACT},
    {"951574020036041265078125e-7", Z, {0x4037, 0xA908939416414F3Fu}, 27, false, FE_INEXACT},
    {"1.2345678901234567890123e-99999999", S, {0x0000, 0x0000000000000000u}, 34, true, fe_iu},
    {"1.2345678901234567890123e+99999999", S, {0x7FFF, 0x8000000000000000u}, 34, true, fe_io},
    // Strictly between the largest subnormal and the midpoint below 2^-16382:
    // the kept bits end exactly (R = 0) but lo is not 0, so the result is
    // inexact and rounds in the direction. 20 digits: two rounded terms.
    {"3.362103143112093506e-4932", S, {0x0000, 0x7FFFFFFFFFFFFFFFu}, 26, false, FE_INEXACT},
    {"3.362103143112093506e-4932", U, {0x0001, 0x8000000000000000u}, 26, false, FE_INEXACT},
    {"3.362103143112093506e-4932", D, {0x0000, 0x7FFFFFFFFFFFFFFFu}, 26, false, FE_INEXACT},
    {"3.362103143112093506e-4932", Z, {0x0000, 0x7FFFFFFFFFFFFFFFu}, 26, false, FE_INEXACT},
    {"3.36210314311209350626e-4932", U, {0x0001, 0x8000000000000001u}, 28, false, fe_iu},
    {"-3.362103143112093506e-4932", D, {0x8001, 0x8000000000000000u}, 27, false, FE_INEXACT},
    // The front end: words, layouts, the exponent part.
    {"  -1.5e3", S, {0xC009, 0xBB80000000000000u}, 8, false, 0},
    {"", S, {0x0000, 0x0000000000000000u}, 0, false, 0},
    {"   ", S, {0x0000, 0x0000000000000000u}, 0, false, 0},
    {"-", S, {0x0000, 0x0000000000000000u}, 0, false, 0},
    {"+.", S, {0x0000, 0x0000000000000000u}, 0, false, 0},
    {"abc", S, {0x0000, 0x0000000000000000u}, 0, false, 0},
    {".5", S, {0x3FFE, 0x8000000000000000u}, 2, false, FE_INEXACT},
    {"5.", S, {0x4001, 0xA000000000000000u}, 2, false, 0},
    {"5.e2", S, {0x4007, 0xFA00000000000000u}, 4, false, 0},
    {"1.2.3", S, {0x3FFF, 0x999999999999999Au}, 3, false, FE_INEXACT},
    {"0x1p3", S, {0x0000, 0x0000000000000000u}, 1, false, 0},
    {"InFiNiTy", S, {0x7FFF, 0x8000000000000000u}, 8, false, 0},
    {"infinit", S, {0x7FFF, 0x8000000000000000u}, 3, false, 0},
    {"-inf", S, {0xFFFF, 0x8000000000000000u}, 4, false, 0},
    {"nan", S, {0x7FFF, 0xC000000000000000u}, 3, false, 0},
    {"-NaN", S, {0x7FFF, 0xC000000000000000u}, 4, false, 0},
    {"nan(0x5)", S, {0x7FFF, 0xC000000000000005u}, 8, false, 0},
    {"nan(12ab)", S, {0x7FFF, 0xC000000000000000u}, 9, false, 0},
    {"nan(1-2)", S, {0x7FFF, 0xC000000000000000u}, 3, false, 0},
    {"nan(", S, {0x7FFF, 0xC000000000000000u}, 3, false, 0},
    {"-0", S, {0x8000, 0x0000000000000000u}, 2, false, 0},
    {"-0.000e5", S, {0x8000, 0x0000000000000000u}, 8, false, 0},
    {"0e99999999", S, {0x0000, 0x0000000000000000u}, 10, false, 0},
    {"1e", S, {0x3FFF, 0x8000000000000000u}, 2, false, 0},
    {"1e+", S, {0x3FFF, 0x8000000000000000u}, 3, false, 0},
    {"1e00000001", S, {0x4002, 0xA000000000000000u}, 10, false, 0},
    {"1e-0000000000000001", S, {0x3FFB, 0xCCCCCCCCCCCCCCCDu}, 19, false, FE_INEXACT},
    {"1e0000000000", S, {0x3FFF, 0x8000000000000000u}, 12, false, 0},
    {"1e12345678", S, {0x7FFF, 0x8000000000000000u}, 10, true, fe_io},
    {"1e-12345678", S, {0x0000, 0x0000000000000000u}, 11, true, fe_iu},
    {"1e4933", S, {0x7FFF, 0x8000000000000000u}, 6, false, fe_io},
    {"1e4934", S, {0x7FFF, 0x8000000000000000u}, 6, true, fe_io},
    {"1e-4970", S, {0x0000, 0x0000000000000000u}, 7, false, fe_iu},
    {"1e-4971", U, {0x0000, 0x0000000000000001u}, 7, true, fe_iu},
    {"-1e-4971", D, {0x8000, 0x0000000000000001u}, 8, true, fe_iu},
};

void check(const char *what, int mode, const outcome &o, const x87_bits &want, bool erange, int flags)
{
    SCOPED_TRACE(testing::Message() << what << " in mode " << mode);
    if (!zebtest::under_valgrind())
        EXPECT_EQ(to_string(o.value), to_string(want));
    EXPECT_EQ(o.erange, erange);
    if (!zebtest::under_valgrind())
        EXPECT_EQ(o.flags, flags);
}

TEST(LongDoubleText, TellingCases)
{
    for (const text_case &c : text_cases) {
        scoped_rounding mode(c.mode);
        char *end = nullptr;
        outcome o = observe([&] { return __ZEB_string_to_long_double(c.text, &end); });
        check(c.text, c.mode, o, c.want, c.erange, c.flags);
        EXPECT_EQ(end - c.text, c.end) << c.text;
        // Without an end pointer: the same value, errno and flags.
        outcome no_end = observe([&] { return __ZEB_string_to_long_double(c.text, nullptr); });
        check(c.text, c.mode, no_end, c.want, c.erange, c.flags);
    }
}

struct counted_case {
    const char *digits;
    int length;
    int exponent;
    int mode;
    x87_bits want;
    int end;
    bool erange;
    int flags;
};

const counted_case counted_cases[] = {
    // Between the largest subnormal and the midpoint below 2^-16382 (R = 0,
    // lo != 0), counted, and its 20-digit neighbour.
    {"3362103143112093506", 19, -4950, S, {0x0000, 0x7FFFFFFFFFFFFFFFu}, 19, false, FE_INEXACT},
    {"3362103143112093506", 19, -4950, U, {0x0001, 0x8000000000000000u}, 19, false, FE_INEXACT},
    {"3362103143112093506", 19, -4950, D, {0x0000, 0x7FFFFFFFFFFFFFFFu}, 19, false, FE_INEXACT},
    {"3362103143112093506", 19, -4950, Z, {0x0000, 0x7FFFFFFFFFFFFFFFu}, 19, false, FE_INEXACT},
    {"33621031431120935062", 20, -4951, U, {0x0001, 0x8000000000000001u}, 20, false, fe_iu},
    // Leading zeros, a stop character, no characters, zero runs.
    {"000123", 6, -2, S, {0x3FFF, 0x9D70A3D70A3D70A4u}, 6, false, FE_INEXACT},
    {"12x", 3, 0, S, {0x4002, 0xC000000000000000u}, 2, false, 0},
    {"123", 0, 0, S, {0x0000, 0x0000000000000000u}, 0, false, 0},
    {"123", -1, 0, S, {0x0000, 0x0000000000000000u}, 0, false, 0},
    {"0000", 2, 5, S, {0x0000, 0x0000000000000000u}, 2, false, 0},
    // The exponent plus 26 dropped digits saturates instead of wrapping.
    {"111111111111111111111111111111111111111111111", 45, 2147483637, S, {0x7FFF, 0x8000000000000000u}, 45, true, fe_io},
    {"999999999999999999999999999999999999999999999", 45, -2147483647 - 1, U, {0x0000, 0x0000000000000002u}, 45, true, fe_iu},
    // The largest finite value's first 19 digits; 20 digits at the table's
    // lower edge (term 2 at exactly 10^-4970: no ERANGE).
    {"1189731495357231765", 19, 4914, S, {0x7FFE, 0xFFFFFFFFFFFFFFFFu}, 19, false, FE_INEXACT},
    {"1189731495357231765", 19, 4914, Z, {0x7FFE, 0xFFFFFFFFFFFFFFFEu}, 19, false, FE_INEXACT},
    {"36451995318824746025", 20, -4970, S, {0x0000, 0x0000000000000001u}, 20, false, fe_iu},
};

TEST(LongDoubleCounted, TellingCases)
{
    for (const counted_case &c : counted_cases) {
        scoped_rounding mode(c.mode);
        char *end = nullptr;
        outcome o = observe([&] { return __ZEB_str_to_ld(c.digits, c.length, c.exponent, &end); });
        check(c.digits, c.mode, o, c.want, c.erange, c.flags);
        EXPECT_EQ(end - c.digits, c.end) << c.digits;
        outcome no_end = observe([&] { return __ZEB_str_to_ld(c.digits, c.length, c.exponent, nullptr); });
        check(c.digits, c.mode, no_end, c.want, c.erange, c.flags);
    }
}

TEST(LongDoubleText, ErrnoIsNeverCleared)
{
    errno = ERANGE;
    __ZEB_string_to_long_double("1.5", nullptr);
    EXPECT_EQ(errno, ERANGE);
    errno = EDOM;
    __ZEB_str_to_ld("15", 2, 0, nullptr);
    EXPECT_EQ(errno, EDOM);
}

} // namespace
