// The command line of zebconv_bench.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zeb::bench {

struct options {
    int passes = 101;
    int rounds = 5; // the passes of a workload are split into this many rounds
    size_t items = 4096; // of a cycled set
    size_t distinct_items = 65536; // of a distinct set
    std::vector<std::string> only;
    std::string out_dir;
    bool pin = true;
    bool list = false;
    bool callgrind = false;
};

// Exits with the usage message on anything it does not understand.
options parse_options(int argc, char **argv);

// Whether a workload id matches the --only globs (all do without --only).
bool selected(const options &o, const std::string &id);

} // namespace zeb::bench
