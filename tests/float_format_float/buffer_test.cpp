// What each form writes into a short buffer: every size from 0 to L + 2,
// the buffer ending right before a PROT_NONE page and preceded by canaries,
// for the library's own texts and for requests handed to the C library.
#include <gtest/gtest.h>

#include "float_format_float/float_formatters.h"
#include "support/guard_page.h"

namespace {

using namespace zebtest;

struct request {
    char conv;
    int precision;
    std::uint32_t bits;
};

constexpr request requests[] = {
    {'e', 1, 0xBFC00000},   // -1.5e+00
    {'g', -1, 0x3DCCCCCD},  // 0.1
    {'g', 9, 0x7F7FFFFF},   // 3.40282347e+38
    {'e', 8, 0x80000001},   // -1.40129846e-45
    {'f', 6, 0xD368D4A5},   // -999999995904.000000
    {'f', 0, 0x00000000},   // 0
    {'g', 6, 0x7FC00000},   // nan
    {'e', 6, 0xFFC00000},   // -nan
    {'g', 3, 0xFF800000},   // -inf
    {'g', 12, 0x3DCCCCCD},  // handed over: 0.100000001490
    {'e', 30, 0x00000001},  // handed over, long
    {'f', 7, 0x3FC00000},   // handed over: 1.5000000
    {'f', 6, 0x5368D4A6},   // handed over by magnitude
    {'f', 2, 0xFF800000},   // handed over: -inf
    {'f', -1, 0x7FC00000},  // handed over: nan
    {'e', 1100, 0x3DCCCCCD},  // handed over, longer than the counted form's scratch
};

constexpr size_t canaries = 8;
constexpr char canary = '\xA5';

TEST(FloatFormatBuffers, EverySizeBothForms)
{
    guarded_buffer guard(4096);
    int checked = 0;
    for (const request &r : requests) {
        float v = from_bits(r.bits);
        std::string text = reference_text(r.conv, r.precision, v);
        size_t length = text.size();
        for (bool counted : {false, true}) {
            const formatter &f = formatter_for(r.conv, counted);
            for (size_t size = 0; size <= length + 2; ++size) {
                char *region = guard.tail(size + canaries);
                std::memset(region, canary, size + canaries);
                char *buffer = region + canaries;  // buffer[size] is on the guard page
                int n = f.fn(buffer, size, r.precision, v);
                ASSERT_EQ(n, static_cast<int>(length)) << f.name << " size " << size;

                size_t chars = counted ? std::min(length, size) : size == 0 ? 0 : std::min(length, size - 1);
                bool nul = counted ? length < size : size > 0;
                std::string want = text.substr(0, chars) + (nul ? std::string(1, '\0') : std::string());
                want += std::string(size - want.size(), canary);
                EXPECT_EQ(std::string(region, canaries), std::string(canaries, canary)) << f.name << " size " << size;
                EXPECT_EQ(std::string(buffer, size), want) << f.name << " \"" << text << "\" size " << size;
                ++checked;
            }
            // No buffer at all with size 0: only the length.
            EXPECT_EQ(f.fn(nullptr, 0, r.precision, v), static_cast<int>(length)) << f.name;
        }
    }
    EXPECT_GT(checked, 400);
}

} // namespace
