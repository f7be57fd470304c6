// 64-bit remainders with the calling interface of the compiler runtime
// routines of the same names. The quotient comes from the runtime's
// __udivdi3; writing `a % b` here would call these very functions.
#include <cstdint>

#include "export.h"

extern "C" unsigned long long __udivdi3(unsigned long long n, unsigned long long d);

extern "C" ZEB_API unsigned long long __umoddi3(unsigned long long a, unsigned long long b)
{
    return a - __udivdi3(a, b) * b;
}

// Remainder of the division truncated toward zero: the sign of the dividend,
// whatever the divisor's sign.
extern "C" ZEB_API long long __moddi3(long long a, long long b)
{
    unsigned long long ua = a < 0 ? 0 - static_cast<unsigned long long>(a) : a;
    unsigned long long ub = b < 0 ? 0 - static_cast<unsigned long long>(b) : b;
    unsigned long long r = ua - __udivdi3(ua, ub) * ub;
    return static_cast<long long>(a < 0 ? 0 - r : r);
}
