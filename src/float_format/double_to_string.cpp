// The six binary64 formatters: %g, %e and %f in the terminated and the
// counted form. Requests within the digit generator's reach (%g precision
// 1..18, %e 0..17, %f 0..6 below 10^(18 - P)) are written here; the rest go
// to the C library.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "frame/export.h"
#include "float_format/binary64_generator.h"
#include "float_format/layout.h"

namespace zeb::ffmt {
namespace {

enum class conversion { g, e, f };

// The final rounding by one SSE2 binary64 addition: on this unit's own
// values it rounds exactly like the x87 addition (one rounding of an integer
// plus at most 3/4) and costs less.
using rounding = binary64::round_sse2;

template <conversion C> constexpr const char *c_format = C == conversion::g ? "%.*g" : C == conversion::e ? "%.*e" : "%.*f";
template <conversion C> constexpr char conversion_letter = C == conversion::g ? 'g' : C == conversion::e ? 'e' : 'f';

template <form F, conversion C> int format_double(char *buf, size_t size, int precision, double value)
{
    uint64_t bits = std::bit_cast<uint64_t>(value);
    bool negative = bits >> 63;
    uint64_t magnitude = bits & ~(uint64_t{1} << 63);
    constexpr uint64_t infinity = uint64_t{0x7FF} << 52;
    int P = precision;

    if constexpr (C == conversion::g) {
        if (P > 18)
            return hand_over<F>(buf, size, c_format<C>, P, value);
        P = P < 0 ? 6 : P == 0 ? 1 : P;
    } else if constexpr (C == conversion::e) {
        if (P > 17)
            return hand_over<F>(buf, size, c_format<C>, P, value);
        P = P < 0 ? 6 : P;
    } else {
        if (P > 6)
            return hand_over<F>(buf, size, c_format<C>, P, value);
        P = P < 0 ? 6 : P;
        // 10^(18 - P) or more, an infinity or a NaN.
        if (magnitude >= binary64::bound[P])
            return hand_over<F>(buf, size, c_format<C>, P, value);
    }

    if (magnitude >= infinity)
        return write_inf_nan<F>(buf, size, negative, magnitude > infinity);
    if (magnitude == 0)
        return write_zero<F>(buf, size, negative, conversion_letter<C>, P);

    binary64::unpacked u = binary64::unpack(magnitude);
    if constexpr (C == conversion::f) {
        int n = P + u.K + 1; // digits kept: at most 18, since the magnitude is below 10^(18 - P)
        if (n < 0) {
            // Below a tenth of the last place: R is 0, or 1 (the digit 1 at
            // 10^-P) when the direction takes a nonzero magnitude away from zero.
            uint32_t R = binary64::increment_by_class<rounding>(negative, 0, binary64::below_half);
            return write_f_digits<F>(buf, size, negative, R * 100000000u, 0, -P, P);
        }
        binary64::digits18 d = binary64::digits<rounding>(u, n, negative);
        return write_f_digits<F>(buf, size, negative, d.A, d.B, d.K, P);
    } else {
        int n = C == conversion::g ? P : P + 1;
        binary64::digits18 d = binary64::digits<rounding>(u, n, negative);
        if constexpr (C == conversion::g)
            return write_g_digits<F>(buf, size, negative, d.A, d.B, d.K, P);
        else
            return write_e_digits<F>(buf, size, negative, d.A, d.B, d.K, P);
    }
}

} // namespace
} // namespace zeb::ffmt

using zeb::ffmt::conversion;
using zeb::ffmt::form;
using zeb::ffmt::format_double;

#define ZEB_DOUBLE_FORMATTER(name, F, C)                                        \
    extern "C" ZEB_API int name(char *buffer, size_t size, int precision, double value) \
    {                                                                           \
        return format_double<F, C>(buffer, size, precision, value);             \
    }

ZEB_DOUBLE_FORMATTER(__ZEB_double_to_string, form::terminated, conversion::g)
ZEB_DOUBLE_FORMATTER(__ZEB_double_to_string_e, form::terminated, conversion::e)
ZEB_DOUBLE_FORMATTER(__ZEB_double_to_string_f, form::terminated, conversion::f)
ZEB_DOUBLE_FORMATTER(__ZEB_d_to_str, form::counted, conversion::g)
ZEB_DOUBLE_FORMATTER(__ZEB_d_to_str_e, form::counted, conversion::e)
ZEB_DOUBLE_FORMATTER(__ZEB_d_to_str_f, form::counted, conversion::f)
