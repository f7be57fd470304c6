// zebconv format TYPE [--variant dispatch|generic|sse4] [--counted] -- VALUE [SIZE]
//
// Runs one decimal integer formatter (TYPE int32, uint32, int64 or uint64;
// the terminated form, or the counted form with --counted) on VALUE with a
// buffer of SIZE bytes (default: exactly the text and its NUL). Shows the
// bytes the call wrote (found with two canary fills, so a byte written after
// the NUL shows too), the result and the variant that ran.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "cli.h"
#include "morvalc.h"
#include "zebconv.h"

namespace {

template <class T>
using formatter = int (*)(char *, size_t, T);

template <class T>
struct forms {
    formatter<T> terminated, counted;
};

// One row per integer type. The variant name selects a member here, and --counted then selects one
// of the two pointers inside it.
template <class T>
struct formatter_family {
    forms<T> dispatch, generic, sse4;
};

// In this and the following tables the rows run dispatch, generic, sse4, and within a row the
// terminated form comes before the counted one. Initialisation is by position and the pointer
// types are equal, so the compiler does not notice a swap.
constexpr formatter_family<int> int32{{__ZEB_int_to_string, __ZEB_i_to_str},
                                      {__ZEB_int_to_string_A, __ZEB_i_to_str_A},
                                      {__ZEB_int_to_string_sse4, __ZEB_i_to_str_sse4}};
constexpr formatter_family<unsigned int> uint32{{__ZEB_uint_to_string, __ZEB_u_to_str},
                                                {__ZEB_uint_to_string_A, __ZEB_u_to_str_A},
                                                {__ZEB_uint_to_string_sse4, __ZEB_u_to_str_sse4}};
constexpr formatter_family<long long> int64{{__ZEB_int64_to_string, __ZEB_ll_to_str},
                                            {__ZEB_int64_to_string_A, __ZEB_ll_to_str_A},
                                            {__ZEB_int64_to_string_sse4, __ZEB_ll_to_str_sse4}};
constexpr formatter_family<unsigned long long> uint64{{__ZEB_uint64_to_string, __ZEB_ull_to_str},
                                                      {__ZEB_uint64_to_string_A, __ZEB_ull_to_str_A},
                                                      {__ZEB_uint64_to_string_sse4, __ZEB_ull_to_str_sse4}};

// VALUE in decimal, the whole argument, within T's range.
template <class T>
bool parse_value(const std::string &arg, T &value)
{
    // An empty text would otherwise succeed as 0, because end would already stand on the
    // terminating NUL.
    if (arg.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    if constexpr (std::is_signed_v<T>) {
        long long v = std::strtoll(arg.c_str(), &end, 10);
        // Two checks cover different widths. errno catches what does not fit long long, while the
        // limits catch what fits there but not in T: 2147483648 converts without an error yet
        // exceeds the int maximum of 2147483647.
        if (errno != 0 || *end != '\0' || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
            return false;
        value = static_cast<T>(v);
    } else {
        if (arg[0] == '-')
            return false;
        unsigned long long v = std::strtoull(arg.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || v > std::numeric_limits<T>::max())
            return false;
        value = static_cast<T>(v);
    }
    return true;
}

bool parse_size(const std::string &arg, size_t &size)
{
    // strtoull itself would skip leading white space and accept a sign. Requiring a digit first
    // rules out both, and the empty text too.
    if (arg.empty() || arg[0] < '0' || arg[0] > '9')
        return false;
    char *end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(arg.c_str(), &end, 10);
    // The largest accepted size is 1048576, which bounds the two buffers that run allocates from
    // it.
    if (errno != 0 || *end != '\0' || v > (1u << 20))
        return false;
    size = static_cast<size_t>(v);
    return true;
}

// Checks every argument before calling a formatter, then settles the variant, then the size, and
// only then does the two reported runs. The processor check has to come before the sizing call,
// because that call already executes the chosen variant.
template <class T>
int run(const formatter_family<T> &family, const std::vector<std::string> &args)
{
    std::vector<std::string> positional;
    std::string variant = "dispatch";
    bool counted = false, after_separator = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (after_separator) {
            // Behind the separator nothing is an option any more, so even --counted would be taken
            // as a value there.
            positional.push_back(a);
        } else if (a == "--") {
            after_separator = true;
        } else if (a == "--variant" && i + 1 < args.size()) {
            variant = args[++i];
        } else if (a == "--counted") {
            counted = true;
        } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            // A dash followed by a digit passes on as a positional, so -42 needs no separator. A
            // --variant without a name ends here as well.
            return cli::usage_error();
        } else {
            positional.push_back(a);
        }
    }
    T value{};
    size_t size = 0;
    // The short-circuit order matters: positional[0] is read only once the list is known to be
    // non-empty, and positional[1] only when there are two.
    if (positional.empty() || positional.size() > 2 || !parse_value(positional[0], value) ||
        (positional.size() == 2 && !parse_size(positional[1], size)))
        return cli::usage_error();

    const forms<T> *chosen = variant == "dispatch" ? &family.dispatch
                             : variant == "generic" ? &family.generic
                             : variant == "sse4"    ? &family.sse4
                                                    : nullptr;
    // An unknown variant name left chosen null, and it must not be dereferenced below.
    if (chosen == nullptr)
        return cli::usage_error();
    formatter<T> fn = counted ? chosen->counted : chosen->terminated;
    if (variant == "sse4") {
        // The feature word is filled in on demand, so it is initialised before the variant is
        // asked for.
        if (!(__morva_cpu_feature_indicator & MORVA_FEATURE_INITIALISED))
            __morva_cpu_features_init();
        // Calling SSE4.2 code on a processor without it would end in an illegal instruction, so
        // the command stops with status 1 before fn is first used.
        if (std::strcmp(cli::dispatched_variant(), "sse4") != 0) {
            std::fprintf(stderr, "zebconv: this processor cannot run the SSE4.2 variant\n");
            return 1;
        }
    }
    // With no buffer the formatter only reports the text length. For -42 that is 3, and the added
    // NUL makes the size 4.
    if (positional.size() < 2)
        size = static_cast<size_t>(fn(nullptr, 0, value)) + 1;

    // Two runs over different canary fills: a byte counts as written where
    // either run changed it (no byte value equals both canaries).
    std::vector<char> first(size + 16, '\xAA'), second(size + 16, '\x55');
    // Each buffer has 16 bytes more than fn is told about, so a short write past size stays in
    // owned memory and is still seen. They also give a valid pointer when size is 0.
    int result = fn(first.data(), size, value);
    fn(second.data(), size, value);
    size_t written = 0;
    // The count ends just after the last changed byte. An untouched byte before that point is
    // included, and shows as the \xAA fill of the first buffer.
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i] != '\xAA' || second[i] != '\x55')
            written = i + 1;

    std::printf("bytes: \"%s\" (%zu written, size %zu)\n", cli::escape(first.data(), written).c_str(), written, size);
    std::printf("result: %d\n", result);
    if (variant == "dispatch")
        std::printf("variant: %s (through the dispatcher)\n", cli::dispatched_variant());
    else
        std::printf("variant: %s\n", variant.c_str());
    return 0;
}

// These wrappers bind the template to one table each, giving the registrars plain functions that
// take only the arguments.
int format_int32(const std::vector<std::string> &args) { return run(int32, args); }
int format_uint32(const std::vector<std::string> &args) { return run(uint32, args); }
int format_int64(const std::vector<std::string> &args) { return run(int64, args); }
int format_uint64(const std::vector<std::string> &args) { return run(uint64, args); }

// The type is pasted in by literal concatenation, so it has to be a string literal.
#define FORMAT_INT_USAGE(type) "format " type " [--variant dispatch|generic|sse4] [--counted] -- VALUE [SIZE]"

cli::registrar int32_command({"format", "int32", FORMAT_INT_USAGE("int32"), format_int32});
cli::registrar uint32_command({"format", "uint32", FORMAT_INT_USAGE("uint32"), format_uint32});
cli::registrar int64_command({"format", "int64", FORMAT_INT_USAGE("int64"), format_int64});
cli::registrar uint64_command({"format", "uint64", FORMAT_INT_USAGE("uint64"), format_uint64});

} // namespace
