// zebconv format TYPE ...: runs one formatter of the table on a value given
// on the command line (the bytes it wrote, found with two canary fills, and
// its result) or on every line of standard input (the text, one line each).
#include <cctype>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "cli.h"
#include "conversions.h"

namespace zeb::cli {
namespace {

// The flag in each rule says whether the option is followed by a value. Integer and floating-point
// types share this one table, so parsing alone does not separate their options: format_integer and
// format_float each check for the option that belongs to the other family.
const std::initializer_list<option_rule> format_options = {
    {"--variant", true}, {"--counted", false}, {"--round", true}, {"--stdin", false}};

// 1 << 20 is 1048576, the upper limit that format_help spells out as a literal, so the two must
// change together.
constexpr long long largest_size = 1 << 20;

// VALUE and SIZE of a single call, or nothing with --stdin.
struct operands {
    // Points into the positionals of the arguments object, which must therefore outlive this
    // struct. Null means --stdin was given, and that is what the formatting functions test.
    const std::string *value = nullptr;
    size_t size = 0;
    // Keeps an explicit SIZE of 0 apart from an omitted SIZE, which would otherwise look the same.
    bool sized = false;
};

// `first` is the number of positionals already consumed: 0 for integers, 1 or 2 after a
// floating-point conversion. It must not exceed the positional count, or the unsigned subtraction
// below wraps to a huge n.
operands take_operands(const arguments &a, size_t first)
{
    operands o;
    size_t n = a.positional.size() - first;
    if (a.has("--stdin")) {
        if (n > 0)
            throw bad_argument("unexpected argument \"" + escape(a.positional[first]) +
                               "\": with --stdin the values come from standard input, one per line");
        return o;
    }
    if (n == 0)
        throw bad_argument("a VALUE is needed (or --stdin)");
    if (n > 2)
        throw bad_argument("unexpected argument \"" + escape(a.positional[first + 2]) + "\" after VALUE SIZE");
    o.value = &a.positional[first];
    if (n == 2) {
        o.size = static_cast<size_t>(integer_argument(a.positional[first + 1], 0, largest_size, "size"));
        o.sized = true;
    }
    return o;
}

// Runs `call` (buffer, size) -> result, with SIZE or, without it, exactly
// the text's length plus one, and reports the bytes it wrote: a byte counts
// as written where either of two runs over different canary fills changed
// it, so a byte written after the NUL (or beyond the size) shows as well.
template <class Call>
void report(const char *symbol, const operands &o, Call call)
{
    // The call with a null buffer and size 0 is a pure length query. It relies on the result being
    // the length of the complete text whatever the size: -123 gives 4, so the default size is 5.
    size_t size = o.sized ? o.size : static_cast<size_t>(call(nullptr, 0)) + 1;
    // The 16 extra bytes make writes just past `size` visible and keep data() pointing at real
    // storage when size is 0. Two fills are needed because a formatter that stored the byte 0xAA
    // itself would look idle in the first buffer, but not in the second.
    std::vector<char> first(size + 16, '\xAA'), second(size + 16, '\x55');
    int result = call(first.data(), size);
    call(second.data(), size);
    // Ends up one past the last changed byte, not as a count of changed bytes. If bytes 0 to 2 and
    // byte 6 changed, it is 7, and the untouched gap is printed with its 0xAA filling.
    size_t written = 0;
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i] != '\xAA' || second[i] != '\x55')
            written = i + 1;
    std::printf("function: %s\n", symbol);
    std::printf("bytes: \"%s\" (%zu written, size %zu)\n", escape(first.data(), written).c_str(), written, size);
    std::printf("result: %d\n", result);
}

// --stdin: the complete text of each value.
template <class Call>
std::string whole_text(Call call)
{
    // First call measures, second call writes. For a text of 4 characters the string gets 5 bytes
    // so that the NUL fits, and the resize to the second result then drops that NUL.
    std::string text(static_cast<size_t>(call(nullptr, 0)) + 1, '\0');
    text.resize(static_cast<size_t>(call(text.data(), text.size())));
    return text;
}

// ---- Integers -----------------------------------------------------------------------

template <class T>
T integer_value(const std::string &text, const char *type)
{
    char *end = nullptr;
    // strtoll and strtoull set errno on overflow but never clear it, so a stale ERANGE would
    // reject a good value.
    errno = 0;
    bool negative = !text.empty() && text[0] == '-';
    long long s = 0;
    unsigned long long u = 0;
    // A minus sign sends even unsigned types through strtoll, because strtoull accepts "-1" and
    // wraps it to the largest value.
    if (std::is_signed_v<T> || negative)
        s = std::strtoll(text.c_str(), &end, 10);
    else
        u = std::strtoull(text.c_str(), &end, 10);
    // The C functions skip leading blanks and accept a plus sign. Requiring a digit at index 0, or
    // at index 1 after a minus, rejects " 5" and "+5", while the test of *end rejects "12x". The
    // empty test comes first.
    if (text.empty() || *end != '\0' || !(std::isdigit(static_cast<unsigned char>(text[negative])) != 0))
        throw bad_argument("value: \"" + escape(text) + "\" is not a decimal integer");
    // ERANGE covers values beyond 64 bits, and the comparisons cover narrower types. For an
    // unsigned type a negative text fits only when it is zero, so "-0" passes and "-1" does not.
    bool fits = errno != ERANGE && (std::is_signed_v<T> ? s >= static_cast<long long>(std::numeric_limits<T>::min()) &&
                                                              s <= static_cast<long long>(std::numeric_limits<T>::max())
                                    : negative          ? s == 0
                                                        : u <= std::numeric_limits<T>::max());
    if (!fits)
        throw bad_argument("value: \"" + escape(text) + "\" is out of range for " + type + " (" +
                           std::to_string(+std::numeric_limits<T>::min()) + " to " +
                           std::to_string(+std::numeric_limits<T>::max()) + ")");
    return std::is_signed_v<T> || negative ? static_cast<T>(s) : static_cast<T>(u);
}

template <class Row>
int format_integer(const Row &t, const arguments &a)
{
    using T = typename Row::value_type;
    // Tested before t.format is indexed, since a row may exist in the integer table without having
    // formatters.
    if (!t.dispatched())
        throw bad_argument(std::string("format: ") + t.name + " has no formatter; the formatters are " +
                           integer_type_names(true));
    a.forbid("--round", "applies to the floating-point types only (" + float_type_names() + ")");
    variant v = variant_argument(a, t.name, true);
    // The first index picks the counted or terminated form, the second the variant. The entry
    // holds both the function and the symbol that report prints.
    const auto &fn = t.format[a.has("--counted") ? counted : terminated][v];
    operands o = take_operands(a, 0);
    if (!o.value)
        return convert_lines([&](const std::string &line) {
            // Parsing happens inside the callback, so a malformed value concerns its own line; the
            // help text promises "error" for that line and exit status 1.
            T value = integer_value<T>(line, t.name);
            return whole_text([&](char *b, size_t s) { return fn.fn(b, s, value); });
        });
    T value = integer_value<T>(*o.value, t.name);
    report(fn.symbol, o, [&](char *b, size_t s) { return fn.fn(b, s, value); });
    // The temporary string behind c_str() lives until the end of the full expression, so the
    // pointer is still valid while printf runs.
    std::printf("variant: %s\n",
                v == dispatch ? (std::string(dispatched_variant()) + " (through the dispatcher)").c_str()
                              : variant_names[v]);
    return 0;
}

// ---- Floating point --------------------------------------------------------------------

// VALUE, read by the C library in round-to-nearest (so hexadecimal floating
// text, inf and nan are accepted too).
template <class T>
T float_value(const std::string &text, const char *type)
{
    char *end = nullptr;
    T v = c_parse<T>(text.c_str(), &end);
    // The parser skips leading blanks by itself, so they are refused explicitly; trailing ones
    // fail the *end test.
    if (text.empty() || *end != '\0' || std::isspace(static_cast<unsigned char>(text[0])))
        throw bad_argument("value: \"" + escape(text) + "\" is not a number for " + type);
    // Overflow yields infinity just as the word does. An infinite result from a text without the
    // letter i, such as 1e999, is therefore an overflow, while "inf" and "-Infinity" pass.
    if (std::isinf(v) && text.find_first_of("iI") == std::string::npos)
        throw bad_argument("value: \"" + escape(text) + "\" is out of range for " + type +
                           " (write inf for infinity)");
    return v;
}

// CONV [PRECISION]: "%g" 17, or "%.17g" with the precision inside. Returns
// the index of the conversion and sets precision; `used` counts the
// positionals taken.
int conversion(const arguments &a, int &precision, size_t &used)
{
    if (a.positional.empty())
        throw bad_argument("a conversion is needed: %g, %e or %f and a precision, or %.Pg, %.Pe, %.Pf");
    const std::string &c = a.positional[0];
    // The index found here also selects the column of t.format, so the order of conversion_letters
    // must match that table.
    auto letter = [&](char l) {
        for (int i = 0; i < 3; ++i)
            if (l == conversion_letters[i])
                return i;
        return -1;
    };
    // The length test comes first so that c[0] and c.back() are different characters; a lone "%"
    // yields -1 and reaches the final throw.
    int which = c.size() >= 2 && c[0] == '%' ? letter(c.back()) : -1;
    if (which >= 0 && c.size() == 2) {
        if (a.positional.size() < 2)
            throw bad_argument("a PRECISION is needed after " + c);
        precision = static_cast<int>(integer_argument(a.positional[1], INT32_MIN, INT32_MAX, "precision"));
        used = 2;
        return which;
    }
    // More than 3 characters means at least one between the dot and the letter, so "%.g" is
    // refused.
    if (which >= 0 && c.size() > 3 && c[1] == '.') {
        // Drops the "%." in front and the letter behind: "%.17g" has 5 characters, so substr(2, 2)
        // gives "17".
        precision = static_cast<int>(integer_argument(c.substr(2, c.size() - 3), INT32_MIN, INT32_MAX, "precision"));
        used = 1;
        return which;
    }
    throw bad_argument("conversion: \"" + escape(c) + "\" is not %g, %e, %f, %.Pg, %.Pe or %.Pf");
}

template <class Row>
int format_float(const Row &t, const arguments &a)
{
    using T = typename Row::value_type;
    // The returned variant is not used, as the floating-point table is indexed by conversion
    // instead; the call is there for its check of --variant.
    variant_argument(a, t.name, false);
    int mode = a.has("--round") ? rounding_argument(*a.value("--round")).mode : FE_TONEAREST;
    int precision = 0;
    size_t used = 0;
    // conversion fills in precision and used as it picks the column, so this must run before
    // take_operands and before the closure below copies precision.
    const auto &fn = t.format[a.has("--counted") ? counted : terminated][conversion(a, precision, used)];
    operands o = take_operands(a, used);
    // Binds one parsed value into a (buffer, size) call that report and whole_text can repeat. The
    // value is captured by copy because the inner closure outlives this parameter.
    auto with = [&](T value) {
        return [&fn, value, precision, mode](char *b, size_t s) {
            // The direction is set around the formatter call alone, after the value has been read
            // in round-to-nearest. 0.125 is exact in binary, so with %.2f the direction decides
            // the tie: up gives 0.13.
            rounding_scope scope(mode);
            return fn.fn(b, s, precision, value);
        };
    };
    if (!o.value)
        return convert_lines([&](const std::string &line) { return whole_text(with(float_value<T>(line, t.name))); });
    report(fn.symbol, o, with(float_value<T>(*o.value, t.name)));
    return 0;
}

// ---- The subcommand ----------------------------------------------------------------------

int format(const std::vector<std::string> &args)
{
    // The type is read first, so that its options are checked after it.
    auto options = [&] { return arguments(std::vector<std::string>(args.begin() + 1, args.end()), format_options); };
    // The two generic lambdas are instantiated per row type, and options() runs only once one of
    // them is called. By then a type has been read from args, so args.begin() + 1 is valid.
    return with_type(
        args, "format", true, [&](const auto &t) { return format_integer(t, options()); },
        [&](const auto &t) { return format_float(t, options()); });
}

std::string format_help()
{
    return "Runs one formatter of the library and shows the bytes it wrote (every\n"
           "byte it changed, also after the NUL or beyond SIZE, which would be a\n"
           "fault) and its result, the length of the complete text.\n"
           "\n"
           "Integer types: " +
           integer_type_names(true) +
           " (__ZEB_int_to_string, ...)\n"
           "  VALUE           decimal, within the type's range\n"
           "  --variant V     dispatch (default), generic (.A) or sse4 (_sse4)\n"
           "Floating-point types: " +
           float_type_names() +
           " (__ZEB_double_to_string, ...)\n"
           "  CONV PRECISION  %g, %e or %f and the precision (any int; -1 means 6), or\n"
           "  %.Pg %.Pe %.Pf  the same with the precision inside\n"
           "  VALUE           read by the C library in round-to-nearest: decimal or\n"
           "                  hexadecimal floating text, inf, nan\n"
           "  --round DIR     format in direction nearest (default), up, down or zero\n"
           "Both:\n"
           "  SIZE            the buffer size, 0 to 1048576; default: the text's\n"
           "                  length plus one\n"
           "  --counted       the counted form (__ZEB_i_to_str, __ZEB_d_to_str_e, ...):\n"
           "                  a NUL only when the whole text and the NUL fit\n"
           "  --stdin         format every line of standard input as a VALUE and print\n"
           "                  the complete text, one line each; a malformed value\n"
           "                  prints \"error\" (the reason goes to standard error) and\n"
           "                  the exit status becomes 1\n"
           "\n"
           "Examples:\n"
           "  zebconv format int64 -- -123 3\n"
           "  zebconv format uint64 --variant sse4 --counted 1000000 16\n"
           "  zebconv format double %e 17 1e23\n"
           "  zebconv format double %.2f 0.125 --round up\n"
           "  zebconv format float %g -1 -- -0x1p-149\n"
           "  printf '0.1\\n1e23\\n' | zebconv format double %.17g --stdin\n";
}

// Constructed during static initialization. The help is passed as a function, so this initializer
// does not itself build the type lists that format_help puts together.
registrar format_command({"format",
                          "format INTEGER-TYPE [--variant dispatch|generic|sse4] [--counted] [--] (VALUE [SIZE] | "
                          "--stdin)\n"
                          "format FLOAT-TYPE (%g|%e|%f PRECISION | %.Pg|%.Pe|%.Pf) [--round nearest|up|down|zero] "
                          "[--counted] [--] (VALUE [SIZE] | --stdin)",
                          "run one formatter on a value or on every line of standard input", format_help, format});

} // namespace
} // namespace zeb::cli
