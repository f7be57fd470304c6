// The extended-precision parsers read nothing beyond the text: a terminated
// text whose NUL is the last readable byte, and a counted run of digits that
// ends right at an inaccessible page, give the same results as elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "float_parse_ld/ld_values.h"
#include "support/guard_page.h"
#include "zebconv.h"

namespace {

using namespace zebtest;

TEST(LongDoubleGuard, TerminatedTextEndsAtTheGuardPage)
{
    const std::string digits45 = "123456789012345678901234567890123456789012345";
    std::vector<std::string> texts = {"", " ", "-", "+", ".", "-.", "1", "1.", "1e", "1e+", "1e-", "1e00000",
                                      "1e123456789", "i", "in", "inf", "infin", "infinit", "infinity", "n",
                                      "na", "nan", "nan(", "nan(12", "nan(0x", "nan(0x5)", "nan(_a1", "0x",
                                      "3.362103143112093506e-4932", "1.18973149535723176502e4932"};
    for (size_t n = 1; n <= digits45.size(); ++n) {
        texts.push_back(digits45.substr(0, n));
        texts.push_back("0." + digits45.substr(0, n) + "e-4950");
        texts.push_back(std::string(n, '0'));
    }
    guarded_buffer page;
    for (const std::string &t : texts) {
        char *end_here = nullptr, *end_there = nullptr;
        const char *placed = page.place_cstr(t.c_str());
        outcome here = observe([&] { return __ZEB_string_to_long_double(placed, &end_here); });
        outcome there = observe([&] { return __ZEB_string_to_long_double(t.c_str(), &end_there); });
        EXPECT_EQ(to_string(here.value), to_string(there.value)) << t;
        EXPECT_EQ(end_here - placed, end_there - t.c_str()) << t;
        // A NaN word or number cut off by the NUL ends inside the text.
        EXPECT_LE(end_here - placed, static_cast<std::ptrdiff_t>(t.size())) << t;
    }
}

TEST(LongDoubleGuard, CountedRunEndsAtTheGuardPage)
{
    const std::string digits = "000123456789012345678901234567890123456789012345670";
    guarded_buffer page;
    for (size_t n = 0; n <= digits.size(); ++n) {
        for (const std::string &run : {digits.substr(0, n), std::string(n, '0'), std::string(n, '9')}) {
            const char *placed = page.place(run.data(), run.size());
            char *end = nullptr;
            outcome here = observe([&] { return __ZEB_str_to_ld(placed, static_cast<int>(n), -20, &end); });
            outcome there = observe([&] { return __ZEB_str_to_ld(run.c_str(), static_cast<int>(n), -20, nullptr); });
            EXPECT_EQ(to_string(here.value), to_string(there.value)) << run;
            EXPECT_EQ(end - placed, static_cast<std::ptrdiff_t>(n)) << run;
        }
    }
    // Nothing at all is readable: length 0 and a negative length.
    const char *at_guard = page.tail(0);
    char *end = nullptr;
    EXPECT_EQ(to_string(bits_of(__ZEB_str_to_ld(at_guard, 0, 5, &end))), "0000:0000000000000000");
    EXPECT_EQ(end, at_guard);
    EXPECT_EQ(to_string(bits_of(__ZEB_str_to_ld(at_guard, -7, 5, &end))), "0000:0000000000000000");
    EXPECT_EQ(end, at_guard);
}

} // namespace
