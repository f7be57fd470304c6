// The six binary64 formatters: %g, %e and %f in the terminated and the
// counted form. Requests within the digit generator's reach (%g precision
// 1..18, %e 0..17, %f 0..6 below 10^(18 - P)) are written here; the rest go
// to the C library.
#include <cstddef>
#include <cstdint>

#include "float_format/binary64_generator.h"
#include "float_format/entries.h"
#include "float_format/formatter.h"

namespace zeb::ffmt {
namespace {

struct binary64_format {
    using value = double;
    using bits = uint64_t;
    static constexpr int digits = 18;
    static constexpr uint64_t infinity = uint64_t{0x7FF} << 52;

    // bound[P] is the binary64 number nearest to 10^(18 - P).
    static bool beyond_fixed(uint64_t magnitude, int P) { return magnitude >= binary64::bound[P]; }
    static uint64_t widened(uint64_t magnitude) { return magnitude; }
    [[gnu::always_inline]] static digit_string significant(uint64_t magnitude, int n, bool negative)
    {
        return binary64::digits(binary64::unpack(magnitude), n, negative);
    }
};

} // namespace

template <> struct entry<double> {
    template <form F, conversion C> static int call(char *buf, size_t size, int precision, double value)
    {
        return format<binary64_format, F, C>(buf, size, precision, value);
    }
};

} // namespace zeb::ffmt

ZEB_STAMP_FLOAT_FORMATTERS(binary64)
