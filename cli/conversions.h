// The one table of the library's conversions that parse, format, check and
// help all read: per type name its parsers (and for the decimal types their
// variants), its formatters and the C library functions that do the same
// job. A subcommand visits the rows with for_each_integer / for_each_float
// and handles them through templates over the row's C type, so adding a
// conversion is one row here.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "cli.h"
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

// ---- The rows ------------------------------------------------------------------

#define ZEB_CLI_DECIMAL(T, name, term, cnt, fterm, fcnt)                                              \
    integer_type<T>                                                                                  \
    {                                                                                                \
        name, 10, ZEB_CLI_DISPATCHED(term), ZEB_CLI_DISPATCHED(cnt),                                 \
        {ZEB_CLI_DISPATCHED(fterm), ZEB_CLI_DISPATCHED(fcnt)}                                         \
    }
#define ZEB_CLI_RADIX(T, name, radix, term, cnt)                                                      \
    integer_type<T> { name, radix, {ZEB_CLI_ENTRY(term)}, {ZEB_CLI_ENTRY(cnt)}, {} }

inline constexpr auto integer_types = std::make_tuple(
    ZEB_CLI_DECIMAL(int, "int32", __ZEB_string_to_int, __ZEB_str_to_i, __ZEB_int_to_string, __ZEB_i_to_str),
    ZEB_CLI_DECIMAL(unsigned int, "uint32", __ZEB_string_to_uint, __ZEB_str_to_u, __ZEB_uint_to_string,
                    __ZEB_u_to_str),
    ZEB_CLI_DECIMAL(long long, "int64", __ZEB_string_to_int64, __ZEB_str_to_ll, __ZEB_int64_to_string,
                    __ZEB_ll_to_str),
    ZEB_CLI_DECIMAL(unsigned long long, "uint64", __ZEB_string_to_uint64, __ZEB_str_to_ull,
                    __ZEB_uint64_to_string, __ZEB_ull_to_str),
    ZEB_CLI_RADIX(int, "oct-int32", 8, __ZEB_oct_string_to_int, __ZEB_oct_str_to_i),
    ZEB_CLI_RADIX(unsigned int, "oct-uint32", 8, __ZEB_oct_string_to_uint, __ZEB_oct_str_to_u),
    ZEB_CLI_RADIX(long long, "oct-int64", 8, __ZEB_oct_string_to_int64, __ZEB_oct_str_to_ll),
    ZEB_CLI_RADIX(unsigned long long, "oct-uint64", 8, __ZEB_oct_string_to_uint64, __ZEB_oct_str_to_ull),
    ZEB_CLI_RADIX(int, "hex-int32", 16, __ZEB_hex_string_to_int, __ZEB_hex_str_to_i),
    ZEB_CLI_RADIX(unsigned int, "hex-uint32", 16, __ZEB_hex_string_to_uint, __ZEB_hex_str_to_u),
    ZEB_CLI_RADIX(long long, "hex-int64", 16, __ZEB_hex_string_to_int64, __ZEB_hex_str_to_ll),
    ZEB_CLI_RADIX(unsigned long long, "hex-uint64", 16, __ZEB_hex_string_to_uint64, __ZEB_hex_str_to_ull));

#define ZEB_CLI_FLOAT(T, name, term, cnt, g, cg, modifier, digits)                                    \
    float_type<T>                                                                                    \
    {                                                                                                \
        name, ZEB_CLI_ENTRY(term), ZEB_CLI_ENTRY(cnt),                                               \
            {{ZEB_CLI_ENTRY(g), ZEB_CLI_ENTRY(g##_e), ZEB_CLI_ENTRY(g##_f)},                         \
             {ZEB_CLI_ENTRY(cg), ZEB_CLI_ENTRY(cg##_e), ZEB_CLI_ENTRY(cg##_f)}},                     \
            modifier, digits                                                                         \
    }

inline constexpr auto float_types = std::make_tuple(
    ZEB_CLI_FLOAT(float, "float", __ZEB_string_to_float, __ZEB_str_to_f, __ZEB_float_to_string, __ZEB_f_to_str,
                  "", 9),
    ZEB_CLI_FLOAT(double, "double", __ZEB_string_to_double, __ZEB_str_to_d, __ZEB_double_to_string,
                  __ZEB_d_to_str, "", 17),
    ZEB_CLI_FLOAT(long double, "long-double", __ZEB_string_to_long_double, __ZEB_str_to_ld,
                  __ZEB_long_double_to_string, __ZEB_ld_to_str, "L", 21));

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
