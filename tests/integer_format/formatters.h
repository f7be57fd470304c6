// The 32 exported decimal integer formatters as a table per value type, and
// the rule that says which bytes a call writes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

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
    unsigned word = static_cast<unsigned>(__morva_cpu_feature_indicator);
    return (word & MORVA_FEATURES_SSE42_PATH) == MORVA_FEATURES_SSE42_PATH;
}

// Which implementation a symbol runs on this processor.
inline bool runs_sse4(variant v)
{
    return v == variant::sse4 || v == variant::entry_p || (v == variant::dispatch && cpu_has_sse42_path());
}

#define ZEB_FORMATTER_SHAPES(F, counted)                                                       \
    formatter<T>{#F, F, counted, variant::dispatch}, formatter<T>{#F ".A", F##_A, counted, variant::generic}, \
        formatter<T>{#F ".P", F##_P, counted, variant::entry_p},                               \
        formatter<T>{#F "_sse4", F##_sse4, counted, variant::sse4}

// Per value type: its printf conversion and its eight symbols.
template <class T>
struct format_type;

template <>
struct format_type<int> {
    using T = int;
    static constexpr const char *conversion = "%d";
    static std::vector<formatter<T>> symbols()
    {
        return {ZEB_FORMATTER_SHAPES(__ZEB_int_to_string, false), ZEB_FORMATTER_SHAPES(__ZEB_i_to_str, true)};
    }
};
template <>
struct format_type<unsigned> {
    using T = unsigned;
    static constexpr const char *conversion = "%u";
    static std::vector<formatter<T>> symbols()
    {
        return {ZEB_FORMATTER_SHAPES(__ZEB_uint_to_string, false), ZEB_FORMATTER_SHAPES(__ZEB_u_to_str, true)};
    }
};
template <>
struct format_type<long long> {
    using T = long long;
    static constexpr const char *conversion = "%lld";
    static std::vector<formatter<T>> symbols()
    {
        return {ZEB_FORMATTER_SHAPES(__ZEB_int64_to_string, false), ZEB_FORMATTER_SHAPES(__ZEB_ll_to_str, true)};
    }
};
template <>
struct format_type<unsigned long long> {
    using T = unsigned long long;
    static constexpr const char *conversion = "%llu";
    static std::vector<formatter<T>> symbols()
    {
        return {ZEB_FORMATTER_SHAPES(__ZEB_uint64_to_string, false), ZEB_FORMATTER_SHAPES(__ZEB_ull_to_str, true)};
    }
};
#undef ZEB_FORMATTER_SHAPES

// The symbols that can run here (the SSE4.2 entries need the processor).
template <class T>
std::vector<formatter<T>> runnable_symbols()
{
    std::vector<formatter<T>> out;
    for (const auto &f : format_type<T>::symbols())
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
