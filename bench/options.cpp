// zebconv_bench [--quick] [--passes N] [--rounds N] [--items N] [--distinct-items N]
//               [--only GLOB[,GLOB...]] [--out DIR] [--no-pin] [--list] [--callgrind]
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <fnmatch.h>

namespace zeb::bench {
namespace {

// Being noreturn, it lets number() and the value lambda call it on bad input and carry on as if
// the input were good.
[[noreturn]] void usage()
{
    std::fprintf(stderr,
        "usage: zebconv_bench [--quick] [--passes N] [--rounds N] [--items N] [--distinct-items N] "
        "[--only GLOB[,GLOB...]] [--out DIR] [--no-pin] [--list] [--callgrind]\n");
    std::exit(2);
}

long number(const char *text)
{
    char *end;
    long value = std::strtol(text, &end, 10);
    // Rejects an empty text, trailing characters ("12x" stops at the x), zero and negatives, so
    // the callers can cast the result to size_t without a sign check.
    if (*text == '\0' || *end != '\0' || value <= 0)
        usage();
    return value;
}

} // namespace

options parse_options(int argc, char **argv)
{
    options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances the loop's own i through the reference capture, so the value is not read again
        // as an option.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (a == "--quick") {
            // Fewer passes, not fewer items: a shorter cycle of inputs would
            // let the branch predictors learn it and flatter everyone.
            o.passes = 9;
            // Options apply from left to right: "--quick --passes 20" runs 20 passes in 3 rounds,
            // while the reverse order ends with 9 passes.
            o.rounds = 3;
        } else if (a == "--passes") {
            o.passes = static_cast<int>(number(value()));
        } else if (a == "--rounds") {
            o.rounds = static_cast<int>(number(value()));
        } else if (a == "--items") {
            o.items = static_cast<size_t>(number(value()));
        } else if (a == "--distinct-items") {
            o.distinct_items = static_cast<size_t>(number(value()));
        } else if (a == "--only") {
            std::string list = value();
            // Empty pieces are dropped: "a,,b" adds "a", skips the piece at 2, adds "b" and ends
            // with start at 5, past the size of 4. A repeated --only adds to the same list.
            for (size_t start = 0; start <= list.size();) {
                size_t comma = list.find(',', start);
                if (comma == std::string::npos)
                    comma = list.size();
                if (comma > start)
                    o.only.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (a == "--out") {
            o.out_dir = value();
        } else if (a == "--no-pin") {
            o.pin = false;
        } else if (a == "--list") {
            o.list = true;
        } else if (a == "--callgrind") {
            o.callgrind = true;
        } else {
            usage();
        }
    }
    return o;
}

// A glob has to match the whole id, and one match is enough. With flags 0, "*" also matches a
// slash.
bool selected(const options &o, const std::string &id)
{
    if (o.only.empty())
        return true;
    for (const std::string &glob : o.only)
        if (fnmatch(glob.c_str(), id.c_str(), 0) == 0)
            return true;
    return false;
}

} // namespace zeb::bench
