// Integer formatters, all 32 entry points: for a value and size from the
// input, the bytes written equal snprintf's (terminated form) or the first
// min(size, L + 1) bytes of text and NUL (counted form), the result is the
// full length, and no byte at or past `size` is touched: the buffer is a
// heap block of exactly `size` bytes.
#include "fuzz_common.h"

namespace {

constexpr unsigned char canary = 0xA5;

template <class T, class Fn>
void check(const char *name, Fn call, size_t size, T value, bool terminated, bool zero_fill_after_nul) {
    char text[32];
    const char *conv = sizeof(T) == 8 ? (T(-1) < T(0) ? "%lld" : "%llu") : (T(-1) < T(0) ? "%d" : "%u");
    int length = std::snprintf(text, sizeof text, conv, value);
    char *want = static_cast<char *>(std::malloc(size + 1));
    std::memset(want, canary, size + 1);
    if (terminated) {
        std::snprintf(size ? want : nullptr, size, conv, value);
    } else {
        size_t n = size < size_t(length) + 1 ? size : size_t(length) + 1;
        std::memcpy(want, text, n);
    }
    char *buffer = size ? static_cast<char *>(std::malloc(size)) : nullptr;
    if (size) std::memset(buffer, canary, size);
    int got = call(buffer, size, value);
    FUZZ_CHECK(got == length, "%s(size %zu, %s): returned %d", name, size, text, got);
    for (size_t i = 0; i < size; ++i) {
        bool after_nul = !terminated && i > size_t(length);
        // The SSE4.2 64-bit counted formatters may fill block positions after
        // the NUL with '0' (a NUL in the 16th byte for 7-digit magnitudes).
        int digits = length - (text[0] == '-');
        bool allowed = after_nul && zero_fill_after_nul && digits >= 7 && digits <= 14 &&
                       (buffer[i] == '0' || buffer[i] == '\0') && i < 17;
        FUZZ_CHECK(buffer[i] == want[i] || allowed, "%s(size %zu, %s): byte %zu is 0x%02x, want 0x%02x", name,
                   size, text, i, (unsigned char)buffer[i], (unsigned char)want[i]);
    }
    std::free(buffer);
    std::free(want);
}

#define VARIANTS(T, f, counted64)                                                         \
    check<T>(#f, f, size, take<T>(in0), is_term, counted64);                                  \
    check<T>(#f ".A", f##_A, size, take<T>(in0), is_term, false);                         \
    if (sse4) {                                                                           \
        check<T>(#f ".P", f##_P, size, take<T>(in0), is_term, counted64);                 \
        check<T>(#f "_sse4", f##_sse4, size, take<T>(in0), is_term, counted64);           \
    }

template <class T> T take(fuzz::reader r) { return r.take<T>(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size_in) {
    static const bool sse4 = fuzz::have_sse42();
    fuzz::reader in{data, size_in};
    // Sizes cluster around the text lengths: 0..31 mostly, sometimes larger.
    uint8_t s = in.take<uint8_t>();
    size_t size = s < 224 ? s % 32 : s;
    // Small magnitudes are reached by shifting the value right.
    uint8_t shift = in.take<uint8_t>();
    unsigned long long raw = in.take<unsigned long long>() >> (shift % 64);
    if (shift & 0x80) raw = 0 - raw;
    uint8_t copy[8];
    std::memcpy(copy, &raw, 8);
    fuzz::reader in0{copy, 8};
    bool is_term = true;
    VARIANTS(int, __ZEB_int_to_string, false)
    VARIANTS(unsigned int, __ZEB_uint_to_string, false)
    VARIANTS(long long, __ZEB_int64_to_string, false)
    VARIANTS(unsigned long long, __ZEB_uint64_to_string, false)
    is_term = false;
    VARIANTS(int, __ZEB_i_to_str, false)
    VARIANTS(unsigned int, __ZEB_u_to_str, false)
    VARIANTS(long long, __ZEB_ll_to_str, true)
    VARIANTS(unsigned long long, __ZEB_ull_to_str, true)
    return 0;
}
