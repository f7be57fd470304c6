// Every buffer size from 0 to the text's length + 2, both forms, with the
// buffer ending at a guard page: the prefix of the complete text the output
// rule asks for, nothing at or beyond position size, the full length as the
// result. The values cover the own digits' paths (short %e/%g, %f below
// about 10^40, every direction's carries) and the hand-overs (long
// precisions, huge %f, texts longer than 1024 bytes).
#include "float_format_ld_oracle/oracle.h"

namespace {

using namespace ldoracle;

struct sized_request {
    conv c;
    int P;
    encoding value;
};

constexpr sized_request requests[] = {
    {conv::g, -1, {0x3FFF, 0xC000000000000000ULL}},    // 1.5
    {conv::e, 0, {0x3FFF, 0xC000000000000000ULL}},     // 2e+00
    {conv::e, 20, {0xBFFD, 0xAAAAAAAAAAAAAAABULL}},    // -1/3, 21 digits
    {conv::g, 21, {0x3FFB, 0xCCCCCCCCCCCCCCCDULL}},    // 0.1
    {conv::g, 6, {0x4012, 0xF423F80000000000ULL}},     // 999999.5: carries to 1e+06
    {conv::f, 2, {0xBFF1, 0xD1B71758E219652CULL}},     // -0.0001: -0.00
    {conv::f, 0, {0x4000, 0xA000000000000000ULL}},     // 2.5
    {conv::f, 20, {0x4080, 0xC90FDAA22168C235ULL}},    // 2^129 * pi/2, 39 integer digits
    {conv::f, 45, {0x3FFF, 0xB504F333F9DE6484ULL}},    // sqrt 2, 45 decimals
    {conv::e, 21, {0x0000, 1}},                        // smallest subnormal
    {conv::e, 21, {0x7FFE, 0xFFFFFFFFFFFFFFFFULL}},    // largest finite
    {conv::g, 0, {0x8000, 0}},                         // -0
    {conv::e, 3, {0xFFFF, 0xC000000000000000ULL}},     // -nan
    {conv::f, 1, {0x7FFF, 0x8000000000000000ULL}},     // inf
    {conv::g, 5, {0x3FFF, 0x4000000000000000ULL}},     // unnormal
    {conv::g, 30, {0x3FFD, 0xAAAAAAAAAAAAAAABULL}},    // beyond the own digits
    {conv::e, 1018, {0x3FFF, 0xC000000000000000ULL}},  // 1024 characters
    {conv::e, 1019, {0x3FFF, 0xC000000000000000ULL}},  // 1025
    {conv::f, 2, {0x54DB, 0x9A3C2F6E1B0D4D21ULL}},     // about 4e1607: a text of 1611 characters
};

TEST(LdOracleSizes, EverySizeBothForms)
{
    for (const auto &mode : zebtest::rounding_modes) {
        zebtest::scoped_rounding r(mode.mode);
        for (const sized_request &q : requests) {
            bool long_text = q.P > 100 || q.value.top == 0x54DB;
            if ((long_text || zebtest::under_valgrind()) && mode.mode != FE_TONEAREST)
                continue; // thousands of sizes, each a glibc call of a long text: once
            SCOPED_TRACE(mode.name);
            check_every_size(q.c, q.P, make(q.value.top, q.value.sig));
        }
    }
}

// Random values of the ranges the own digits serve, at every precision up to
// 25 and one conversion each, in every direction.
TEST(LdOracleSizes, RandomRequests)
{
    std::mt19937_64 rng(11);
    int count = zebtest::under_valgrind() ? 8 : 120;
    for (int i = 0; i < count; ++i) {
        const auto &mode = zebtest::rounding_modes[i % 4];
        zebtest::scoped_rounding r(mode.mode);
        auto top = static_cast<uint16_t>((rng() & 1) << 15 | (16383 - 80 + rng() % 200));
        long double v = make(top, rng() | integer_bit);
        conv c = static_cast<conv>(i % 3);
        SCOPED_TRACE(mode.name);
        check_every_size(c, static_cast<int>(rng() % 26), v);
    }
}

} // namespace
