// A C++ program using the library through zebconv.hpp: a counted parse of a
// std::string_view and formatting into a std::string, printed for the
// consumer test to compare.
#include <zebconv.hpp>

#include <cstdio>
#include <string>
#include <string_view>

int main()
{
    constexpr std::string_view text = "18446744073709551615 and more";
    const auto parsed = zebconv::parse<unsigned long long>(text);
    std::printf("zebconv %d.%d.%d (%d)\n", ZEBCONV_VERSION_MAJOR, ZEBCONV_VERSION_MINOR,
                ZEBCONV_VERSION_PATCH, ZEBCONV_VERSION);
    std::printf("parse<unsigned long long>: %llu, end at %d%s\n", parsed.value,
                static_cast<int>(parsed.ptr - text.data()), parsed ? "" : ", failed");
    const std::string out = zebconv::to_string(0.125f, zebconv::chars_format::fixed, 2);
    std::printf("to_string(0.125f, fixed, 2): \"%s\" (%zu)\n", out.c_str(), out.size());
    return 0;
}
