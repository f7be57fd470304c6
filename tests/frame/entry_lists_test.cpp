// The lists of entry points that the units stamp their functions from agree
// with the checked-in export lists of their family, and the integer lists'
// columns agree with each other: the base is the symbol without its prefix, the signedness
// column (read by the assembly) is the type's, and every 64-bit formatter
// hands its small values to a 32-bit formatter of the same form and sign.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "float_format/entries.h"
#include "float_parse/entries.h"
#include "integer/format_entries.h"
#include "integer/parse_entries.h"

namespace {

// The lines of an export list, by its path under src/.
std::multiset<std::string> exported_names(const char *list_file)
{
    std::ifstream in(std::string(ZEB_SOURCE_DIR) + "/src/" + list_file);
    EXPECT_TRUE(in) << list_file;
    std::multiset<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            names.insert(line);
    return names;
}

void add_dispatched(std::multiset<std::string> &names, const std::string &symbol)
{
    for (const char *suffix : {"", ".A", ".P", "_sse4"})
        names.insert(symbol + suffix);
}

TEST(EntryLists, ParsersAreTheExportedOnes)
{
    std::multiset<std::string> names;
#define ZEBTEST_DECIMAL(symbol, base, type, form, radix) add_dispatched(names, #symbol);
    ZEB_DECIMAL_PARSERS(ZEBTEST_DECIMAL)
#undef ZEBTEST_DECIMAL
#define ZEBTEST_RADIX(symbol, base, type, form, radix) names.insert(#symbol);
    ZEB_RADIX_PARSERS(ZEBTEST_RADIX)
#undef ZEBTEST_RADIX
    EXPECT_EQ(names, exported_names("integer/parse.exports"));
}

TEST(EntryLists, FormattersAreTheExportedOnes)
{
    std::multiset<std::string> names;
#define ZEBTEST_FORMATTER(symbol, base, type, form, is_signed, base32) add_dispatched(names, #symbol);
    ZEB_INTEGER_FORMATTERS(ZEBTEST_FORMATTER)
#undef ZEBTEST_FORMATTER
    EXPECT_EQ(names, exported_names("integer/format.exports"));
}

// The floating-point functions are exported once each, under their own name.
TEST(EntryLists, FloatFunctionsAreTheExportedOnes)
{
    std::multiset<std::string> parsers, formatters;
#define ZEBTEST_PARSER(symbol, ...) parsers.insert(#symbol);
#define ZEBTEST_FORMATTER(symbol, ...) formatters.insert(#symbol);
    ZEB_FLOAT_PARSE_ENTRIES(ZEBTEST_PARSER)
    ZEB_FLOAT_FORMAT_ENTRIES(ZEBTEST_FORMATTER)
#undef ZEBTEST_PARSER
#undef ZEBTEST_FORMATTER
    EXPECT_EQ(parsers, exported_names("float_parse/float_parse.exports"));
    EXPECT_EQ(formatters, exported_names("float_format/float_format.exports"));
}

struct parser_row {
    std::string_view symbol, base, form;
    unsigned radix;
    bool counted_signature;
};

TEST(EntryLists, ParserColumnsAgree)
{
    const parser_row rows[] = {
#define ZEBTEST_ROW(symbol, base, type, form, radix)                                                      \
    {#symbol, #base, #form, radix, std::string_view(#form) == "counted"},
        ZEB_INTEGER_PARSERS(ZEBTEST_ROW)
#undef ZEBTEST_ROW
    };
    for (const parser_row &r : rows) {
        EXPECT_EQ(r.symbol, "__ZEB_" + std::string(r.base));
        EXPECT_TRUE(r.form == "terminated" || r.form == "counted") << r.symbol;
        // The counted parsers are the ones named str_to_*.
        EXPECT_EQ(r.counted_signature, r.symbol.find("str_to_") != std::string_view::npos) << r.symbol;
        const bool octal = r.symbol.find("_oct_") != std::string_view::npos;
        const bool hexadecimal = r.symbol.find("_hex_") != std::string_view::npos;
        EXPECT_EQ(r.radix, octal ? 8u : hexadecimal ? 16u : 10u) << r.symbol;
    }
}

struct formatter_row {
    std::string_view symbol, base, form, base32;
    bool is_signed, type_is_signed, wide;
};

const formatter_row formatter_rows[] = {
#define ZEBTEST_ROW(symbol, base, type, form, is_signed, base32)                                          \
    {#symbol, #base, #form, #base32, is_signed != 0, std::is_signed_v<type>, sizeof(type) == 8},
    ZEB_INTEGER_FORMATTERS(ZEBTEST_ROW)
#undef ZEBTEST_ROW
};

const formatter_row *find_row(std::string_view base)
{
    for (const formatter_row &r : formatter_rows)
        if (r.base == base)
            return &r;
    return nullptr;
}

TEST(EntryLists, FormatterColumnsAgree)
{
    for (const formatter_row &r : formatter_rows) {
        EXPECT_EQ(r.symbol, "__ZEB_" + std::string(r.base));
        EXPECT_EQ(r.is_signed, r.type_is_signed) << r.symbol;
        EXPECT_EQ(r.form == "counted", r.symbol.find("_to_str") != std::string_view::npos &&
                                           r.symbol.find("_to_string") == std::string_view::npos)
            << r.symbol;
        const formatter_row *narrow = find_row(r.base32);
        ASSERT_NE(narrow, nullptr) << r.symbol << ": " << r.base32;
        EXPECT_FALSE(narrow->wide) << r.symbol;
        EXPECT_EQ(narrow->form, r.form) << r.symbol;
        EXPECT_EQ(narrow->is_signed, r.is_signed) << r.symbol;
        if (!r.wide)
            EXPECT_EQ(r.base32, r.base) << r.symbol;
    }
}

} // namespace
