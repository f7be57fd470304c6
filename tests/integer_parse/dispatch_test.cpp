// The dispatchers of the decimal parsers follow the feature word on every
// call. Which variant ran shows in errno after a saturating parse: only the
// SSE4.2 variant stores ERANGE. Linked against the shared object, so the
// word is the one the library reads through its dynamic symbol.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "integer_parse/parse_variants.h"
#include "morvalc.h"

namespace {

using namespace zebtest;

// Saturating input for each of the eight dispatchers; true when the call
// stored ERANGE.
struct probe {
    const char *name;
    bool (*saturates_with_erange)();
};

template <class R>
bool erange_after(R (*f)(const char *, char **), const char *text)
{
    char *end = nullptr;
    errno = 0;
    f(text, &end);
    return errno == ERANGE;
}

template <class R>
bool erange_after(R (*f)(const char *, size_t, char **), const char *text)
{
    char *end = nullptr;
    errno = 0;
    f(text, std::strlen(text), &end);
    return errno == ERANGE;
}

const probe probes[] = {
    {"string_to_uint", [] { return erange_after(__ZEB_string_to_uint, "4294967296"); }},
    {"string_to_uint64", [] { return erange_after(__ZEB_string_to_uint64, "18446744073709551616"); }},
    {"string_to_int", [] { return erange_after(__ZEB_string_to_int, "-2147483649"); }},
    {"string_to_int64", [] { return erange_after(__ZEB_string_to_int64, "9223372036854775808"); }},
    {"str_to_u", [] { return erange_after(__ZEB_str_to_u, "99999999999"); }},
    {"str_to_ull", [] { return erange_after(__ZEB_str_to_ull, "99999999999999999999"); }},
    {"str_to_i", [] { return erange_after(__ZEB_str_to_i, "2147483648"); }},
    {"str_to_ll", [] { return erange_after(__ZEB_str_to_ll, "-9223372036854775809"); }},
};

// The word the runtime's initialiser leaves on this machine.
unsigned long long machine_word()
{
    unsigned long long saved = __morva_cpu_feature_indicator;
    __morva_cpu_feature_indicator = 0;
    __morva_cpu_features_init();
    unsigned long long word = __morva_cpu_feature_indicator;
    __morva_cpu_feature_indicator = saved;
    return word;
}

TEST(Dispatch, RuntimeMarksTheSse42PathOnlyWhereItRuns)
{
    unsigned long long word = machine_word();
    EXPECT_TRUE(word & MORVA_FEATURE_INITIALISED);
    EXPECT_EQ(morva_selects_sse42_path(word) != 0, machine_has_sse42_path());
}

struct word_case {
    unsigned long long word;
    bool initialises; // bit 0 of the low word clear: the initialiser must run
    bool sse4;        // the variant that runs when the word stays as set
};

TEST(Dispatch, FollowsTheFeatureWordOnEveryCall)
{
    const unsigned long long machine = machine_word();
    const bool machine_sse4 = morva_selects_sse42_path(machine) != 0;
    const word_case cases[] = {
        {0x0, true, false},        {0x1, false, false},    {0x17FF, false, true},
        {0xFFFF, false, true},     {0x07FF, false, false}, {0x17FE, true, false},
        {0x100000000ull, true, false},
        {0xFFFFFFFF000017FFull, false, true}, // the high word is not examined
    };
    for (const auto &c : cases) {
        bool expect_sse4 = c.initialises ? machine_sse4 : c.sse4;
        if (expect_sse4 && !machine_has_sse42_path())
            continue; // the SSE4.2 variant cannot run here
        for (const auto &p : probes) {
            __morva_cpu_feature_indicator = c.word;
            EXPECT_EQ(p.saturates_with_erange(), expect_sse4) << p.name << " word " << std::hex << c.word;
            // The initialiser ran exactly when bit 0 was clear; otherwise the
            // word is untouched (nothing is cached or written back).
            EXPECT_EQ(__morva_cpu_feature_indicator, c.initialises ? machine : c.word)
                << p.name << " word " << std::hex << c.word;
        }
    }
    __morva_cpu_feature_indicator = machine;
}

// The choice is made again on every call: flipping the word between two
// calls flips the variant.
TEST(Dispatch, NothingIsCached)
{
    const unsigned long long machine = machine_word();
    if (!machine_has_sse42_path())
        GTEST_SKIP() << "this processor cannot run the SSE4.2 variants";
    for (int i = 0; i < 4; ++i) {
        __morva_cpu_feature_indicator = i % 2 ? 0x17FF : 0x1;
        EXPECT_EQ(probes[0].saturates_with_erange(), i % 2 == 1);
    }
    __morva_cpu_feature_indicator = machine;
}

} // namespace
