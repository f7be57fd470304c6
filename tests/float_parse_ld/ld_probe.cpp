// Line-oriented driver of the extended-precision parsers for the exact model
// (ld_model_test.py). One request per input line, one answer per output line.
//
//   T <mode> <text as hex>                      terminated form
//   C <mode> <length> <exponent> <digits as hex> <glibc text as hex | ->
//   P <mode> <negative> <v1> <i> <v2> <n2>      the core alone (ld_core_probe)
//
// mode: 0 nearest, 1 upward, 2 downward, 3 toward zero. The text of T and the
// digits of C end right before a guard page. Answer:
//
//   <sign/exponent hex>:<significand hex> <end offset> <errno ERANGE 0|1>
//   <flags> [<glibc strtold bits>]
//
// flags: letters i (inexact), u (underflow), o (overflow), z (divide by
// zero), v (invalid), or "-". T and C add glibc's strtold result for the
// text (for C the caller supplies the equivalent text) in the same mode.
#include <cerrno>
#include <cfenv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/guard_page.h"
#include "zebconv.h"
#ifdef ZEB_LD_PROBE_CORE
#include "float_parse/long_double_core.h"
#endif

namespace {

const int directions[4] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

std::string from_hex(const char *hex)
{
    std::string out;
    if (std::strcmp(hex, "-") == 0)
        return out;
    for (size_t k = 0; hex[k] && hex[k + 1]; k += 2) {
        char byte[3] = {hex[k], hex[k + 1], 0};
        out.push_back(static_cast<char>(std::strtoul(byte, nullptr, 16)));
    }
    return out;
}

// The 80-bit pattern as <sign/exponent>:<significand>.
void print_bits(long double v)
{
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::memcpy(&significand, &v, 8);
    std::memcpy(&sign_exponent, reinterpret_cast<const char *>(&v) + 8, 2);
    std::printf("%04X:%016" PRIX64, sign_exponent, significand);
}

void print_flags(int raised)
{
    const struct {
        int flag;
        char letter;
    } names[] = {{FE_INEXACT, 'i'}, {FE_UNDERFLOW, 'u'}, {FE_OVERFLOW, 'o'}, {FE_DIVBYZERO, 'z'}, {FE_INVALID, 'v'}};
    if (raised == 0)
        std::putchar('-');
    for (const auto &n : names)
        if (raised & n.flag)
            std::putchar(n.letter);
}

// Runs one conversion with clean flags and errno, and prints its answer.
template <class Call>
void answer(int mode, const char *base, Call call, const std::string &glibc_text)
{
    std::fesetround(directions[mode]);
    char *end = nullptr;
    errno = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    long double v = call(&end);
    int raised = std::fetestexcept(FE_ALL_EXCEPT);
    int erange = errno == ERANGE;
    print_bits(v);
    std::printf(" %ld %d ", static_cast<long>(base ? end - base : 0), erange);
    print_flags(raised);
    if (!glibc_text.empty()) {
        std::putchar(' ');
        print_bits(std::strtold(glibc_text.c_str(), nullptr));
    }
    std::putchar('\n');
    std::fesetround(FE_TONEAREST);
}

} // namespace

int main()
{
    zebtest::guarded_buffer buffer(1 << 16);
    char line[1 << 15];
    while (std::fgets(line, sizeof line, stdin)) {
        char kind = 0;
        int mode = 0;
        int consumed = 0;
        if (std::sscanf(line, " %c %d %n", &kind, &mode, &consumed) < 2 || mode < 0 || mode > 3) {
            std::fprintf(stderr, "bad request: %s", line);
            return 2;
        }
        const char *rest = line + consumed;
        char field1[1 << 14] = {}, field2[1 << 14] = {};
        if (kind == 'T' && std::sscanf(rest, "%16383s", field1) == 1) {
            std::string text = from_hex(field1);
            const char *placed = buffer.place(text.c_str(), text.size() + 1);
            answer(mode, placed, [&](char **end) { return __ZEB_string_to_long_double(placed, end); }, text);
            continue;
        }
        int length = 0, exponent = 0;
        if (kind == 'C' && std::sscanf(rest, "%d %d %16383s %16383s", &length, &exponent, field1, field2) == 4) {
            std::string digits = from_hex(field1);
            const char *placed = buffer.place(digits.data(), digits.size());
            answer(mode, placed, [&](char **end) { return __ZEB_str_to_ld(placed, length, exponent, end); },
                   from_hex(field2));
            continue;
        }
#ifdef ZEB_LD_PROBE_CORE
        int negative = 0, n2 = 0;
        std::int32_t i = 0;
        std::uint64_t v1 = 0, v2 = 0;
        if (kind == 'P' &&
            std::sscanf(rest, "%d %" SCNu64 " %" SCNd32 " %" SCNu64 " %d", &negative, &v1, &i, &v2, &n2) == 5) {
            answer(mode, nullptr,
                   [&](char **) { return zeb::fparse::extended::convert(negative != 0, v1, i, v2, n2); }, "");
            continue;
        }
#endif
        std::fprintf(stderr, "bad request: %s", line);
        return 2;
    }
    return 0;
}
