#include <cstdint>
#include <cstring>

#include "cli.h"
#include "morvalc.h"

namespace cli {

static std::vector<command> &registry()
{
    static std::vector<command> commands;
    return commands;
}

void add(const command &c) { registry().push_back(c); }

int usage_error()
{
    std::fprintf(stderr, "usage: zebconv cpu | parse TYPE TEXT [...] | format TYPE [...] (zebconv help lists all)\n");
    return usage_error_status;
}

const char *dispatched_variant()
{
    uint32_t word = static_cast<uint32_t>(__morva_cpu_feature_indicator);
    if ((word & MORVA_FEATURES_SSE42_PATH) == MORVA_FEATURES_SSE42_PATH)
        return "sse4";
    if (word & MORVA_FEATURE_INITIALISED)
        return "generic";
    return "uninitialised";
}

std::string escape(const char *bytes, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

static int cpu(const std::vector<std::string> &args)
{
    if (!args.empty())
        return usage_error();
    if (!(__morva_cpu_feature_indicator & MORVA_FEATURE_INITIALISED))
        __morva_cpu_features_init();
    std::printf("feature word: 0x%016llX\n", __morva_cpu_feature_indicator);
    std::printf("dispatch: %s\n", dispatched_variant());
    return 0;
}
static registrar cpu_command({"cpu", "", "cpu", cpu});

} // namespace cli

int main(int argc, char **argv)
{
    using namespace cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage_error();
    if (args[0] == "help" || args[0] == "--help") {
        for (const command &c : registry())
            std::printf("zebconv %s\n", c.usage);
        return 0;
    }
    for (const command &c : registry()) {
        if (args[0] != c.verb)
            continue;
        if (c.type[0] == '\0')
            return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
        if (args.size() >= 2 && args[1] == c.type)
            return c.run(std::vector<std::string>(args.begin() + 2, args.end()));
    }
    return usage_error();
}
