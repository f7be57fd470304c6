// Floating-point formatting workloads: %g, %e and %f with a precision.
#include "data.h"
#include "kinds.h"
#include "zeb_weak.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#if ZEB_BENCH_HAVE_FMT
#include <fmt/compile.h>
#include <fmt/format.h>
#endif
#if ZEB_BENCH_HAVE_DOUBLE_CONVERSION
#include <double-conversion/double-conversion.h>
#endif

namespace zeb::bench {
namespace {

enum class conversion_style { g, e, f };

// F is a template argument, so each library function gets its own instantiation with a direct call
// inside, and the adapters for one T share a single signature whichever function they wrap.
template <class T, int (*F)(char *, size_t, int, T)>
int zeb_format(char *buffer, size_t size, int precision, T value)
{
    return F(buffer, size, precision, value);
}

// The format string is picked at compile time from S. A long double needs the L modifier; a float
// is widened to double, which is exact and is what a variadic call does to it anyway. The result
// is snprintf's: the full length of the text without its terminator, even if the buffer cut it
// short.
template <class T, conversion_style S>
int glibc_format(char *buffer, size_t size, int precision, T value)
{
    if constexpr (std::is_same_v<T, long double>) {
        return std::snprintf(buffer, size,
            S == conversion_style::g       ? "%.*Lg"
                : S == conversion_style::e ? "%.*Le"
                                           : "%.*Lf",
            precision, value);
    } else {
        return std::snprintf(buffer, size,
            S == conversion_style::g       ? "%.*g"
                : S == conversion_style::e ? "%.*e"
                                           : "%.*f",
            precision, static_cast<double>(value));
    }
}

#if ZEB_BENCH_HAVE_CHARCONV_FLOAT
template <class T, conversion_style S>
int charconv_format(char *buffer, size_t size, int precision, T value)
{
    constexpr std::chars_format format = S == conversion_style::g ? std::chars_format::general
        : S == conversion_style::e                                ? std::chars_format::scientific
                                                                  : std::chars_format::fixed;
    // to_chars writes no terminating null, so the length comes from the end pointer. If the text
    // does not fit, ptr is the end of the buffer and the result equals size.
    return static_cast<int>(std::to_chars(buffer, buffer + size, value, format, precision).ptr - buffer);
}
#endif

#if ZEB_BENCH_HAVE_FMT
template <class T, conversion_style S>
int fmt_format(char *buffer, size_t size, int precision, T value)
{
    // Each FMT_COMPILE string has a type of its own, so the choice must be made with if constexpr
    // for the lambda to have one return type. The inner braces take the precision from the second
    // argument, which is why value comes before precision in the calls below.
    constexpr auto format = [] {
        if constexpr (S == conversion_style::g)
            return FMT_COMPILE("{:.{}g}");
        else if constexpr (S == conversion_style::e)
            return FMT_COMPILE("{:.{}e}");
        else
            return FMT_COMPILE("{:.{}f}");
    }();
    if constexpr (std::is_same_v<T, long double>) {
        // {fmt} writes a long double's %f with every digit of its exact
        // value, hundreds for a small one, whatever the precision: bounded
        // by the buffer, the cross-check reports the difference.
        return static_cast<int>(fmt::format_to_n(buffer, size, format, value, precision).size);
    } else {
        // format_to is given no bound, so the buffer must have room for the longest text. For %f,
        // the magnitude limit set in add keeps the integer part to 15 digits.
        return static_cast<int>(fmt::format_to(buffer, format, value, precision) - buffer);
    }
}
#endif

#if ZEB_BENCH_HAVE_DOUBLE_CONVERSION
using double_conversion::DoubleToStringConverter;

// printf's layout: exponent sign and at least two exponent digits; %g keeps
// the fixed style for decimal exponents from -4 to precision - 1 and drops
// trailing zeros.
const DoubleToStringConverter dc_g(
    DoubleToStringConverter::EMIT_POSITIVE_EXPONENT_SIGN | DoubleToStringConverter::NO_TRAILING_ZERO, "inf", "nan", 'e',
    -4, 6, 4, 0, 2);
// Leaves out NO_TRAILING_ZERO because %e and %f keep their zeros: 3.5 with precision 2 is "3.50"
// in the fixed style.
const DoubleToStringConverter dc_ef(
    DoubleToStringConverter::EMIT_POSITIVE_EXPONENT_SIGN, "inf", "nan", 'e', -4, 6, 4, 0, 2);

// S selects exactly one of the three calls, and the other two are discarded at compile time. A
// float argument is widened to double by the call. The success flags of the conversions are
// ignored; ToFixed refuses values from 1e60 up, far above the 1e15 limit that add puts on %f
// inputs.
template <class T, conversion_style S>
int dc_format(char *buffer, size_t size, int precision, T value)
{
    double_conversion::StringBuilder builder(buffer, static_cast<int>(size));
    if constexpr (S == conversion_style::g)
        dc_g.ToPrecision(value, precision, &builder);
    if constexpr (S == conversion_style::e)
        dc_ef.ToExponential(value, precision, &builder);
    if constexpr (S == conversion_style::f)
        dc_ef.ToFixed(value, precision, &builder);
    // The position has to be read before Finalize, which writes the terminating null and ends the
    // builder's use.
    int length = builder.position();
    builder.Finalize();
    return length;
}
#endif

// zebconv's two forms of one style for one type.
template <class T, conversion_style S>
std::vector<contender<format_fn<T>>> zeb_entries();

// Defines zeb_entries for one type and style: the terminated form first, then the counted form,
// marked by in_form(true, ...). The function's name is used twice, as text for the report and as
// the template argument of the adapter, so the label cannot drift from the function called.
#define ZEB_PAIR(T, S, terminated, counted)                                                                            \
    template <>                                                                                                        \
    std::vector<contender<format_fn<T>>> zeb_entries<T, S>()                                                           \
    {                                                                                                                  \
        return {zeb(#terminated, variant_kind::entry, symbol(&terminated), &zeb_format<T, &terminated>),               \
            in_form(true, zeb(#counted, variant_kind::entry, symbol(&counted), &zeb_format<T, &counted>))};            \
    }
// One row for each type and style that add_float_format uses; float has %g only. Asking for a
// combination without a row does not build, because the primary template has no definition.
ZEB_PAIR(float, conversion_style::g, __ZEB_float_to_string, __ZEB_f_to_str)
ZEB_PAIR(double, conversion_style::g, __ZEB_double_to_string, __ZEB_d_to_str)
ZEB_PAIR(double, conversion_style::e, __ZEB_double_to_string_e, __ZEB_d_to_str_e)
ZEB_PAIR(double, conversion_style::f, __ZEB_double_to_string_f, __ZEB_d_to_str_f)
ZEB_PAIR(long double, conversion_style::g, __ZEB_long_double_to_string, __ZEB_ld_to_str)
ZEB_PAIR(long double, conversion_style::e, __ZEB_long_double_to_string_e, __ZEB_ld_to_str_e)
ZEB_PAIR(long double, conversion_style::f, __ZEB_long_double_to_string_f, __ZEB_ld_to_str_f)
#undef ZEB_PAIR

template <class T, conversion_style S>
std::vector<contender<format_fn<T>>> all_entries()
{
    // zebconv's entries come first, then glibc, then the optional libraries. The final true on the
    // snprintf entry makes it the reference the others are compared with, so a list needs it
    // whatever else was built in.
    std::vector<contender<format_fn<T>>> entries = zeb_entries<T, S>();
    entries.push_back(other("snprintf", library::glibc, &glibc_format<T, S>, true));
#if ZEB_BENCH_HAVE_CHARCONV_FLOAT
    entries.push_back(other("std::to_chars", library::charconv, &charconv_format<T, S>));
#endif
#if ZEB_BENCH_HAVE_FMT
    entries.push_back(other("fmt::format_to(FMT_COMPILE)", library::fmt, &fmt_format<T, S>));
#endif
#if ZEB_BENCH_HAVE_DOUBLE_CONVERSION
    // double-conversion has no long double conversion. The test has to be if constexpr so that
    // dc_format is not instantiated for that type.
    if constexpr (!std::is_same_v<T, long double>)
        entries.push_back(other("DoubleToStringConverter", library::double_conversion, &dc_format<T, S>));
#endif
    return entries;
}

// Values of one input class: "random" (uniformly random finite encodings)
// or "human" (short decimals as people write them, rounded to the type).
template <class T>
std::vector<T> make_values(const std::string &seed, bool human, double magnitude_limit, size_t count)
{
    seeded_random rng(seed);
    std::vector<T> values;
    // Values at or above the limit are dropped and drawn again, so the result has exactly count
    // items. Below 1e15, a little over half of the random doubles pass, since the exponents are
    // spread evenly.
    while (values.size() < count) {
        T value;
        if (human) {
            std::string text = human_decimal(rng);
            // The text is parsed directly into T, so it is rounded once. Going through double
            // first could round a float twice and would lose digits of a long double.
            if constexpr (std::is_same_v<T, float>)
                value = std::strtof(text.c_str(), nullptr);
            if constexpr (std::is_same_v<T, double>)
                value = std::strtod(text.c_str(), nullptr);
            if constexpr (std::is_same_v<T, long double>)
                value = std::strtold(text.c_str(), nullptr);
        } else {
            if constexpr (std::is_same_v<T, float>)
                value = random_float(rng);
            if constexpr (std::is_same_v<T, double>)
                value = random_double(rng);
            if constexpr (std::is_same_v<T, long double>)
                value = random_long_double(rng);
        }
        // The limit applies to the magnitude, so negative values count too. With HUGE_VAL, which
        // is infinity, each finite value passes.
        if (std::fabs(static_cast<long double>(value)) < magnitude_limit)
            values.push_back(value);
    }
    return values;
}

// Builds one workload: the id, title and group strings, the values and the list of contenders for
// one type, style, precision and input class. For %g with precision 17 on random values, the id
// ends in "/g17-random" and the title starts with "%.17g", with an L before the g for long double.
template <class T, conversion_style S>
void add(workload_list &out, const workload_config &config, int precision, bool human)
{
    const char style = S == conversion_style::g ? 'g' : S == conversion_style::e ? 'e' : 'f';
    const std::string conversion =
        std::string("%.") + std::to_string(precision) + (std::is_same_v<T, long double> ? "L" : "") + style;
    std::string id =
        std::string(type_name(T())) + "-format/" + style + std::to_string(precision) + (human ? "-human" : "-random");
    // The type's name may contain a space; dashes keep the id a single word.
    for (char &c : id)
        if (c == ' ')
            c = '-';
    // %f of large magnitudes is a long run of integer digits: |x| below
    // 1e15 (double) or 1e18 (long double).
    const int limit_exponent = std::is_same_v<T, long double> ? 18 : 15;
    // %g and %e switch to or always use an exponent, so their texts stay short and need no limit.
    double limit = S == conversion_style::f ? std::pow(10.0, limit_exponent) : HUGE_VAL;
    std::string title = conversion + ", " + (human ? "short decimals" : "random " + std::string(type_name(T())) + "s");
    if (S == conversion_style::f && !human)
        title += " below 1e" + std::to_string(limit_exponent);
    std::string group = std::string(type_name(T())) + " formatting";
    // The id is also the seed of the values, so renaming a workload changes its inputs, while
    // adding or reordering other workloads does not. The precision is stored once and handed to
    // the adapters on each call.
    out.push_back(std::make_unique<format_workload<T>>(
        id, group, title, make_values<T>(id, human, limit, config.items), all_entries<T, S>(), precision));
}

// Runs the same type, style and precision over both input classes, random values first, so that
// the two appear next to each other in the list.
template <class T, conversion_style S>
void add_both(workload_list &out, const workload_config &config, int precision)
{
    add<T, S>(out, config, precision, false);
    add<T, S>(out, config, precision, true);
}

} // namespace

// The order of these calls is the order of the workloads in the list. For %g, 6 is printf's
// default precision, and 9, 17 and 21 are enough digits to tell apart any two values of float,
// double and long double. Each style and type used here needs its ZEB_PAIR row.
void add_float_format(workload_list &out, const workload_config &config)
{
    add_both<double, conversion_style::g>(out, config, 6);
    add_both<double, conversion_style::g>(out, config, 17);
    add_both<double, conversion_style::e>(out, config, 6);
    add_both<double, conversion_style::e>(out, config, 15);
    add_both<double, conversion_style::f>(out, config, 2);
    add_both<double, conversion_style::f>(out, config, 6);
    add_both<float, conversion_style::g>(out, config, 6);
    add_both<float, conversion_style::g>(out, config, 9);
    add_both<long double, conversion_style::g>(out, config, 6);
    add_both<long double, conversion_style::g>(out, config, 18);
    add_both<long double, conversion_style::g>(out, config, 21);
    add_both<long double, conversion_style::e>(out, config, 6);
    add_both<long double, conversion_style::f>(out, config, 2);
    // A precision beyond the extended formatters' own digits: the request
    // goes to the C library, and the workload shows what the hand-over
    // costs on top of the C library's own time.
    add<long double, conversion_style::g>(out, config, 30, false);
}

} // namespace zeb::bench
