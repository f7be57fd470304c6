// The three renderings of the results: the summary table and the detail
// table (Markdown) and the CSV file that bench/chart.py draws the chart from.
#pragma once

#include "machine.h"
#include "options.h"
#include "timing.h"

#include <string>
#include <vector>

namespace zeb::bench {

// The line above each table: machine, compiler, dispatch, date, sizes.
std::string header_line(const machine_description &m, const options &o);

extern const char *const legend;

std::string summary_table(const std::vector<workload_result> &all);
std::string detail_table(const std::vector<workload_result> &all);
std::string csv(const std::vector<workload_result> &all, const machine_description &m, const options &o);

} // namespace zeb::bench
