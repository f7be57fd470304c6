// zebconv parse TYPE ...: runs one parser of the table on a text given on
// the command line (a report of several labelled lines) or on every line of
// standard input (one compact line each).
#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "cli.h"
#include "conversions.h"

namespace zeb::cli {
namespace {

// Bytes after the text. The terminated SSE4.2 parsers may load whole blocks
// past the NUL, and a --count may reach past the text into this padding; no
// count beyond it is accepted, since a count must never exceed the bytes
// really there.
constexpr size_t padding = 64;

// The flag tells whether the option carries a value. The list is shared by all types, so an option
// that does not suit the chosen type gets through here and is refused by parse_integer or
// parse_float.
const std::initializer_list<option_rule> parse_options = {
    {"--count", true},  {"--counted", false}, {"--variant", true},  {"--round", true},
    {"--digits", true}, {"--length", true},   {"--exponent", true}, {"--stdin", false}};

// The one positional TEXT of a single parse (none with --stdin).
const std::string *single_text(const arguments &a, const char *what)
{
    // A null result stands for standard input, and callers branch on it.
    if (a.has("--stdin")) {
        if (!a.positional.empty())
            throw bad_argument("unexpected argument \"" + escape(a.positional[0]) +
                               "\": with --stdin every line of standard input is a " + what);
        return nullptr;
    }
    if (a.positional.empty())
        throw bad_argument(std::string("a ") + what + " is needed (or --stdin)");
    if (a.positional.size() > 1)
        throw bad_argument("unexpected argument \"" + escape(a.positional[1]) + "\" after the text");
    // The pointer leads into the argument object, so it stays valid only as long as that object
    // does.
    return &a.positional[0];
}

// ---- Integers ---------------------------------------------------------------------

template <class T>
std::string integer_text(T v)
{
    // Widening by signedness picks the matching to_string overload and keeps the value: the
    // largest 64-bit unsigned number prints as 18446744073709551615, not as -1.
    if constexpr (std::is_signed_v<T>)
        return std::to_string(static_cast<long long>(v));
    else
        return std::to_string(static_cast<unsigned long long>(v));
}

// Refuses unsuitable option combinations first, then sends each text through the local run, which
// owns the padded buffer and the errno handling. Standard input gives one compact line per text, a
// single text the labelled report.
template <class Row>
int parse_integer(const Row &t, const arguments &a)
{
    using T = typename Row::value_type;
    a.forbid("--round", "applies to the floating-point types only (" + float_type_names() + ")");
    // These three would otherwise be accepted by the shared option list and then ignored.
    for (const char *o : {"--digits", "--length", "--exponent"})
        a.forbid(o, "belongs to the floating-point counted form; the integer counted form takes --count N");
    // The variant is an index into both parser tables of the row, so it is settled before run
    // captures it.
    variant v = variant_argument(a, t.name, t.dispatched());
    const std::string *text = single_text(a, "text");
    if (a.has("--count") && a.has("--counted"))
        throw bad_argument("--count and --counted exclude each other (--counted counts the whole text)");
    // One fixed count cannot suit lines of different lengths, and it might exceed the bytes of a
    // short one.
    if (!text && a.has("--count"))
        throw bad_argument("--count: with --stdin use --counted (each line's length is its count)");

    // The end is kept as an offset because the buffer it points into is destroyed when run
    // returns.
    struct outcome {
        T value;
        size_t end;
        bool erange;
    };
    // The count must not exceed s.size() + padding. The callers see to this: a line or a whole
    // text is counted by its own length, and a --count is compared with the limit beforehand.
    auto run = [&](const std::string &s, bool counted, size_t count) {
        std::vector<char> input(s.begin(), s.end());
        // The added zeros terminate the text as well as pad it, since the vector copy has no NUL
        // of its own.
        input.resize(input.size() + padding, '\0');
        char *end = nullptr;
        // Library calls do not reset errno on success, so a value left by an earlier line would
        // otherwise be reported as ERANGE for this one.
        errno = 0;
        T value = counted ? t.parse_n[v].fn(input.data(), count, &end) : t.parse[v].fn(input.data(), &end);
        return outcome{value, static_cast<size_t>(end - input.data()), errno == ERANGE};
    };

    // The status of convert_lines becomes the status of the command. Each line gets a fresh buffer
    // and a fresh errno, so lines do not influence each other.
    if (!text)
        return convert_lines([&](const std::string &line) {
            outcome o = run(line, a.has("--counted"), line.size());
            return integer_text(o.value) + " " + std::to_string(o.end) + " " + (o.erange ? "ERANGE" : "-");
        });

    bool counted = a.has("--count") || a.has("--counted");
    // The count stays 0 for the terminated form, where run does not use it.
    size_t count = a.has("--counted") ? text->size() : 0;
    if (a.has("--count")) {
        count = count_argument(*a.value("--count"), "--count");
        // For the 9 characters of 123456789 the limit is 73. A count of 4 is well inside and makes
        // only 1234 visible to the parser, while a count of 12 takes in three NUL bytes.
        if (count > text->size() + padding)
            throw bad_argument(format_string("--count: %zu is more than the %zu bytes of the text and its %zu NUL "
                                             "bytes of padding (a count must not exceed the bytes really there)",
                                             count, text->size(), padding));
    }
    outcome o = run(*text, counted, count);
    std::printf("function: %s\n", counted ? t.parse_n[v].symbol : t.parse[v].symbol);
    // The temporary string lives until the end of the whole printf statement, so passing its
    // c_str() is valid. The same holds for the variant line below.
    std::printf("text: \"%s\"%s\n", escape(*text).c_str(),
                counted ? format_string(" (count %zu)", count).c_str() : "");
    std::printf("value: %s\n", integer_text(o.value).c_str());
    std::printf("end offset: %zu\n", o.end);
    std::printf("errno: %s\n", o.erange ? "ERANGE" : "unchanged");
    std::printf("variant: %s\n", !t.dispatched() ? "single implementation"
                                 : v == dispatch  ? (std::string(dispatched_variant()) + " (through the dispatcher)").c_str()
                                                  : variant_names[v]);
    return 0;
}

// ---- Floating point ------------------------------------------------------------------

std::string flag_names(int raised, const char *separator, const char *none)
{
    // The order of this table is the order of the output, whatever order the flags were raised in.
    static const struct {
        int flag;
        const char *name;
    } names[] = {{FE_INEXACT, "inexact"}, {FE_UNDERFLOW, "underflow"}, {FE_OVERFLOW, "overflow"},
                 {FE_INVALID, "invalid"}, {FE_DIVBYZERO, "divbyzero"}};
    // With inexact and overflow raised and a comma as separator the result is "inexact,overflow".
    // A bit that is not in the table adds nothing, so a non-zero raised can still give the text in
    // none.
    std::string out;
    for (const auto &n : names)
        if (raised & n.flag)
            out += (out.empty() ? "" : separator) + std::string(n.name);
    return out.empty() ? none : out;
}

// The value's encoding: 0x%08X, 0x%016llX, or sign-exponent:significand
// for the x87 format.
template <class T>
std::string bits_text(T v)
{
    // The branch is chosen by size at compile time. Copying with memcpy reads the encoding without
    // breaking the aliasing rules: 1.0 as a float gives 0x3F800000, 1.5 as a double
    // 0x3FF8000000000000.
    if constexpr (sizeof(T) == 4) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        return format_string("0x%08X", b);
    } else if constexpr (sizeof(T) == 8) {
        uint64_t b;
        std::memcpy(&b, &v, 8);
        return format_string("0x%016llX", static_cast<unsigned long long>(b));
    } else {
        uint64_t significand;
        uint16_t sign_exponent;
        // The x87 value occupies ten bytes, the significand in the first eight and sign with
        // exponent in the next two. The rest of a long double is padding with no defined content,
        // so it is not read. 1.0 gives 0x3FFF:8000000000000000.
        std::memcpy(&significand, &v, 8);
        std::memcpy(&sign_exponent, reinterpret_cast<const char *>(&v) + 8, 2);
        return format_string("0x%04X:%016llX", sign_exponent, static_cast<unsigned long long>(significand));
    }
}

template <class T>
std::string decimal_text(T v, int digits)
{
    // Widening to long double is exact, so one format serves all types and digits alone sets the
    // precision. The double nearest 0.1 with 17 digits gives 0.10000000000000001.
    return format_string("%.*Lg", digits, static_cast<long double>(v));
}

// Works in three modes: lines from standard input, one digit run with an exponent, or one text.
// All of them go through the local run, which isolates rounding mode, errno and exception flags
// around a single call. The order of the checks decides which message a wrong combination gets.
template <class Row>
int parse_float(const Row &t, const arguments &a)
{
    using T = typename Row::value_type;
    a.forbid("--count", "belongs to the integer parsers; the floating-point counted form takes --digits RUN "
                        "[--length N] --exponent E");
    // Called for its check of --variant alone, with the result dropped. The false says that these
    // parsers have no variants to choose from.
    variant_argument(a, t.name, false);
    int mode = a.has("--round") ? rounding_argument(*a.value("--round")).mode : FE_TONEAREST;
    // Any one of the three selects the counted form, so a lone --length is told what is missing
    // instead of being asked for a text.
    bool counted_options = a.has("--digits") || a.has("--length") || a.has("--exponent");

    struct outcome {
        T value;
        long end;
        bool erange;
        int raised;
    };
    // The counted form reads at most `length` characters of `digits`.
    auto run = [&](const std::string *text, const std::string &digits, int length, int exponent) {
        char *end = nullptr;
        // A null text selects the counted form and makes digits the base of the end offset. Both
        // strings belong to the caller and have to outlive the call.
        const char *base = text ? text->c_str() : digits.c_str();
        rounding_scope scope(mode);
        errno = 0;
        // The flags are sticky, so they are cleared after the mode is set and read right after the
        // parser returns. Any floating-point work placed between those steps could add flags that
        // the parser did not raise.
        std::feclearexcept(FE_ALL_EXCEPT);
        T value = text ? t.parse.fn(base, &end) : t.parse_n.fn(base, length, exponent, &end);
        int raised = std::fetestexcept(FE_ALL_EXCEPT);
        return outcome{value, static_cast<long>(end - base), errno == ERANGE, raised};
    };
    auto int_argument = [](const std::string &s, const char *what) {
        // The limits equal the int range, so the cast cannot change the number.
        return static_cast<int>(integer_argument(s, INT32_MIN, INT32_MAX, what));
    };

    if (a.has("--stdin")) {
        // Called only to refuse a stray positional argument; with --stdin there is no text to
        // return.
        single_text(a, "text");
        if (counted_options)
            throw bad_argument("--digits, --length and --exponent: with --stdin use --counted (each line is "
                               "DIGITS EXPONENT)");
        bool counted = a.has("--counted");
        return convert_lines([&](const std::string &line) {
            outcome o{};
            if (counted) {
                // The first space is the divider. The line "000123 -2" gives the digits 000123
                // with length 6 and the exponent -2, and the end offset then counts within the
                // digits alone.
                size_t space = line.find(' ');
                if (space == std::string::npos)
                    throw bad_argument("\"" + escape(line) + "\" is not DIGITS EXPONENT");
                std::string digits = line.substr(0, space);
                o = run(nullptr, digits, static_cast<int>(digits.size()),
                        int_argument(line.substr(space + 1), "exponent"));
            } else {
                o = run(&line, "", 0, 0);
            }
            // The conversion to decimal happens after run has read the flags, so inexactness in
            // printing does not show up in the flags column.
            return decimal_text(o.value, t.round_trip_digits) + " " + std::to_string(o.end) + " " +
                   (o.erange ? "ERANGE" : "-") + " " + flag_names(o.raised, ",", "-");
        });
    }
    // The branch for standard input has already returned, so a --counted seen here belongs to a
    // single parse.
    a.forbid("--counted", "only applies with --stdin; a single counted parse takes --digits RUN --exponent E");

    outcome o{};
    if (counted_options) {
        if (!a.has("--digits") || !a.has("--exponent"))
            throw bad_argument("the counted form needs both --digits RUN and --exponent E");
        // Without this test a text given beside --digits would be dropped without a word.
        if (!a.positional.empty())
            throw bad_argument("unexpected argument \"" + escape(a.positional[0]) +
                               "\": the counted form takes --digits, not a text");
        const std::string &digits = *a.value("--digits");
        int length = a.has("--length") ? int_argument(*a.value("--length"), "--length")
                                       : static_cast<int>(digits.size());
        // Unlike the integer form there is no padding behind the digits, so the run itself is the
        // limit: 000123 allows a length of 6 and refuses 7.
        if (length > static_cast<int>(digits.size()))
            throw bad_argument(format_string("--length: %d is more than the %zu characters of --digits (the parser "
                                             "may read every one of them)",
                                             length, digits.size()));
        int exponent = int_argument(*a.value("--exponent"), "--exponent");
        o = run(nullptr, digits, length, exponent);
        std::printf("function: %s\n", t.parse_n.symbol);
        std::printf("digits: \"%s\" (length %d, exponent %d)\n", escape(digits).c_str(), length, exponent);
    } else {
        const std::string *text = single_text(a, "text");
        // The empty digits and the two zeros are placeholders that run ignores when it has a text.
        o = run(text, "", 0, 0);
        std::printf("function: %s\n", t.parse.symbol);
        std::printf("text: \"%s\"\n", escape(*text).c_str());
    }
    // %a in the type's own terms: 0x1.8p+0 for float and double, the x87
    // form with its explicit integer bit (0xc.p-3) for long double.
    std::string hex = std::is_same_v<T, long double> ? format_string("%La", static_cast<long double>(o.value))
                                                     : format_string("%a", static_cast<double>(o.value));
    // The hexadecimal form shows the value exactly, and the decimal one has enough digits to
    // identify it.
    std::printf("value: %s %s\n", hex.c_str(), decimal_text(o.value, t.round_trip_digits).c_str());
    std::printf("bits: %s\n", bits_text(o.value).c_str());
    std::printf("end offset: %ld\n", o.end);
    std::printf("errno: %s\n", o.erange ? "ERANGE" : "unchanged");
    std::printf("flags: %s\n", flag_names(o.raised, " ", "none").c_str());
    return 0;
}

// ---- The subcommand -----------------------------------------------------------------------

int parse(const std::vector<std::string> &args)
{
    // The type is read first, so that its options are checked after it.
    auto options = [&] { return arguments(std::vector<std::string>(args.begin() + 1, args.end()), parse_options); };
    // Both callbacks are generic because each row has its own value type; with_type hands an
    // integer row to the first and a floating-point row to the second. The temporary options
    // object lives until the parser returns, which keeps the pointer from single_text valid.
    return with_type(
        args, "parse", false, [&](const auto &t) { return parse_integer(t, options()); },
        [&](const auto &t) { return parse_float(t, options()); });
}

std::string parse_help()
{
    // The type lists are asked for when the help is built, so they follow the tables. The 64 NUL
    // bytes and the digit counts 9, 17 and 21 are plain text here and have to be kept in step with
    // padding and round_trip_digits by hand.
    return "Runs one parser of the library and reports what it returned.\n"
           "\n"
           "Integer types: " +
           integer_type_names() +
           "\n"
           "  TEXT            the terminated form (__ZEB_string_to_int64, ...) on TEXT\n"
           "  --count N       the counted form (__ZEB_str_to_ll, ...) with count N; the\n"
           "                  text is followed by 64 NUL bytes, and N may not go beyond\n"
           "  --counted       the counted form with the text's length as the count\n"
           "  --variant V     dispatch (default), generic (.A) or sse4 (_sse4), for\n"
           "                  " +
           integer_type_names(true) +
           " only (the octal and hexadecimal\n"
           "                  parsers have one implementation)\n"
           "  Report: function, text, value, end offset, errno (ERANGE or unchanged),\n"
           "  variant.\n"
           "\n"
           "Floating-point types: " +
           float_type_names() +
           "\n"
           "  TEXT            the terminated form (__ZEB_string_to_double, ...)\n"
           "  --digits RUN --exponent E [--length N]\n"
           "                  the counted form (__ZEB_str_to_d, ...): the leading digits\n"
           "                  of RUN (N characters at most, default all) times 10^E\n"
           "  --round DIR     nearest (default), up, down or zero\n"
           "  Report: function, text, value (%a and decimal), bits, end offset, errno,\n"
           "  the floating-point flags the call raised.\n"
           "\n"
           "--stdin: parse every line of standard input (without its newline) instead\n"
           "of TEXT and print one line per input line:\n"
           "  integers:        VALUE END ERRNO         e.g. \"-42 3 -\"\n"
           "  floating point:  VALUE END ERRNO FLAGS   e.g. \"2 1 - -\"\n"
           "VALUE is decimal (floating point with enough digits to read back exactly:\n"
           "9, 17 or 21), END the end offset, ERRNO \"ERANGE\" or \"-\", FLAGS the raised\n"
           "flags joined by \",\" or \"-\". With --counted an integer line is parsed by\n"
           "the counted form with its length as the count, and a floating-point line\n"
           "is \"DIGITS EXPONENT\" for the counted form. A malformed line prints \"error\"\n"
           "(the reason goes to standard error) and the exit status becomes 1.\n"
           "\n"
           "Examples:\n"
           "  zebconv parse int64 '  -9223372036854775809'\n"
           "  zebconv parse uint64 123456789 --count 4 --variant generic\n"
           "  zebconv parse hex-uint32 1fz\n"
           "  zebconv parse int32 -- --5          (a text beginning with --)\n"
           "  zebconv parse double 0.1 --round up\n"
           "  zebconv parse float --digits 000123 --length 6 --exponent -2\n"
           "  printf '42\\n-7x\\n' | zebconv parse int32 --stdin\n"
           "  printf '1e23\\n2e308\\n' | zebconv parse double --stdin --round down\n";
}

// The usage has one form per line, separated by newlines. The help is handed over as a function,
// so its text is not built during static initialisation.
registrar parse_command({"parse",
                         "parse INTEGER-TYPE [--count N | --counted] [--variant dispatch|generic|sse4] "
                         "(TEXT | --stdin)\n"
                         "parse FLOAT-TYPE [--round nearest|up|down|zero] (TEXT | --stdin [--counted])\n"
                         "parse FLOAT-TYPE [--round ...] --digits RUN [--length N] --exponent E",
                         "run one parser on a text or on every line of standard input", parse_help, parse});

} // namespace
} // namespace zeb::cli
