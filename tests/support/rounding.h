// The four rounding directions, for tests that repeat a check in each.
#pragma once

#include "valgrind.h"

#include <cfenv>

namespace zebtest {

struct rounding_mode {
    int mode;
    const char *name;
};

inline constexpr rounding_mode rounding_modes[] = {
    {FE_TONEAREST, "nearest"},
    {FE_UPWARD, "upward"},
    {FE_DOWNWARD, "downward"},
    {FE_TOWARDZERO, "toward-zero"},
};

// Sets a rounding direction for the lifetime of the object.
class scoped_rounding {
  public:
    explicit scoped_rounding(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
    ~scoped_rounding() { std::fesetround(saved_); }
    scoped_rounding(const scoped_rounding &) = delete;
    scoped_rounding &operator=(const scoped_rounding &) = delete;

  private:
    int saved_;
};

} // namespace zebtest
