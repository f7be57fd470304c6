// Decimal text to the x87 80-bit extended format (long double).
//
// The scanner keeps up to 38 significant digits in two accumulators: v1 (the
// first 19 digits, decimal exponent i) and v2 (the n2 <= 19 digits after
// them, weight 10^(i - n2) for its last digit). Each accumulator is one term:
// it is multiplied by a 96-bit power of ten, the exact upper 128 bits of the
// 160-bit product give the value (hi + lo / 2^64) * 2^E, and
// __ZEB_round_and_signal_long_double rounds that once, in the caller's
// rounding direction, with one x87 operation. Two terms are added with one
// more x87 addition.
//
// Every rounding is one of the x87 operations of x87.h on operands built
// from bit patterns, and the regions are those of the shared binary_regions.
//
// The letters (V, i, e, T, P, E, N, L, ...) are those of the NOTATION in
// front_end.h.
#include <bit>
#include <cerrno>
#include <cstdint>

#include "float_parse/entries.h"
#include "float_parse/front_end.h"
#include "float_parse/generated/long_double_table.h"
#include "float_parse/long_double_core.h"
#include "float_parse/x87.h"
#include "zebconv.h"

namespace zeb::fparse::extended {
namespace {

using std::int32_t;
using std::int64_t;
using std::uint16_t;
using std::uint32_t;
using std::uint64_t;

constexpr uint16_t sign_bit = 0x8000;
constexpr uint64_t integer_bit = 0x8000000000000000u;
constexpr uint64_t all_ones = 0xFFFFFFFFFFFFFFFFu;

// The extended format for the shared scanners. Out of the table range the
// result is the signed square of a constant far beyond the format: 5e-3011
// squared (2.5e-6021) lies below half the smallest subnormal (1.8e-4951),
// 2e3010 squared (4e6020) above the largest finite value (1.19e4932). The
// constants are the nearest extended values: 5e-3011 = 0xFF5E3A6C3AB61E29 *
// 2^(0x18EE - 16383 - 63), 2e3010 = 0x8051160752014964 * 2^(0x670F - 16383 - 63).
struct extended_format {
    using accumulator = uint64_t;
    using value_type = long double;
    static constexpr int kept_digits = 19;
    static constexpr bool low_accumulator = true;
    static constexpr int32_t min_exponent = table_min_exponent;
    static constexpr int32_t max_exponent = table_max_exponent;
    static constexpr int significand_bits = 64; // N, the integer bit explicit
    static constexpr int exponent_bits = 15;
    static constexpr x87_constant below_range{0x18EE, 0xFF5E3A6C3AB61E29u};
    static constexpr x87_constant above_range{0x670F, 0x8051160752014964u};
};

// An extended value from its sign-and-exponent field and its significand.
inline long double make(uint16_t sign_exponent, uint64_t significand)
{
    return to_long_double(x87_constant{sign_exponent, significand});
}

// The regions of the 64-bit significand with its explicit integer bit and
// the 15-bit exponent field (bias 16383): the largest finite value is
// (2^64 - 1) x 2^E_top, E_top = 16320; the normal region reaches down to
// E_normal_min = -16445, half the smallest subnormal 2^-16445 lies at
// E_half = -16509.
using regions = regions_of<extended_format>;
static_assert(regions::E_top == 16320 && regions::E_normal_min == -16445 && regions::E_half == -16509);
constexpr int bias = regions::emax;
constexpr uint16_t max_exponent_field = 2 * bias + 1; // infinity and NaN

// Biased exponent of 2^e for a significand 2^63 (integer bit alone).
constexpr uint16_t exponent_of_power(int e) { return static_cast<uint16_t>(bias + e); }
constexpr uint16_t exponent_of_one = exponent_of_power(0);
constexpr uint16_t exponent_of_2_63 = exponent_of_power(63); // an integer hi as head: hi * 2^0

} // namespace
} // namespace zeb::fparse::extended

using namespace zeb::fparse;
using namespace zeb::fparse::extended;

extern "C" {
// (hi + lo / 2^64) * 2^E with hi >= 2^63, rounded once in the current
// direction; negative attaches the sign to the operands of the rounding
// operation. Signals only through the exception flags of that operation.
__attribute__((noinline)) static long double
__ZEB_round_and_signal_long_double(bool negative, int32_t E, uint64_t hi, uint64_t lo)
{
    constexpr int N = extended_format::significand_bits;
    constexpr int32_t E_top = regions::E_top;
    constexpr int32_t E_normal_min = regions::E_normal_min;
    constexpr int32_t E_half = regions::E_half;
    const uint16_t s = negative ? sign_bit : 0;
    auto signed_value = [s](uint16_t biased, uint64_t significand) {
        return make(static_cast<uint16_t>(biased | s), significand);
    };
    // The largest finite value G = (2^64 - 1) * 2^E_top; its unit is 2^E_top.
    const auto overflow = [&](int addend_power) {
        return x87_add(signed_value(max_exponent_field - 1, all_ones),
                       signed_value(exponent_of_power(addend_power), integer_bit));
    };

    // Overflow: at E = E_top with hi = 2^64 - 1 the value is G + lo / 2^64
    // units, at least G + 1/2 unit when lo >= 2^63; beyond E_top it is at
    // least 2^(E_top + 64) = G + 1 unit. The addend (one unit for lo in
    // [1/2, 3/4), two units above, four units beyond E_top) puts the exact
    // sum beyond G as well, so every direction rounds it like the value: to
    // infinity or to G, always with overflow and inexact.
    if (E > E_top)
        return overflow(E_top + 2);
    if (E == E_top && hi == all_ones && lo >= integer_bit)
        return overflow(lo >= 0xC000000000000000u ? E_top + 1 : E_top);

    if (E >= E_normal_min) {
        // head + tail is (hi + lo / 2^64) in [2^63, 2^64], rounded to 64 bits;
        // scaling by 2^E is an exact adjustment of the exponent field.
        long double sum = signed_value(exponent_of_2_63, hi);
        if (lo != 0) {
            // lo / 2^64 = (lo << z) / 2^63 * 2^(-1 - z), z = leading zeros.
            const int z = std::countl_zero(lo);
            sum = x87_add(sum, signed_value(exponent_of_power(-1 - z), lo << z));
        }
        const int32_t biased = (sign_exponent_of(sum) & max_exponent_field) + E;
        if (biased >= max_exponent_field) {
            // Only at E = E_top, when the rounding carried hi + lo / 2^64 to
            // 2^64 (a direction away from zero with hi = 2^64 - 1): the value
            // lies beyond G by less than half a unit and the direction takes
            // it to infinity. G + one unit gives that infinity together with
            // the overflow flag.
            return overflow(E_top);
        }
        return make(static_cast<uint16_t>(biased | s), significand_of(sum));
    }

    // Subnormal results, E < E_normal_min: the value is below 2^-16382.
    constexpr uint16_t exponent_of_tiny = exponent_of_power(regions::emin + 1); // 2^-16381
    const long double tiny = make(exponent_of_tiny, integer_bit);
    if (E < E_half || (E == E_half && hi == integer_bit)) {
        // Below half the smallest subnormal 2^-16445 (or taken as exactly
        // half at E = E_half, hi = 2^63): 2^-32762 rounds to zero or 2^-16445.
        return x87_mul(tiny, signed_value(exponent_of_tiny, integer_bit));
    }
    if (E == E_half) {
        // In (half, one) of the smallest subnormal: 1.25 * 2^-16446, the
        // product of tiny and 1.25 * 2^-(N + 1).
        return x87_mul(tiny, signed_value(exponent_of_power(-N - 1), 0xA000000000000000u));
    }
    if (E == E_normal_min - 1 && hi == all_ones && lo >= integer_bit) {
        // At least 2^63 - 1/4 units of 2^-16445, i.e. above the midpoint
        // between the largest subnormal and 2^-16382: round
        // (2^63 - 1/4) * 2^-16445 = (2^65 - 1) * 2^-16447 once. 2^65 - 1 =
        // 31 * 0x1084210842108421 (the second factor is sum 2^(5j), j = 0..12),
        // so it is the exact product of 31 * 2^-8000 (0xF8.. * 2^(8387 -
        // 16383 - 63)) and 0x1084210842108421 * 2^-8447 (0x8421084210842108 *
        // 2^(7996 - 16383 - 63)), both normal.
        return x87_mul(make(8387, 0xF800000000000000u), signed_value(7996, 0x8421084210842108u));
    }

    // E_half < E < E_normal_min: the subnormal significand is M = hi >> k
    // with k = -E - 16445 (1..63); R = the k bits shifted out, h = half of
    // their weight. Exact only when nothing at all is dropped (R = 0 and
    // lo = 0).
    const int k = regions::subnormal_shift(E);
    const uint64_t M = hi >> k;
    const uint64_t R = hi & ((uint64_t{1} << k) - 1);
    const uint64_t h = uint64_t{1} << (k - 1);
    if (R == 0 && lo == 0)
        return signed_value(0, M);
    // 1 + M * 2^-63 has its last place at 2^-63. The addend stands for the
    // dropped part: below half (2^-66, also for R = 0 with lo != 0), exactly
    // half (2^-64) or above half (2^-64 + 2^-69, significand 0x84..). The one
    // addition then rounds M like the exact value in every direction, and at
    // a normal magnitude, so it raises inexact and never underflow.
    uint16_t d_exponent = exponent_of_power(-N - 2);
    uint64_t d_significand = integer_bit;
    if (R >= h) {
        d_exponent = exponent_of_power(-N);
        if (R > h || lo != 0)
            d_significand = integer_bit | integer_bit >> 5;
    }
    const long double sum = x87_add(signed_value(exponent_of_one, integer_bit | M),
                                    signed_value(d_exponent, d_significand));
    if ((sign_exponent_of(sum) & max_exponent_field) != exponent_of_one)
        return signed_value(1, integer_bit); // carried to 2: 2^-16382
    return signed_value(0, significand_of(sum) & ~integer_bit);
}
} // extern "C"

namespace zeb::fparse::extended {
namespace {

// One term: v * 10^e, v non-zero, rounded with the sign attached.
long double convert_term(bool negative, uint64_t v, int64_t e)
{
    if (e < extended_format::min_exponent || e > extended_format::max_exponent)
        return out_of_range<extended_format>(negative, e > extended_format::max_exponent);

    const int s = std::countl_zero(v);
    v <<= s;
    int32_t E = floor_log2_pow10(static_cast<int32_t>(e)) - s + 1;

    // W = floor(v * T / 2^32) from the six 32 x 32 -> 64-bit partial products
    // p_ij = v_i * t_j (weight 2^(32 (i + j))), summed column by column with
    // every carry; a column sum has at most five terms below 2^32. w0, the
    // low half of p00, is the word below W.
    const uint32_t *t = &__string_to_long_double_tbl[3 * (e - extended_format::min_exponent)];
    const uint64_t t2 = t[0], t1 = t[1], t0 = t[2];
    const uint64_t v1 = v >> 32, v0 = static_cast<uint32_t>(v);
    const uint64_t p00 = v0 * t0, p01 = v0 * t1, p02 = v0 * t2;
    const uint64_t p10 = v1 * t0, p11 = v1 * t1, p12 = v1 * t2;
    const auto low = [](uint64_t x) { return x & 0xFFFFFFFFu; };
    const uint32_t w0 = static_cast<uint32_t>(p00);
    uint64_t c = (p00 >> 32) + low(p01) + low(p10);
    const uint64_t w1 = low(c);
    c = (c >> 32) + (p01 >> 32) + (p10 >> 32) + low(p02) + low(p11);
    const uint64_t w2 = low(c);
    c = (c >> 32) + (p02 >> 32) + (p11 >> 32) + low(p12);
    const uint64_t w3 = low(c);
    c = (c >> 32) + (p12 >> 32);
    uint64_t hi = (c << 32) | w3;
    uint64_t lo = (w2 << 32) | w1;

    // v >= 2^63 and T >= 2^95, so W >= 2^126: at most one shift, which
    // brings up the next bit of the product.
    if ((hi & integer_bit) == 0) {
        hi = (hi << 1) | (lo >> 63);
        lo = (lo << 1) | (w0 >> 31);
        --E;
    }
    return __ZEB_round_and_signal_long_double(negative, E, hi, lo);
}

} // namespace

long double convert(bool negative, uint64_t v1, int32_t i, uint64_t v2, int n2)
{
    const long double first = convert_term(negative, v1, i);
    if (v2 == 0)
        return first;
    // The last digit of v2 has the weight 10^(i - n2); formed in 64 bits so
    // that a saturated i stays out of range in its own direction.
    const long double second = convert_term(negative, v2, int64_t{i} - n2);
    return x87_add(first, second);
}

} // namespace zeb::fparse::extended

namespace zeb::fparse::extended {
namespace {

// The value of a scanned number; the counted form's is never negative.
long double finish(const scan_result &r)
{
    switch (r.kind) {
    case scan_result::no_number:
        return make(0, 0);
    case scan_result::infinity:
        return make(r.negative ? sign_bit | max_exponent_field : max_exponent_field, integer_bit);
    case scan_result::nan:
        // Quiet NaN; a payload fills the significand below the two top bits.
        return make(max_exponent_field, 0xC000000000000000u | (r.nan_has_payload ? r.nan_payload : 0));
    case scan_result::number:
        break;
    }
    if (r.value == 0 && r.low_value == 0)
        return make(r.negative ? sign_bit : 0, 0);
    return convert(r.negative, r.value, r.exponent, r.low_value, r.low_digits);
}

// The two entry shapes, in the form the stamping of entries.h calls.
template <class Format>
[[gnu::always_inline]] inline long double parse_text(const char *text, char **end)
{
    const scan_result r = scan_text<Format>(text, end != nullptr);
    store_end(end, r.end);
    return finish(r);
}

template <class Format>
[[gnu::always_inline]] inline long double parse_counted(const char *digits, int length, int exponent, char **end)
{
    const scan_result r = scan_counted<Format>(digits, length, exponent);
    store_end(end, r.end);
    return finish(r);
}

} // namespace
} // namespace zeb::fparse::extended

ZEB_FLOAT_PARSE_EXTENDED_ENTRIES(ZEB_FLOAT_PARSE_STAMP)
