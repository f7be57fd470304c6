// Integer parsers, all 32 entry points: the decimal dispatcher, .A, .P and
// _sse4 agree with each other and with an independent reference of the
// grammar (white space in the terminated form, one sign, a run of digits,
// saturation), the end pointer stays within [text, text + count], the SSE4.2
// variants store ERANGE exactly on saturation and the others never write
// errno. Inputs are exact-size heap copies.
#include <cctype>
#include <cerrno>

#include "fuzz_common.h"

namespace {

struct expected {
    unsigned long long value;
    size_t end;
    bool saturated;
};

int digit_value(unsigned char c, int radix) {
    int d = c >= '0' && c <= '9' ? c - '0'
          : c >= 'a' && c <= 'f' ? c - 'a' + 10
          : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
    return d < radix ? d : -1;
}

// The exact magnitude decides: above the largest one the type may hold with
// that sign, the result saturates and the end passes the whole digit run.
expected reference(const char *text, size_t count, bool terminated, int radix, int bits, bool is_signed) {
    size_t i = 0;
    if (terminated)
        while (std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < count && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= count || digit_value(text[i], radix) < 0) return {0, 0, false};
    unsigned long long all_ones = bits == 64 ? ~0ull : 0xFFFFFFFFull;
    unsigned long long limit = !is_signed ? all_ones : (all_ones >> 1) + negative;
    unsigned long long mag = 0;
    bool over = false;
    for (; i < count && digit_value(text[i], radix) >= 0; ++i) {
        unsigned d = digit_value(text[i], radix);
        if (over || mag > (limit - d) / radix) over = true;
        else mag = mag * radix + d;
    }
    unsigned long long value;
    if (over) value = !is_signed ? all_ones : negative ? ~(all_ones >> 1) : all_ones >> 1;
    else value = negative ? 0 - mag : mag;
    return {value & all_ones, i, over};
}

enum class errno_rule { untouched, erange_on_saturation, either };

template <class T, class Fn>
void check(const char *name, Fn call, const uint8_t *data, size_t size, bool terminated, int radix,
           errno_rule rule) {
    fuzz::heap_text text(data, size, terminated);
    size_t count = terminated ? std::strlen(text.p) : size;
    constexpr int bits = sizeof(T) * 8;
    constexpr bool is_signed = T(-1) < T(0);
    expected want = reference(text.p, count, terminated, radix, bits, is_signed);
    char *end = nullptr;
    errno = 0;
    T got = call(text.p, size, &end);
    int err = errno;
    unsigned long long bits_got = static_cast<unsigned long long>(got) & (bits == 64 ? ~0ull : 0xFFFFFFFFull);
    FUZZ_CHECK(end >= text.p && end <= text.p + count, "%s: end at offset %td of %zu", name, end - text.p, count);
    FUZZ_CHECK(bits_got == want.value && static_cast<size_t>(end - text.p) == want.end,
               "%s(\"%.*s\"): got %llu end +%td, want %llu end +%zu", name, (int)count, text.p, bits_got,
               end - text.p, want.value, want.end);
    int want_err = want.saturated ? ERANGE : 0;
    FUZZ_CHECK(rule == errno_rule::either ? (err == 0 || err == want_err)
               : rule == errno_rule::untouched ? err == 0 : err == want_err,
               "%s(\"%.*s\"): errno %d", name, (int)count, text.p, err);
    // A null end pointer changes nothing but the store.
    T again = call(text.p, size, nullptr);
    FUZZ_CHECK(again == got, "%s: result depends on the end pointer", name);
}

// Adapters giving every parser the (text, count, end) shape.
#define TERM(f) [](const char *t, size_t, char **e) { return f(t, e); }
#define COUNTED(f) [](const char *t, size_t n, char **e) { return f(t, n, e); }

#define DECIMAL(T, form, f)                                                                          \
    check<T>(#f, form(f), data, size, form##_IS_TERM, 10, errno_rule::either);                       \
    check<T>(#f ".A", form(f##_A), data, size, form##_IS_TERM, 10, errno_rule::untouched);           \
    if (sse4) {                                                                                      \
        check<T>(#f ".P", form(f##_P), data, size, form##_IS_TERM, 10, errno_rule::erange_on_saturation); \
        check<T>(#f "_sse4", form(f##_sse4), data, size, form##_IS_TERM, 10, errno_rule::erange_on_saturation); \
    }
#define RADIX(T, form, f, radix) check<T>(#f, form(f), data, size, form##_IS_TERM, radix, errno_rule::untouched);
#define RADIX_FAMILY(p, radix)                                   \
    RADIX(unsigned int, TERM, __ZEB_##p##_string_to_uint, radix)         \
    RADIX(unsigned long long, TERM, __ZEB_##p##_string_to_uint64, radix) \
    RADIX(int, TERM, __ZEB_##p##_string_to_int, radix)                   \
    RADIX(long long, TERM, __ZEB_##p##_string_to_int64, radix)           \
    RADIX(unsigned int, COUNTED, __ZEB_##p##_str_to_u, radix)            \
    RADIX(unsigned long long, COUNTED, __ZEB_##p##_str_to_ull, radix)    \
    RADIX(int, COUNTED, __ZEB_##p##_str_to_i, radix)                     \
    RADIX(long long, COUNTED, __ZEB_##p##_str_to_ll, radix)
#define TERM_IS_TERM true
#define COUNTED_IS_TERM false

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool sse4 = fuzz::have_sse42();
    DECIMAL(unsigned int, TERM, __ZEB_string_to_uint)
    DECIMAL(unsigned long long, TERM, __ZEB_string_to_uint64)
    DECIMAL(int, TERM, __ZEB_string_to_int)
    DECIMAL(long long, TERM, __ZEB_string_to_int64)
    DECIMAL(unsigned int, COUNTED, __ZEB_str_to_u)
    DECIMAL(unsigned long long, COUNTED, __ZEB_str_to_ull)
    DECIMAL(int, COUNTED, __ZEB_str_to_i)
    DECIMAL(long long, COUNTED, __ZEB_str_to_ll)
    RADIX_FAMILY(oct, 8)
    RADIX_FAMILY(hex, 16)
    return 0;
}
