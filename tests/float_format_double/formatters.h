// The twelve binary64 and extended formatters as a table, glibc's snprintf as
// the oracle, the output rule of the two forms, and value generators.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zebconv.h"

namespace fmt64test {

enum class conv { g, e, f };

template <class T>
struct formatter {
    const char *name;
    int (*fn)(char *, size_t, int, T);
    conv c;
    bool counted;
    int limit; // largest precision with own text (none for long double: -100)
};

inline constexpr formatter<double> double_formatters[] = {
    {"__ZEB_double_to_string", __ZEB_double_to_string, conv::g, false, 18},
    {"__ZEB_double_to_string_e", __ZEB_double_to_string_e, conv::e, false, 17},
    {"__ZEB_double_to_string_f", __ZEB_double_to_string_f, conv::f, false, 6},
    {"__ZEB_d_to_str", __ZEB_d_to_str, conv::g, true, 18},
    {"__ZEB_d_to_str_e", __ZEB_d_to_str_e, conv::e, true, 17},
    {"__ZEB_d_to_str_f", __ZEB_d_to_str_f, conv::f, true, 6},
};

inline constexpr formatter<long double> long_double_formatters[] = {
    {"__ZEB_long_double_to_string", __ZEB_long_double_to_string, conv::g, false, -100},
    {"__ZEB_long_double_to_string_e", __ZEB_long_double_to_string_e, conv::e, false, -100},
    {"__ZEB_long_double_to_string_f", __ZEB_long_double_to_string_f, conv::f, false, -100},
    {"__ZEB_ld_to_str", __ZEB_ld_to_str, conv::g, true, -100},
    {"__ZEB_ld_to_str_e", __ZEB_ld_to_str_e, conv::e, true, -100},
    {"__ZEB_ld_to_str_f", __ZEB_ld_to_str_f, conv::f, true, -100},
};

inline const char *c_format(conv c, double) { return c == conv::g ? "%.*g" : c == conv::e ? "%.*e" : "%.*f"; }
inline const char *c_format(conv c, long double) { return c == conv::g ? "%.*Lg" : c == conv::e ? "%.*Le" : "%.*Lf"; }

// The C library's complete text in the current rounding direction.
template <class T> std::string reference(conv c, int P, T v)
{
    char small[512];
    int n = std::snprintf(small, sizeof small, c_format(c, v), P, v);
    if (n < static_cast<int>(sizeof small))
        return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), c_format(c, v), P, v);
    big.resize(static_cast<size_t>(n));
    return big;
}

// The bytes the output rule writes for a complete text into `size` bytes.
inline std::string expected_bytes(const std::string &text, size_t size, bool counted)
{
    if (size == 0)
        return "";
    if (counted)
        return text.size() < size ? text + '\0' : text.substr(0, size);
    return text.substr(0, std::min(text.size(), size - 1)) + '\0';
}

// The complete text of one formatter, through a buffer that is large enough.
template <class T> std::string own_text(const formatter<T> &f, int P, T v, int *result = nullptr)
{
    char small[512];
    int n = f.fn(small, sizeof small, P, v);
    if (result)
        *result = n;
    if (n >= 0 && n < static_cast<int>(sizeof small) && small[n] == '\0')
        return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n < 0 ? 0 : n) + 1, '\x7f');
    f.fn(big.data(), big.size(), P, v);
    if (big[static_cast<size_t>(n)] != '\0')
        return "<no terminator after the complete text>";
    big.resize(static_cast<size_t>(n));
    return big;
}

inline double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
inline uint64_t to_bits(double v) { return std::bit_cast<uint64_t>(v); }

// An exact power of ten when representable, otherwise the nearest binary64.
inline double pow10_nearest(int k)
{
    char s[16];
    std::snprintf(s, sizeof s, "1e%d", k);
    return std::strtod(s, nullptr);
}

// Doubles of the classes that matter, drawn by class in turn.
class double_source {
  public:
    explicit double_source(uint64_t seed) : rng_(seed) {}

    double next()
    {
        uint64_t r = rng_();
        uint64_t sign = (rng_() & 1) << 63;
        switch (count_++ % 10) {
        case 0: // any bit pattern
        case 1:
            return from_bits(r);
        case 2: { // subnormal, zero or near the smallest normal
            uint64_t frac = r >> (12 + rng_() % 52);
            return from_bits(sign | (rng_() % 8 == 0 ? (uint64_t{1} << 52) + frac : frac));
        }
        case 3: { // infinity, NaN with any payload, zero
            uint64_t payload = r & ((uint64_t{1} << 52) - 1);
            switch (rng_() % 4) {
            case 0: return from_bits(sign | (uint64_t{0x7FF} << 52));
            case 1: return from_bits(sign);
            default: return from_bits(sign | (uint64_t{0x7FF} << 52) | (payload ? payload : 1));
            }
        }
        case 4: { // within a few units in the last place of a power of ten
            int k = static_cast<int>(rng_() % 632) - 323;
            int64_t step = static_cast<int64_t>(rng_() % 9) - 4;
            return from_bits(sign | (to_bits(pow10_nearest(k)) + static_cast<uint64_t>(step)));
        }
        case 5: { // k / 2^n: decimal expansions that end in a 5 (ties)
            uint64_t k = r >> (11 + rng_() % 50);
            int n = static_cast<int>(rng_() % 70);
            return std::ldexp(static_cast<double>(k | 1), -n) * (sign ? -1.0 : 1.0);
        }
        case 6: { // at the %f magnitude bound 10^(18 - P)
            int P = static_cast<int>(rng_() % 7);
            int64_t step = static_cast<int64_t>(rng_() % 7) - 3;
            return from_bits(sign | (to_bits(pow10_nearest(18 - P)) + static_cast<uint64_t>(step)));
        }
        case 7: { // short decimals such as 0.015, 2.5e-7
            char s[40];
            std::snprintf(s, sizeof s, "%s%llue%d", sign ? "-" : "", static_cast<unsigned long long>(r % 100000),
                          static_cast<int>(rng_() % 40) - 25);
            return std::strtod(s, nullptr);
        }
        default: { // random significand, moderate exponent (the %f range)
            uint64_t e = 1023 - 70 + rng_() % 140;
            return from_bits(sign | (e << 52) | (r & ((uint64_t{1} << 52) - 1)));
        }
        }
    }

  private:
    std::mt19937_64 rng_;
    uint64_t count_ = 0;
};

// x87 extended values: raw 80-bit patterns, moderate exponents, specials.
class long_double_source {
  public:
    explicit long_double_source(uint64_t seed) : rng_(seed) {}

    long double next()
    {
        uint64_t sig = rng_();
        uint32_t sign = (rng_() & 1) << 15;
        uint32_t exp;
        switch (count_++ % 6) {
        case 0: exp = static_cast<uint32_t>(rng_() & 0x7FFF); break; // anything, unnormals too
        case 1: exp = 0; if (rng_() & 1) sig >>= rng_() % 64; sig &= ~(uint64_t{1} << 63); break;
        case 2: exp = 0x7FFF; sig |= uint64_t{1} << 63; if (rng_() % 3 == 0) sig = uint64_t{1} << 63; break;
        default: exp = 16383 - 70 + static_cast<uint32_t>(rng_() % 140); sig |= uint64_t{1} << 63; break;
        }
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &sig, 8);
        uint16_t top = static_cast<uint16_t>(sign | exp);
        std::memcpy(bytes + 8, &top, 2);
        long double v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }

  private:
    std::mt19937_64 rng_;
    uint64_t count_ = 0;
};

inline std::string describe(double v)
{
    char s[64];
    std::snprintf(s, sizeof s, "%a (0x%016llx)", v, static_cast<unsigned long long>(to_bits(v)));
    return s;
}

inline std::string describe(long double v)
{
    char s[64];
    std::snprintf(s, sizeof s, "%La", v);
    return s;
}

} // namespace fmt64test
