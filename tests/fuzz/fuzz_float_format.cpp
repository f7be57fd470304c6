// Floating-point formatters, all 18 entry points: for a bit pattern, a
// precision in -2..20 and a rounding direction from the input, the text
// equals glibc's snprintf("%.*g" / "%.*e" / "%.*f") byte for byte, the
// terminated form writes exactly what snprintf writes into the same size,
// the counted form the first min(size, L + 1) bytes of text and NUL, the
// result is L, and nothing else in the exact-size heap buffer is touched.
#include "fuzz_common.h"

namespace {

constexpr unsigned char canary = 0xA5;

template <class V, class Fn>
void check(const char *name, Fn call, const char *format, bool terminated, int precision, V value,
           uint8_t size_code, int mode) {
    int length = std::snprintf(nullptr, 0, format, precision, value);
    char *text = static_cast<char *>(std::malloc(length + 1));
    std::snprintf(text, length + 1, format, precision, value);
    // Sizes around the text length and small ones, where truncation happens.
    size_t size = size_code < 128 ? size_code % 48 : size_t(length) + (size_code % 3);
    char *want = static_cast<char *>(std::malloc(size + 1));
    std::memset(want, canary, size + 1);
    if (terminated) {
        std::snprintf(size ? want : nullptr, size, format, precision, value);
    } else {
        size_t n = size < size_t(length) + 1 ? size : size_t(length) + 1;
        std::memcpy(want, text, n);
    }
    char *buffer = size ? static_cast<char *>(std::malloc(size)) : nullptr;
    if (size) std::memset(buffer, canary, size);
    int got = call(buffer, size, precision, value);
    FUZZ_CHECK(got == length, "%s(size %zu, precision %d, %s) [%s]: returned %d, want %d", name, size, precision,
               text, fuzz::rounding_name(mode), got, length);
    for (size_t i = 0; i < size; ++i)
        FUZZ_CHECK(buffer[i] == want[i], "%s(size %zu, precision %d, %s) [%s]: byte %zu is 0x%02x, want 0x%02x (%.*s)",
                   name, size, precision, text, fuzz::rounding_name(mode), i, (unsigned char)buffer[i],
                   (unsigned char)want[i], (int)size, buffer);
    std::free(buffer);
    std::free(want);
    std::free(text);
}

template <class V, class F> void run(const F (&fns)[6], const char *const (&formats)[3], const char *const (&names)[6],
                                     int precision, V value, uint8_t size_code, int mode) {
    for (int k = 0; k < 6; ++k)
        check(names[k], fns[k], formats[k % 3], k < 3, precision, value, size_code, mode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size_in) {
    fuzz::reader in{data, size_in};
    uint8_t kind = in.take<uint8_t>();
    int mode = fuzz::rounding_modes[kind & 3];
    int precision = int(in.take<uint8_t>() % 23) - 2;
    uint8_t size_code = in.take<uint8_t>();
    static const char *const names_f[6] = {"__ZEB_float_to_string", "__ZEB_float_to_string_e", "__ZEB_float_to_string_f",
                                           "__ZEB_f_to_str", "__ZEB_f_to_str_e", "__ZEB_f_to_str_f"};
    static const char *const names_d[6] = {"__ZEB_double_to_string", "__ZEB_double_to_string_e", "__ZEB_double_to_string_f",
                                           "__ZEB_d_to_str", "__ZEB_d_to_str_e", "__ZEB_d_to_str_f"};
    static const char *const names_ld[6] = {"__ZEB_long_double_to_string", "__ZEB_long_double_to_string_e",
                                            "__ZEB_long_double_to_string_f", "__ZEB_ld_to_str", "__ZEB_ld_to_str_e",
                                            "__ZEB_ld_to_str_f"};
    static const char *const formats[3] = {"%.*g", "%.*e", "%.*f"};
    static const char *const formats_ld[3] = {"%.*Lg", "%.*Le", "%.*Lf"};
    std::fesetround(mode);
    switch ((kind >> 2) % 3) {
    case 0: {
        using fn = int (*)(char *, size_t, int, float);
        static const fn fns[6] = {__ZEB_float_to_string, __ZEB_float_to_string_e, __ZEB_float_to_string_f,
                                  __ZEB_f_to_str, __ZEB_f_to_str_e, __ZEB_f_to_str_f};
        uint32_t bits = in.take<uint32_t>();
        // Half of the inputs have magnitudes near 1, where %f is served by
        // the library's own paths.
        if (kind & 0x80) bits = (bits & 0x807FFFFF) | uint32_t(127 - 40 + (bits >> 23 & 0x3F)) << 23;
        float v;
        std::memcpy(&v, &bits, 4);
        // Compared through a double: the float is widened exactly, as printf does.
        for (int k = 0; k < 6; ++k)
            check(names_f[k], [&](char *b, size_t s, int p, double) { return fns[k](b, s, p, v); }, formats[k % 3],
                  k < 3, precision, double(v), size_code, mode);
        break;
    }
    case 1: {
        using fn = int (*)(char *, size_t, int, double);
        static const fn fns[6] = {__ZEB_double_to_string, __ZEB_double_to_string_e, __ZEB_double_to_string_f,
                                  __ZEB_d_to_str, __ZEB_d_to_str_e, __ZEB_d_to_str_f};
        uint64_t bits = in.take<uint64_t>();
        if (kind & 0x80) bits = (bits & 0x800FFFFFFFFFFFFFull) | uint64_t(1023 - 60 + (bits >> 52 & 0x7F)) << 52;
        double v;
        std::memcpy(&v, &bits, 8);
        run(fns, formats, names_d, precision, v, size_code, mode);
        break;
    }
    default: {
        using fn = int (*)(char *, size_t, int, long double);
        static const fn fns[6] = {__ZEB_long_double_to_string, __ZEB_long_double_to_string_e,
                                  __ZEB_long_double_to_string_f, __ZEB_ld_to_str, __ZEB_ld_to_str_e, __ZEB_ld_to_str_f};
        uint64_t mant = in.take<uint64_t>();
        uint16_t se = in.take<uint16_t>();
        // Only canonical encodings: the integer bit is set exactly for a
        // non-zero exponent field.
        if (kind & 0x80) se = (se & 0x8000) | (16383 - 60 + (se & 0x7F));
        if (se & 0x7FFF) mant |= 1ull << 63;
        else mant &= ~(1ull << 63);
        long double v = 0;
        std::memcpy(&v, &mant, 8);
        std::memcpy(reinterpret_cast<char *>(&v) + 8, &se, 2);
        run(fns, formats_ld, names_ld, precision, v, size_code, mode);
        break;
    }
    }
    std::fesetround(FE_TONEAREST);
    return 0;
}
