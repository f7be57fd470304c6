// Whether the test runs under valgrind. Its emulated processor computes x87
// arithmetic in 64 bits rather than 80, keeps no floating-point exception
// flags and does not honour the rounding direction in every operation (nor
// does glibc's snprintf under it). Under it, tests still make every call (the
// memory checks are what valgrind is for) but leave out the comparisons of
// extended-precision values, exception flags and directed-rounding results.
#pragma once

#include <cfenv>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

namespace zebtest {

inline bool under_valgrind()
{
#ifdef RUNNING_ON_VALGRIND
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

// Results in this rounding direction can be compared: always natively,
// under valgrind only to nearest.
inline bool rounding_reproducible(int mode) { return mode == FE_TONEAREST || !under_valgrind(); }

}  // namespace zebtest
