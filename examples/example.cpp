#include <zebconv.hpp>

#include <cstdio>
#include <string>

int main()
{
    std::string_view line = "-42,1.5e3,ff";
    auto i = zebconv::parse<int>(line);                        // -42, i.ptr at ','
    auto d = zebconv::parse<double>(line.substr(4));           // 1500: no NUL needed
    auto h = zebconv::parse<unsigned>(line.substr(10), 16);    // 255
    if (!i || !d || !h)
        return 1;                                              // no number, or out of range: see .ec

    char buf[zebconv::max_chars<long long>()];
    int n = zebconv::format(buf, i.value * 1000000000000LL);   // 15: "-42000000000000"
    std::string e = zebconv::to_string(d.value, zebconv::chars_format::scientific, 2);  // "1.50e+03"
    bool big = zebconv::parse<int>("99999999999").out_of_range();  // true on every processor
    std::printf("%.*s %s %s %d\n", n, buf, e.c_str(), zebconv::to_string(h.value).c_str(), big);
    return 0;
}
