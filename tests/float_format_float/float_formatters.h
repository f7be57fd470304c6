// The six binary32 formatters as a table, and the C library's text of the
// same request as the reference.
#pragma once

#include <zebconv.h>

#include "support/rounding.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <cstdio>
#include <string>

namespace zebtest {

using float_formatter = int (*)(char *buffer, size_t size, int precision, float value);

struct formatter {
    const char *name;
    float_formatter fn;
    char conv;     // 'g', 'e' or 'f'
    bool counted;  // counted form (else terminated)
    int limit;     // largest precision served without the C library
};

inline constexpr formatter float_formatters[] = {
    {"__ZEB_float_to_string", __ZEB_float_to_string, 'g', false, 9},
    {"__ZEB_float_to_string_e", __ZEB_float_to_string_e, 'e', false, 8},
    {"__ZEB_float_to_string_f", __ZEB_float_to_string_f, 'f', false, 6},
    {"__ZEB_f_to_str", __ZEB_f_to_str, 'g', true, 9},
    {"__ZEB_f_to_str_e", __ZEB_f_to_str_e, 'e', true, 8},
    {"__ZEB_f_to_str_f", __ZEB_f_to_str_f, 'f', true, 6},
};

// The formatter of a conversion in one form.
inline const formatter &formatter_for(char conv, bool counted)
{
    for (const formatter &f : float_formatters)
        if (f.conv == conv && f.counted == counted)
            return f;
    __builtin_trap();
}

// glibc's text for "%.*<conv>" of the value widened to double (exact), in the
// current rounding direction.
inline std::string reference_text(char conv, int precision, float value)
{
    const char *format = conv == 'g' ? "%.*g" : conv == 'e' ? "%.*e" : "%.*f";
    char buffer[1200];
    int n = std::snprintf(buffer, sizeof buffer, format, precision, static_cast<double>(value));
    return std::string(buffer, static_cast<size_t>(n));
}

inline float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
inline std::uint32_t to_bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Compares one call against the reference with a buffer large enough for the
// whole text; returns an empty string when they agree, else a description.
inline std::string compare_with_reference(const formatter &f, int precision, float value)
{
    std::string want = reference_text(f.conv, precision, value);
    char buffer[1200];
    std::fill(buffer, buffer + sizeof buffer, '\x5A');
    int got = f.fn(buffer, sizeof buffer - 1, precision, value);
    bool ok = got == static_cast<int>(want.size()) && want.compare(0, want.size(), buffer, want.size()) == 0 &&
              buffer[want.size()] == '\0' && buffer[want.size() + 1] == '\x5A';
    if (ok)
        return {};
    char head[96];
    std::snprintf(head, sizeof head, "%s(P=%d, 0x%08X = %.9g): ", f.name, precision,
                  static_cast<unsigned>(to_bits(value)), static_cast<double>(value));
    size_t n = got >= 0 && got < static_cast<int>(sizeof buffer) ? static_cast<size_t>(got) : 0;
    return head + std::string("got \"") + std::string(buffer, n) + "\" (" + std::to_string(got) + "), want \"" +
           want + "\"";
}

// gtest prints a rounding direction parameter by its name.
inline void PrintTo(const rounding_mode &m, std::ostream *os) { *os << m.name; }

// Test-name suffix for a rounding direction parameter (letters only).
template <class Info>
std::string mode_test_name(const Info &info)
{
    std::string name;
    for (const char *c = info.param.name; *c; ++c)
        if (*c != '-')
            name += *c;
    return name;
}

} // namespace zebtest
