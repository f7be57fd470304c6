// Writing the results to a directory.
#pragma once

#include "report.h"

#include <string>
#include <vector>

namespace zeb::bench {

// results.csv, summary.md and details.md in dir (created if need be);
// exits with a message when a file cannot be written.
void write_results(
    const std::string &dir, const std::vector<workload_result> &all, const machine_description &m, const options &o);

} // namespace zeb::bench
