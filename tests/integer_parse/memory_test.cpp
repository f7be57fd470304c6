// Every parser on text that ends right before an inaccessible page: the
// counted form with the count ending there, the terminated form with its
// NUL as the last readable byte. A read beyond the input faults.
#include <gtest/gtest.h>

#include <string>

#include "integer_parse/parse_variants.h"
#include "support/guard_page.h"

namespace {

using namespace zebtest;

// Texts of length n: a run of the radix's digits (cycled), all zeros, all
// highest digits, and a signed run.
std::vector<std::string> texts_of_length(size_t n, unsigned radix)
{
    const std::string digits = std::string("1234567890abcdef").substr(0, radix == 8 ? 7 : radix);
    std::string run, zeros(n, '0'), highest(n, "0123456789abcdef"[radix - 1]), signed_run;
    for (size_t i = 0; i < n; ++i)
        run += digits[i % digits.size()];
    if (n > 0)
        signed_run = run, signed_run[0] = '-';
    std::vector<std::string> out{run, zeros, highest};
    if (n > 0)
        out.push_back(signed_run);
    return out;
}

template <class Shape>
void run_guarded(guarded_buffer &page, size_t &calls)
{
    using R = typename Shape::result;
    for (const auto &v : Shape::variants()) {
        for (size_t n = 0; n <= 40; ++n) {
            for (const std::string &s : texts_of_length(n, Shape::radix)) {
                parse_outcome<R> ref = reference_parse<R>(s.data(), n, true, Shape::radix);
                for (bool counted : {true, false}) {
                    const char *text = counted ? page.place(s.data(), n) : page.place_cstr(s.c_str());
                    observed<R> got = call(v, text, n, counted);
                    ASSERT_EQ(got.outcome.value, ref.value) << v.name << " " << counted << " \"" << s << "\"";
                    ASSERT_EQ(got.outcome.end, ref.end) << v.name << " " << counted << " \"" << s << "\"";
                }
                calls += 2;
            }
        }
    }
}

template <class... Shapes>
void run_all(guarded_buffer &page, size_t &calls)
{
    (run_guarded<Shapes>(page, calls), ...);
}

TEST(GuardPage, NoParserReadsBeyondItsInput)
{
    guarded_buffer page;
    size_t calls = 0;
    run_all<dec_u32, dec_i32, dec_u64, dec_i64, oct_u32, oct_i32, oct_u64, oct_i64,
            hex_u32, hex_i32, hex_u64, hex_i64>(page, calls);
    std::printf("%zu guarded calls\n", calls);
}

// Two digits that end a readable page, and a count of zero on the very
// first byte of the guard page: nothing is read.
TEST(GuardPage, TwoDigitsAtThePageEndAndCountZero)
{
    guarded_buffer page;
    for (const auto &v : dec_u32::variants()) {
        const char *t = page.place("42", 2);
        observed<unsigned int> got = call(v, t, 2, true);
        EXPECT_EQ(got.outcome.value, 42u) << v.name;
        EXPECT_EQ(got.outcome.end, 2u) << v.name;
        const char *nothing = page.tail(0);
        got = call(v, nothing, 0, true);
        EXPECT_EQ(got.outcome.value, 0u) << v.name;
        EXPECT_EQ(got.outcome.end, 0u) << v.name;
    }
}

} // namespace
