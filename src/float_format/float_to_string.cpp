// The six binary32 formatters: %g, %e and %f of a float, terminated and
// counted forms.
//
// %g and %e take their digits from a nine-digit generator specific to
// binary32: one 24 x 96-bit product by a table entry scales the value to a
// nine-digit integer N with a residual class, and the kept digits are rounded
// in the caller's rounding direction by one floating-point addition.
// %f widens the value to binary64 (exact) and runs the binary64 fixed-notation
// generator, whose last rounding step is done here with SSE operations.
#include <bit>
#include <cstddef>
#include <cstdint>

#include <zebconv.h>

#include "float_format/binary64_generator.h"
#include "float_format/generated/binary32_tables.h"
#include "float_format/layout.h"
#include "frame/export.h"

namespace zeb::ffmt::binary32 {
namespace {

// Final rounding of the binary64 fixed-notation generator with SSE
// operations: the binary32 number of magnitude 2^23 + 4 + parity (the magic
// number of round_quotient below) widened to binary64, plus the class b
// (1/4, 1/2 or 3/4) with the value's sign, is exact in binary64; converting
// the sum to binary32 rounds it to an integer in the current direction.
struct round_sse_binary32 {
    static std::uint32_t increment(bool negative, std::uint32_t parity, double b)
    {
        float magic = std::bit_cast<float>(0x4B000000u | (4 + parity) | (negative ? 0x80000000u : 0));
        double wide = magic;
        __asm__("" : "+x"(wide)); // keep both roundings at run time
        double sum = wide + (negative ? -b : b);
        float rounded = static_cast<float>(sum);
        __asm__("" : "+x"(rounded));
        return (std::bit_cast<std::uint32_t>(rounded) & 0x7FFFFF) - 4 - parity;
    }
};

// %f: R = round(magnitude * 10^P) by the binary64 generator on the widened
// value (exact), for 0 <= P <= 6 and a finite nonzero magnitude below
// 10^(18 - P).
inline std::uint64_t fixed_digits(std::uint32_t bits, int P)
{
    double widened = std::bit_cast<float>(bits & 0x7FFFFFFF);
    return binary64::fixed<round_sse_binary32>(std::bit_cast<std::uint64_t>(widened), P, (bits >> 31) != 0);
}

// Where the exact magnitude lies relative to N * 10^F, in quarters of a unit
// of 10^F: 0 exact, +-1 less than half a unit away, +-2 exactly half a unit,
// +-3 more than half a unit, the sign telling the side.
struct nine_digits {
    std::uint32_t n;  // 10^8 <= n <= 999999999
    int f;            // the magnitude is close to n * 10^f
    int quarters;     // residual class
};

// (rem * 2^32 + limb) / 10 for rem < 10, in 32-bit arithmetic: with
// 2^32 = 10 * 429496729 + 6 and limb = 10 a + b the quotient is
// rem * 429496729 + a + (6 rem + b) / 10, where 6 rem + b < 64.
inline std::uint32_t div10_limb(std::uint32_t &rem, std::uint32_t limb)
{
    std::uint32_t a = limb / 10, b = limb % 10;
    std::uint32_t low = 6 * rem + b;
    std::uint32_t q = rem * 429496729u + a + low / 10;
    rem = low % 10;
    return q;
}

// Steps of the generator, for a finite nonzero magnitude given by its
// encoding (sign bit clear).
inline nine_digits generate(std::uint32_t magnitude)
{
    std::uint32_t field = magnitude & 0x7FFFFF;
    int e = static_cast<int>(magnitude >> 23);
    std::uint32_t m;
    if (e == 0) {
        // Subnormal f * 2^-149: normalise to m = f << s in [2^23, 2^24), the
        // same m and e (= 1 - s, down to -22) that scaling by 2^23 gives.
        int s = std::countl_zero(field) - 8;
        m = field << s;
        e = 1 - s;
    } else {
        m = field | 0x800000;
    }
    int i = e + binary32_table_offset;
    std::uint64_t c_hi = __binary_to_string_binary32_c_hi_tbl[i];
    std::uint32_t c_lo = __binary_to_string_binary32_c_lo_tbl[i];
    int f = __binary_to_string_F_tbl[i];

    // m * C < 2^95 as hi * 2^32 + low; C < 2^71 keeps m * c_hi below 2^63.
    std::uint64_t lo_product = static_cast<std::uint64_t>(m) * c_lo;
    std::uint64_t hi = static_cast<std::uint64_t>(m) * c_hi + (lo_product >> 32);
    // V = floor(m * C / 4) = h * 2^32 + v_lo, a fixed-point number with 62
    // fraction bits: the magnitude times 10^-f.
    std::uint64_t h = hi >> 2;
    std::uint32_t v_lo = static_cast<std::uint32_t>(hi << 30) | (static_cast<std::uint32_t>(lo_product) >> 2);

    if (h < 0x017D783FFCCCCCCDull) {
        // Below 99999999.95 (less 2^-30): ten times V still gives N below
        // 999999999.5, and at least 83886080 * 10. 10 V < 2^93.
        std::uint64_t low10 = static_cast<std::uint64_t>(v_lo) * 10;
        h = h * 10 + (low10 >> 32);
        v_lo = static_cast<std::uint32_t>(low10);
        --f;
    } else if (h >= 0x0EE6B27FDFFFFFFFull) {
        // From 999999999.5 (less 2^-30) on N would reach 10^9: one digit
        // less, V divided by 10 exactly, limb by limb from the top.
        std::uint32_t rem = 0;
        std::uint32_t top = div10_limb(rem, static_cast<std::uint32_t>(h >> 32));
        std::uint32_t mid = div10_limb(rem, static_cast<std::uint32_t>(h));
        v_lo = div10_limb(rem, v_lo);
        h = (static_cast<std::uint64_t>(top) << 32) | mid;
        ++f;
    }

    // N = floor(V / 2^62 + 1/2); R = V - N * 2^62 lies in [-2^61, 2^61), so
    // the low 64 bits of V and of N * 2^62 determine it.
    std::uint32_t n = static_cast<std::uint32_t>((h + (1ull << 29)) >> 30);
    std::uint64_t v_low64 = (h << 32) | v_lo;
    std::int64_t r = static_cast<std::int64_t>(v_low64 - (static_cast<std::uint64_t>(n & 3) << 62));

    // The rounding of C and the truncation of V leave an error below 2^24
    // (about 3.6e-12 units of N); a residual that close to 0 or to half a
    // unit is taken to be exactly there.
    constexpr std::uint64_t tolerance = 1ull << 24;
    constexpr std::uint64_t half = 1ull << 61;
    std::uint64_t ar = r < 0 ? 0 - static_cast<std::uint64_t>(r) : static_cast<std::uint64_t>(r);
    int quarters;
    if (ar <= tolerance)
        quarters = 0;
    else if (ar + tolerance >= half && ar <= half + tolerance)
        quarters = 2;
    else
        quarters = ar > half ? 3 : 1;
    return {n, f, r < 0 ? -quarters : quarters};
}

// Rounds q + t to an integer in the current rounding direction, t in (-1, 1)
// carrying the value's sign: t is added in x87 extended precision to the
// binary32 number of magnitude 2^23 + 4 + (q mod 2) and the sign, and the sum
// is stored as binary32, whose numbers between 2^23 and 2^24 are exactly the
// integers. The extended sum is exact to 2^-40, and t stays more than 2^-30
// away from every half-integer that is not itself, so the double rounding
// cannot move a tie. The parity of q in the magic number makes ties go to an
// even result; the bias 4 keeps the sum inside the binade for t in (-1, 2).
inline std::uint32_t round_quotient(std::uint32_t q, double t, bool negative)
{
    std::uint32_t magic_bits = 0x4B000000u | (4 + (q & 1)) | (negative ? 0x80000000u : 0);
    float magic = std::bit_cast<float>(magic_bits);
    float sum;
    // In asm so that neither operand's rounding can be folded or narrowed.
    __asm__("fadds %2\n\tfstps %0" : "=m"(sum) : "t"(static_cast<long double>(t)), "m"(magic) : "st");
    std::uint32_t field = std::bit_cast<std::uint32_t>(sum) & 0x7FFFFF;
    return q - (q & 1) + field - 4;
}

// The rounded digit string of k significant digits (1 <= k <= 9): returns S,
// nine digits whose first k are the rounded ones (the rest zero), and stores
// X, the decimal exponent of the first digit.
inline std::uint32_t round_digits(std::uint32_t bits, int k, int &x)
{
    bool negative = (bits >> 31) != 0;
    nine_digits g = generate(bits & 0x7FFFFFFF);
    std::uint32_t ten = tens[k];
    const reciprocal &inverse = tens_reciprocal[k];
    std::uint64_t product = static_cast<std::uint64_t>(g.n) * inverse.multiplier;
    std::uint32_t q = static_cast<std::uint32_t>(product >> inverse.shift);
    std::uint32_t r = g.n - q * ten;
    // r + class exact in binary64, the quotient in (-1, 1) never reaching a
    // half-integer by rounding (its distance to one is at least 1/(8 ten)).
    double t = (static_cast<int>(r) + 0.25 * g.quarters) / static_cast<int>(ten);
    if (negative)
        t = -t;
    std::uint32_t s = round_quotient(q, t, negative) * ten;
    int f = g.f;
    if (s == 1000000000u) {
        // Rounding carried into a tenth digit.
        s = 100000000u;
        ++f;
    } else if (s < 100000000u) {
        // Rounded toward zero from just below a power of ten: the largest
        // k-digit value one decade lower.
        s = 1000000000u - ten;
        --f;
    }
    x = f + 8;
    return s;
}

enum class conversion { g, e, f };

// One formatter: precision rules, zeros, infinities and NaNs, the digits, and
// the layout in form F.
template <form F, conversion C> inline int format(char *buf, size_t size, int precision, float value)
{
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    bool negative = (bits >> 31) != 0;
    std::uint32_t magnitude = bits & 0x7FFFFFFF;
    double widened = value; // exact
    int P, k;
    if constexpr (C == conversion::g) {
        if (precision > 9)
            return hand_over<F>(buf, size, "%.*g", precision, widened);
        P = precision < 0 ? 6 : precision == 0 ? 1 : precision;
        k = P;
    } else if constexpr (C == conversion::e) {
        if (precision > 8)
            return hand_over<F>(buf, size, "%.*e", precision, widened);
        P = precision < 0 ? 6 : precision;
        k = P + 1;
    } else {
        if (precision > 6)
            return hand_over<F>(buf, size, "%.*f", precision, widened);
        P = precision < 0 ? 6 : precision;
        // Above bound[P]: 10^(18 - P) or more, an infinity or a NaN.
        if (magnitude > bound[P])
            return hand_over<F>(buf, size, "%.*f", P, widened);
        if (magnitude == 0)
            return write_zero<F>(buf, size, negative, 'f', P);
        return write_f<F>(buf, size, negative, fixed_digits(bits, P), P);
    }
    if (magnitude >= 0x7F800000)
        return write_inf_nan<F>(buf, size, negative, magnitude != 0x7F800000);
    if (magnitude == 0)
        return write_zero<F>(buf, size, negative, C == conversion::g ? 'g' : 'e', P);
    // S: nine digits, the first k of them the rounded ones, the first not 0;
    // laid out as the first half of the binary64 formatters' digit string.
    int x;
    std::uint32_t S = round_digits(bits, k, x);
    if constexpr (C == conversion::g)
        return write_g_digits<F>(buf, size, negative, S, 0, x, P);
    else
        return write_e_digits<F>(buf, size, negative, S, 0, x, P);
}

} // namespace
} // namespace zeb::ffmt::binary32

// Test access to the generator: writes the nine digits of the rounded string
// for k significant digits and returns the decimal exponent of the first.
extern "C" ZEB_HIDDEN int zeb_binary32_digits(float value, int k, char *digits)
{
    int x;
    zeb::ffmt::put9(digits, zeb::ffmt::binary32::round_digits(std::bit_cast<std::uint32_t>(value), k, x));
    return x;
}

#define ZEB_FLOAT_FORMATTER(name, form_, conv)                                  \
    extern "C" ZEB_API int name(char *buffer, size_t size, int precision, float value) \
    {                                                                           \
        return zeb::ffmt::binary32::format<zeb::ffmt::form::form_, zeb::ffmt::binary32::conversion::conv>( \
            buffer, size, precision, value);                                    \
    }

ZEB_FLOAT_FORMATTER(__ZEB_float_to_string, terminated, g)
ZEB_FLOAT_FORMATTER(__ZEB_float_to_string_e, terminated, e)
ZEB_FLOAT_FORMATTER(__ZEB_float_to_string_f, terminated, f)
ZEB_FLOAT_FORMATTER(__ZEB_f_to_str, counted, g)
ZEB_FLOAT_FORMATTER(__ZEB_f_to_str_e, counted, e)
ZEB_FLOAT_FORMATTER(__ZEB_f_to_str_f, counted, f)
