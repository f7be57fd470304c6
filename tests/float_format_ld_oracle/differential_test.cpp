// The six extended-precision formatters against glibc's snprintf in all four
// rounding directions: every binary exponent (canonical and non-canonical
// encodings), every power of ten with its neighbours, the special values at
// every precision, and a mixed run of random encodings, short decimals and
// terminating expansions (LDORACLE_VALUES_PER_DIRECTION values per direction,
// each through one function at one precision, in turn).
#include "float_format_ld_oracle/oracle.h"

#include <cfloat>
#include <cmath>

#ifndef LDORACLE_VALUES_PER_DIRECTION
#define LDORACLE_VALUES_PER_DIRECTION 120000
#endif
// Random significands per value of the exponent field and integer bit.
#ifndef LDORACLE_VALUES_PER_EXPONENT
#define LDORACLE_VALUES_PER_EXPONENT 1
#endif
// 0: a quarter of the processors per direction (at least one).
#ifndef LDORACLE_THREADS_PER_DIRECTION
#define LDORACLE_THREADS_PER_DIRECTION 1
#endif

namespace {

using namespace ldoracle;

unsigned threads_per_direction()
{
    unsigned n = LDORACLE_THREADS_PER_DIRECTION;
    if (n == 0)
        n = std::max(1u, std::thread::hardware_concurrency() / 4);
    return n;
}

// Under valgrind every sweep takes a sample (one value in `valgrind_stride`).
uint64_t stride(uint64_t valgrind_stride) { return zebtest::under_valgrind() ? valgrind_stride : 1; }

// The function and precision of the i-th request of a sweep: the functions in
// turn, and for each function every precision of the list in turn. %f of a
// huge magnitude (thousands of digits) only now and then, %e otherwise.
void compare_in_turn(tally &t, uint64_t i, long double v)
{
    const formatter *f = &formatters[i % 6];
    int P = precisions[(i / 6) % precision_count];
    if (f->c == conv::f && !f_affordable(v) && (i / 6) % 61 != 0)
        f = &pick(conv::e, f->counted);
    t.compare(*f, P, v);
}

// Every value of the 15-bit exponent field (LDORACLE_VALUES_PER_EXPONENT
// times), with a random significand and sign: canonical (integer bit set,
// clear for exponent 0) and non-canonical (integer bit flipped: unnormals,
// pseudo-denormals, pseudo-infinities and pseudo-NaNs).
TEST(LdOracleDifferential, EveryBinaryExponent)
{
    tally t;
    uint64_t step = stride(97);
    in_every_direction(threads_per_direction(), [&](size_t, uint64_t seed, unsigned index, unsigned count) {
        std::mt19937_64 rng(seed);
        uint64_t i = 0;
        for (uint32_t n = index; n < 0x8000u * LDORACLE_VALUES_PER_EXPONENT; n += count) {
            uint32_t exp = n & 0x7FFF;
            for (bool canonical : {true, false}) {
                uint64_t sig = rng();
                bool set = (exp != 0) == canonical;
                if (exp == 0x7FFF && canonical && rng() % 4 == 0)
                    sig = 0; // infinity
                sig = set ? sig | integer_bit : sig & ~integer_bit;
                long double v = make(static_cast<uint16_t>((rng() & 1) << 15 | exp), sig);
                if (++i % step == 0)
                    compare_in_turn(t, i + n, v);
            }
        }
    });
    t.report("every binary exponent");
}

// 10^k rounded to nearest and one and two units in the last place either
// side, for every k of the format's range, with either sign. Near 1 every
// function at every precision up to 30 (the %g style changes at X = -5 and
// X = P, the carries); up to 10^400 at the precisions where the digits
// change; further out one function at a time (two units away for every
// fourth k).
TEST(LdOracleDifferential, PowersOfTenAndNeighbours)
{
    static constexpr int near_precisions[] = {-1, 0, 1, 2, 5, 6, 15, 16, 17, 18, 19, 20, 21, 22, 23, 30, 45};
    tally t;
    int step = static_cast<int>(stride(211));
    in_every_direction(threads_per_direction(), [&](size_t, uint64_t seed, unsigned index, unsigned count) {
        std::mt19937_64 rng(seed);
        uint64_t i = 0;
        for (int k = -4951 + static_cast<int>(index); k <= 4932; k += static_cast<int>(count)) {
            if (k % step != 0)
                continue;
            long double p = pow10_nearest(k);
            for (int steps = -2; steps <= 2; ++steps) {
                long double v = ulp_step(p, steps);
                if (rng() & 1)
                    v = -v;
                ++i;
                if (k >= -40 && k <= 40) {
                    for (int P = -1; P <= 30; ++P)
                        t.compare_all(P, v);
                } else if (k >= -400 && k <= 400) {
                    for (int P : near_precisions)
                        t.compare(formatters[(i + static_cast<uint64_t>(P)) % 6], P, v);
                } else if ((steps >= -1 && steps <= 1) || k % 4 == 0) {
                    compare_in_turn(t, i, v);
                }
            }
        }
    });
    t.report("powers of ten");
}

// %f at every precision 0..45 of 10^k and 5 10^k and their neighbours for
// every k from far below the last place to 10^(46 - P): both sides of any
// magnitude limit of the own digits (at most so many digits in all), the
// carries into a new integer digit, the magnitudes below one unit of the
// last place and those near half of it (R = 0 or 1).
TEST(LdOracleDifferential, FixedAroundEveryPowerOfTen)
{
    tally t;
    uint64_t step = stride(41);
    in_every_direction(1, [&](size_t, uint64_t seed, unsigned, unsigned) {
        std::mt19937_64 rng(seed);
        uint64_t i = 0;
        for (int P = 0; P <= 45; ++P)
            for (int k = -P - 6; k <= 46 - P; ++k)
                for (int d : {1, 5})
                    for (int steps = -2; steps <= 2; ++steps) {
                        long double v = ulp_step(pow10_nearest(k, d), steps);
                        if (++i % step == 0)
                            t.compare(pick(conv::f, rng() & 1), P, rng() & 1 ? -v : v);
                    }
    });
    t.report("%f around every power of ten");
}

// The values the formats treat on their own, at every precision of the list
// (%f of the largest magnitudes at a few).
TEST(LdOracleDifferential, SpecialValues)
{
    const encoding specials[] = {
        {0x0000, 0},                         // +0
        {0x8000, 0},                         // -0
        {0x7FFF, integer_bit},               // +inf
        {0xFFFF, integer_bit},               // -inf
        {0x7FFF, 0xC000000000000000ULL},     // quiet NaN
        {0xFFFF, 0xC000000000000000ULL},     // -NaN
        {0x7FFF, 0x8000000000000001ULL},     // signalling NaN
        {0xFFFF, 0xFFFFFFFFFFFFFFFFULL},     // -NaN, all payload bits
        {0x7FFF, 0},                         // pseudo-infinity
        {0xFFFF, 0x4000000000000000ULL},     // pseudo-NaN
        {0x7FFE, 0xFFFFFFFFFFFFFFFFULL},     // largest finite
        {0xFFFE, 0xFFFFFFFFFFFFFFFFULL},     // its negative
        {0x7FFE, 0x8000000000000000ULL},     // 2^16383
        {0x0001, 0x8000000000000000ULL},     // smallest normal
        {0x0000, 0x7FFFFFFFFFFFFFFFULL},     // largest subnormal
        {0x0000, 1},                         // smallest subnormal
        {0x8000, 1},                         // its negative
        {0x0000, 0x8000000000000000ULL},     // pseudo-denormal (the value 2^-16382)
        {0x0000, 0xFFFFFFFFFFFFFFFFULL},     // pseudo-denormal
        {0x3FFF, 0x0000000000000000ULL},     // unnormal zero significand
        {0x3FFF, 0x4000000000000000ULL},     // unnormal
        {0x4400, 0x0000000012345678ULL},     // unnormal
        {0x3FFF, 0x8000000000000000ULL},     // 1
        {0xBFFF, 0x8000000000000000ULL},     // -1
        {0x3FFE, 0x8000000000000000ULL},     // 0.5
        {0x403E, 0xFFFFFFFFFFFFFFFFULL},     // 2^64 - 1
        {0x403F, 0x8000000000000000ULL},     // 2^64
        {0x4041, 0xAD78EBC5AC620000ULL},     // 10^20
        {0x3FFB, 0xCCCCCCCCCCCCCCCDULL},     // 0.1
        {0x3FFD, 0xAAAAAAAAAAAAAAABULL},     // 1/3
    };
    tally t;
    uint64_t step = stride(16);
    in_every_direction(1, [&](size_t, uint64_t, unsigned, unsigned) {
        uint64_t i = 0;
        for (const encoding &e : specials) {
            long double v = make(e.top, e.sig);
            for (int P : precisions) {
                if (++i % step != 0)
                    continue;
                for (const formatter &f : formatters)
                    if (f.c != conv::f || f_affordable(v) || P == 0 || P == 21 || P == -1)
                        t.compare(f, P, v);
            }
        }
    });
    t.report("special values");
}

// ---- the mixed run -----------------------------------------------------------

// Values by class, in proportions that keep glibc's costly big-number work
// (exponents far from 0) to a few percent.
class mixed_source {
  public:
    explicit mixed_source(uint64_t seed) : rng_(seed) {}

    long double next()
    {
        uint64_t r = rng_();
        bool negative = rng_() & 1;
        long double v;
        switch (rng_() % 32) {
        case 0: // any 80 bits
            v = make(static_cast<uint16_t>(rng_()), r);
            break;
        case 1: // any exponent, canonical
            v = make(static_cast<uint16_t>(1 + rng_() % 0x7FFE), r | integer_bit);
            break;
        case 2: // subnormals and pseudo-denormals
            v = make(0, r >> (rng_() % 64) | (rng_() % 4 == 0 ? integer_bit : 0));
            break;
        case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: // magnitudes 2^-200..2^200
            v = make(static_cast<uint16_t>(16383 - 200 + rng_() % 401), r | integer_bit);
            break;
        case 11: case 12: case 13: case 14: case 15: case 16: // the %f range, 2^-70..2^140
            v = make(static_cast<uint16_t>(16383 - 70 + rng_() % 211), r | integer_bit);
            break;
        case 17: case 18: case 19: case 20: case 21: // short decimals
            v = short_decimal();
            break;
        case 22: case 23: case 24: case 25: // q 2^s: terminating expansions ending in 5
            v = terminating();
            break;
        case 26: case 27: case 28: // and their neighbours
            v = ulp_step(terminating(), static_cast<int>(rng_() % 5) - 2);
            break;
        case 29: case 30: { // integers, some times a power of two
            uint64_t n = r >> (rng_() % 64);
            v = std::ldexp(static_cast<long double>(n), static_cast<int>(rng_() % 40));
            break;
        }
        default: { // powers of ten and neighbours
            int k = rng_() % 8 == 0 ? static_cast<int>(rng_() % 9884) - 4951 : static_cast<int>(rng_() % 121) - 60;
            v = ulp_step(pow10_nearest(k), static_cast<int>(rng_() % 7) - 3);
            break;
        }
        }
        return negative ? -v : v;
    }

  private:
    // Up to 21 significant digits and a decimal exponent near 0, read by
    // glibc in the thread's direction.
    long double short_decimal()
    {
        int digits = 1 + static_cast<int>(rng_() % 21);
        char s[64];
        int n = 0;
        s[n++] = static_cast<char>('1' + rng_() % 9);
        for (int i = 1; i < digits; ++i)
            s[n++] = static_cast<char>('0' + rng_() % (rng_() % 3 == 0 ? 1 : 10));
        std::snprintf(s + n, sizeof s - static_cast<size_t>(n), "e%d", static_cast<int>(rng_() % 71) - 40);
        return std::strtold(s, nullptr);
    }

    long double terminating()
    {
        int length = 1 + static_cast<int>(rng_() % 64);
        uint64_t q = (rng_() >> (64 - length)) | 1;
        return std::ldexp(static_cast<long double>(q), static_cast<int>(rng_() % 150) - 100);
    }

    std::mt19937_64 rng_;
};

TEST(LdOracleDifferential, MixedValues)
{
    tally per_direction[4];
    uint64_t values = LDORACLE_VALUES_PER_DIRECTION / stride(200);
    in_every_direction(threads_per_direction(), [&](size_t direction, uint64_t seed, unsigned index, unsigned count) {
        tally &t = per_direction[direction];
        mixed_source source(seed);
        for (uint64_t i = index; i < values; i += count)
            compare_in_turn(t, i, source.next());
    });
    for (size_t d = 0; d < 4; ++d)
        per_direction[d].report((std::string("mixed values, ") + zebtest::rounding_modes[d].name).c_str());
}

} // namespace
