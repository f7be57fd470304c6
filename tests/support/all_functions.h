// Every conversion of the library behind one signature per family, so that a
// test can run the same input through all of them: integer parsers (with the
// variants of the dispatched ones), integer formatters, floating-point
// parsers and floating-point formatters.
//
// Results are widened: integer results to 64 bits (signed ones sign-extended),
// floating-point results to long double (exact for float and double).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "valgrind.h"
#include "zebconv.h"

namespace zebtest {

// The processor runs the SSE4.2 variants (cpuid as the program sees it; under
// valgrind the emulated processor reports no SSE4.1/4.2).
inline bool cpu_runs_sse42()
{
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2");
}

// Which code a decimal entry point runs: the dispatcher picks one of the two.
enum class decimal_variant { dispatcher, generic, entry_p, sse4, single };

inline bool needs_sse42(decimal_variant v) { return v == decimal_variant::entry_p || v == decimal_variant::sse4; }

// True when the call runs the SSE4.2 code, which may read whole blocks inside
// the count and stores ERANGE when it saturates.
inline bool runs_sse42_code(decimal_variant v)
{
    return needs_sse42(v) || (v == decimal_variant::dispatcher && cpu_runs_sse42());
}

// ---- integer parsers -----------------------------------------------------------

struct int_parser {
    const char *name;
    unsigned radix;
    unsigned bits;
    bool is_signed;
    decimal_variant variant;
    unsigned long long (*terminated)(const char *, char **);
    unsigned long long (*counted)(const char *, size_t, char **);

    // The saturated result for a numeral with or without "-", widened.
    unsigned long long saturated(bool negative) const
    {
        unsigned long long all = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
        if (!is_signed)
            return all;
        unsigned long long max = all >> 1;
        if (!negative)
            return max;
        return bits == 64 ? max + 1 : ~max; // the minimum, sign-extended
    }
};

template <auto F>
unsigned long long widen_terminated(const char *text, char **end)
{
    return static_cast<unsigned long long>(F(text, end));
}
template <auto F>
unsigned long long widen_counted(const char *text, size_t count, char **end)
{
    return static_cast<unsigned long long>(F(text, count, end));
}

#define ZEBTEST_INT_PARSER(label, radix, R, term, cnt, variant)                                              \
    int_parser{label, radix, sizeof(R) * 8, std::is_signed_v<R>, decimal_variant::variant,                   \
               widen_terminated<term>, widen_counted<cnt>}
#define ZEBTEST_DECIMAL_PARSER(R, term, cnt)                                                                 \
    ZEBTEST_INT_PARSER(#term, 10, R, term, cnt, dispatcher),                                                 \
        ZEBTEST_INT_PARSER(#term ".A", 10, R, term##_A, cnt##_A, generic),                                   \
        ZEBTEST_INT_PARSER(#term ".P", 10, R, term##_P, cnt##_P, entry_p),                                   \
        ZEBTEST_INT_PARSER(#term "_sse4", 10, R, term##_sse4, cnt##_sse4, sse4)
#define ZEBTEST_RADIX_PARSER(radix, R, term, cnt) ZEBTEST_INT_PARSER(#term, radix, R, term, cnt, single)

// Every integer parser this processor can run (the SSE4.2 entries only where
// it has SSE4.2).
inline std::vector<int_parser> integer_parsers()
{
    const int_parser all[] = {
        ZEBTEST_DECIMAL_PARSER(unsigned int, __ZEB_string_to_uint, __ZEB_str_to_u),
        ZEBTEST_DECIMAL_PARSER(unsigned long long, __ZEB_string_to_uint64, __ZEB_str_to_ull),
        ZEBTEST_DECIMAL_PARSER(int, __ZEB_string_to_int, __ZEB_str_to_i),
        ZEBTEST_DECIMAL_PARSER(long long, __ZEB_string_to_int64, __ZEB_str_to_ll),
        ZEBTEST_RADIX_PARSER(8, unsigned int, __ZEB_oct_string_to_uint, __ZEB_oct_str_to_u),
        ZEBTEST_RADIX_PARSER(8, unsigned long long, __ZEB_oct_string_to_uint64, __ZEB_oct_str_to_ull),
        ZEBTEST_RADIX_PARSER(8, int, __ZEB_oct_string_to_int, __ZEB_oct_str_to_i),
        ZEBTEST_RADIX_PARSER(8, long long, __ZEB_oct_string_to_int64, __ZEB_oct_str_to_ll),
        ZEBTEST_RADIX_PARSER(16, unsigned int, __ZEB_hex_string_to_uint, __ZEB_hex_str_to_u),
        ZEBTEST_RADIX_PARSER(16, unsigned long long, __ZEB_hex_string_to_uint64, __ZEB_hex_str_to_ull),
        ZEBTEST_RADIX_PARSER(16, int, __ZEB_hex_string_to_int, __ZEB_hex_str_to_i),
        ZEBTEST_RADIX_PARSER(16, long long, __ZEB_hex_string_to_int64, __ZEB_hex_str_to_ll),
    };
    std::vector<int_parser> out;
    for (const int_parser &p : all)
        if (!needs_sse42(p.variant) || cpu_runs_sse42())
            out.push_back(p);
    return out;
}
// One call with errno cleared before it: value, end offset, errno after it.
struct int_outcome {
    unsigned long long value;
    size_t end;
    int error;
    bool operator==(const int_outcome &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const int_outcome &r)
{
    return os << "{value " << r.value << ", end " << r.end << ", errno " << r.error << "}";
}

inline int_outcome run_terminated(const int_parser &p, const char *text)
{
    char *end = nullptr;
    errno = 0;
    unsigned long long v = p.terminated(text, &end);
    return {v, static_cast<size_t>(end - text), errno};
}

inline int_outcome run_counted(const int_parser &p, const char *text, size_t count)
{
    char *end = nullptr;
    errno = 0;
    unsigned long long v = p.counted(text, count, &end);
    return {v, static_cast<size_t>(end - text), errno};
}

#undef ZEBTEST_RADIX_PARSER
#undef ZEBTEST_DECIMAL_PARSER
#undef ZEBTEST_INT_PARSER

// ---- integer formatters ----------------------------------------------------------

struct int_formatter {
    const char *name;
    const char *conversion; // the printf conversion of the value type
    bool counted;
    decimal_variant variant;
    int (*fn)(char *, size_t, unsigned long long); // value truncated to the type
};

template <auto F, class T>
int narrow_format(char *buffer, size_t size, unsigned long long value)
{
    return F(buffer, size, static_cast<T>(value));
}

#define ZEBTEST_INT_FORMATTER(label, T, conv, counted, F, variant)                                           \
    int_formatter{label, conv, counted, decimal_variant::variant, narrow_format<F, T>}
#define ZEBTEST_DECIMAL_FORMATTER(T, conv, counted, F)                                                       \
    ZEBTEST_INT_FORMATTER(#F, T, conv, counted, F, dispatcher),                                              \
        ZEBTEST_INT_FORMATTER(#F ".A", T, conv, counted, F##_A, generic),                                    \
        ZEBTEST_INT_FORMATTER(#F ".P", T, conv, counted, F##_P, entry_p),                                    \
        ZEBTEST_INT_FORMATTER(#F "_sse4", T, conv, counted, F##_sse4, sse4)

inline std::vector<int_formatter> integer_formatters()
{
    const int_formatter all[] = {
        ZEBTEST_DECIMAL_FORMATTER(int, "%d", false, __ZEB_int_to_string),
        ZEBTEST_DECIMAL_FORMATTER(unsigned int, "%u", false, __ZEB_uint_to_string),
        ZEBTEST_DECIMAL_FORMATTER(long long, "%lld", false, __ZEB_int64_to_string),
        ZEBTEST_DECIMAL_FORMATTER(unsigned long long, "%llu", false, __ZEB_uint64_to_string),
        ZEBTEST_DECIMAL_FORMATTER(int, "%d", true, __ZEB_i_to_str),
        ZEBTEST_DECIMAL_FORMATTER(unsigned int, "%u", true, __ZEB_u_to_str),
        ZEBTEST_DECIMAL_FORMATTER(long long, "%lld", true, __ZEB_ll_to_str),
        ZEBTEST_DECIMAL_FORMATTER(unsigned long long, "%llu", true, __ZEB_ull_to_str),
    };
    std::vector<int_formatter> out;
    for (const int_formatter &f : all)
        if (!needs_sse42(f.variant) || cpu_runs_sse42())
            out.push_back(f);
    return out;
}
#undef ZEBTEST_DECIMAL_FORMATTER
#undef ZEBTEST_INT_FORMATTER

// ---- floating-point parsers --------------------------------------------------------

enum class float_type { binary32, binary64, extended };

struct float_parser {
    const char *name;
    float_type type;
    long double (*terminated)(const char *, char **);
    long double (*counted)(const char *, int, int, char **);
};

template <auto F>
long double widen_float_terminated(const char *text, char **end)
{
    return F(text, end);
}
template <auto F>
long double widen_float_counted(const char *digits, int length, int exponent, char **end)
{
    return F(digits, length, exponent, end);
}

inline constexpr float_parser float_parsers[] = {
    {"float", float_type::binary32, widen_float_terminated<__ZEB_string_to_float>,
     widen_float_counted<__ZEB_str_to_f>},
    {"double", float_type::binary64, widen_float_terminated<__ZEB_string_to_double>,
     widen_float_counted<__ZEB_str_to_d>},
    {"long double", float_type::extended, widen_float_terminated<__ZEB_string_to_long_double>,
     widen_float_counted<__ZEB_str_to_ld>},
};

// ---- floating-point formatters ----------------------------------------------------

struct float_formatter {
    const char *name;
    float_type type;
    char conversion; // 'g', 'e' or 'f'
    bool counted;
    int (*fn)(char *, size_t, int, long double); // value rounded to the type first
};

template <auto F, class T>
int narrow_float_format(char *buffer, size_t size, int precision, long double value)
{
    return F(buffer, size, precision, static_cast<T>(value));
}

#define ZEBTEST_FLOAT_FORMATTER(F, T, type, conv, counted)                                                   \
    float_formatter{#F, float_type::type, conv, counted, narrow_float_format<F, T>}
#define ZEBTEST_FLOAT_FORMATTERS(T, type, term, cnt)                                                         \
    ZEBTEST_FLOAT_FORMATTER(term, T, type, 'g', false), ZEBTEST_FLOAT_FORMATTER(term##_e, T, type, 'e', false), \
        ZEBTEST_FLOAT_FORMATTER(term##_f, T, type, 'f', false), ZEBTEST_FLOAT_FORMATTER(cnt, T, type, 'g', true), \
        ZEBTEST_FLOAT_FORMATTER(cnt##_e, T, type, 'e', true), ZEBTEST_FLOAT_FORMATTER(cnt##_f, T, type, 'f', true)

inline const float_formatter float_formatters[] = {
    ZEBTEST_FLOAT_FORMATTERS(float, binary32, __ZEB_float_to_string, __ZEB_f_to_str),
    ZEBTEST_FLOAT_FORMATTERS(double, binary64, __ZEB_double_to_string, __ZEB_d_to_str),
    ZEBTEST_FLOAT_FORMATTERS(long double, extended, __ZEB_long_double_to_string, __ZEB_ld_to_str),
};
#undef ZEBTEST_FLOAT_FORMATTERS
#undef ZEBTEST_FLOAT_FORMATTER

// Whether results of this type can be checked exactly here.
inline bool exact_values(float_type type) { return type != float_type::extended || !under_valgrind(); }

// The value as the formatter's type sees it.
inline long double rounded_to(float_type type, long double value)
{
    switch (type) {
    case float_type::binary32: return static_cast<float>(value);
    case float_type::binary64: return static_cast<double>(value);
    default: return value;
    }
}

// glibc's complete text of the same request (size 0 asks for the length;
// the result is snprintf's, -1 when it fails).
inline int c_library_format(const float_formatter &f, char *buffer, size_t size, int precision, long double value)
{
    char format[8] = {'%', '.', '*', 0, 0, 0};
    if (f.type == float_type::extended) {
        format[3] = 'L';
        format[4] = f.conversion;
        return std::snprintf(buffer, size, format, precision, value);
    }
    format[3] = f.conversion;
    return std::snprintf(buffer, size, format, precision, static_cast<double>(rounded_to(f.type, value)));
}

} // namespace zebtest
