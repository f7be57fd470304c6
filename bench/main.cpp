// zebconv_bench: zebconv against glibc, <charconv>, fast_float, {fmt} and
// double-conversion on the same inputs, in one process.
//
//   zebconv_bench [--quick] [--passes N] [--rounds N] [--items N] [--distinct-items N]
//                 [--only GLOB[,GLOB...]] [--out DIR] [--no-pin] [--list] [--callgrind]
//
// Every contender's output is first compared with glibc's on every item.
// Then each pass times every contender once over all items, in an order that
// changes from pass to pass, so that drift of the machine's speed falls on
// all of them alike; the passes of a workload are spread over a few rounds
// through all workloads, and the minimum and the median over the passes are
// kept.
//
// The jobs live in their own units: options (the command line), timing
// (cross-checks, timed passes, callgrind counts), machine (what the results
// were measured on), report (the Markdown tables and the CSV) and output
// (the files); the workloads are in integers, float_format and float_parse.
#include "bench.h"
#include "machine.h"
#include "options.h"
#include "output.h"
#include "report.h"
#include "timing.h"

#include <algorithm>
#include <cstdio>
#include <sched.h>
#include <string>
#include <vector>

namespace zeb::bench {
namespace {

workload_list selected_workloads(const options &o)
{
    workload_config config;
    config.items = o.items;
    config.distinct_items = o.distinct_items;
    workload_list all;
    add_integer_parse(all, config);
    add_integer_format(all, config);
    add_float_format(all, config);
    add_float_parse(all, config);
    workload_list workloads;
    for (auto &w : all)
        if (selected(o, w->id()))
            workloads.push_back(std::move(w));
    return workloads;
}

void list(const workload_list &workloads)
{
    for (auto &w : workloads) {
        std::printf("%s  (%s: %s)\n", w->id().c_str(), w->group().c_str(), w->title().c_str());
        for (size_t c = 0; c < w->contenders(); ++c)
            std::printf("    %-40s %s\n", w->info(c).name.c_str(),
                w->info(c).available ? "" : w->info(c).why_unavailable.c_str());
    }
}

// One processor for the whole run: no migration between passes.
void pin_to_this_processor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    sched_setaffinity(0, sizeof set, &set);
}

// What was built and what is left out, before the first workload.
void print_preamble(const workload_list &workloads, const options &o, const machine_description &m)
{
    std::printf("zebconv benchmark: %zu workloads (cycled sets of %zu items, distinct sets of %zu), %d passes\n",
        workloads.size(), o.items, o.distinct_items, o.passes);
    std::printf("  %-18s %s\n  %-18s %s\n", "libzebconv.so", m.library.c_str(), "libmorvalc.so.5", m.runtime.c_str());
    for (const build_note &n : build_notes())
        std::printf("  %-18s %s\n", lib_name(n.lib), n.note.c_str());
    std::vector<std::string> missing;
    for (auto &w : workloads)
        for (size_t c = 0; c < w->contenders(); ++c)
            if (!w->info(c).available && w->info(c).why_unavailable == "absent from libzebconv.so" &&
                std::find(missing.begin(), missing.end(), w->info(c).name) == missing.end())
                missing.push_back(w->info(c).name);
    if (!missing.empty()) {
        std::printf("  zebconv functions absent from libzebconv.so, skipped:");
        for (const std::string &name : missing)
            std::printf(" %s", name.c_str());
        std::printf("\n");
    }
    if (!cpu_runs_sse4())
        std::printf("  this processor lacks SSE4.2: the _sse4 variants are skipped\n");
}

} // namespace
} // namespace zeb::bench

int main(int argc, char **argv)
{
    using namespace zeb::bench;
    options o = parse_options(argc, argv);
    workload_list workloads = selected_workloads(o);

    if (o.list) {
        list(workloads);
        return 0;
    }
    if (o.callgrind) {
        if (!callgrind_built()) {
            std::fprintf(stderr, "zebconv_bench: built without <valgrind/callgrind.h>\n");
            return 1;
        }
        for (auto &w : workloads)
            count_all(*w);
        return 0;
    }

    if (o.pin)
        pin_to_this_processor();
    machine_description m = describe_machine();
    print_preamble(workloads, o, m);

    std::vector<workload_result> results;
    for (auto &w : workloads) {
        std::printf("%s (%s)\n", w->id().c_str(), w->title().c_str());
        std::fflush(stdout);
        workload_result wr{w.get(), {}, {}};
        check_all(*w, wr);
        results.push_back(std::move(wr));
    }
    // Every workload's passes in rounds over the whole run rather than in
    // one stretch: a busy spell of the machine then falls on a few passes of
    // many workloads instead of on all passes of one.
    int rounds = std::min(o.rounds, o.passes);
    for (int round = 0; round < rounds; ++round) {
        std::printf("timing, round %d of %d\n", round + 1, rounds);
        std::fflush(stdout);
        int passes = o.passes * (round + 1) / rounds - o.passes * round / rounds;
        for (workload_result &wr : results)
            time_round(*workloads[static_cast<size_t>(&wr - results.data())], wr, passes, round);
    }
    for (workload_result &wr : results)
        summarise(wr);

    std::printf("\n%s\n%s\n%s", header_line(m, o).c_str(), legend, summary_table(results).c_str());
    if (!o.out_dir.empty())
        write_results(o.out_dir, results, m, o);
    return 0;
}
