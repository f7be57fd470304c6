// The six binary32 formatters: %g, %e and %f of a float, terminated and
// counted forms (letters as in NOTATION, conversion.h).
//
// %g and %e take their digits from a nine-digit generator specific to
// binary32: one 24 x 96-bit product by a table entry scales the value to a
// nine-digit integer N with a residual class, and the kept digits are rounded
// in the caller's rounding direction by one floating-point addition
// (rounding.h). %f widens the value to binary64 (exact) and runs the binary64
// formatters' fixed notation (formatter.h).
#include <bit>
#include <cstddef>
#include <cstdint>

#include "float_format/entries.h"
#include "float_format/formatter.h"
#include "float_format/generated/binary32_tables.h"
#include "frame/export.h"

namespace zeb::ffmt::binary32 {
namespace {

// Where the exact magnitude lies relative to N * 10^F, in quarters of a unit
// of 10^F: 0 exact, +-1 less than half a unit away, +-2 exactly half a unit,
// +-3 more than half a unit, the sign telling the side.
struct nine_digits {
    std::uint32_t N;  // 10^8 <= N <= 999999999
    int F;            // the magnitude is close to N * 10^F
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
        // Subnormal field * 2^-149: normalise to m = field << s in [2^23, 2^24), the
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
    int F = __binary_to_string_F_tbl[i];

    // m * C < 2^95 as hi * 2^32 + low; C < 2^71 keeps m * c_hi below 2^63.
    std::uint64_t lo_product = static_cast<std::uint64_t>(m) * c_lo;
    std::uint64_t hi = static_cast<std::uint64_t>(m) * c_hi + (lo_product >> 32);
    // V = floor(m * C / 4) = h * 2^32 + v_lo, a fixed-point number with 62
    // fraction bits: the magnitude times 10^-F.
    std::uint64_t h = hi >> 2;
    std::uint32_t v_lo = static_cast<std::uint32_t>(hi << 30) | (static_cast<std::uint32_t>(lo_product) >> 2);

    if (h < 0x017D783FFCCCCCCDull) {
        // Below 99999999.95 (less 2^-30): ten times V still gives N below
        // 999999999.5, and at least 83886080 * 10. 10 V < 2^93.
        std::uint64_t low10 = static_cast<std::uint64_t>(v_lo) * 10;
        h = h * 10 + (low10 >> 32);
        v_lo = static_cast<std::uint32_t>(low10);
        --F;
    } else if (h >= 0x0EE6B27FDFFFFFFFull) {
        // From 999999999.5 (less 2^-30) on N would reach 10^9: one digit
        // less, V divided by 10 exactly, limb by limb from the top.
        std::uint32_t rem = 0;
        std::uint32_t top = div10_limb(rem, static_cast<std::uint32_t>(h >> 32));
        std::uint32_t mid = div10_limb(rem, static_cast<std::uint32_t>(h));
        v_lo = div10_limb(rem, v_lo);
        h = (static_cast<std::uint64_t>(top) << 32) | mid;
        ++F;
    }

    // N = floor(V / 2^62 + 1/2); R = V - N * 2^62 lies in [-2^61, 2^61), so
    // the low 64 bits of V and of N * 2^62 determine it.
    std::uint32_t N = static_cast<std::uint32_t>((h + (1ull << 29)) >> 30);
    std::uint64_t v_low64 = (h << 32) | v_lo;
    std::int64_t r = static_cast<std::int64_t>(v_low64 - (static_cast<std::uint64_t>(N & 3) << 62));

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
    return {N, F, r < 0 ? -quarters : quarters};
}

// The rounded digit string of n significant digits (1 <= n <= 9): S has
// nine digits whose first n are the rounded ones (the rest zero; B = 0).
// The quotient t = (r + class) / 10^(9 - n) in (-1, 1) is what lies beyond
// the kept digits q in units of the last one, and goes to the rounding
// decision as it is: its distance to a half-integer other than itself is at
// least 1 / (8 * 10^(9 - n)), far above the error of its one rounding.
inline digit_string significant_digits(std::uint32_t magnitude, int n, bool negative)
{
    nine_digits g = generate(magnitude);
    std::uint32_t ten = tens[n];
    const reciprocal &inverse = tens_reciprocal[n];
    std::uint64_t product = static_cast<std::uint64_t>(g.N) * inverse.multiplier;
    std::uint32_t q = static_cast<std::uint32_t>(product >> inverse.shift);
    std::uint32_t r = g.N - q * ten;
    // r + class exact in binary64, the quotient rounded once.
    double t = (static_cast<int>(r) + 0.25 * g.quarters) / static_cast<int>(ten);
    std::uint32_t S = (q + rounding::change(negative, q & 1, t)) * ten;
    int F = g.F;
    if (S == 1000000000u) {
        // Rounding carried into a tenth digit.
        S = 100000000u;
        ++F;
    } else if (S < 100000000u) {
        // Rounded toward zero from just below a power of ten: the largest
        // n-digit value one decade lower.
        S = 1000000000u - ten;
        --F;
    }
    return {S, 0, F + 8};
}

struct binary32_format {
    using value = float;
    using bits = std::uint32_t;
    static constexpr int digits = 9;
    static constexpr std::uint32_t infinity = 0x7F800000;

    // bound[P] is the largest binary32 number below 10^(18 - P).
    static bool beyond_fixed(std::uint32_t magnitude, int P) { return magnitude > bound[P]; }
    static std::uint64_t widened(std::uint32_t magnitude)
    {
        return std::bit_cast<std::uint64_t>(static_cast<double>(std::bit_cast<float>(magnitude)));
    }
    static digit_string significant(std::uint32_t magnitude, int n, bool negative)
    {
        return significant_digits(magnitude, n, negative);
    }
};

} // namespace
} // namespace zeb::ffmt::binary32

namespace zeb::ffmt {

template <> struct entry<float> {
    template <form F, conversion C> static int call(char *buf, size_t size, int precision, float value)
    {
        return format<binary32::binary32_format, F, C>(buf, size, precision, value);
    }
};

} // namespace zeb::ffmt

// Test access to the generator: writes the nine digits of the rounded string
// for n significant digits and returns the decimal exponent of the first.
extern "C" ZEB_HIDDEN int zeb_binary32_digits(float value, int n, char *digits)
{
    using namespace zeb::ffmt;
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    digit_string d = binary32::significant_digits(bits & 0x7FFFFFFF, n, (bits >> 31) != 0);
    char text[12];
    put_groups(text, split_digits(d.A, 0, 3), 3, 18);
    copy_bytes(digits, text, 9);
    return d.X;
}

ZEB_STAMP_FLOAT_FORMATTERS(binary32)
