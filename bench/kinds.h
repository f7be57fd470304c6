// The two kinds of workload, parsing and formatting, as templates over the
// value type and the input item, and the helpers the contender lists share.
#pragma once

#include "bench.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zeb::bench {

// ---- input texts -------------------------------------------------------------
// All texts of a workload live in one block (each followed by a NUL), so that
// the items are as compact in the cache as a real input buffer would be.
class text_block {
public:
    size_t add(const std::string &text)
    {
        size_t at = bytes_.size();
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back('\0');
        return at;
    }
    const char *at(size_t offset) const { return bytes_.data() + offset; }
    size_t size() const { return bytes_.size(); }

private:
    std::vector<char> bytes_;
};

struct text_item {
    const char *text;
    size_t length;
};

// Puts the texts into one new block and returns it with items pointing
// into it, each as long as its text.
inline std::shared_ptr<const text_block> make_text_items(
    const std::vector<std::string> &strings, std::vector<text_item> &items)
{
    auto block = std::make_shared<text_block>();
    std::vector<size_t> offsets;
    for (const std::string &s : strings)
        offsets.push_back(block->add(s));
    for (size_t i = 0; i < strings.size(); ++i)
        items.push_back({block->at(offsets[i]), strings[i].size()});
    return block;
}

// The counted floating-point form: a run of digits and a decimal exponent,
// and for the contenders that only read text the same number as "digitsEexp".
struct counted_item {
    const char *digits;
    int length;
    int exponent;
    const char *text;
    size_t text_length;
};

// How far the parser got, comparable between contenders: the characters
// consumed of a text, and for a counted item whether the whole of the
// contender's own input (digits or text) was consumed.
inline ptrdiff_t consumed(const text_item &item, const char *end) { return end - item.text; }
inline ptrdiff_t consumed(const counted_item &item, const char *end)
{
    return end == item.digits + item.length || end == item.text + static_cast<ptrdiff_t>(item.text_length);
}

// ---- value comparison ------------------------------------------------------
template <class T>
bool same_value(T a, T b)
{
    if constexpr (std::is_same_v<T, long double>) {
        return std::memcmp(&a, &b, 10) == 0; // the 80 bits of the x87 format
    } else if constexpr (std::is_floating_point_v<T>) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    } else {
        return a == b;
    }
}

// One unit in the last place apart (same sign, neighbouring encodings).
template <class T>
bool adjacent_value(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>) {
        return same_value(std::nextafter(a, b), b) && !same_value(a, b);
    } else {
        return false;
    }
}

template <class T>
uint32_t fold(T value)
{
    if constexpr (std::is_floating_point_v<T>) {
        uint32_t words[sizeof(T) / 4];
        std::memcpy(words, &value, sizeof words);
        uint32_t h = 0;
        for (uint32_t w : words)
            h ^= w;
        return h;
    } else {
        return static_cast<uint32_t>(value) ^ static_cast<uint32_t>(static_cast<unsigned long long>(value) >> 32);
    }
}

template <class T>
std::string show_value(T value)
{
    char text[64];
    if constexpr (std::is_same_v<T, long double>) {
        std::snprintf(text, sizeof text, "%.21Lg", value);
    } else if constexpr (std::is_floating_point_v<T>) {
        std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
    } else if constexpr (std::is_signed_v<T>) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    }
    return text;
}

// Bytes outside printable ASCII as \xNN, for messages about wrong output.
inline std::string printable(const std::string &bytes)
{
    std::string s;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s;
}

inline std::string show_text(const text_item &item)
{
    return "\"" + printable(std::string(item.text, strnlen(item.text, item.length))) + "\"";
}
inline std::string show_text(const counted_item &item)
{
    return "digits \"" + std::string(item.digits, item.length) + "\" exponent " + std::to_string(item.exponent);
}

// ---- contenders ----------------------------------------------------------------
template <class Fn>
struct contender {
    contender_info info;
    Fn fn;
};

// A function's address as data, for the test of a weak reference.
template <class F>
const void *symbol(F *function)
{
    return reinterpret_cast<const void *>(function);
}

inline const char *type_name(float) { return "float"; }
inline const char *type_name(double) { return "double"; }
inline const char *type_name(long double) { return "long double"; }

// A zebconv entry point: absent while the part that defines it is missing
// from libzebconv.so (the benchmark references every symbol weakly), and the
// SSE4.2 variants only where the processor runs them.
template <class Fn>
contender<Fn> zeb(const char *name, variant_kind variant, const void *symbol, Fn fn)
{
    contender<Fn> e{{name, library::zebconv, variant, false, true, ""}, fn};
    if (symbol == nullptr) {
        e.info.available = false;
        e.info.why_unavailable = "absent from libzebconv.so";
    } else if (variant == variant_kind::sse4 && !cpu_runs_sse4()) {
        e.info.available = false;
        e.info.why_unavailable = "processor without SSE4.2";
    }
    return e;
}

// The same entry marked as one of zebconv's counted API form.
template <class Fn>
contender<Fn> in_form(bool counted, contender<Fn> entry)
{
    entry.info.counted_form = counted;
    return entry;
}

template <class Fn>
contender<Fn> other(const char *name, library lib, Fn fn, bool reference = false)
{
    return {{name, lib, variant_kind::none, reference, true, ""}, fn};
}

// The state every workload keeps: its contenders, its items and the text
// block the items point into.
template <class Item, class Fn>
class workload_of : public workload {
public:
    workload_of(std::string id, std::string group, std::string title, std::vector<Item> items,
        std::vector<contender<Fn>> entries, std::shared_ptr<const text_block> texts)
        : workload(std::move(id), std::move(group), std::move(title)), items_(std::move(items)),
          entries_(std::move(entries)), texts_(std::move(texts))
    {
        for (size_t c = 0; c < entries_.size(); ++c)
            if (entries_[c].info.reference)
                reference_ = c;
    }
    size_t items() const override { return items_.size(); }
    size_t contenders() const override { return entries_.size(); }
    const contender_info &info(size_t c) const override { return entries_[c].info; }

protected:
    std::vector<Item> items_;
    std::vector<contender<Fn>> entries_;
    std::shared_ptr<const text_block> texts_;
    size_t reference_ = 0;
};

// ---- parsing -----------------------------------------------------------------
template <class T, class Item>
using parse_fn = T (*)(const Item &item, char **end);

template <class T, class Item>
__attribute__((noinline)) T parse_nothing(const Item &item, char **end)
{
    *end = const_cast<char *>(reinterpret_cast<const char *>(&item));
    return T();
}

template <class T, class Item>
class parse_workload final : public workload_of<Item, parse_fn<T, Item>> {
    using Base = workload_of<Item, parse_fn<T, Item>>;

public:
    using Base::Base;

    check_result check(size_t c) override
    {
        compute_reference();
        check_result result;
        parse_fn<T, Item> fn = this->entries_[c].fn;
        for (size_t i = 0; i < this->items_.size(); ++i) {
            const Item &item = this->items_[i];
            char *end = nullptr;
            T value = fn(item, &end);
            bool end_ok = consumed(item, end) == used_[i];
            if (end_ok && same_value(value, values_[i]))
                continue;
            if (end_ok && adjacent_value(value, values_[i])) {
                ++result.approximate;
                continue;
            }
            if (result.mismatches++ == 0)
                result.first_mismatch = show_text(item) + " gives " + show_value(value) + " (consumed " +
                    std::to_string(consumed(item, end)) + "), reference " + show_value(values_[i]) + " (consumed " +
                    std::to_string(used_[i]) + ")";
        }
        return result;
    }

    uint32_t pass(size_t c) override { return run(this->entries_[c].fn); }
    uint32_t pass_empty() override { return run(&parse_nothing<T, Item>); }

private:
    __attribute__((noinline)) uint32_t run(parse_fn<T, Item> fn) const
    {
        uint32_t sink = 0;
        const Item *items = this->items_.data();
        size_t n = this->items_.size();
        for (size_t i = 0; i < n; ++i) {
            char *end;
            T value = fn(items[i], &end);
            sink += fold(value) + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(end));
        }
        return sink;
    }

    void compute_reference()
    {
        if (!values_.empty())
            return;
        parse_fn<T, Item> fn = this->entries_[this->reference_].fn;
        for (const Item &item : this->items_) {
            char *end = nullptr;
            values_.push_back(fn(item, &end));
            used_.push_back(consumed(item, end));
        }
    }

    std::vector<T> values_;
    std::vector<ptrdiff_t> used_;
};

// ---- formatting -------------------------------------------------------------
// Every formatter gets the same 64-byte buffer; each workload's longest text
// fits with its terminator.
inline constexpr size_t format_buffer = 64;

template <class T>
using format_fn = int (*)(char *buffer, size_t size, int precision, T value);

template <class T>
__attribute__((noinline)) int format_nothing(char *buffer, size_t, int, T)
{
    buffer[0] = '\0';
    return 0;
}

template <class T>
class format_workload final : public workload_of<T, format_fn<T>> {
    using Base = workload_of<T, format_fn<T>>;

public:
    format_workload(std::string id, std::string group, std::string title, std::vector<T> items,
        std::vector<contender<format_fn<T>>> entries, int precision)
        : Base(std::move(id), std::move(group), std::move(title), std::move(items), std::move(entries), nullptr),
          precision_(precision)
    {
    }

    check_result check(size_t c) override
    {
        compute_reference();
        check_result result;
        format_fn<T> fn = this->entries_[c].fn;
        for (size_t i = 0; i < this->items_.size(); ++i) {
            char buffer[format_buffer];
            std::memset(buffer, 0x55, sizeof buffer);
            int length = fn(buffer, sizeof buffer, precision_, this->items_[i]);
            const std::string &want = texts_[i];
            if (length == static_cast<int>(want.size()) && std::memcmp(buffer, want.data(), want.size()) == 0)
                continue;
            if (result.mismatches++ == 0) {
                std::string got = length >= 0 && length < static_cast<int>(sizeof buffer)
                    ? printable(std::string(buffer, static_cast<size_t>(length)))
                    : "(length " + std::to_string(length) + ")";
                result.first_mismatch =
                    show_value(this->items_[i]) + " gives \"" + got + "\", reference \"" + want + "\"";
            }
        }
        return result;
    }

    uint32_t pass(size_t c) override { return run(this->entries_[c].fn); }
    uint32_t pass_empty() override { return run(&format_nothing<T>); }

private:
    __attribute__((noinline)) uint32_t run(format_fn<T> fn) const
    {
        char buffer[format_buffer];
        uint32_t sink = 0;
        const T *items = this->items_.data();
        size_t n = this->items_.size();
        int precision = precision_;
        for (size_t i = 0; i < n; ++i)
            sink += static_cast<uint32_t>(fn(buffer, sizeof buffer, precision, items[i]));
        return sink + static_cast<unsigned char>(buffer[0]);
    }

    void compute_reference()
    {
        if (!texts_.empty())
            return;
        format_fn<T> fn = this->entries_[this->reference_].fn;
        for (const T &value : this->items_) {
            char buffer[format_buffer];
            int length = fn(buffer, sizeof buffer, precision_, value);
            texts_.emplace_back(buffer, static_cast<size_t>(length));
        }
    }

    int precision_;
    std::vector<std::string> texts_;
};

} // namespace zeb::bench
