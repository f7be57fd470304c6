// Integer workloads: decimal parsing and formatting of the four widths.
#include "data.h"
#include "kinds.h"
#include "zeb_weak.h"

#include "integer/format_entries.h"
#include "integer/parse_entries.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#if ZEB_BENCH_HAVE_FMT
#include <fmt/compile.h>
#include <fmt/format.h>
#endif

namespace zeb::bench {
namespace {

// ---- parsing adapters ------------------------------------------------------------
template <class T, T (*F)(const char *, char **)>
T zeb_terminated(const text_item &item, char **end)
{
    return F(item.text, end);
}

template <class T, T (*F)(const char *, size_t, char **)>
T zeb_counted(const text_item &item, char **end)
{
    return F(item.text, item.length, end);
}

template <class T>
T glibc_parse(const text_item &item, char **end)
{
    if constexpr (std::is_same_v<T, unsigned>)
        return std::strtoul(item.text, end, 10);
    if constexpr (std::is_same_v<T, unsigned long long>)
        return std::strtoull(item.text, end, 10);
    if constexpr (std::is_same_v<T, int>)
        return std::strtol(item.text, end, 10);
    if constexpr (std::is_same_v<T, long long>)
        return std::strtoll(item.text, end, 10);
}

template <class T>
T charconv_parse(const text_item &item, char **end)
{
    T value = 0;
    *end = const_cast<char *>(std::from_chars(item.text, item.text + item.length, value).ptr);
    return value;
}

// ---- formatting adapters ------------------------------------------------------------
template <class T, int (*F)(char *, size_t, T)>
int zeb_format(char *buffer, size_t size, int, T value)
{
    return F(buffer, size, value);
}

template <class T>
int glibc_format(char *buffer, size_t size, int, T value)
{
    if constexpr (std::is_same_v<T, unsigned>)
        return std::snprintf(buffer, size, "%u", value);
    if constexpr (std::is_same_v<T, unsigned long long>)
        return std::snprintf(buffer, size, "%llu", value);
    if constexpr (std::is_same_v<T, int>)
        return std::snprintf(buffer, size, "%d", value);
    if constexpr (std::is_same_v<T, long long>)
        return std::snprintf(buffer, size, "%lld", value);
}

template <class T>
int charconv_format(char *buffer, size_t size, int, T value)
{
    return static_cast<int>(std::to_chars(buffer, buffer + size, value).ptr - buffer);
}

#if ZEB_BENCH_HAVE_FMT
template <class T>
int fmt_format(char *buffer, size_t, int, T value)
{
    return static_cast<int>(fmt::format_to(buffer, FMT_COMPILE("{}"), value) - buffer);
}
#endif

// zebconv's entries of one function, a row of the library's lists: the
// dispatcher, the generic and the SSE4.2 variant, each called through
// `adapter` and marked with the row's API form.
#define ZEB_BENCH_ENTRIES(name, adapter, form)                                                                         \
    in_form(#form[0] == 'c', zeb(#name, variant_kind::entry, symbol(&name), &adapter<T, &name>)),                      \
        in_form(#form[0] == 'c', zeb(#name ".A", variant_kind::generic, symbol(&name##_A), &adapter<T, &name##_A>)),   \
        in_form(#form[0] == 'c',                                                                                       \
            zeb(#name "_sse4", variant_kind::sse4, symbol(&name##_sse4), &adapter<T, &name##_sse4>))

// The six parsing entries of type T: the terminated form's three, then the
// counted form's.
template <class T>
std::vector<contender<parse_fn<T, text_item>>> zeb_parsers()
{
    std::vector<contender<parse_fn<T, text_item>>> out;
#define ZEB_BENCH_PARSER(name, base, type, form, radix)                                                                \
    if constexpr (std::is_same_v<T, type>)                                                                             \
        out.insert(out.end(), {ZEB_BENCH_ENTRIES(name, zeb_##form, form)});
    ZEB_DECIMAL_PARSERS(ZEB_BENCH_PARSER)
#undef ZEB_BENCH_PARSER
    return out;
}

// The six formatting entries of type T, in the same order.
template <class T>
std::vector<contender<format_fn<T>>> zeb_formatters()
{
    std::vector<contender<format_fn<T>>> out;
#define ZEB_BENCH_FORMATTER(name, base, type, form, is_signed, base32)                                                 \
    if constexpr (std::is_same_v<T, type>)                                                                             \
        out.insert(out.end(), {ZEB_BENCH_ENTRIES(name, zeb_format, form)});
    ZEB_INTEGER_FORMATTERS(ZEB_BENCH_FORMATTER)
#undef ZEB_BENCH_FORMATTER
    return out;
}
#undef ZEB_BENCH_ENTRIES

// The names of one integer type: its short name, glibc's parser and
// conversion.
template <class T>
struct type_names;
template <>
struct type_names<unsigned> {
    static constexpr const char *type = "u32", *glibc_parse = "strtoul", *glibc_format = "snprintf %u";
};
template <>
struct type_names<unsigned long long> {
    static constexpr const char *type = "u64", *glibc_parse = "strtoull", *glibc_format = "snprintf %llu";
};
template <>
struct type_names<int> {
    static constexpr const char *type = "i32", *glibc_parse = "strtol", *glibc_format = "snprintf %d";
};
template <>
struct type_names<long long> {
    static constexpr const char *type = "i64", *glibc_parse = "strtoll", *glibc_format = "snprintf %lld";
};

// One input class: digit counts uniform in [min_digits, max_digits], or
// values uniform below `uniform_below` when that is not 0; signed types get a
// minus sign on about half of the values.
struct input_class {
    const char *suffix; // of the workload id
    const char *what; // of the title
    int min_digits, max_digits;
    uint64_t uniform_below = 0;
    // The counted parsers get the bytes up to the end of the whole block of
    // texts ("123\0" "45\0" ...) rather than the numeral's own length, as
    // when a program parses a field in place in a larger buffer.
    bool count_to_block_end = false;
};

template <class T>
std::vector<T> make_values(const std::string &seed, const input_class &shape, size_t count)
{
    seeded_random rng(seed);
    std::vector<T> values;
    using U = std::make_unsigned_t<T>;
    for (size_t i = 0; i < count; ++i) {
        bool negative = std::is_signed_v<T> && rng.below(2) == 0;
        // A negative value may reach one more than the largest positive one.
        U limit = static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
        U magnitude =
            static_cast<U>(shape.uniform_below != 0 ? rng.below(shape.uniform_below)
                                                    : uniform_digits(rng, shape.min_digits, shape.max_digits, limit));
        values.push_back(static_cast<T>(negative ? U(0) - magnitude : magnitude));
    }
    return values;
}

template <class T>
std::string title_of(const input_class &shape)
{
    std::string title = std::string(type_names<T>::type) + ", " + shape.what;
    if (std::is_signed_v<T>)
        title += ", half negative";
    return title;
}

// The id of a workload of one data set, which also seeds its values: the
// distinct set's ids end in "-distinct".
template <class T>
std::string id_of(const char *kind, const input_class &shape, data_set d)
{
    return std::string(kind) + type_names<T>::type + shape.suffix + (d == data_set::distinct ? "-distinct" : "");
}

size_t count_of(const workload_config &config, data_set d)
{
    return d == data_set::distinct ? config.distinct_items : config.items;
}

template <class T>
void add_parse(workload_list &out, const workload_config &config, const input_class &shape, data_set d)
{
    std::string id = id_of<T>("int-parse/", shape, d);
    std::vector<std::string> strings;
    for (T value : make_values<T>(id, shape, count_of(config, d)))
        strings.push_back(show_value(value));
    std::vector<text_item> items;
    std::shared_ptr<const text_block> texts = make_text_items(strings, items);
    if (shape.count_to_block_end)
        for (text_item &item : items)
            item.length = static_cast<size_t>(texts->at(texts->size()) - item.text);

    std::vector<contender<parse_fn<T, text_item>>> entries = zeb_parsers<T>();
    entries.push_back(other(type_names<T>::glibc_parse, library::glibc, &glibc_parse<T>, true));
    entries.push_back(other("std::from_chars", library::charconv, &charconv_parse<T>));
    out.push_back(std::make_unique<parse_workload<T, text_item>>(
        id, "integer parsing", title_of<T>(shape), std::move(items), std::move(entries), texts));
    out.back()->set_data(d);
}

template <class T>
void add_format(workload_list &out, const workload_config &config, const input_class &shape, data_set d)
{
    std::string id = id_of<T>("int-format/", shape, d);
    std::vector<contender<format_fn<T>>> entries = zeb_formatters<T>();
    entries.push_back(other(type_names<T>::glibc_format, library::glibc, &glibc_format<T>, true));
    entries.push_back(other("std::to_chars", library::charconv, &charconv_format<T>));
#if ZEB_BENCH_HAVE_FMT
    entries.push_back(other("fmt::format_to(FMT_COMPILE(\"{}\"))", library::fmt, &fmt_format<T>));
#endif
    out.push_back(std::make_unique<format_workload<T>>(id, "integer formatting", title_of<T>(shape),
        make_values<T>(id, shape, count_of(config, d)), std::move(entries), 0));
    out.back()->set_data(d);
}

const input_class all_u32{"", "1-10 digits", 1, 10};
const input_class all_u64{"", "1-20 digits", 1, 20};
const input_class long_u64{"-long", "10-20 digits", 10, 20};
const input_class all_i32{"", "1-10 digits", 1, 10};
const input_class all_i64{"", "1-19 digits", 1, 19};
const input_class small{"-small", "0-999", 1, 3, 1000};
const input_class middle_u32{"-4to6", "4-6 digits", 4, 6};
const input_class buffered_u32{"-buffer", "1-10 digits, counted to the end of the buffer", 1, 10, 0, true};
const input_class buffered_u64{"-buffer", "1-20 digits, counted to the end of the buffer", 1, 20, 0, true};

// The input classes of parsing (with `parsing`: the buffer-counted ones as
// well) and formatting, with their types, each in both data sets, the
// distinct one right after the cycled one.
template <class Visit>
void each_input_class(bool parsing, Visit visit)
{
    auto both = [&](auto type, const input_class &shape) {
        visit(type, shape, data_set::cycled);
        visit(type, shape, data_set::distinct);
    };
    both(unsigned(), all_u32);
    both(unsigned(), middle_u32);
    both(0ull, all_u64);
    both(0ull, long_u64);
    both(int(), all_i32);
    both(0ll, all_i64);
    both(unsigned(), small);
    both(0ull, small);
    if (parsing) {
        both(unsigned(), buffered_u32);
        both(0ull, buffered_u64);
    }
}

} // namespace

void add_integer_parse(workload_list &out, const workload_config &config)
{
    each_input_class(true, [&](auto type, const input_class &shape, data_set d) {
        add_parse<decltype(type)>(out, config, shape, d);
    });
}

void add_integer_format(workload_list &out, const workload_config &config)
{
    each_input_class(false, [&](auto type, const input_class &shape, data_set d) {
        add_format<decltype(type)>(out, config, shape, d);
    });
}

} // namespace zeb::bench
