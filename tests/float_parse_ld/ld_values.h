// Helpers of the extended-precision parser tests: 80-bit patterns, the
// exception flags of a call, and a call wrapper that records errno.
#pragma once

#include <cerrno>
#include <cfenv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace zebtest {

// An x87 extended value as its 16-bit sign-and-exponent field and its
// significand, written 0x7FFE:FFFFFFFFFFFFFFFF.
struct x87_bits {
    std::uint16_t sign_exponent;
    std::uint64_t significand;
    bool operator==(const x87_bits &) const = default;
};

inline x87_bits bits_of(long double v)
{
    x87_bits b{};
    std::memcpy(&b.significand, &v, 8);
    std::memcpy(&b.sign_exponent, reinterpret_cast<const char *>(&v) + 8, 2);
    return b;
}

inline std::string to_string(x87_bits b)
{
    char out[32];
    std::snprintf(out, sizeof out, "%04X:%016" PRIX64, b.sign_exponent, b.significand);
    return out;
}

// What one conversion produced besides its value.
struct outcome {
    x87_bits value;
    bool erange;
    int flags; // FE_* raised by the call
};

// Runs `call` with clean flags and errno = 0.
template <class Call>
outcome observe(Call call)
{
    errno = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    long double v = call();
    outcome o{bits_of(v), errno == ERANGE, std::fetestexcept(FE_ALL_EXCEPT)};
    return o;
}

inline constexpr int fe_iu = FE_INEXACT | FE_UNDERFLOW;
inline constexpr int fe_io = FE_INEXACT | FE_OVERFLOW;

} // namespace zebtest
