// Every integer parser of the library, grouped by shape (result type and
// radix), and an independent reference parser written from the rules.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "integer/parse_entries.h"
#include "zebconv.h"

namespace zebtest {

inline bool machine_has_sse42_path()
{
    return __builtin_cpu_supports("sse2") && __builtin_cpu_supports("ssse3") &&
           __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2");
}

template <class R>
struct parser_variant {
    const char *name;
    R (*terminated)(const char *, char **);
    R (*counted)(const char *, size_t, char **);
    bool reports_erange; // stores ERANGE when the result saturates
};

// All variants of one shape that this processor can run. The dispatcher's
// errno behaviour is the one of the variant it picks here.
template <class R>
std::vector<parser_variant<R>> runnable(const parser_variant<R> &dispatcher, const parser_variant<R> &generic,
                                        const parser_variant<R> &entry_p, const parser_variant<R> &sse4)
{
    bool sse = machine_has_sse42_path();
    std::vector<parser_variant<R>> v{dispatcher, generic};
    v[0].reports_erange = sse;
    if (sse) {
        v.push_back(entry_p);
        v.push_back(sse4);
    }
    return v;
}

// The variants of one shape, from the library's lists of parsers: each
// row of the shape fills the terminated or the counted function of every
// variant (dispatcher, .A, .P, _sse4 for the decimal shapes; the single
// implementation for octal and hexadecimal).
template <class R, unsigned Radix>
struct shape {
    using result = R;
    static constexpr unsigned radix = Radix;
    static std::vector<parser_variant<R>> variants()
    {
        if constexpr (Radix == 10) {
            parser_variant<R> v[4] = {{"dispatcher", nullptr, nullptr, false},
                                      {".A", nullptr, nullptr, false},
                                      {".P", nullptr, nullptr, true},
                                      {"_sse4", nullptr, nullptr, true}};
#define ZEBTEST_DECIMAL(symbol, base, type, form, row_radix)                                            \
    if constexpr (std::is_same_v<R, type>) {                                                              \
        v[0].form = symbol;                                                                               \
        v[1].form = symbol##_A;                                                                           \
        v[2].form = symbol##_P;                                                                           \
        v[3].form = symbol##_sse4;                                                                        \
    }
            ZEB_DECIMAL_PARSERS(ZEBTEST_DECIMAL)
#undef ZEBTEST_DECIMAL
            return runnable(v[0], v[1], v[2], v[3]);
        } else {
            parser_variant<R> single{"single", nullptr, nullptr, false};
#define ZEBTEST_RADIX(symbol, base, type, form, row_radix)                                              \
    if constexpr (std::is_same_v<R, type> && Radix == row_radix)                                          \
        single.form = symbol;
            ZEB_RADIX_PARSERS(ZEBTEST_RADIX)
#undef ZEBTEST_RADIX
            return {single};
        }
    }
};

using dec_u32 = shape<unsigned int, 10>;
using dec_u64 = shape<unsigned long long, 10>;
using dec_i32 = shape<int, 10>;
using dec_i64 = shape<long long, 10>;
using oct_u32 = shape<unsigned int, 8>;
using oct_u64 = shape<unsigned long long, 8>;
using oct_i32 = shape<int, 8>;
using oct_i64 = shape<long long, 8>;
using hex_u32 = shape<unsigned int, 16>;
using hex_u64 = shape<unsigned long long, 16>;
using hex_i32 = shape<int, 16>;
using hex_i64 = shape<long long, 16>;

// ---- reference ---------------------------------------------------------------
// Straight from the rules: optional white space (terminated form only), one
// sign, then digits accumulated with a saturation flag; the saturation test
// asks whether v * radix + d would exceed the sign's largest magnitude.

inline int reference_digit(unsigned char c, unsigned radix)
{
    static const char digits[] = "0123456789abcdef";
    for (unsigned i = 0; i < radix; ++i)
        if (c == digits[i] || (i >= 10 && c == digits[i] - 'a' + 'A'))
            return int(i);
    return -1;
}

inline bool reference_space(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class R>
struct parse_outcome {
    R value;
    size_t end;     // offset of the end pointer
    bool saturated;
    bool operator==(const parse_outcome &) const = default;
};

// counted: the text is `count` bytes (NULs are ordinary non-digits);
// terminated: the text ends at its first NUL.
template <class R>
parse_outcome<R> reference_parse(const char *text, size_t count, bool counted, unsigned radix)
{
    using U = std::make_unsigned_t<R>;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    auto at = [&](size_t i) -> int { return counted ? (i < count ? s[i] : -1) : s[i]; };
    size_t i = 0;
    if (!counted)
        while (reference_space(s[i]))
            ++i;
    bool negative = false;
    if (at(i) == '-' || at(i) == '+')
        negative = at(i++) == '-';
    if (at(i) < 0 || reference_digit(static_cast<unsigned char>(at(i)), radix) < 0)
        return {R(0), 0, false};
    uint64_t limit = std::numeric_limits<U>::max();
    if (std::is_signed_v<R>)
        limit = negative ? uint64_t(std::numeric_limits<R>::max()) + 1 : uint64_t(std::numeric_limits<R>::max());
    uint64_t v = 0;
    bool saturated = false;
    for (; at(i) >= 0 && reference_digit(static_cast<unsigned char>(at(i)), radix) >= 0; ++i) {
        uint64_t d = uint64_t(reference_digit(static_cast<unsigned char>(at(i)), radix));
        if (!saturated && v > (limit - d) / radix)
            saturated = true;
        if (!saturated)
            v = v * radix + d;
    }
    R value;
    if (saturated)
        value = std::is_signed_v<R> && negative ? std::numeric_limits<R>::min() : std::numeric_limits<R>::max();
    else
        value = static_cast<R>(negative ? U(0) - U(v) : U(v));
    return {value, i, saturated};
}

// glibc's parser of the same type (long is 32 bits here).
template <class R>
R glibc_parse(const char *text, char **end, int base)
{
    if constexpr (std::is_same_v<R, unsigned int>)
        return static_cast<R>(std::strtoul(text, end, base));
    else if constexpr (std::is_same_v<R, int>)
        return static_cast<R>(std::strtol(text, end, base));
    else if constexpr (std::is_same_v<R, unsigned long long>)
        return std::strtoull(text, end, base);
    else
        return std::strtoll(text, end, base);
}

// One call of a variant, with errno cleared before it.
template <class R>
struct observed {
    parse_outcome<R> outcome;
    int error;
};

template <class R>
observed<R> call(const parser_variant<R> &v, const char *text, size_t count, bool counted)
{
    char *end = nullptr;
    errno = 0;
    R value = counted ? v.counted(text, count, &end) : v.terminated(text, &end);
    int error = errno;
    return {{value, size_t(end - text), false}, error};
}

// The errno a variant must leave after a parse whose reference outcome is
// given: ERANGE exactly when an SSE4.2 variant saturates, otherwise 0.
template <class R>
int expected_errno(const parser_variant<R> &v, const parse_outcome<R> &ref)
{
    return ref.saturated && v.reports_erange ? ERANGE : 0;
}

} // namespace zebtest
