// A C++ program using the library: counted parsing from a std::string and
// formatting into one, printed for the consumer test to compare.
#include <zebconv.h>

#include <cstdio>
#include <string>

int main()
{
    const std::string text = "18446744073709551615 and more";
    char *end = nullptr;
    unsigned long long u = __ZEB_str_to_ull(text.data(), 20, &end);
    std::printf("zebconv %d.%d.%d (%d)\n", ZEBCONV_VERSION_MAJOR, ZEBCONV_VERSION_MINOR,
                ZEBCONV_VERSION_PATCH, ZEBCONV_VERSION);
    std::printf("str_to_ull: %llu, end at %d\n", u, static_cast<int>(end - text.data()));

    std::string out(static_cast<std::size_t>(__ZEB_f_to_str_f(nullptr, 0, 2, 0.125f)), '\0');
    int n = __ZEB_f_to_str_f(out.data(), out.size(), 2, 0.125f);
    std::printf("f_to_str_f: \"%s\" (%d)\n", out.c_str(), n);
    return 0;
}
