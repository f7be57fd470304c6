// Floating-point formatters under hostile precisions (INT_MIN, INT_MAX,
// 100000), huge %f magnitudes and the sizes where the output rule turns
// (0, 1, L - 1, L, L + 1), with the buffer ending at a guard page: result and
// bytes equal the C library's, and no byte at or after the size is touched.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/all_functions.h"
#include "support/guard_page.h"
#include "support/rounding.h"

#ifndef LONG_TEXTS_EVERYWHERE
#define LONG_TEXTS_EVERYWHERE 0
#endif

namespace {

using namespace zebtest;

constexpr int precisions[] = {INT_MIN, INT_MIN + 1, -2, -1, 0, 1, 6, 7, 8, 9, 17, 18, 19, 100000, INT_MAX - 1, INT_MAX};


constexpr unsigned char untouched = 0x5A;

// The complete text of the C library, or its failure result (-1). Under
// valgrind an extended value reaches snprintf through the emulator's 64-bit
// x87 registers (an infinity arrives as LDBL_MAX) while the formatter reads
// the argument's bits: there the formatter's own complete text stands in,
// and only the output rule and the bounds are checked against it.
int reference(const float_formatter &f, int precision, long double value, std::string &text)
{
    const bool own = !exact_values(f.type);
    int n = own ? f.fn(nullptr, 0, precision, value) : c_library_format(f, nullptr, 0, precision, value);
    if (n < 0) {
        text.clear();
        return n;
    }
    text.assign(static_cast<size_t>(n) + 1, '\0');
    if (own)
        f.fn(text.data(), text.size(), precision, value);
    else
        c_library_format(f, text.data(), text.size(), precision, value);
    text.resize(static_cast<size_t>(n));
    return n;
}

// Sizes where the output rule changes, for a text of length L.
std::vector<size_t> telling_sizes(int L)
{
    if (L < 0)
        return {0, 1, 2, 64};
    size_t n = static_cast<size_t>(L);
    std::vector<size_t> sizes{0, 1, n / 2, n + 1};
    if (n > 1)
        sizes.push_back(n - 1);
    if (n > 0)
        sizes.push_back(n);
    return sizes;
}

TEST(HostileFormat, PrecisionsSizesAndMagnitudesAgainstSnprintf)
{
    // Local: with -frounding-math these are not constant initialisers.
    const long double values[] = {
        0.0L, -0.0L, 1.0L, -1.5L, 0.1L, 9.5L, 1e17L, 123456789012345678.0L, 999999999999.5L, 1e300L, -DBL_MAX,
        DBL_TRUE_MIN, 1e-310L, FLT_MAX, FLT_TRUE_MIN, LDBL_MAX, -LDBL_TRUE_MIN, HUGE_VALL, -HUGE_VALL, std::nanl(""), -std::nanl(""),
    };
    guarded_buffer guard(1 << 18);
    std::string text;
    for (const rounding_mode &mode : rounding_modes) {
        if (!rounding_reproducible(mode.mode))
            continue;
        scoped_rounding in(mode.mode);
        for (const float_formatter &f : float_formatters) {
            // Two directions are enough for the extended formatters here
            // (their own tests round in all four); the long run takes all.
            if (f.type == float_type::extended && mode.mode != FE_TONEAREST && mode.mode != FE_UPWARD &&
                !LONG_TEXTS_EVERYWHERE)
                continue;
            for (int precision : precisions)
                for (long double value : values) {
                    // A long text is a hand-over whose digits are the C library's:
                    // the default run tries a few, the long one all.
                    if (precision == 100000 && !LONG_TEXTS_EVERYWHERE &&
                        (mode.mode != FE_TONEAREST || value != -DBL_MAX || f.conversion != 'f'))
                        continue;
                    const int L = reference(f, precision, value, text);
                    for (size_t size : telling_sizes(L)) {
                        SCOPED_TRACE(std::string(f.name) + " precision " + std::to_string(precision) + " value " +
                                     std::to_string(static_cast<double>(value)) + " size " + std::to_string(size) +
                                     " " + mode.name);
                        ASSERT_LE(size, size_t{1} << 18);
                        // A little room before the buffer shows writes in front of it.
                        char *buffer = guard.tail(size);
                        std::memset(buffer - 16, untouched, size + 16);
                        int got = f.fn(buffer, size, precision, value); // size 0: on the guard page
                        ASSERT_EQ(got, L);
                        for (int i = -16; i < 0; ++i)
                            ASSERT_EQ(static_cast<unsigned char>(buffer[i]), untouched) << "byte " << i;
                        if (L < 0)
                            continue; // the C library failed: only the bounds hold
                        size_t written = size == 0 ? 0 : f.counted ? std::min(size, text.size() + 1)
                                                                   : std::min(size - 1, text.size()) + 1;
                        std::string want = text.substr(0, std::min(written, text.size()));
                        if (written > text.size() || (!f.counted && written > 0))
                            want.resize(written, '\0'); // the NUL
                        if (!f.counted && written > 0)
                            want[written - 1] = '\0';
                        ASSERT_EQ(std::string(buffer, written), want);
                        for (size_t i = written; i < size; ++i)
                            ASSERT_EQ(static_cast<unsigned char>(buffer[i]), untouched) << "byte " << i;
                    }
                }
        }
    }
}

} // namespace
