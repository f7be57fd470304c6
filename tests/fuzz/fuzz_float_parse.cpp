// Floating-point parsers, all 6 entry points, in the rounding direction the
// input picks: the end pointer is where an independent scanner of the
// grammar puts it (never outside the input), the result equals glibc's
// strtof/strtod/strtold of the same numeral or lies one unit away (two for
// long double with 20 or more significant digits in a directed mode), NaN
// payloads and the sign of zero are exact, and errno is ERANGE exactly when
// the kept digits' decimal exponent leaves the table range. Inputs are
// exact-size heap copies (NUL-terminated for the terminated form).
#include <cctype>
#include <cerrno>
#include <cmath>
#include <string>

#include "fuzz_common.h"

namespace {

struct format_traits {
    int kept;          // significant digits of the first accumulator
    int low, high;     // table range of decimal exponents
};

template <class V> struct traits;
template <> struct traits<float> {
    static constexpr format_traits t{9, -64, 38};
    static float reference(const char *s) { return std::strtof(s, nullptr); }
    static float next(float a, float b) { return std::nextafterf(a, b); }
};
template <> struct traits<double> {
    static constexpr format_traits t{19, -343, 309};
    static double reference(const char *s) { return std::strtod(s, nullptr); }
    static double next(double a, double b) { return std::nextafter(a, b); }
};
template <> struct traits<long double> {
    static constexpr format_traits t{19, -4970, 4933};
    static long double reference(const char *s) { return std::strtold(s, nullptr); }
    static long double next(long double a, long double b) { return std::nextafterl(a, b); }
};

enum class kind { none, number, infinity, nan };

// What the scanner of the grammar expects for one text.
struct scan {
    kind what = kind::none;
    size_t end = 0;
    bool negative = false;
    std::string digits;        // every digit read, the point removed
    size_t first_nonzero = 0;  // index in digits, digits.size() when all are 0
    size_t integer_digits = 0; // digits before the point
    long long exponent = 0;    // written exponent (saturated ones are huge)
    bool saturated = false;
    bool has_payload = false;
    unsigned long long payload = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

scan scan_terminated(const char *t) {
    scan s;
    size_t i = 0;
    while (std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    if (t[i] == '-' || t[i] == '+') s.negative = t[i++] == '-';
    if (!is_digit(t[i])) {
        if (strncasecmp(t + i, "inf", 3) == 0) {
            s.what = kind::infinity;
            s.end = i + (strncasecmp(t + i + 3, "inity", 5) == 0 ? 8 : 3);
            return s;
        }
        if (strncasecmp(t + i, "nan", 3) == 0) {
            s.what = kind::nan;
            s.end = i + 3;
            if (t[s.end] == '(') {
                size_t j = s.end + 1;
                while (is_digit(t[j]) || std::isalpha(static_cast<unsigned char>(t[j])) || t[j] == '_') ++j;
                if (t[j] == ')') {
                    std::string inner(t + s.end + 1, t + j);
                    char *stop;
                    int saved = errno;
                    unsigned long long p = std::strtoull(inner.c_str(), &stop, 0);
                    errno = saved;
                    s.has_payload = *stop == '\0';
                    s.payload = p;
                    s.end = j + 1;
                }
            }
            return s;
        }
        if (!(t[i] == '.' && is_digit(t[i + 1]))) return s;
    }
    s.what = kind::number;
    bool point = false;
    for (;; ++i) {
        if (is_digit(t[i])) {
            s.digits += t[i];
            if (!point) ++s.integer_digits;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (t[i] == 'e' || t[i] == 'E') {
        ++i;
        bool minus = false;
        if (t[i] == '-' || t[i] == '+') minus = t[i++] == '-';
        // Leading zeros of the exponent are consumed but not counted: the
        // first non-zero digit starts the count of seven.
        while (t[i] == '0') ++i;
        int left = 7;
        for (; is_digit(t[i]); ++i) {
            if (left > 0) { s.exponent = s.exponent * 10 + (t[i] - '0'); --left; }
            else s.saturated = true;
        }
        if (s.saturated) s.exponent = 2147483647;
        if (minus) s.exponent = -s.exponent;
    }
    s.end = i;
    s.first_nonzero = s.digits.find_first_not_of('0');
    if (s.first_nonzero == std::string::npos) s.first_nonzero = s.digits.size();
    return s;
}

// The counted form: leading zeros skipped, then a run of digits; the point
// sits after the last one.
scan scan_counted(const char *t, int length, int exponent) {
    scan s;
    s.what = kind::number;
    int i = 0;
    while (i < length && t[i] == '0') ++i;
    while (i < length && is_digit(t[i])) s.digits += t[i++];
    s.end = i;
    s.integer_digits = s.digits.size();
    s.exponent = exponent;
    s.first_nonzero = s.digits.empty() ? 0 : 0;
    if (s.digits.empty()) s.first_nonzero = 0;
    return s;
}

bool all_zero(const scan &s) { return s.first_nonzero >= s.digits.size(); }

// Decimal exponent of the kept digits (taken as an integer), as the scanner
// forms it: digits dropped before the point raise it, kept fraction digits
// lower it.
long long kept_exponent(const scan &s, int kept) {
    if (s.saturated) return s.exponent;
    long long last = std::min<long long>(s.first_nonzero + kept, s.digits.size()) - 1;
    long long dropped_int = std::max<long long>(0, (long long)s.integer_digits - 1 - last);
    long long kept_frac = std::max<long long>(0, last + 1 - (long long)s.integer_digits);
    return s.exponent + dropped_int - kept_frac;
}

template <class V> bool same_bits(V a, V b) { return std::memcmp(&a, &b, sizeof(V) == 12 ? 10 : sizeof(V)) == 0; }

template <class V> void check_nan(const char *name, V got, const scan &s) {
    FUZZ_CHECK(std::isnan(got), "%s: NaN expected", name);
    unsigned long long want_low;
    if constexpr (sizeof(V) == 4) {
        uint32_t b;
        std::memcpy(&b, &got, 4);
        uint32_t want = 0x7FC00000u | (s.has_payload ? uint32_t(s.payload & 0x7FFFFF) : 0);
        FUZZ_CHECK(b == want, "%s: NaN bits 0x%08x, want 0x%08x", name, b, want);
    } else if constexpr (sizeof(V) == 8) {
        uint64_t b;
        std::memcpy(&b, &got, 8);
        uint64_t want = 0x7FF8000000000000ull | (s.has_payload ? s.payload & 0xFFFFFFFFFFFFFull : 0);
        FUZZ_CHECK(b == want, "%s: NaN bits 0x%016llx, want 0x%016llx", name, (unsigned long long)b,
                   (unsigned long long)want);
    } else {
        uint64_t m;
        uint16_t se;
        std::memcpy(&m, &got, 8);
        std::memcpy(&se, reinterpret_cast<char *>(&got) + 8, 2);
        want_low = 0xC000000000000000ull | (s.has_payload ? s.payload : 0);
        FUZZ_CHECK(se == 0x7FFF && m == want_low, "%s: NaN 0x%04x:%016llx, want 0x7fff:%016llx", name, se,
                   (unsigned long long)m, want_low);
    }
}

template <class V>
void check_value(const char *name, const char *shown, V got, const scan &s, int err, bool terminated, int mode) {
    using tr = traits<V>;
    constexpr format_traits ft = tr::t;
    if (s.what == kind::none) {
        FUZZ_CHECK(same_bits(got, V(0)) && err == 0, "%s(\"%s\"): no number must give +0", name, shown);
        return;
    }
    if (s.what == kind::nan) return check_nan(name, got, s);
    if (s.what == kind::infinity) {
        FUZZ_CHECK(std::isinf(got) && std::signbit(got) == s.negative && err == 0, "%s(\"%s\"): infinity expected",
                   name, shown);
        return;
    }
    if (all_zero(s)) {
        FUZZ_CHECK(got == 0 && std::signbit(got) == (s.negative && terminated) && err == 0,
                   "%s(\"%s\"): signed zero expected", name, shown);
        return;
    }
    std::string numeral = (s.negative ? "-" : "") + s.digits + "e" +
                          std::to_string(s.exponent - (long long)(s.digits.size() - s.integer_digits));
    V want = tr::reference(numeral.c_str());
    int units = 1;
    size_t significant = s.digits.size() - s.first_nonzero;
    if (sizeof(V) > 8 && significant >= 20 && mode != FE_TONEAREST) units = 2;
    V near = want;
    bool close = got == want;
    for (int k = 0; k < units && !close; ++k) {
        near = tr::next(near, got);
        close = got == near;
    }
    FUZZ_CHECK(close && std::signbit(got) == std::signbit(want),
               "%s(\"%s\") [%s]: got %.21Lg (%La), glibc %.21Lg (%La)", name, shown, fuzz::rounding_name(mode),
               (long double)got, (long double)got, (long double)want, (long double)want);
    // Two accumulators make the extended format's errno rule depend on the
    // second term too; it is checked with one accumulator only.
    if (sizeof(V) > 8 && significant > 19) return;
    long long i = kept_exponent(s, ft.kept);
    bool out_of_range = i < ft.low || i > ft.high;
    FUZZ_CHECK(err == (out_of_range ? ERANGE : 0), "%s(\"%s\"): errno %d, kept exponent %lld", name, shown, err, i);
}

template <class V, class Term, class Counted>
void run(const char *term_name, Term term, const char *counted_name, Counted counted, const uint8_t *data,
         size_t size, int mode, int exponent) {
    {
        fuzz::heap_text text(data, size, true);
        scan s = scan_terminated(text.p);
        char *end = nullptr;
        errno = 0;
        V got = term(text.p, &end);
        int err = errno;
        size_t n = std::strlen(text.p);
        FUZZ_CHECK(end >= text.p && end <= text.p + n && size_t(end - text.p) == s.end,
                   "%s(\"%s\"): end +%td, want +%zu", term_name, text.p, end - text.p, s.end);
        check_value(term_name, text.p, got, s, err, true, mode);
        V again = term(text.p, nullptr);
        FUZZ_CHECK(same_bits(again, got) || (std::isnan(again) && std::isnan(got)),
                   "%s(\"%s\"): result depends on the end pointer", term_name, text.p);
    }
    {
        fuzz::heap_text digits(data, size, false);
        int length = int(size);
        scan s = scan_counted(digits.p, length, exponent);
        char *end = nullptr;
        errno = 0;
        V got = counted(digits.p, length, exponent, &end);
        int err = errno;
        FUZZ_CHECK(end >= digits.p && end <= digits.p + size && size_t(end - digits.p) == s.end,
                   "%s(length %d, exponent %d): end +%td, want +%zu", counted_name, length, exponent,
                   end - digits.p, s.end);
        std::string shown(digits.p, digits.p + s.end);
        shown += " e" + std::to_string(exponent);
        check_value(counted_name, shown.c_str(), got, s, err, false, mode);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::reader in{data, size};
    uint8_t kind_byte = in.take<uint8_t>();
    int16_t exponent = in.take<int16_t>();
    int mode = fuzz::rounding_modes[kind_byte & 3];
    // With the top bit set the remaining bytes become a numeral: decimal
    // digits, a point at a chosen place and an exponent part, so that most
    // inputs reach the conversion cores (the library carries no coverage
    // instrumentation to steer the fuzzer there).
    std::string numeral;
    if (kind_byte & 0x80) {
        size_t point = uint16_t(exponent) >> 10;
        for (size_t k = 0; k < in.n; ++k) {
            if (k == point) numeral += '.';
            numeral += char('0' + in.p[k] % 10);
        }
        if (kind_byte & 0x40) numeral += "e" + std::to_string(exponent % 400);
        in = {reinterpret_cast<const uint8_t *>(numeral.data()), numeral.size()};
    }
    std::fesetround(mode);
    switch ((kind_byte >> 2) % 3) {
    case 0:
        run<float>("__ZEB_string_to_float", __ZEB_string_to_float, "__ZEB_str_to_f", __ZEB_str_to_f, in.p, in.n, mode,
                   exponent % 128);
        break;
    case 1:
        run<double>("__ZEB_string_to_double", __ZEB_string_to_double, "__ZEB_str_to_d", __ZEB_str_to_d, in.p, in.n,
                    mode, exponent % 700);
        break;
    default:
        run<long double>("__ZEB_string_to_long_double", __ZEB_string_to_long_double, "__ZEB_str_to_ld",
                         __ZEB_str_to_ld, in.p, in.n, mode, exponent % 10000);
        break;
    }
    std::fesetround(FE_TONEAREST);
    return 0;
}
