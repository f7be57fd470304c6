// The C++ interface as a program uses it, kept free of the test framework
// so that it also compiles on its own under -Wall -Wextra -pedantic -Werror
// with each compiler (see CMakeLists.txt).
#include <string>
#include <string_view>

#include "zebconv.hpp"

std::string zeb_cxx_usage_example()
{
    std::string_view line = "-42,1.5e3,ff";
    auto i = zebconv::parse<int>(line);                          // -42, i.ptr at ','
    auto d = zebconv::parse<double>(line.substr(4));             // 1500
    auto h = zebconv::parse<unsigned>(line.substr(10), 16);      // 255
    if (!i || !d || !h || *i.ptr != ',')
        return "parse failed";
    char buf[zebconv::max_chars<long long>()];
    int n = zebconv::format(buf, i.value * 1000000000000LL);     // 15, buf = "-42000000000000"
    std::string e = zebconv::to_string(d.value, zebconv::chars_format::scientific, 2);  // "1.50e+03"
    std::string s = zebconv::to_string(h.value);                 // "255"
    bool big = zebconv::parse<int>("99999999999").out_of_range(); // true, value 2147483647
    return std::string(buf, static_cast<std::size_t>(n)) + ' ' + e + ' ' + s + (big ? " big" : "");
}

// Every overload instantiated once, for the compile-only checks.
template <class T> int instantiate_integer()
{
    char b[zebconv::max_chars<T>()];
    return zebconv::format(b, zebconv::parse<T>("1", 8).value) + int(zebconv::to_string(T(1)).size());
}
template <class T> int instantiate_float()
{
    char b[zebconv::max_chars<T>(zebconv::chars_format::scientific, 3)];
    T v = zebconv::parse<T>("1").value;
    return zebconv::format(b, v, zebconv::chars_format::scientific, 3) + int(zebconv::to_string(v).size());
}
int zeb_cxx_instantiate_all()
{
    return instantiate_integer<int>() + instantiate_integer<unsigned>() + instantiate_integer<long>() +
           instantiate_integer<unsigned long>() + instantiate_integer<long long>() +
           instantiate_integer<unsigned long long>() + instantiate_float<float>() + instantiate_float<double>() +
           instantiate_float<long double>();
}
