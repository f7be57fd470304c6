// The one table of the library's conversions that parse, format, check and
// help all read: per type name its parsers (and for the decimal types their
// variants), its formatters and the C library functions that do the same
// job, taken from the library's lists of entry points. A subcommand visits
// the rows with for_each_integer / for_each_float and handles them through
// templates over the row's C type, so a new conversion is one row in its
// family's list (and one type here if its C type is new).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "cli.h"
#include "float_format/entries.h"
#include "float_parse/entries.h"
#include "integer/format_entries.h"
#include "integer/parse_entries.h"
#include "zebconv.h"

namespace zeb::cli {

// An entry point and its symbol name, for reports ("__ZEB_str_to_ull.A").
template <class F>
struct entry {
    F fn = nullptr;
    const char *symbol = "";
    explicit operator bool() const { return fn != nullptr; }
};

#define ZEB_CLI_ENTRY(f) {f, #f}
// A dispatched function F: the dispatcher, F.A and F_sse4 (F.P only calls
// F_sse4, so it adds nothing to show or to check).
#define ZEB_CLI_DISPATCHED(f) {{f, #f}, {f##_A, #f ".A"}, {f##_sse4, #f "_sse4"}}

// Index into the variant arrays below.
enum variant { dispatch = 0, generic = 1, sse4 = 2 };
constexpr const char *variant_names[3] = {"dispatch", "generic", "sse4"};

// Index of the two API forms.
enum form { terminated = 0, counted = 1 };

template <class T>
struct integer_type {
    using value_type = T;
    using parse_terminated = T (*)(const char *, char **);
    using parse_counted = T (*)(const char *, size_t, char **);
    using formatter = int (*)(char *, size_t, T);

    const char *name; // "int32", "oct-uint64"
    int radix;
    // [variant]; only [dispatch] is set for the octal and hexadecimal
    // parsers, which have one implementation.
    entry<parse_terminated> parse[3];
    entry<parse_counted> parse_n[3];
    // [form][variant]; only for the decimal types.
    entry<formatter> format[2][3];

    bool dispatched() const { return radix == 10; }
};

template <class T>
struct float_type {
    using value_type = T;
    using formatter = int (*)(char *, size_t, int, T);

    const char *name; // "float", "double", "long-double"
    entry<T (*)(const char *, char **)> parse;
    entry<T (*)(const char *, int, int, char **)> parse_n;
    entry<formatter> format[2][3]; // [form][%g, %e, %f]
    const char *length_modifier;   // for snprintf: "" or "L"
    int round_trip_digits;         // %.*g digits that read back exactly
};

constexpr char conversion_letters[3] = {'g', 'e', 'f'};

// ---- The entry points, from the library's lists ---------------------------------

// One specialisation per row of the library's lists of entry points, keyed
// by what the rows below ask for: `at` holds the dispatcher, F.A and F_sse4
// of a dispatched function F, the function alone otherwise.
template <class T, int radix, form F>
struct integer_parser;
template <class T, form F>
struct integer_formatter;
template <class T, form F>
struct float_parser;
template <class T, form F, char conversion>
struct float_formatter;

#define ZEB_CLI_KEYED(kind, entries, symbol, ...)                                                      \
    template <>                                                                                      \
    struct kind<__VA_ARGS__> {                                                                       \
        static constexpr entry<decltype(&symbol)> at[] = entries(symbol);                            \
    };
#define ZEB_CLI_SINGLE(f) {ZEB_CLI_ENTRY(f)}
#define ZEB_CLI_DECIMAL_PARSER(symbol, base, type, form, radix)                                        \
    ZEB_CLI_KEYED(integer_parser, ZEB_CLI_DISPATCHED, symbol, type, radix, form)
#define ZEB_CLI_RADIX_PARSER(symbol, base, type, form, radix)                                          \
    ZEB_CLI_KEYED(integer_parser, ZEB_CLI_SINGLE, symbol, type, radix, form)
#define ZEB_CLI_INTEGER_FORMATTER(symbol, base, type, form, is_signed, base32)                         \
    ZEB_CLI_KEYED(integer_formatter, ZEB_CLI_DISPATCHED, symbol, type, form)
#define ZEB_CLI_FLOAT_PARSER(symbol, form, type, format)                                               \
    ZEB_CLI_KEYED(float_parser, ZEB_CLI_SINGLE, symbol, type, form)
#define ZEB_CLI_FLOAT_FORMATTER(symbol, format, type, form, conversion)                                \
    ZEB_CLI_KEYED(float_formatter, ZEB_CLI_SINGLE, symbol, type, form, #conversion[0])

ZEB_DECIMAL_PARSERS(ZEB_CLI_DECIMAL_PARSER)
ZEB_RADIX_PARSERS(ZEB_CLI_RADIX_PARSER)
ZEB_INTEGER_FORMATTERS(ZEB_CLI_INTEGER_FORMATTER)
ZEB_FLOAT_PARSE_ENTRIES(ZEB_CLI_FLOAT_PARSER)
ZEB_FLOAT_FORMAT_ENTRIES(ZEB_CLI_FLOAT_FORMATTER)

// ---- The rows ------------------------------------------------------------------

template <class T>
constexpr integer_type<T> decimal_type(const char *name)
{
    using term = integer_parser<T, 10, terminated>;
    using cnt = integer_parser<T, 10, counted>;
    using fterm = integer_formatter<T, terminated>;
    using fcnt = integer_formatter<T, counted>;
    return {name,
            10,
            {term::at[0], term::at[1], term::at[2]},
            {cnt::at[0], cnt::at[1], cnt::at[2]},
            {{fterm::at[0], fterm::at[1], fterm::at[2]}, {fcnt::at[0], fcnt::at[1], fcnt::at[2]}}};
}

template <class T, int radix>
constexpr integer_type<T> radix_type(const char *name)
{
    return {name, radix, {integer_parser<T, radix, terminated>::at[0]}, {integer_parser<T, radix, counted>::at[0]}, {}};
}

inline constexpr auto integer_types = std::make_tuple(
    decimal_type<int>("int32"), decimal_type<unsigned int>("uint32"), decimal_type<long long>("int64"),
    decimal_type<unsigned long long>("uint64"), radix_type<int, 8>("oct-int32"),
    radix_type<unsigned int, 8>("oct-uint32"), radix_type<long long, 8>("oct-int64"),
    radix_type<unsigned long long, 8>("oct-uint64"), radix_type<int, 16>("hex-int32"),
    radix_type<unsigned int, 16>("hex-uint32"), radix_type<long long, 16>("hex-int64"),
    radix_type<unsigned long long, 16>("hex-uint64"));

template <class T>
constexpr float_type<T> float_row(const char *name, const char *length_modifier, int round_trip_digits)
{
    using term = float_parser<T, terminated>;
    using cnt = float_parser<T, counted>;
    return {name,
            term::at[0],
            cnt::at[0],
            {{float_formatter<T, terminated, 'g'>::at[0], float_formatter<T, terminated, 'e'>::at[0],
              float_formatter<T, terminated, 'f'>::at[0]},
             {float_formatter<T, counted, 'g'>::at[0], float_formatter<T, counted, 'e'>::at[0],
              float_formatter<T, counted, 'f'>::at[0]}},
            length_modifier,
            round_trip_digits};
}

inline constexpr auto float_types = std::make_tuple(float_row<float>("float", "", 9),
                                                    float_row<double>("double", "", 17),
                                                    float_row<long double>("long-double", "L", 21));

template <class Visit>
void for_each_integer(Visit &&visit)
{
    std::apply([&](const auto &...row) { (visit(row), ...); }, integer_types);
}

template <class Visit>
void for_each_float(Visit &&visit)
{
    std::apply([&](const auto &...row) { (visit(row), ...); }, float_types);
}

// --variant of a type: dispatch when absent; bad_argument for an unknown
// name or for a type without variants, cannot_run for sse4 on a processor
// the dispatchers would not send there.
variant variant_argument(const arguments &a, const char *type, bool dispatched);

// The type names of a family, space-separated, for help and error messages.
std::string integer_type_names(bool decimal_only = false);
std::string float_type_names();

// The TYPE after a verb ("parse int64 ..."): args[0], or bad_argument when
// it is missing or is an option (the type comes first). `integer_types`:
// the names of the integer types the verb takes.
const std::string &type_argument(const std::vector<std::string> &args, const std::string &integer_types);

// Runs on_integer(row) or on_float(row) for the row named by args[0] and
// returns its status; bad_argument when no row has that name.
template <class OnInteger, class OnFloat>
int with_type(const std::vector<std::string> &args, const char *verb, bool decimal_only, OnInteger &&on_integer,
              OnFloat &&on_float)
{
    std::string integers = integer_type_names(decimal_only);
    const std::string &type = type_argument(args, integers);
    int status = -1;
    for_each_integer([&](const auto &t) {
        if (type == t.name)
            status = on_integer(t);
    });
    for_each_float([&](const auto &t) {
        if (type == t.name)
            status = on_float(t);
    });
    if (status < 0)
        throw bad_argument(std::string(verb) + ": \"" + escape(type) + "\" is not a type (" + integers + " " +
                           float_type_names() + ")");
    return status;
}

// ---- The C library's counterparts ---------------------------------------------

// strtoul / strtol / strtoull / strtoll for T (unsigned long is 32 bits on
// this platform, so it matches unsigned int exactly).
template <class T>
T c_parse(const char *text, char **end, int radix)
{
    if constexpr (std::is_same_v<T, unsigned int>)
        return static_cast<T>(std::strtoul(text, end, radix));
    else if constexpr (std::is_same_v<T, int>)
        return static_cast<T>(std::strtol(text, end, radix));
    else if constexpr (std::is_same_v<T, unsigned long long>)
        return std::strtoull(text, end, radix);
    else
        return std::strtoll(text, end, radix);
}

template <class T>
T c_parse(const char *text, char **end)
{
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, end);
    else if constexpr (std::is_same_v<T, double>)
        return std::strtod(text, end);
    else
        return std::strtold(text, end);
}

// The printf conversion of an integer type.
template <class T>
constexpr const char *c_integer_format()
{
    if constexpr (sizeof(T) == 8)
        return std::is_signed_v<T> ? "%lld" : "%llu";
    else
        return std::is_signed_v<T> ? "%d" : "%u";
}

} // namespace zeb::cli
