// zebconv parse float|double|long-double TEXT [--round DIR]
// zebconv parse float|double|long-double --digits RUN --length N --exponent E [--round DIR]
//
// Runs one floating-point parser, the terminated form on TEXT or the counted
// form on a digit run, in the rounding direction DIR (up, down, zero,
// nearest; default nearest), and shows the value (%a and decimal), its bit
// pattern, where the number ended, whether errno became ERANGE and which
// floating-point exceptions the call raised.
#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cli.h"
#include "zebconv.h"

namespace {

// Turns the command line into a request, runs one floating-point parser on it and prints
// everything the call left behind. Each registrar at the bottom names a handler, and the handler
// passes run() a terminated and a counted parser of one C type. run() has parse_request() fill the
// request and picks the parser by its counted flag. Rounding direction, errno and the exception
// flags are thread-wide state, so they are set just before the call and read just after it, ahead
// of any printing.
struct request {
    std::string text;
    bool counted = false;
    std::string digits;
    int length = 0, exponent = 0;
    int mode = FE_TONEAREST;
};

bool parse_int(const std::string &arg, int &out)
{
    // An empty string would pass the `*end` test below, since strtoll stops at once on the
    // terminator.
    if (arg.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(arg.c_str(), &end, 10);
    // Text with no digits leaves end at the start, so `*end` rejects it too. The range test comes
    // before the narrowing: 2147483648 fits long long but is refused here.
    if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Fills r from the arguments and returns false for any combination that is not exactly one of the
// two forms. A repeated option overwrites the earlier value, while a second TEXT is refused.
bool parse_request(const std::vector<std::string> &args, request &r)
{
    bool have_text = false, have_digits = false, have_length = false, have_exponent = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // An option that comes last has no value, matches no option branch and ends in the final
        // `return false`.
        bool has_value = i + 1 < args.size();
        if (a == "--round" && has_value) {
            const std::string &d = args[++i];
            if (d == "up")
                r.mode = FE_UPWARD;
            else if (d == "down")
                r.mode = FE_DOWNWARD;
            else if (d == "zero")
                r.mode = FE_TOWARDZERO;
            else if (d == "nearest")
                r.mode = FE_TONEAREST;
            else
                return false;
        } else if (a == "--digits" && has_value) {
            r.digits = args[++i];
            have_digits = true;
        } else if (a == "--length" && has_value) {
            if (!parse_int(args[++i], r.length))
                return false;
            have_length = true;
        } else if (a == "--exponent" && has_value) {
            if (!parse_int(args[++i], r.exponent))
                return false;
            have_exponent = true;
        } else if (a == "--" && has_value && !have_text) {
            // The argument after "--" is taken as it stands, so a text that itself begins with
            // "--" can be given.
            r.text = args[++i];
            have_text = true;
        } else if (a.rfind("--", 0) != 0 && !have_text) {
            // Only a double dash marks an option, so "-1.5" arrives here as text.
            r.text = a;
            have_text = true;
        } else {
            return false;
        }
    }
    r.counted = have_digits;
    if (have_digits) {
        if (have_text || !have_exponent)
            return false;
        // Without --length the whole run counts: the digits 12345 give length 5.
        if (!have_length)
            r.length = static_cast<int>(r.digits.size());
        // The counted form reads at most `length` characters of the run.
        if (r.length > static_cast<int>(r.digits.size()))
            return false;
        return true;
    }
    return have_text && !have_length && !have_exponent;
}

void print_flags(int raised)
{
    // Prints the names in table order, separated by single spaces: overflow together with inexact
    // gives "flags: inexact overflow", and no flag gives "flags: none".
    std::printf("flags: ");
    bool any = false;
    const struct {
        int flag;
        const char *name;
    } names[] = {{FE_INEXACT, "inexact"}, {FE_UNDERFLOW, "underflow"}, {FE_OVERFLOW, "overflow"},
                 {FE_INVALID, "invalid"}, {FE_DIVBYZERO, "divbyzero"}};
    for (auto &n : names) {
        if (raised & n.flag) {
            std::printf("%s%s", any ? " " : "", n.name);
            any = true;
        }
    }
    std::printf("%s\n", any ? "" : "none");
}

template <class T>
void print_value(T v);

template <>
void print_value<float>(float v)
{
    uint32_t bits;
    // memcpy reads the representation without breaking the aliasing rules; 1.0f shows as
    // 0x3F800000.
    std::memcpy(&bits, &v, 4);
    std::printf("value: %a %.9g\nbits: 0x%08X\n", static_cast<double>(v), static_cast<double>(v), bits);
}

template <>
void print_value<double>(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    std::printf("value: %a %.17g\nbits: 0x%016llX\n", v, v, static_cast<unsigned long long>(bits));
}

template <>
void print_value<long double>(long double v)
{
    uint64_t significand;
    uint16_t sign_exponent;
    // Assumes the x87 extended layout: 8 bytes of significand, then 2 of sign and exponent.
    // Padding beyond those 10 bytes is not read. 1.0 shows as 0x3FFF:8000000000000000.
    std::memcpy(&significand, &v, 8);
    std::memcpy(&sign_exponent, reinterpret_cast<const char *>(&v) + 8, 2);
    std::printf("value: %La %.21Lg\nbits: 0x%04X:%016llX\n", v, v, sign_exponent,
                static_cast<unsigned long long>(significand));
}

template <class T>
int run(const std::vector<std::string> &args, T (*terminated)(const char *, char **),
        T (*counted)(const char *, int, int, char **))
{
    request r;
    if (!parse_request(args, r))
        return cli::usage_error();
    // base points into r, and end is expected to point into the same string, so r must outlive the
    // offset computed below.
    const char *base = r.counted ? r.digits.c_str() : r.text.c_str();
    char *end = nullptr;
    std::fesetround(r.mode);
    errno = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    T v = r.counted ? counted(base, r.length, r.exponent, &end) : terminated(base, &end);
    // Flags and errno are saved before any output, because printf may change both.
    int raised = std::fetestexcept(FE_ALL_EXCEPT);
    bool erange = errno == ERANGE;
    // Back to nearest before printing, since printf rounds its decimal digits in the current
    // direction.
    std::fesetround(FE_TONEAREST);
    print_value(v);
    std::printf("end: %ld\n", static_cast<long>(end - base));
    std::printf("errno: %s\n", erange ? "ERANGE" : "unchanged");
    print_flags(raised);
    return 0;
}

int parse_float(const std::vector<std::string> &args)
{
    return run<float>(args, __ZEB_string_to_float, __ZEB_str_to_f);
}
int parse_double(const std::vector<std::string> &args)
{
    return run<double>(args, __ZEB_string_to_double, __ZEB_str_to_d);
}
int parse_long_double(const std::vector<std::string> &args)
{
    return run<long double>(args, __ZEB_string_to_long_double, __ZEB_str_to_ld);
}

// Adjacent string literals are joined at compile time, so t must be a literal.
#define FLOAT_USAGE(t) "parse " t " TEXT | --digits RUN [--length N] --exponent E  [--round up|down|zero|nearest]"
cli::registrar float_command({"parse", "float", FLOAT_USAGE("float"), parse_float});
cli::registrar double_command({"parse", "double", FLOAT_USAGE("double"), parse_double});
cli::registrar long_double_command({"parse", "long-double", FLOAT_USAGE("long-double"), parse_long_double});

} // namespace
