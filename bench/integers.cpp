// Integer workloads: decimal parsing and formatting of the four widths.
#include "data.h"
#include "kinds.h"
#include "zeb_weak.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#if ZEB_BENCH_HAVE_FMT
#include <fmt/compile.h>
#include <fmt/format.h>
#endif

namespace bench {
namespace {

// ---- parsing adapters ------------------------------------------------------------
template <class T, T (*F)(const char *, char **)>
T zeb_terminated(const TextItem &item, char **end) {
    return F(item.text, end);
}

template <class T, T (*F)(const char *, size_t, char **)>
T zeb_counted(const TextItem &item, char **end) {
    return F(item.text, item.length, end);
}

template <class T>
T glibc_parse(const TextItem &item, char **end) {
    if constexpr (std::is_same_v<T, unsigned>) return std::strtoul(item.text, end, 10);
    if constexpr (std::is_same_v<T, unsigned long long>) return std::strtoull(item.text, end, 10);
    if constexpr (std::is_same_v<T, int>) return std::strtol(item.text, end, 10);
    if constexpr (std::is_same_v<T, long long>) return std::strtoll(item.text, end, 10);
}

template <class T>
T charconv_parse(const TextItem &item, char **end) {
    T value = 0;
    *end = const_cast<char *>(std::from_chars(item.text, item.text + item.length, value).ptr);
    return value;
}

// ---- formatting adapters ------------------------------------------------------------
template <class T, int (*F)(char *, size_t, T)>
int zeb_format(char *buffer, size_t size, int, T value) {
    return F(buffer, size, value);
}

template <class T>
int glibc_format(char *buffer, size_t size, int, T value) {
    if constexpr (std::is_same_v<T, unsigned>) return std::snprintf(buffer, size, "%u", value);
    if constexpr (std::is_same_v<T, unsigned long long>) return std::snprintf(buffer, size, "%llu", value);
    if constexpr (std::is_same_v<T, int>) return std::snprintf(buffer, size, "%d", value);
    if constexpr (std::is_same_v<T, long long>) return std::snprintf(buffer, size, "%lld", value);
}

template <class T>
int charconv_format(char *buffer, size_t size, int, T value) {
    return static_cast<int>(std::to_chars(buffer, buffer + size, value).ptr - buffer);
}

#if ZEB_BENCH_HAVE_FMT
template <class T>
int fmt_format(char *buffer, size_t, int, T value) {
    return static_cast<int>(fmt::format_to(buffer, FMT_COMPILE("{}"), value) - buffer);
}
#endif

// The six zebconv entries of one parser or formatter pair: the terminated
// and the counted form, each as dispatcher, generic and SSE4.2 variant.
#define ZEB_SIX(adapt_terminated, adapt_counted, T, terminated, counted)                                  \
    zeb(#terminated, Variant::entry, symbol(&terminated), &adapt_terminated<T, &terminated>),            \
        zeb(#terminated ".A", Variant::generic, symbol(&terminated##_A), &adapt_terminated<T, &terminated##_A>), \
        zeb(#terminated "_sse4", Variant::sse4, symbol(&terminated##_sse4),                               \
            &adapt_terminated<T, &terminated##_sse4>),                                                    \
        zeb(#counted, Variant::entry, symbol(&counted), &adapt_counted<T, &counted>),                     \
        zeb(#counted ".A", Variant::generic, symbol(&counted##_A), &adapt_counted<T, &counted##_A>),      \
        zeb(#counted "_sse4", Variant::sse4, symbol(&counted##_sse4), &adapt_counted<T, &counted##_sse4>)

template <class T>
struct Names;

// The names of one integer type: its short name, glibc's parser and
// conversion, and zebconv's six parsing and six formatting entries.
#define ZEB_NAMES(T, short_name, parser, conversion, parse_terminated, parse_counted, format_terminated,   \
                  format_counted)                                                                           \
    template <>                                                                                             \
    struct Names<T> {                                                                                       \
        static constexpr const char *type = short_name, *glibc_parse = parser,                             \
                                    *glibc_format = "snprintf " conversion;                                 \
        static std::vector<Entry<ParseFn<T, TextItem>>> zeb_parse() {                                       \
            return {ZEB_SIX(zeb_terminated, zeb_counted, T, parse_terminated, parse_counted)};              \
        }                                                                                                   \
        static std::vector<Entry<FormatFn<T>>> zeb_format_entries() {                                       \
            return {ZEB_SIX(zeb_format, zeb_format, T, format_terminated, format_counted)};                 \
        }                                                                                                   \
    };
ZEB_NAMES(unsigned, "u32", "strtoul", "%u", __ZEB_string_to_uint, __ZEB_str_to_u, __ZEB_uint_to_string,
          __ZEB_u_to_str)
ZEB_NAMES(unsigned long long, "u64", "strtoull", "%llu", __ZEB_string_to_uint64, __ZEB_str_to_ull,
          __ZEB_uint64_to_string, __ZEB_ull_to_str)
ZEB_NAMES(int, "i32", "strtol", "%d", __ZEB_string_to_int, __ZEB_str_to_i, __ZEB_int_to_string, __ZEB_i_to_str)
ZEB_NAMES(long long, "i64", "strtoll", "%lld", __ZEB_string_to_int64, __ZEB_str_to_ll, __ZEB_int64_to_string,
          __ZEB_ll_to_str)
#undef ZEB_NAMES

// One input class: digit counts uniform in [min_digits, max_digits], or
// values uniform below `uniform_below` when that is not 0; signed types get a
// minus sign on about half of the values.
struct Shape {
    const char *suffix;  // of the workload id
    const char *what;    // of the title
    int min_digits, max_digits;
    uint64_t uniform_below = 0;
    // The counted parsers get the bytes up to the end of the whole block of
    // texts ("123\0" "45\0" ...) rather than the numeral's own length, as
    // when a program parses a field in place in a larger buffer.
    bool count_to_block_end = false;
};

template <class T>
std::vector<T> make_values(const std::string &seed, const Shape &shape, size_t count) {
    Rng rng(seed);
    std::vector<T> values;
    using U = std::make_unsigned_t<T>;
    for (size_t i = 0; i < count; ++i) {
        bool negative = std::is_signed_v<T> && rng.below(2) == 0;
        // A negative value may reach one more than the largest positive one.
        U limit = static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
        U magnitude = static_cast<U>(shape.uniform_below != 0 ? rng.below(shape.uniform_below)
                                                              : uniform_digits(rng, shape.min_digits, shape.max_digits, limit));
        values.push_back(static_cast<T>(negative ? U(0) - magnitude : magnitude));
    }
    return values;
}

template <class T>
std::string title_of(const Shape &shape) {
    std::string title = std::string(Names<T>::type) + ", " + shape.what;
    if (std::is_signed_v<T>) title += ", half negative";
    return title;
}

template <class T>
void add_parse(WorkloadList &out, const Config &config, const Shape &shape) {
    std::string id = std::string("int-parse/") + Names<T>::type + shape.suffix;
    std::vector<std::string> strings;
    for (T value : make_values<T>(id, shape, config.items)) strings.push_back(show_value(value));
    std::vector<TextItem> items;
    std::shared_ptr<const TextBlock> texts = make_text_items(strings, items);
    if (shape.count_to_block_end)
        for (TextItem &item : items) item.length = static_cast<size_t>(texts->at(texts->size()) - item.text);

    std::vector<Entry<ParseFn<T, TextItem>>> entries = Names<T>::zeb_parse();
    entries.push_back(other(Names<T>::glibc_parse, Lib::glibc, &glibc_parse<T>, true));
    entries.push_back(other("std::from_chars", Lib::charconv, &charconv_parse<T>));
    out.push_back(std::make_unique<ParseWorkload<T, TextItem>>(id, "integer parsing", title_of<T>(shape),
                                                                std::move(items), std::move(entries), texts));
}

template <class T>
void add_format(WorkloadList &out, const Config &config, const Shape &shape) {
    std::string id = std::string("int-format/") + Names<T>::type + shape.suffix;
    std::vector<Entry<FormatFn<T>>> entries = Names<T>::zeb_format_entries();
    entries.push_back(other(Names<T>::glibc_format, Lib::glibc, &glibc_format<T>, true));
    entries.push_back(other("std::to_chars", Lib::charconv, &charconv_format<T>));
#if ZEB_BENCH_HAVE_FMT
    entries.push_back(other("fmt::format_to(FMT_COMPILE(\"{}\"))", Lib::fmt, &fmt_format<T>));
#endif
    out.push_back(std::make_unique<FormatWorkload<T>>(id, "integer formatting", title_of<T>(shape),
                                                      make_values<T>(id, shape, config.items), std::move(entries), 0));
}

const Shape all_u32{"", "1-10 digits", 1, 10};
const Shape all_u64{"", "1-20 digits", 1, 20};
const Shape long_u64{"-long", "10-20 digits", 10, 20};
const Shape all_i32{"", "1-10 digits", 1, 10};
const Shape all_i64{"", "1-19 digits", 1, 19};
const Shape small{"-small", "0-999", 1, 3, 1000};
const Shape buffered_u32{"-buffer", "1-10 digits, counted to the end of the buffer", 1, 10, 0, true};
const Shape buffered_u64{"-buffer", "1-20 digits, counted to the end of the buffer", 1, 20, 0, true};

// The input classes shared by parsing and formatting, with their types.
template <class Visit>
void each_input_class(Visit visit) {
    visit(unsigned(), all_u32);
    visit(0ull, all_u64);
    visit(0ull, long_u64);
    visit(int(), all_i32);
    visit(0ll, all_i64);
    visit(unsigned(), small);
    visit(0ull, small);
}

}  // namespace

void add_integer_parse(WorkloadList &out, const Config &config) {
    each_input_class([&](auto type, const Shape &shape) { add_parse<decltype(type)>(out, config, shape); });
    add_parse<unsigned>(out, config, buffered_u32);
    add_parse<unsigned long long>(out, config, buffered_u64);
}

void add_integer_format(WorkloadList &out, const Config &config) {
    each_input_class([&](auto type, const Shape &shape) { add_format<decltype(type)>(out, config, shape); });
}

}  // namespace bench
