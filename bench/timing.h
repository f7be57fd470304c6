// Running the workloads: the cross-check of every contender with the
// reference, the timed passes, and the instruction counts under callgrind.
#pragma once

#include "bench.h"

#include <vector>

namespace zeb::bench {

struct contender_result {
    contender_info info;
    check_result check;
    double min_ns = 0, median_ns = 0; // per item
};

struct workload_result {
    const workload *subject;
    std::vector<contender_result> results;
};

// Compares every available contender with the reference on every item,
// printing what differs, and starts wr.results with one entry each.
void check_all(workload &w, workload_result &wr);

// `passes` timed passes of every available contender, in an order that
// changes from pass to pass; keeps the minimum and the median per item.
void time_all(workload &w, workload_result &wr, int passes);

// Under callgrind: every contender's pass collected and dumped alone (see
// bench/callgrind.py). Only when callgrind_built(): the program may have
// been built without <valgrind/callgrind.h>.
bool callgrind_built();
void count_all(workload &w);

} // namespace zeb::bench
