// Shared helpers of the libFuzzer targets: exact-size heap copies (so that
// AddressSanitizer reports any byte read or written past the end), a reader
// of typed values from the fuzzer's input, and the rounding directions.
#ifndef ZEB_FUZZ_COMMON_H
#define ZEB_FUZZ_COMMON_H

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zebconv.h>

#define FUZZ_CHECK(cond, ...)                                             \
    do {                                                                  \
        if (!(cond)) {                                                    \
            std::fprintf(stderr, "property failed: %s\n  ", #cond);       \
            std::fprintf(stderr, __VA_ARGS__);                            \
            std::fputc('\n', stderr);                                     \
            std::abort();                                                 \
        }                                                                 \
    } while (0)

namespace fuzz {

// Takes fixed-size values from the front of the input; missing bytes read 0.
struct reader {
    const uint8_t *p;
    size_t n;
    template <class T> T take() {
        T v{};
        size_t k = n < sizeof v ? n : sizeof v;
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
};

// A heap block of exactly `size` bytes holding `data` (plus a NUL when
// `terminate`): the allocator's red zone starts right after the last byte.
struct heap_text {
    char *p;
    heap_text(const uint8_t *data, size_t size, bool terminate) {
        p = static_cast<char *>(std::malloc(size + terminate));
        if (size) std::memcpy(p, data, size);
        if (terminate) p[size] = '\0';
    }
    ~heap_text() { std::free(p); }
    heap_text(const heap_text &) = delete;
    heap_text &operator=(const heap_text &) = delete;
};

inline constexpr int rounding_modes[4] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
inline const char *rounding_name(int mode) {
    switch (mode) {
    case FE_TONEAREST: return "nearest";
    case FE_UPWARD: return "upward";
    case FE_DOWNWARD: return "downward";
    default: return "toward zero";
    }
}

inline bool have_sse42() { return __builtin_cpu_supports("sse4.2"); }

}  // namespace fuzz

#endif
