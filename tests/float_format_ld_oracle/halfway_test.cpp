// Exact ties and near ties, where a digit generator with too little
// precision in its products or a wrong residual class rounds the wrong way:
// values just beside a half (round to nearest) and just beside a decimal of
// the kept length (the directed roundings).
// The cases come from the exact model of gen_halfway_cases.py; their
// nearest texts are checked against glibc (model and oracle agree) and the
// library against glibc in all four directions, at the case's precision and
// its neighbours, with the neighbours one unit in the last place either side
// of every tie. Terminating expansions q 2^s are then taken through every
// precision around their length.
#include "float_format_ld_oracle/oracle.h"

#include <cmath>

namespace {

using namespace ldoracle;

struct halfway_case {
    uint16_t top;
    uint64_t sig;
    char conversion; // 'e' (precision: digits after the point) or 'f'
    int precision;
    char kind;       // 't' exact tie, 'a'/'b' just above/below half a unit, 'u'/'d' just above/below a decimal
    const char *nearest;
};

constexpr halfway_case cases[] = {
#include "float_format_ld_oracle/halfway_cases.inc"
};

// Every function of the conversion's family at the precisions that see the
// case: %e at P and its neighbours, %g with as many significant digits (P +
// 1) and one either side; %f at P and its neighbours, %g of the same value.
void compare_case(tally &t, long double v, char conversion, int P)
{
    for (bool counted : {false, true}) {
        const formatter &g = pick(conv::g, counted);
        if (conversion == 'e') {
            const formatter &e = pick(conv::e, counted);
            for (int d = -1; d <= 1; ++d) {
                if (P + d >= 0)
                    t.compare(e, P + d, v);
                t.compare(g, P + 1 + d, v);
            }
        } else {
            const formatter &f = pick(conv::f, counted);
            for (int d = -1; d <= 1; ++d)
                if (P + d >= 0)
                    t.compare(f, P + d, v);
            t.compare(g, P, v);
        }
    }
}

TEST(LdOracleHalfway, ModelAgreesWithGlibc)
{
    if (zebtest::under_valgrind())
        GTEST_SKIP() << "valgrind's x87 emulation: glibc's texts are not the exact ones there";
    zebtest::scoped_rounding r(FE_TONEAREST);
    size_t wrong = 0;
    for (const halfway_case &c : cases) {
        long double v = make(c.top, c.sig);
        std::string want = glibc_text(c.conversion == 'e' ? conv::e : conv::f, c.precision, v);
        if (want != c.nearest && ++wrong <= 10)
            ADD_FAILURE() << describe(v) << " %." << c.precision << "L" << c.conversion << ": model \"" << c.nearest
                          << "\", glibc \"" << want << "\"";
    }
    EXPECT_EQ(wrong, 0u);
    std::printf("%zu cases of the exact model checked against glibc\n", sizeof cases / sizeof cases[0]);
}

TEST(LdOracleHalfway, CasesOfTheExactModel)
{
    tally per_direction[4];
    uint64_t step = zebtest::under_valgrind() ? 50 : 1;
    std::string kinds = "tabud";
    size_t counts[5] = {};
    for (const halfway_case &c : cases)
        ++counts[kinds.find(c.kind)];
    in_every_direction(1, [&](size_t direction, uint64_t, unsigned, unsigned) {
        tally &t = per_direction[direction];
        uint64_t i = 0;
        for (const halfway_case &c : cases) {
            if (++i % step != 0)
                continue;
            long double v = make(c.top, c.sig);
            compare_case(t, v, c.conversion, c.precision);
            if (c.kind == 't' && (c.sig >> 63) != 0)
                for (int steps : {-1, 1})
                    compare_case(t, ulp_step(v, steps), c.conversion, c.precision);
        }
    });
    std::printf("%zu exact ties, %zu just above a half, %zu just below, %zu just above a decimal, %zu just below\n",
                counts[0], counts[1], counts[2], counts[3], counts[4]);
    for (size_t d = 0; d < 4; ++d)
        per_direction[d].report((std::string("halfway cases, ") + zebtest::rounding_modes[d].name).c_str());
}

// q 2^s with q odd has a finite expansion ending in a 5: a tie at exactly one
// precision of %e, %g and %f each, exact from there on. Every precision
// from 0 to 30 (%e, %g) and 0 to 45 (%f) for values of every significand
// length, integers with trailing zeros among them.
TEST(LdOracleHalfway, TerminatingExpansionsAtEveryPrecision)
{
    tally t;
    uint64_t values = zebtest::under_valgrind() ? 6 : 300;
    in_every_direction(1, [&](size_t, uint64_t seed, unsigned, unsigned) {
        std::mt19937_64 rng(seed);
        for (uint64_t i = 0; i < values; ++i) {
            int length = 1 + static_cast<int>(i % 64);
            uint64_t q = (rng() >> (64 - length)) | 1;
            int s = static_cast<int>(rng() % 141) - 100;
            long double v = std::ldexp(static_cast<long double>(q), s);
            if (i % 5 == 0) // q 5^7 2^r = q 5^(7-r) 10^r: integers whose last digit but zeros is a 5
                v = std::ldexp(static_cast<long double>(q % 1000000 * 78125), static_cast<int>(rng() % 8));
            if (rng() & 1)
                v = -v;
            for (int P = 0; P <= 45; ++P) {
                for (bool counted : {false, true}) {
                    t.compare(pick(conv::f, counted), P, v);
                    if (P <= 30) {
                        t.compare(pick(conv::e, counted), P, v);
                        t.compare(pick(conv::g, counted), P, v);
                    }
                }
            }
        }
    });
    t.report("terminating expansions");
}

} // namespace
