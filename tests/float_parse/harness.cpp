// Runs the binary32 and binary64 parsers (and glibc's strtof/strtod) on the
// inputs of tests/float_parse/model_test.py in the four rounding directions.
//
// Input, one per line (bytes in hex, "-" for none):
//   T TEXT_HEX                      terminated form, the bytes then a NUL
//   C DIGITS_HEX LENGTH EXPONENT    counted form over exactly those bytes
// followed by GLIBC_TEXT_HEX or "-". Output, one line per input, for each
// direction (nearest, upward, downward, toward zero):
//   float-bits end erange flags  double-bits end erange flags  strtof strtod
// then "null-end-ok" (1 when a call with a null end pointer agrees).
#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "zebconv.h"

namespace {

std::vector<char> unhex(const std::string &hex)
{
    std::vector<char> out;
    if (hex == "-")
        return out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

int flags_now()
{
    int raised = std::fetestexcept(FE_INEXACT | FE_UNDERFLOW | FE_OVERFLOW);
    return (raised & FE_INEXACT ? 1 : 0) | (raised & FE_UNDERFLOW ? 2 : 0) | (raised & FE_OVERFLOW ? 4 : 0);
}

struct outcome {
    uint64_t bits;
    long end;
    int erange, flags;
};

template <class T, class Call>
outcome run(Call call, const char *base)
{
    char *end = nullptr;
    errno = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    T v = call(&end);
    int flags = flags_now();
    int erange = errno == ERANGE;
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    return {bits, end - base, erange, flags};
}

} // namespace

int main()
{
    const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    std::string kind, hex, ghex;
    while (std::cin >> kind >> hex) {
        std::vector<char> data = unhex(hex);
        int length = 0, exponent = 0;
        if (kind == "C")
            std::cin >> length >> exponent;
        else
            data.push_back('\0');
        std::cin >> ghex;
        std::vector<char> gtext = unhex(ghex);
        gtext.push_back('\0');
        // Exactly the bytes given, so that a sanitizer sees any read beyond.
        char *buf = static_cast<char *>(std::malloc(data.empty() ? 1 : data.size()));
        if (!data.empty())
            std::memcpy(buf, data.data(), data.size());

        bool null_ok = true;
        for (int mode : modes) {
            std::fesetround(mode);
            outcome f, d;
            if (kind == "T") {
                f = run<float>([&](char **e) { return __ZEB_string_to_float(buf, e); }, buf);
                d = run<double>([&](char **e) { return __ZEB_string_to_double(buf, e); }, buf);
                float fn = __ZEB_string_to_float(buf, nullptr);
                double dn = __ZEB_string_to_double(buf, nullptr);
                null_ok = null_ok && std::memcmp(&fn, &f.bits, 4) == 0 && std::memcmp(&dn, &d.bits, 8) == 0;
            } else {
                f = run<float>([&](char **e) { return __ZEB_str_to_f(buf, length, exponent, e); }, buf);
                d = run<double>([&](char **e) { return __ZEB_str_to_d(buf, length, exponent, e); }, buf);
                float fn = __ZEB_str_to_f(buf, length, exponent, nullptr);
                double dn = __ZEB_str_to_d(buf, length, exponent, nullptr);
                null_ok = null_ok && std::memcmp(&fn, &f.bits, 4) == 0 && std::memcmp(&dn, &d.bits, 8) == 0;
            }
            uint32_t gf = 0;
            uint64_t gd = 0;
            if (ghex != "-") {
                float g32 = std::strtof(gtext.data(), nullptr);
                double g64 = std::strtod(gtext.data(), nullptr);
                std::memcpy(&gf, &g32, 4);
                std::memcpy(&gd, &g64, 8);
            }
            std::printf("%llx %ld %d %d %llx %ld %d %d %x %llx ", (unsigned long long)f.bits, f.end, f.erange,
                        f.flags, (unsigned long long)d.bits, d.end, d.erange, d.flags, gf, (unsigned long long)gd);
        }
        std::fesetround(FE_TONEAREST);
        std::printf("%d\n", null_ok ? 1 : 0);
        std::free(buf);
    }
    return 0;
}
