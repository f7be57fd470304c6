// The two kinds of workload, parsing and formatting, as templates over the
// value type and the input item, and the helpers the contender lists share.
#ifndef ZEB_BENCH_KINDS_H
#define ZEB_BENCH_KINDS_H

#include "bench.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bench {

// ---- input texts -------------------------------------------------------------
// All texts of a workload live in one block (each followed by a NUL), so that
// the items are as compact in the cache as a real input buffer would be.
class TextBlock {
public:
    size_t add(const std::string &text) {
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

struct TextItem {
    const char *text;
    size_t length;
};

// Puts the texts into one new block and returns it with items pointing
// into it, each as long as its text.
inline std::shared_ptr<const TextBlock> make_text_items(const std::vector<std::string> &strings,
                                                        std::vector<TextItem> &items) {
    auto block = std::make_shared<TextBlock>();
    std::vector<size_t> offsets;
    for (const std::string &s : strings) offsets.push_back(block->add(s));
    for (size_t i = 0; i < strings.size(); ++i) items.push_back({block->at(offsets[i]), strings[i].size()});
    return block;
}

// The counted floating-point form: a run of digits and a decimal exponent,
// and for the contenders that only read text the same number as "digitsEexp".
struct CountedItem {
    const char *digits;
    int length;
    int exponent;
    const char *text;
    size_t text_length;
};

// How far the parser got, comparable between contenders: the characters
// consumed of a text, and for a counted item whether the whole of the
// contender's own input (digits or text) was consumed.
inline ptrdiff_t consumed(const TextItem &item, const char *end) { return end - item.text; }
inline ptrdiff_t consumed(const CountedItem &item, const char *end) {
    return end == item.digits + item.length || end == item.text + static_cast<ptrdiff_t>(item.text_length);
}

// ---- value comparison ------------------------------------------------------
template <class T>
bool same_value(T a, T b) {
    if constexpr (std::is_same_v<T, long double>) {
        return std::memcmp(&a, &b, 10) == 0;  // the 80 bits of the x87 format
    } else if constexpr (std::is_floating_point_v<T>) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    } else {
        return a == b;
    }
}

// One unit in the last place apart (same sign, neighbouring encodings).
template <class T>
bool adjacent_value(T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
        return same_value(std::nextafter(a, b), b) && !same_value(a, b);
    } else {
        return false;
    }
}

template <class T>
uint32_t fold(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        uint32_t words[sizeof(T) / 4];
        std::memcpy(words, &value, sizeof words);
        uint32_t h = 0;
        for (uint32_t w : words) h ^= w;
        return h;
    } else {
        return static_cast<uint32_t>(value) ^ static_cast<uint32_t>(static_cast<unsigned long long>(value) >> 32);
    }
}

template <class T>
std::string show_value(T value) {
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
inline std::string printable(const std::string &bytes) {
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

inline std::string show_text(const TextItem &item) {
    return "\"" + printable(std::string(item.text, strnlen(item.text, item.length))) + "\"";
}
inline std::string show_text(const CountedItem &item) {
    return "digits \"" + std::string(item.digits, item.length) + "\" exponent " + std::to_string(item.exponent);
}

// ---- contenders ----------------------------------------------------------------
template <class Fn>
struct Entry {
    ContenderInfo info;
    Fn fn;
};

bool cpu_runs_sse4();

// A function's address as data, for the test of a weak reference.
template <class F>
const void *symbol(F *function) {
    return reinterpret_cast<const void *>(function);
}

inline const char *type_name(float) { return "float"; }
inline const char *type_name(double) { return "double"; }
inline const char *type_name(long double) { return "long double"; }

// A zebconv entry point: absent while the part that defines it is missing
// from libzebconv.so (the benchmark references every symbol weakly), and the
// SSE4.2 variants only where the processor runs them.
template <class Fn>
Entry<Fn> zeb(const char *name, Variant variant, const void *symbol, Fn fn) {
    Entry<Fn> e{{name, Lib::zebconv, variant, false, true, ""}, fn};
    if (symbol == nullptr) {
        e.info.available = false;
        e.info.why_unavailable = "absent from libzebconv.so";
    } else if (variant == Variant::sse4 && !cpu_runs_sse4()) {
        e.info.available = false;
        e.info.why_unavailable = "processor without SSE4.2";
    }
    return e;
}

template <class Fn>
Entry<Fn> other(const char *name, Lib lib, Fn fn, bool reference = false) {
    return {{name, lib, Variant::none, reference, true, ""}, fn};
}

// The state every workload keeps: its contenders, its items and the text
// block the items point into.
template <class Item, class Fn>
class WorkloadOf : public Workload {
public:
    WorkloadOf(std::string id, std::string group, std::string title, std::vector<Item> items,
               std::vector<Entry<Fn>> entries, std::shared_ptr<const TextBlock> texts)
        : Workload(std::move(id), std::move(group), std::move(title)), items_(std::move(items)),
          entries_(std::move(entries)), texts_(std::move(texts)) {
        for (size_t c = 0; c < entries_.size(); ++c)
            if (entries_[c].info.reference) reference_ = c;
    }
    size_t items() const override { return items_.size(); }
    size_t contenders() const override { return entries_.size(); }
    const ContenderInfo &info(size_t c) const override { return entries_[c].info; }

protected:
    std::vector<Item> items_;
    std::vector<Entry<Fn>> entries_;
    std::shared_ptr<const TextBlock> texts_;
    size_t reference_ = 0;
};

// ---- parsing -----------------------------------------------------------------
template <class T, class Item>
using ParseFn = T (*)(const Item &item, char **end);

template <class T, class Item>
__attribute__((noinline)) T parse_nothing(const Item &item, char **end) {
    *end = const_cast<char *>(reinterpret_cast<const char *>(&item));
    return T();
}

template <class T, class Item>
class ParseWorkload final : public WorkloadOf<Item, ParseFn<T, Item>> {
    using Base = WorkloadOf<Item, ParseFn<T, Item>>;

public:
    using Base::Base;

    Check check(size_t c) override {
        compute_reference();
        Check result;
        ParseFn<T, Item> fn = this->entries_[c].fn;
        for (size_t i = 0; i < this->items_.size(); ++i) {
            const Item &item = this->items_[i];
            char *end = nullptr;
            T value = fn(item, &end);
            bool end_ok = consumed(item, end) == used_[i];
            if (end_ok && same_value(value, values_[i])) continue;
            if (end_ok && adjacent_value(value, values_[i])) {
                ++result.approximate;
                continue;
            }
            if (result.mismatches++ == 0)
                result.first_mismatch = show_text(item) + " gives " + show_value(value) + " (consumed " +
                                        std::to_string(consumed(item, end)) + "), reference " +
                                        show_value(values_[i]) + " (consumed " + std::to_string(used_[i]) + ")";
        }
        return result;
    }

    uint32_t pass(size_t c) override { return run(this->entries_[c].fn); }
    uint32_t pass_empty() override { return run(&parse_nothing<T, Item>); }

private:
    __attribute__((noinline)) uint32_t run(ParseFn<T, Item> fn) const {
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

    void compute_reference() {
        if (!values_.empty()) return;
        ParseFn<T, Item> fn = this->entries_[this->reference_].fn;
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
using FormatFn = int (*)(char *buffer, size_t size, int precision, T value);

template <class T>
__attribute__((noinline)) int format_nothing(char *buffer, size_t, int, T) {
    buffer[0] = '\0';
    return 0;
}

template <class T>
class FormatWorkload final : public WorkloadOf<T, FormatFn<T>> {
    using Base = WorkloadOf<T, FormatFn<T>>;

public:
    FormatWorkload(std::string id, std::string group, std::string title, std::vector<T> items,
                   std::vector<Entry<FormatFn<T>>> entries, int precision)
        : Base(std::move(id), std::move(group), std::move(title), std::move(items), std::move(entries), nullptr),
          precision_(precision) {}

    Check check(size_t c) override {
        compute_reference();
        Check result;
        FormatFn<T> fn = this->entries_[c].fn;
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
                result.first_mismatch = show_value(this->items_[i]) + " gives \"" + got + "\", reference \"" +
                                        want + "\"";
            }
        }
        return result;
    }

    uint32_t pass(size_t c) override { return run(this->entries_[c].fn); }
    uint32_t pass_empty() override { return run(&format_nothing<T>); }

private:
    __attribute__((noinline)) uint32_t run(FormatFn<T> fn) const {
        char buffer[format_buffer];
        uint32_t sink = 0;
        const T *items = this->items_.data();
        size_t n = this->items_.size();
        int precision = precision_;
        for (size_t i = 0; i < n; ++i) sink += static_cast<uint32_t>(fn(buffer, sizeof buffer, precision, items[i]));
        return sink + static_cast<unsigned char>(buffer[0]);
    }

    void compute_reference() {
        if (!texts_.empty()) return;
        FormatFn<T> fn = this->entries_[this->reference_].fn;
        for (const T &value : this->items_) {
            char buffer[format_buffer];
            int length = fn(buffer, sizeof buffer, precision_, value);
            texts_.emplace_back(buffer, static_cast<size_t>(length));
        }
    }

    int precision_;
    std::vector<std::string> texts_;
};

}  // namespace bench

#endif
