// Inputs of the workloads, all from fixed seeds: the same items on every run
// and every machine.
#pragma once

#include <cstdint>
#include <string>

namespace zeb::bench {

// splitmix64: small, fast, and good enough to spread test inputs.
class seeded_random {
public:
    explicit seeded_random(const std::string &seed_name); // seeded from a name: one stream per workload
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound) for bound > 0 (the bias of a 64-bit modulus is
    // irrelevant for test inputs).
    uint64_t below(uint64_t bound) { return next() % bound; }

private:
    uint64_t state_;
};

// An integer with a digit count uniform in [min_digits, max_digits] and a
// value uniform among those with that many digits and at most `limit`.
uint64_t uniform_digits(seeded_random &rng, int min_digits, int max_digits, uint64_t limit);

// Finite values from uniformly random encodings (every exponent equally
// likely, subnormals included).
double random_double(seeded_random &rng);
float random_float(seeded_random &rng);
// A random double widened to the x87 format with random bits in the 11
// significand bits that binary64 lacks.
long double random_long_double(seeded_random &rng);

// A short decimal as people write them: "3.25", "-0.001", "12345.678", "42":
// up to five integer digits, up to three fraction digits, a quarter negative.
std::string human_decimal(seeded_random &rng);

} // namespace zeb::bench
