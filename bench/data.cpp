/*
 * Draws benchmark inputs from a pseudo-random stream whose starting state is hashed from a name,
 * so equal names give equal sequences. Each generator takes the stream by reference and advances
 * it, so the order and number of draws are part of what makes a set repeatable. The floating-point
 * generators fill raw encodings with random bits and draw again on infinities and NaNs, while the
 * decimal generator builds its text from bounded integers.
 */
#include "data.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace zeb::bench {

seeded_random::seeded_random(const std::string &seed_name) : state_(0x5EED0F2EBC0A7ull)
{
    for (unsigned char c : seed_name)
        state_ = (state_ ^ c) * 0x100000001B3ull; // FNV-1a over the name
}

uint64_t uniform_digits(seeded_random &rng, int min_digits, int max_digits, uint64_t limit)
{
    int digits = min_digits + static_cast<int>(rng.below(static_cast<uint64_t>(max_digits - min_digits + 1)));
    uint64_t low = 1;
    for (int i = 1; i < digits; ++i)
        low *= 10;
    // One digit starts at 0, not 1, so zero can be drawn.
    if (digits == 1)
        low = 0;
    // 10^digits - 1, or the limit when that is smaller (10^20 overflows).
    uint64_t high = digits >= 20 ? limit : low == 0 ? 9 : low * 10 - 1;
    if (high > limit)
        high = limit;
    // The limit must be at least low, or the unsigned difference wraps. With two digits and a
    // limit of 50, low is 10 and high 50, so 41 values are possible.
    return low + rng.below(high - low + 1);
}

double random_double(seeded_random &rng)
{
    for (;;) {
        uint64_t bits = rng.next();
        // An exponent field of all ones encodes infinity or NaN, about one draw in 2048.
        if (((bits >> 52) & 0x7FF) == 0x7FF)
            continue;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
}

float random_float(seeded_random &rng)
{
    for (;;) {
        uint32_t bits = static_cast<uint32_t>(rng.next());
        if (((bits >> 23) & 0xFF) == 0xFF)
            continue;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
}

long double random_long_double(seeded_random &rng)
{
    long double value = random_double(rng);
    // Widened subnormal doubles are normal in the x87 range, so this returns zero unchanged;
    // filling its low bits would turn it into a tiny nonzero value.
    if (std::fpclassify(value) != FP_NORMAL)
        return value;
    uint64_t significand;
    std::memcpy(&significand, &value, sizeof significand); // low 8 bytes of the x87 format
    significand |= rng.next() & 0x7FF;
    // Writes back just the eight significand bytes, which leaves the sign and exponent as they
    // were.
    std::memcpy(&value, &significand, sizeof significand);
    return value;
}

std::string human_decimal(seeded_random &rng)
{
    char text[32];
    const char *sign = rng.below(4) == 0 ? "-" : "";
    unsigned long long whole = uniform_digits(rng, 1, 5, 99999);
    int fraction_digits = static_cast<int>(rng.below(4));
    if (fraction_digits == 0) {
        std::snprintf(text, sizeof text, "%s%llu", sign, whole);
    } else {
        unsigned scale = fraction_digits == 1 ? 10 : fraction_digits == 2 ? 100 : 1000;
        unsigned fraction = static_cast<unsigned>(rng.below(scale));
        // The padding width keeps leading zeros: 3 and 5 with three fraction digits give "3.005".
        std::snprintf(text, sizeof text, "%s%llu.%0*u", sign, whole, fraction_digits, fraction);
    }
    return text;
}

} // namespace zeb::bench
