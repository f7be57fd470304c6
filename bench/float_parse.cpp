// Floating-point parsing workloads: texts and the counted digits-and-exponent
// form, to float, double and long double.
#include "data.h"
#include "kinds.h"
#include "zeb_weak.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#if ZEB_BENCH_HAVE_FAST_FLOAT
#include <fast_float/fast_float.h>
#endif
#if ZEB_BENCH_HAVE_DOUBLE_CONVERSION
#include <double-conversion/double-conversion.h>
#endif

namespace zeb::bench {
namespace {

// The contenders other than zebconv read the counted form's number as text.
const char *text_of(const text_item &item) { return item.text; }
const char *text_of(const counted_item &item) { return item.text; }
size_t length_of(const text_item &item) { return item.length; }
// In a counted item, length is the number of digits alone, so the text contenders must use
// text_length: "12345e-11" has 9 characters but only 5 digits.
size_t length_of(const counted_item &item) { return item.text_length; }

// Passes no length: the function stops at the first character that cannot continue the number,
// which relies on the terminator after each text.
template <class T, T (*F)(const char *, char **)>
T zeb_text(const text_item &item, char **end)
{
    return F(item.text, end);
}

// Hands over digits and exponent separately, so the library sees neither a sign, a point nor an
// "e". The value is the digits read as an integer times ten to the exponent: 12345 and -11 mean
// 1.2345e-7.
template <class T, T (*F)(const char *, int, int, char **)>
T zeb_counted(const counted_item &item, char **end)
{
    return F(item.digits, item.length, item.exponent, end);
}

// Each type uses its own function, so the decimal is rounded once, straight to T. As the
// reference, a result rounded first to double and then to float would count correct contenders as
// wrong. The item type matters only through text_of, which finds the text in either kind.
template <class T, class Item>
T glibc_parse(const Item &item, char **end)
{
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text_of(item), end);
    if constexpr (std::is_same_v<T, double>)
        return std::strtod(text_of(item), end);
    if constexpr (std::is_same_v<T, long double>)
        return std::strtold(text_of(item), end);
}

// std::from_chars and fast_float::from_chars share one shape; Library
// names which one.
template <class T, class Item, class Library>
T from_chars_parse(const Item &item, char **end)
{
    // from_chars may leave the value untouched when it fails, so it starts at 0 to stay defined.
    // The error code is not looked at; the returned value and the end pointer are what the caller
    // gets.
    T value = 0;
    *end = const_cast<char *>(Library::parse(text_of(item), text_of(item) + length_of(item), value).ptr);
    return value;
}

#if ZEB_BENCH_HAVE_CHARCONV_FLOAT
// from_chars is an overload set and cannot be a template argument itself. Wrapping it in a type
// with a static parse lets from_chars_parse take the library as a parameter, with the call still
// resolved at compile time.
struct std_charconv {
    template <class T>
    static std::from_chars_result parse(const char *first, const char *last, T &value)
    {
        return std::from_chars(first, last, value);
    }
};
#endif

#if ZEB_BENCH_HAVE_FAST_FLOAT
// The result type differs from the standard one, but it has the same ptr member, which is the part
// from_chars_parse reads.
struct fast_float_library {
    template <class T>
    static fast_float::from_chars_result parse(const char *first, const char *last, T &value)
    {
        return fast_float::from_chars(first, last, value);
    }
};
#endif

#if ZEB_BENCH_HAVE_DOUBLE_CONVERSION
// Without flags, no junk is allowed after the number, so the converter must be given the exact
// length of the numeral. One shared constant object serves both types, which keeps its
// construction out of the timed calls.
const double_conversion::StringToDoubleConverter dc_parser(
    double_conversion::StringToDoubleConverter::NO_FLAGS, 0.0, 0.0, "inf", "nan");

template <class T, class Item>
T dc_parse(const Item &item, char **end)
{
    // The converter reports how many characters it consumed instead of an end pointer. Adding that
    // count to the start gives the same kind of end as strtod, and a rejected text has a count of
    // 0, so the end is then the start.
    int used = 0;
    T value;
    if constexpr (std::is_same_v<T, float>)
        value = dc_parser.StringToFloat(text_of(item), static_cast<int>(length_of(item)), &used);
    else
        value = dc_parser.StringToDouble(text_of(item), static_cast<int>(length_of(item)), &used);
    *end = const_cast<char *>(text_of(item)) + used;
    return value;
}
#endif

// Has no general definition: the macros below specialize it for each pair of type and item kind,
// and a pair without a row does not build.
template <class T, class Item>
std::vector<contender<parse_fn<T, Item>>> zeb_entries();

// The text form has one entry per type, and the stringized name serves as its label.
#define ZEB_TEXT(T, name)                                                                                              \
    template <>                                                                                                        \
    std::vector<contender<parse_fn<T, text_item>>> zeb_entries<T, text_item>()                                         \
    {                                                                                                                  \
        return {zeb(#name, variant_kind::entry, symbol(&name), &zeb_text<T, &name>)};                                  \
    }
// Same as ZEB_TEXT for counted items, with the entry marked as the counted form and called through
// zeb_counted.
#define ZEB_COUNTED(T, name)                                                                                           \
    template <>                                                                                                        \
    std::vector<contender<parse_fn<T, counted_item>>> zeb_entries<T, counted_item>()                                   \
    {                                                                                                                  \
        return {in_form(true, zeb(#name, variant_kind::entry, symbol(&name), &zeb_counted<T, &name>))};               \
    }
ZEB_TEXT(float, __ZEB_string_to_float)
ZEB_TEXT(double, __ZEB_string_to_double)
ZEB_TEXT(long double, __ZEB_string_to_long_double)
ZEB_COUNTED(float, __ZEB_str_to_f)
ZEB_COUNTED(double, __ZEB_str_to_d)
ZEB_COUNTED(long double, __ZEB_str_to_ld)
#undef ZEB_TEXT
#undef ZEB_COUNTED

template <class T, class Item>
std::vector<contender<parse_fn<T, Item>>> all_entries()
{
    // zebconv's single entry leads, glibc follows as the reference, and the optional libraries
    // come last. The list is the same for text and counted items apart from the adapters' item
    // type.
    std::vector<contender<parse_fn<T, Item>>> entries = zeb_entries<T, Item>();
    entries.push_back(other(std::is_same_v<T, float> ? "strtof"
            : std::is_same_v<T, double>              ? "strtod"
                                                     : "strtold",
        library::glibc, &glibc_parse<T, Item>, true));
#if ZEB_BENCH_HAVE_CHARCONV_FLOAT
    // A standard library may parse double but not long double, hence the separate switch. When it
    // is 0, the branch is discarded for long double and from_chars is not instantiated for it.
    if constexpr (!std::is_same_v<T, long double> || ZEB_BENCH_HAVE_CHARCONV_LONG_DOUBLE)
        entries.push_back(other("std::from_chars", library::charconv, &from_chars_parse<T, Item, std_charconv>));
#endif
    // fast_float and double-conversion have no long double parser, so that type goes without them.
    if constexpr (!std::is_same_v<T, long double>) {
#if ZEB_BENCH_HAVE_FAST_FLOAT
        entries.push_back(
            other("fast_float::from_chars", library::fast_float, &from_chars_parse<T, Item, fast_float_library>));
#endif
#if ZEB_BENCH_HAVE_DOUBLE_CONVERSION
        entries.push_back(other(std::is_same_v<T, float> ? "StringToFloat" : "StringToDouble",
            library::double_conversion, &dc_parse<T, Item>));
#endif
    }
    return entries;
}

// Significant digits that identify every value of the type.
template <class T>
constexpr int round_trip_digits = std::is_same_v<T, float> ? 9
    : std::is_same_v<T, double>                            ? 17
                                                           : 21;

// Both formats print round_trip_digits significant digits, but %e counts only those after the
// point, so it gets one less: for double, %.16Le and %.17Lg each give up to 17 digits. Widening to
// long double is exact, which lets one pair of formats serve the three types. The longest text,
// for a long double, is about 30 characters, well inside the 64 of the buffer.
template <class T>
std::string random_text(seeded_random &rng, bool scientific)
{
    char text[64];
    const char *format = scientific ? "%.*Le" : "%.*Lg";
    int precision = scientific ? round_trip_digits<T> - 1 : round_trip_digits<T>;
    if constexpr (std::is_same_v<T, float>)
        std::snprintf(text, sizeof text, format, precision, (long double)random_float(rng));
    if constexpr (std::is_same_v<T, double>)
        std::snprintf(text, sizeof text, format, precision, (long double)random_double(rng));
    if constexpr (std::is_same_v<T, long double>)
        std::snprintf(text, sizeof text, format, precision, random_long_double(rng));
    return text;
}

std::string with_dashes(std::string s)
{
    for (char &c : s)
        if (c == ' ')
            c = '-';
    return s;
}

// Adds one workload that reads ordinary text, either short decimals or random values printed with
// %g. The random texts carry enough digits to identify the value, so the parsers face full-length
// significands rather than easy short ones.
template <class T>
void add_texts(workload_list &out, const workload_config &config, bool human)
{
    std::string conversion =
        "%." + std::to_string(round_trip_digits<T>) + (std::is_same_v<T, long double> ? "Lg" : "g");
    std::string id = with_dashes(std::string(type_name(T())) + "-parse/" +
        (human ? "human" : "g" + std::to_string(round_trip_digits<T>) + "-random"));
    // The id doubles as the seed, so each type and input class has its own texts, including the
    // short decimals.
    seeded_random rng(id);
    std::vector<std::string> strings;
    for (size_t i = 0; i < config.items; ++i)
        strings.push_back(human ? human_decimal(rng) : random_text<T>(rng, false));
    // The items point into the shared block instead of owning their characters, so the block is
    // passed to the workload along with them and must live as long as they do.
    std::vector<text_item> items;
    std::shared_ptr<const text_block> texts = make_text_items(strings, items);
    std::string title =
        human ? "short decimals (\"3.25\", \"-0.001\")" : conversion + " texts of random " + type_name(T()) + "s";
    out.push_back(std::make_unique<parse_workload<T, text_item>>(
        id, std::string(type_name(T())) + " parsing", title, std::move(items), all_entries<T, text_item>(), texts));
}

// The counted form reads the significant digits of a random value and its
// decimal exponent: "1.2345e-7" becomes the digits 12345 and the exponent
// -11; the text contenders read "12345e-11".
template <class T>
void add_counted(workload_list &out, const workload_config &config)
{
    std::string id = with_dashes(std::string(type_name(T())) + "-parse/counted");
    seeded_random rng(id);
    struct counted_parts {
        std::string digits;
        int exponent;
        std::string text;
    };
    std::vector<counted_parts> parts;
    while (parts.size() < config.items) {
        // The scientific form has a fixed layout, with one digit, a point, more digits and an
        // exponent, and the slicing below depends on it. A %g text could lack the point or the
        // exponent.
        std::string s = random_text<T>(rng, true);
        size_t e = s.find('e');
        size_t begin = s[0] == '-' ? 1 : 0; // the counted form has no sign
        // Joins the digit before the point to those after it, skipping the point. In "1.2345e-7",
        // begin is 0 and e is 6, so "1" is followed by the 4 characters from index 2.
        std::string digits = s.substr(begin, 1) + s.substr(begin + 2, e - begin - 2);
        // Moving the point behind the last digit lowers the exponent by the number of digits after
        // it: -7 - (5 - 1) = -11. atoi accepts the sign and the leading zero that %e prints.
        int exponent = std::atoi(s.c_str() + e + 1) - static_cast<int>(digits.size() - 1);
        parts.push_back({digits, exponent, digits + "e" + std::to_string(exponent)});
    }
    auto texts = std::make_shared<text_block>();
    // Keeps offsets while the block is being filled and turns them into pointers only after the
    // last add, so no item depends on the block's bytes staying in place as it grows.
    std::vector<std::pair<size_t, size_t>> offsets;
    // The two add calls may run in either order, but each offset still lands in its own half of
    // the pair.
    for (const counted_parts &p : parts)
        offsets.emplace_back(texts->add(p.digits), texts->add(p.text));
    std::vector<counted_item> items;
    // Each item carries the same number twice: digits, digit count and exponent for zebconv, and
    // the text with its length for the other libraries. The index ties the parts to their offsets,
    // so both vectors must keep the same order.
    for (size_t i = 0; i < parts.size(); ++i)
        items.push_back({texts->at(offsets[i].first), static_cast<int>(parts[i].digits.size()), parts[i].exponent,
            texts->at(offsets[i].second), parts[i].text.size()});
    std::string title = "counted form: " + std::to_string(round_trip_digits<T>) + " digits and an exponent";
    out.push_back(std::make_unique<parse_workload<T, counted_item>>(
        id, std::string(type_name(T())) + " parsing", title, std::move(items), all_entries<T, counted_item>(), texts));
}

// Gives a type its three workloads: random texts, short decimals, then the counted form.
template <class T>
void add_all(workload_list &out, const workload_config &config)
{
    add_texts<T>(out, config, false);
    add_texts<T>(out, config, true);
    add_counted<T>(out, config);
}

} // namespace

// Appends nine workloads in all, three for each type, and their order in the list follows these
// calls.
void add_float_parse(workload_list &out, const workload_config &config)
{
    add_all<double>(out, config);
    add_all<float>(out, config);
    add_all<long double>(out, config);
}

} // namespace zeb::bench
