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
    std::vector<std::vector<double>> samples; // ns per item of each timed pass, per contender
};

// Compares every available contender with the reference on every item,
// printing what differs, and starts wr.results with one entry each.
void check_all(workload &w, workload_result &wr);

// One round of timing: a pass of every available contender to warm the
// caches and predictors, then `passes` timed passes of each, in an order that
// changes from pass to pass (seeded from the workload and `round`). The run
// spreads a workload's passes over rounds between which every other workload
// runs, so that a spell of a loaded machine hits only some of its passes.
void time_round(workload &w, workload_result &wr, int passes, int round);

// The minimum and the median per item over every round's passes.
void summarise(workload_result &wr);

// Under callgrind: every contender's pass collected and dumped alone (see
// bench/callgrind.py). Only when callgrind_built(): the program may have
// been built without <valgrind/callgrind.h>.
bool callgrind_built();
void count_all(workload &w);

} // namespace zeb::bench
