// zebconv parse TYPE [--] TEXT [--count N] [--variant dispatch|generic|sse4]
//
// Runs one integer parser on TEXT (the terminated form, or the counted form
// with --count) and shows the value, where the numeral ended, whether errno
// became ERANGE, and which variant ran. TYPE: int32 uint32 int64 uint64,
// each also with an oct- or hex- prefix (one implementation, no variants).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "cli.h"
#include "zebconv.h"

namespace {

template <class R>
struct forms {
    R (*terminated)(const char *, char **);
    R (*counted)(const char *, size_t, char **);
};

// The decimal types have a dispatcher and two variants; the octal and
// hexadecimal ones only their single implementation (in `dispatch`).
template <class R>
struct parser_family {
    forms<R> dispatch, generic, sse4;
    bool dispatched;
};

constexpr parser_family<int> int32{{__ZEB_string_to_int, __ZEB_str_to_i},
                                   {__ZEB_string_to_int_A, __ZEB_str_to_i_A},
                                   {__ZEB_string_to_int_sse4, __ZEB_str_to_i_sse4}, true};
constexpr parser_family<unsigned int> uint32{{__ZEB_string_to_uint, __ZEB_str_to_u},
                                             {__ZEB_string_to_uint_A, __ZEB_str_to_u_A},
                                             {__ZEB_string_to_uint_sse4, __ZEB_str_to_u_sse4}, true};
constexpr parser_family<long long> int64{{__ZEB_string_to_int64, __ZEB_str_to_ll},
                                         {__ZEB_string_to_int64_A, __ZEB_str_to_ll_A},
                                         {__ZEB_string_to_int64_sse4, __ZEB_str_to_ll_sse4}, true};
constexpr parser_family<unsigned long long> uint64{{__ZEB_string_to_uint64, __ZEB_str_to_ull},
                                                   {__ZEB_string_to_uint64_A, __ZEB_str_to_ull_A},
                                                   {__ZEB_string_to_uint64_sse4, __ZEB_str_to_ull_sse4}, true};
constexpr parser_family<int> oct_int32{{__ZEB_oct_string_to_int, __ZEB_oct_str_to_i}, {}, {}, false};
constexpr parser_family<unsigned int> oct_uint32{{__ZEB_oct_string_to_uint, __ZEB_oct_str_to_u}, {}, {}, false};
constexpr parser_family<long long> oct_int64{{__ZEB_oct_string_to_int64, __ZEB_oct_str_to_ll}, {}, {}, false};
constexpr parser_family<unsigned long long> oct_uint64{{__ZEB_oct_string_to_uint64, __ZEB_oct_str_to_ull}, {}, {}, false};
constexpr parser_family<int> hex_int32{{__ZEB_hex_string_to_int, __ZEB_hex_str_to_i}, {}, {}, false};
constexpr parser_family<unsigned int> hex_uint32{{__ZEB_hex_string_to_uint, __ZEB_hex_str_to_u}, {}, {}, false};
constexpr parser_family<long long> hex_int64{{__ZEB_hex_string_to_int64, __ZEB_hex_str_to_ll}, {}, {}, false};
constexpr parser_family<unsigned long long> hex_uint64{{__ZEB_hex_string_to_uint64, __ZEB_hex_str_to_ull}, {}, {}, false};

// A count parsed like a C integer literal (decimal, 0x..., 0...); the whole
// argument must be the number.
bool parse_count(const std::string &arg, size_t &count)
{
    if (arg.empty() || arg[0] == '-')
        return false;
    char *end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(arg.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > static_cast<size_t>(-1))
        return false;
    count = static_cast<size_t>(v);
    return true;
}

template <class R>
int run(const parser_family<R> &family, const std::vector<std::string> &args)
{
    const std::string *text = nullptr;
    bool counted = false;
    size_t count = 0;
    std::string variant = "dispatch";
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--count" && i + 1 < args.size()) {
            if (!parse_count(args[++i], count))
                return cli::usage_error();
            counted = true;
        } else if (args[i] == "--variant" && i + 1 < args.size() && family.dispatched) {
            variant = args[++i];
            if (variant != "dispatch" && variant != "generic" && variant != "sse4")
                return cli::usage_error();
        } else if (!text && args[i] == "--" && i + 1 < args.size()) {
            text = &args[++i]; // a text that itself begins with "--"
        } else if (!text && args[i].rfind("--", 0) != 0) {
            text = &args[i];
        } else {
            return cli::usage_error();
        }
    }
    if (!text)
        return cli::usage_error();
    if (variant == "sse4" && !__builtin_cpu_supports("sse4.2")) {
        std::fprintf(stderr, "zebconv: this processor cannot run the SSE4.2 variant\n");
        return 1;
    }

    // The text is followed by zeros, so that a count larger than the text
    // still stops at its end (the SSE4.2 counted variant may load up to 16
    // bytes past the last digit it has seen while the count allows it).
    std::vector<char> input(text->begin(), text->end());
    input.resize(input.size() + 64, '\0');
    const forms<R> &f = variant == "generic" ? family.generic : variant == "sse4" ? family.sse4 : family.dispatch;

    char *end = nullptr;
    errno = 0;
    R value = counted ? f.counted(input.data(), count, &end) : f.terminated(input.data(), &end);
    bool erange = errno == ERANGE;
    const char *ran = !family.dispatched ? "single implementation"
                      : variant == "dispatch" ? cli::dispatched_variant()
                                              : variant.c_str();

    std::printf("text: \"%s\"%s\n", cli::escape(text->data(), text->size()).c_str(),
                counted ? (" (count " + std::to_string(count) + ")").c_str() : "");
    if constexpr (std::is_signed_v<R>)
        std::printf("value: %lld\n", static_cast<long long>(value));
    else
        std::printf("value: %llu\n", static_cast<unsigned long long>(value));
    std::printf("end offset: %ld\n", static_cast<long>(end - input.data()));
    std::printf("errno: %s\n", erange ? "ERANGE" : "unchanged");
    std::printf("variant: %s\n", ran);
    return 0;
}

template <const auto &Family>
int handler(const std::vector<std::string> &args)
{
    return run(Family, args);
}

#define DECIMAL_USAGE(t) "parse " t " [--] TEXT [--count N] [--variant dispatch|generic|sse4]"
#define RADIX_USAGE(t) "parse " t " [--] TEXT [--count N]"

cli::registrar r_int32({"parse", "int32", DECIMAL_USAGE("int32"), handler<int32>});
cli::registrar r_uint32({"parse", "uint32", DECIMAL_USAGE("uint32"), handler<uint32>});
cli::registrar r_int64({"parse", "int64", DECIMAL_USAGE("int64"), handler<int64>});
cli::registrar r_uint64({"parse", "uint64", DECIMAL_USAGE("uint64"), handler<uint64>});
cli::registrar r_oct_int32({"parse", "oct-int32", RADIX_USAGE("oct-int32"), handler<oct_int32>});
cli::registrar r_oct_uint32({"parse", "oct-uint32", RADIX_USAGE("oct-uint32"), handler<oct_uint32>});
cli::registrar r_oct_int64({"parse", "oct-int64", RADIX_USAGE("oct-int64"), handler<oct_int64>});
cli::registrar r_oct_uint64({"parse", "oct-uint64", RADIX_USAGE("oct-uint64"), handler<oct_uint64>});
cli::registrar r_hex_int32({"parse", "hex-int32", RADIX_USAGE("hex-int32"), handler<hex_int32>});
cli::registrar r_hex_uint32({"parse", "hex-uint32", RADIX_USAGE("hex-uint32"), handler<hex_uint32>});
cli::registrar r_hex_int64({"parse", "hex-int64", RADIX_USAGE("hex-int64"), handler<hex_int64>});
cli::registrar r_hex_uint64({"parse", "hex-uint64", RADIX_USAGE("hex-uint64"), handler<hex_uint64>});

} // namespace
