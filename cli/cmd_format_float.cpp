// zebconv format TYPE CONV PRECISION -- VALUE [SIZE] [--round up|down|zero|nearest] [--counted]
//
// Runs one floating-point formatter (TYPE float, double or long-double; CONV
// %g, %e or %f) on VALUE, read in the round-to-nearest direction and then
// formatted in the chosen one. Without SIZE the buffer is exactly large
// enough for the text and its NUL. Shows the bytes written (NUL as \x00) and
// the result.
#include <cfenv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "zebconv.h"

namespace {

template <class T>
using formatter = int (*)(char *, size_t, int, T);

// Each array is indexed by the conversion number that run derives from CONV: 0 for %g, 1 for %e, 2
// for %f. The entries of one array share one pointer type, so two swapped entries would still
// compile and silently print the wrong style.
template <class T>
struct family {
    formatter<T> terminated[3]; // %g, %e, %f
    formatter<T> counted[3];
    T (*parse)(const char *, char **);
};

// Each of the three parsers converts straight to its own type. Reading a float through strtod and
// narrowing it would round twice, which can give a neighbour of the correct value.
float parse_float(const char *s, char **end) { return std::strtof(s, end); }
double parse_double(const char *s, char **end) { return std::strtod(s, end); }
long double parse_long_double(const char *s, char **end) { return std::strtold(s, end); }

constexpr family<float> float_family{
    {__ZEB_float_to_string, __ZEB_float_to_string_e, __ZEB_float_to_string_f},
    {__ZEB_f_to_str, __ZEB_f_to_str_e, __ZEB_f_to_str_f}, parse_float};
constexpr family<double> double_family{
    {__ZEB_double_to_string, __ZEB_double_to_string_e, __ZEB_double_to_string_f},
    {__ZEB_d_to_str, __ZEB_d_to_str_e, __ZEB_d_to_str_f}, parse_double};
constexpr family<long double> long_double_family{
    {__ZEB_long_double_to_string, __ZEB_long_double_to_string_e, __ZEB_long_double_to_string_f},
    {__ZEB_ld_to_str, __ZEB_ld_to_str_e, __ZEB_ld_to_str_f}, parse_long_double};

// Takes the whole of s as a decimal number from lo to hi inclusive. On failure out keeps its old
// value.
bool parse_int(const std::string &s, long long lo, long long hi, long long &out)
{
    // strtoll converts nothing in an empty string and leaves end on its NUL, so without this test
    // "" would pass as 0.
    if (s.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// The -1 for an unknown name works as a marker because the FE_ rounding constants are non-negative
// by the C standard.
int rounding_of(const std::string &name)
{
    if (name == "nearest")
        return FE_TONEAREST;
    if (name == "up")
        return FE_UPWARD;
    if (name == "down")
        return FE_DOWNWARD;
    if (name == "zero")
        return FE_TOWARDZERO;
    return -1;
}

template <class T>
int run(const family<T> &fam, const std::vector<std::string> &args)
{
    std::vector<std::string> positional;
    int mode = FE_TONEAREST;
    bool counted = false;
    bool after_separator = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Options are recognised on both sides of the separator, since the usage line puts them
        // after VALUE. A --round with nothing behind it fails this test and falls to the later
        // branches.
        if (a == "--round" && i + 1 < args.size()) {
            mode = rounding_of(args[++i]);
            if (mode < 0)
                return cli::usage_error();
        } else if (a == "--counted") {
            counted = true;
        } else if (a == "--" && !after_separator) {
            after_separator = true;
        } else if (!after_separator && a.size() > 1 && a[0] == '-' && a[1] == '-') {
            // Only a double dash is refused here, so -1.5 can be given without a separator.
            return cli::usage_error();
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() < 3 || positional.size() > 4)
        return cli::usage_error();
    const std::string &conv = positional[0];
    int which = conv == "%g" ? 0 : conv == "%e" ? 1 : conv == "%f" ? 2 : -1;
    long long precision = 0, size = -1;
    // The limits are those of a 32-bit int, so the later narrowing to p loses nothing.
    if (which < 0 || !parse_int(positional[1], -2147483647LL - 1, 2147483647LL, precision))
        return cli::usage_error();
    char *end = nullptr;
    T value = fam.parse(positional[2].c_str(), &end);
    // Text without a number, or with anything left after it, is refused. Overflow is not: 1e999
    // read as a double becomes infinity and goes on to the formatter.
    if (end == positional[2].c_str() || *end != '\0')
        return cli::usage_error();
    if (positional.size() == 4 && !parse_int(positional[3], 0, 1LL << 30, size))
        return cli::usage_error();

    formatter<T> fn = counted ? fam.counted[which] : fam.terminated[which];
    int p = static_cast<int>(precision);
    std::fesetround(mode);
    // A call without a buffer gives the length of the text, and one more byte makes room for the
    // NUL: a result of 3 leads to a size of 4.
    if (size < 0)
        size = fn(nullptr, 0, p, value) + 1LL;
    // The extra byte is not offered to fn. It makes data() point at real storage even when SIZE is
    // 0.
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    int result = fn(buffer.data(), static_cast<size_t>(size), p, value);
    std::fesetround(FE_TONEAREST);

    // The bytes the output rule writes: text characters, then a NUL when it applies.
    size_t n = 0;
    if (size > 0 && result >= 0) {
        size_t L = static_cast<size_t>(result), s = static_cast<size_t>(size);
        // Both arms come to the smaller of result + 1 and size. They differ in what the last byte
        // is when the text does not fit: with result 5 and size 4, the counted form has four text
        // characters, the terminated form three and a NUL.
        n = counted ? (L < s ? L + 1 : s) : (L < s ? L : s - 1) + 1;
    }
    std::printf("bytes: \"%s\" (%zu written)\n", cli::escape(buffer.data(), n).c_str(), n);
    std::printf("result: %d\n", result);
    return 0;
}

int format_float(const std::vector<std::string> &args) { return run(float_family, args); }
int format_double(const std::vector<std::string> &args) { return run(double_family, args); }
int format_long_double(const std::vector<std::string> &args) { return run(long_double_family, args); }

// The pieces join by literal concatenation, so type must be a string literal. The text holds bare
// % signs and is therefore not usable as a printf format.
#define FORMAT_USAGE(type) \
    "format " type " %g|%e|%f PRECISION -- VALUE [SIZE] [--round up|down|zero|nearest] [--counted]"

cli::registrar float_command({"format", "float", FORMAT_USAGE("float"), format_float});
cli::registrar double_command({"format", "double", FORMAT_USAGE("double"), format_double});
cli::registrar long_double_command({"format", "long-double", FORMAT_USAGE("long-double"), format_long_double});

} // namespace
