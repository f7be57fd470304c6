// The 32 exported decimal integer formatters as a table per value type, and
// the rule that says which bytes a call writes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "integer/format_entries.h"
#include "morvalc.h"
#include "zebconv.h"

namespace zebtest {

enum class variant { dispatch, generic, entry_p, sse4 };

template <class T>
struct formatter {
    const char *name;
    int (*fn)(char *, size_t, T);
    bool counted;
    variant shape;
};

inline bool cpu_has_sse42_path()
{
    if (!(__morva_cpu_feature_indicator & MORVA_FEATURE_INITIALISED))
        __morva_cpu_features_init();
    return morva_selects_sse42_path(__morva_cpu_feature_indicator);
}

// Which implementation a symbol runs on this processor.
inline bool runs_sse4(variant v)
{
    return v == variant::sse4 || v == variant::entry_p || (v == variant::dispatch && cpu_has_sse42_path());
}

// Per value type: its printf conversion.
template <class T>
struct format_type;
template <>
struct format_type<int> {
    static constexpr const char *conversion = "%d";
};
template <>
struct format_type<unsigned> {
    static constexpr const char *conversion = "%u";
};
template <>
struct format_type<long long> {
    static constexpr const char *conversion = "%lld";
};
template <>
struct format_type<unsigned long long> {
    static constexpr const char *conversion = "%llu";
};

// The eight symbols of value type T, from the library's list of formatters:
// the terminated form's four, then the counted form's. Gathered in a fixed
// array first: g++ 12 sees the growth of a vector by successive range
// insertions as an overflow of its first allocation and warns.
template <class T>
std::vector<formatter<T>> symbols()
{
    formatter<T> list[8];
    size_t n = 0;
#define ZEBTEST_FORMATTER(symbol, base, type, form, is_signed, base32)                                   \
    if constexpr (std::is_same_v<T, type>) {                                                               \
        const bool counted = std::string_view(#form) == "counted";                                         \
        list[n++] = {#symbol, symbol, counted, variant::dispatch};                                         \
        list[n++] = {#symbol ".A", symbol##_A, counted, variant::generic};                                 \
        list[n++] = {#symbol ".P", symbol##_P, counted, variant::entry_p};                                 \
        list[n++] = {#symbol "_sse4", symbol##_sse4, counted, variant::sse4};                              \
    }
    ZEB_INTEGER_FORMATTERS(ZEBTEST_FORMATTER)
#undef ZEBTEST_FORMATTER
    return std::vector<formatter<T>>(list, list + n);
}

// The symbols that can run here (the SSE4.2 entries need the processor).
template <class T>
std::vector<formatter<T>> runnable_symbols()
{
    std::vector<formatter<T>> out;
    for (const auto &f : symbols<T>())
        if (!runs_sse4(f.shape) || cpu_has_sse42_path())
            out.push_back(f);
    return out;
}

template <class T>
std::string reference_text(T value)
{
    char text[32];
    int n = std::snprintf(text, sizeof text, format_type<T>::conversion, value);
    return std::string(text, static_cast<size_t>(n));
}

// Bytes a counted call writes into a buffer of `size` bytes: -1 marks a byte
// left untouched. The first min(size, L + 1) bytes are the text and its NUL.
// The SSE4.2 variant of the 64-bit counted forms stores its whole 16-digit
// block: for a magnitude of n = 7..14 digits, the block positions n + 1 to 15
// (counted from the first digit, inside the size) hold '0', except position
// 15 of a 7-digit magnitude, which holds 0.
inline std::vector<int> counted_bytes(const std::string &text, size_t size, bool sse4_wide)
{
    std::vector<int> bytes(size, -1);
    for (size_t i = 0; i < size && i <= text.size(); ++i)
        bytes[i] = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    if (sse4_wide) {
        size_t sign = text[0] == '-';
        size_t n = text.size() - sign;
        if (n >= 7 && n <= 14)
            for (size_t j = n + 1; j < 16 && sign + j < size; ++j)
                bytes[sign + j] = (n == 7 && j == 15) ? 0 : '0';
    }
    return bytes;
}

} // namespace zebtest
