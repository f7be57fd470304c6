// Cross-checks and timing: each pass times every contender once over all
// items, in an order that changes from pass to pass, so that drift of the
// machine's speed falls on all of them alike.
#include "timing.h"

#include "data.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZEB_BENCH_HAVE_CALLGRIND 1
#else
#define ZEB_BENCH_HAVE_CALLGRIND 0
#endif

namespace zeb::bench {
namespace {

double now_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

volatile uint32_t sink;

} // namespace

void check_all(workload &w, workload_result &wr)
{
    for (size_t c = 0; c < w.contenders(); ++c) {
        contender_result r{w.info(c), {}, 0, 0};
        if (r.info.available) {
            r.check = w.check(c);
            if (r.check.mismatches > 0)
                std::printf("  %-44s differs from glibc on %d of %zu items, e.g. %s\n", r.info.name.c_str(),
                    r.check.mismatches, w.items(), r.check.first_mismatch.c_str());
            if (r.check.approximate > 0)
                std::printf("  %-44s one unit away from glibc on %d of %zu items\n", r.info.name.c_str(),
                    r.check.approximate, w.items());
        }
        wr.results.push_back(r);
    }
}

void time_round(workload &w, workload_result &wr, int passes, int round)
{
    std::vector<size_t> order;
    for (size_t c = 0; c < w.contenders(); ++c)
        if (wr.results[c].info.available)
            order.push_back(c);
    wr.samples.resize(w.contenders());
    for (size_t c : order)
        sink = sink + w.pass(c); // warm the caches and the predictors
    // A new order for every pass (fixed seed), so that no contender always
    // runs right after the same one.
    seeded_random rng(w.id() + "#" + std::to_string(round));
    for (int p = 0; p < passes; ++p) {
        for (size_t k = order.size(); k > 1; --k)
            std::swap(order[k - 1], order[rng.below(k)]);
        for (size_t c : order) {
            double start = now_ns();
            uint32_t s = w.pass(c);
            double stop = now_ns();
            sink = sink + s;
            wr.samples[c].push_back((stop - start) / static_cast<double>(w.items()));
        }
    }
}

void summarise(workload_result &wr)
{
    for (size_t c = 0; c < wr.samples.size(); ++c) {
        std::vector<double> &s = wr.samples[c];
        if (s.empty())
            continue;
        std::sort(s.begin(), s.end());
        wr.results[c].min_ns = s.front();
        wr.results[c].median_ns = s[s.size() / 2];
    }
}

bool callgrind_built() { return ZEB_BENCH_HAVE_CALLGRIND != 0; }

#if ZEB_BENCH_HAVE_CALLGRIND
// Under callgrind (--collect-atstart=no) every pass is collected alone and
// dumped with a label "workload|contender|items"; bench/callgrind.py turns
// the dumps into instructions per item.
void count_all(workload &w)
{
    std::string prefix = w.id() + "|";
    std::string suffix = "|" + std::to_string(w.items());
    auto measure = [&](const std::string &name, auto &&run) {
        sink = sink + run(); // the first pass resolves the PLT and warms the caches
        CALLGRIND_TOGGLE_COLLECT;
        sink = sink + run();
        CALLGRIND_TOGGLE_COLLECT;
        std::string label = prefix + name + suffix;
        CALLGRIND_DUMP_STATS_AT(label.c_str());
    };
    measure("(empty adapter)", [&] { return w.pass_empty(); });
    for (size_t c = 0; c < w.contenders(); ++c)
        if (w.info(c).available)
            measure(w.info(c).name, [&] { return w.pass(c); });
}
#else
void count_all(workload &) { }
#endif

} // namespace zeb::bench
