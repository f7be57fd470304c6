// Every conversion of the library behind one signature per family, so that a
// test can run the same input through all of them: integer parsers (with the
// variants of the dispatched ones), integer formatters, floating-point
// parsers and floating-point formatters.
//
// The tables are expanded from the library's own entry lists, so a function
// added to a family is run here without being named again.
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

#include "float_format/entries.h"
#include "float_parse/entries.h"
#include "integer/format_entries.h"
#include "integer/parse_entries.h"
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

// The terminated and the counted parser of one result type and radix, from
// the rows of the library's entry lists (each list names every exported
// parser once; the two forms of a type are paired here).
template <unsigned Radix, class R> struct terminated_parser;
template <unsigned Radix, class R> struct counted_parser;

#define ZEBTEST_PARSER_SIDE(side, symbol, R, radix)                                                          \
    template <> struct side##_parser<radix, R> {                                                             \
        static constexpr auto fn = &symbol;                                                                  \
        static constexpr const char *name = #symbol;                                                         \
    };
#define ZEBTEST_PARSER_SIDE_DECIMAL(side, symbol, R, radix)                                                  \
    ZEBTEST_PARSER_SIDE(side, symbol, R, radix)                                                              \
    template <> struct side##_parser<radix, variant_tag<decimal_variant::generic, R>> {                      \
        static constexpr auto fn = &symbol##_A;                                                              \
    };                                                                                                       \
    template <> struct side##_parser<radix, variant_tag<decimal_variant::entry_p, R>> {                      \
        static constexpr auto fn = &symbol##_P;                                                              \
    };                                                                                                       \
    template <> struct side##_parser<radix, variant_tag<decimal_variant::sse4, R>> {                         \
        static constexpr auto fn = &symbol##_sse4;                                                           \
    };
#define ZEBTEST_DECIMAL_PARSER_SIDES(symbol, base, R, form, radix) ZEBTEST_PARSER_SIDE_DECIMAL(form, symbol, R, radix)
#define ZEBTEST_RADIX_PARSER_SIDES(symbol, base, R, form, radix) ZEBTEST_PARSER_SIDE(form, symbol, R, radix)

template <decimal_variant V, class R> struct variant_tag;

ZEB_DECIMAL_PARSERS(ZEBTEST_DECIMAL_PARSER_SIDES)
ZEB_RADIX_PARSERS(ZEBTEST_RADIX_PARSER_SIDES)

template <unsigned Radix, class R, decimal_variant V, class Key>
constexpr int_parser paired_parser(const char *name)
{
    return {name,
            Radix,
            sizeof(R) * 8,
            std::is_signed_v<R>,
            V,
            widen_terminated<terminated_parser<Radix, Key>::fn>,
            widen_counted<counted_parser<Radix, Key>::fn>};
}

// One entry per terminated row (its counted partner found by type and
// radix); the decimal rows also give their .A, .P and _sse4 entries.
#define ZEBTEST_DECIMAL_PARSER_ENTRIES_terminated(symbol, R, radix)                                          \
    paired_parser<radix, R, decimal_variant::dispatcher, R>(#symbol),                                        \
        paired_parser<radix, R, decimal_variant::generic, variant_tag<decimal_variant::generic, R>>(#symbol ".A"), \
        paired_parser<radix, R, decimal_variant::entry_p, variant_tag<decimal_variant::entry_p, R>>(#symbol ".P"), \
        paired_parser<radix, R, decimal_variant::sse4, variant_tag<decimal_variant::sse4, R>>(#symbol "_sse4"),
#define ZEBTEST_RADIX_PARSER_ENTRIES_terminated(symbol, R, radix)                                            \
    paired_parser<radix, R, decimal_variant::single, R>(#symbol),
#define ZEBTEST_DECIMAL_PARSER_ENTRIES_counted(symbol, R, radix)
#define ZEBTEST_RADIX_PARSER_ENTRIES_counted(symbol, R, radix)
#define ZEBTEST_DECIMAL_PARSER_ENTRIES(symbol, base, R, form, radix)                                         \
    ZEBTEST_DECIMAL_PARSER_ENTRIES_##form(symbol, R, radix)
#define ZEBTEST_RADIX_PARSER_ENTRIES(symbol, base, R, form, radix) ZEBTEST_RADIX_PARSER_ENTRIES_##form(symbol, R, radix)

// Every integer parser this processor can run (the SSE4.2 entries only where
// it has SSE4.2).
inline std::vector<int_parser> integer_parsers()
{
    const int_parser all[] = {ZEB_DECIMAL_PARSERS(ZEBTEST_DECIMAL_PARSER_ENTRIES)
                                  ZEB_RADIX_PARSERS(ZEBTEST_RADIX_PARSER_ENTRIES)};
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

#undef ZEBTEST_RADIX_PARSER_ENTRIES
#undef ZEBTEST_DECIMAL_PARSER_ENTRIES
#undef ZEBTEST_RADIX_PARSER_ENTRIES_counted
#undef ZEBTEST_DECIMAL_PARSER_ENTRIES_counted
#undef ZEBTEST_RADIX_PARSER_ENTRIES_terminated
#undef ZEBTEST_DECIMAL_PARSER_ENTRIES_terminated
#undef ZEBTEST_RADIX_PARSER_SIDES
#undef ZEBTEST_DECIMAL_PARSER_SIDES
#undef ZEBTEST_PARSER_SIDE_DECIMAL
#undef ZEBTEST_PARSER_SIDE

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

// The printf conversion of an integer type.
template <class T> constexpr const char *printf_conversion()
{
    if constexpr (sizeof(T) == 8)
        return std::is_signed_v<T> ? "%lld" : "%llu";
    else
        return std::is_signed_v<T> ? "%d" : "%u";
}

// Four entries per row of the library's list: the dispatcher, .A, .P, _sse4.
#define ZEBTEST_INT_FORMATTER(label, T, form, F, variant)                                                    \
    int_formatter{label, printf_conversion<T>(), ZEBTEST_FORM_IS_COUNTED_##form, decimal_variant::variant,    \
                  narrow_format<F, T>}
#define ZEBTEST_FORM_IS_COUNTED_terminated false
#define ZEBTEST_FORM_IS_COUNTED_counted true
#define ZEBTEST_DECIMAL_FORMATTER(F, base, T, form, is_signed, base32)                                       \
    ZEBTEST_INT_FORMATTER(#F, T, form, F, dispatcher), ZEBTEST_INT_FORMATTER(#F ".A", T, form, F##_A, generic), \
        ZEBTEST_INT_FORMATTER(#F ".P", T, form, F##_P, entry_p),                                             \
        ZEBTEST_INT_FORMATTER(#F "_sse4", T, form, F##_sse4, sse4),

inline std::vector<int_formatter> integer_formatters()
{
    const int_formatter all[] = {ZEB_INTEGER_FORMATTERS(ZEBTEST_DECIMAL_FORMATTER)};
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

template <class T> constexpr float_type float_type_of()
{
    if constexpr (sizeof(T) == sizeof(float))
        return float_type::binary32;
    else if constexpr (sizeof(T) == sizeof(double))
        return float_type::binary64;
    else
        return float_type::extended;
}

// One entry per terminated row of the library's list, with the counted
// parser of the same type.
template <class T> struct counted_float_parser;
#define ZEBTEST_FLOAT_PARSER_SIDE_counted(symbol, T)                                                         \
    template <> struct counted_float_parser<T> {                                                             \
        static constexpr auto fn = &symbol;                                                                  \
    };
#define ZEBTEST_FLOAT_PARSER_SIDE_terminated(symbol, T)
#define ZEBTEST_FLOAT_PARSER_SIDE(symbol, form, T, traits) ZEBTEST_FLOAT_PARSER_SIDE_##form(symbol, T)
ZEB_FLOAT_PARSE_ENTRIES(ZEBTEST_FLOAT_PARSER_SIDE)

#define ZEBTEST_FLOAT_PARSER_ENTRY_terminated(symbol, T)                                                     \
    {#T, float_type_of<T>(), widen_float_terminated<symbol>, widen_float_counted<counted_float_parser<T>::fn>},
#define ZEBTEST_FLOAT_PARSER_ENTRY_counted(symbol, T)
#define ZEBTEST_FLOAT_PARSER_ENTRY(symbol, form, T, traits) ZEBTEST_FLOAT_PARSER_ENTRY_##form(symbol, T)

inline constexpr float_parser float_parsers[] = {ZEB_FLOAT_PARSE_ENTRIES(ZEBTEST_FLOAT_PARSER_ENTRY)};

#undef ZEBTEST_FLOAT_PARSER_ENTRY
#undef ZEBTEST_FLOAT_PARSER_ENTRY_counted
#undef ZEBTEST_FLOAT_PARSER_ENTRY_terminated
#undef ZEBTEST_FLOAT_PARSER_SIDE
#undef ZEBTEST_FLOAT_PARSER_SIDE_terminated
#undef ZEBTEST_FLOAT_PARSER_SIDE_counted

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

#define ZEBTEST_FLOAT_FORMATTER(F, format, T, form, conversion)                                              \
    float_formatter{#F, float_type::format, #conversion[0], ZEBTEST_FORM_IS_COUNTED_##form, narrow_float_format<F, T>},

inline const float_formatter float_formatters[] = {ZEB_FLOAT_FORMAT_ENTRIES(ZEBTEST_FLOAT_FORMATTER)};
#undef ZEBTEST_FLOAT_FORMATTER
#undef ZEBTEST_FORM_IS_COUNTED_counted
#undef ZEBTEST_FORM_IS_COUNTED_terminated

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
