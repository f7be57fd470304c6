// zebconv_bench: zebconv against glibc, <charconv>, fast_float, {fmt} and
// double-conversion on the same inputs, in one process.
//
//   zebconv_bench [--quick] [--passes N] [--items N] [--only GLOB[,GLOB...]]
//                 [--out DIR] [--no-pin] [--list] [--callgrind]
//
// Every contender's output is first compared with glibc's on every item.
// Then each pass times every contender once over all items, in an order that
// changes from pass to pass, so that drift of the machine's speed falls on
// all of them alike; the minimum and the median over the passes are kept.
#include "bench.h"
#include "data.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fnmatch.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZEB_BENCH_HAVE_CALLGRIND 1
#else
#define ZEB_BENCH_HAVE_CALLGRIND 0
#endif

extern "C" {
// The runtime's processor-feature word (weak: reported only when present).
extern unsigned long long __morva_cpu_feature_indicator __attribute__((weak));
void __morva_cpu_features_init(void) __attribute__((weak));
}

namespace bench {

const char *lib_name(Lib lib) {
    switch (lib) {
    case Lib::zebconv: return "zebconv";
    case Lib::glibc: return "glibc";
    case Lib::charconv: return "charconv";
    case Lib::fast_float: return "fast_float";
    case Lib::fmt: return "{fmt}";
    case Lib::double_conversion: return "double-conversion";
    }
    return "?";
}

bool cpu_runs_sse4() {
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2");
}

std::vector<BuildNote> build_notes() {
    return {
        {Lib::glibc, true, "strtoul/strtoull/strtol/strtoll, strtof/strtod/strtold, snprintf"},
        {Lib::charconv, true,
         ZEB_BENCH_HAVE_CHARCONV_FLOAT ? "from_chars, to_chars (integers and floating point)"
                                       : "from_chars, to_chars (integers only: this libstdc++ lacks the floating-point overloads)"},
        {Lib::fast_float, ZEB_BENCH_HAVE_FAST_FLOAT != 0,
         ZEB_BENCH_HAVE_FAST_FLOAT ? "fast_float::from_chars" : "not built: <fast_float/fast_float.h> not found"},
        {Lib::fmt, ZEB_BENCH_HAVE_FMT != 0,
         ZEB_BENCH_HAVE_FMT ? "fmt::format_to with FMT_COMPILE, header-only" : "not built: <fmt/format.h> not found"},
        {Lib::double_conversion, ZEB_BENCH_HAVE_DOUBLE_CONVERSION != 0,
         ZEB_BENCH_HAVE_DOUBLE_CONVERSION ? "DoubleToStringConverter, StringToDoubleConverter"
                                          : "not built: the double-conversion library was not found"},
    };
}

namespace {

struct Options {
    int passes = 101;
    size_t items = 4096;
    std::vector<std::string> only;
    std::string out_dir;
    bool pin = true;
    bool list = false;
    bool callgrind = false;
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: zebconv_bench [--quick] [--passes N] [--items N] [--only GLOB[,GLOB...]] [--out DIR] "
                 "[--no-pin] [--list] [--callgrind]\n");
    std::exit(2);
}

long number(const char *text) {
    char *end;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value <= 0) usage();
    return value;
}

Options parse_options(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) usage();
            return argv[++i];
        };
        if (a == "--quick") {
            // Fewer passes, not fewer items: a shorter cycle of inputs would
            // let the branch predictors learn it and flatter everyone.
            o.passes = 9;
        } else if (a == "--passes") {
            o.passes = static_cast<int>(number(value()));
        } else if (a == "--items") {
            o.items = static_cast<size_t>(number(value()));
        } else if (a == "--only") {
            std::string list = value();
            for (size_t start = 0; start <= list.size();) {
                size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                if (comma > start) o.only.push_back(list.substr(start, comma - start));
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

bool selected(const Options &o, const std::string &id) {
    if (o.only.empty()) return true;
    for (const std::string &glob : o.only)
        if (fnmatch(glob.c_str(), id.c_str(), 0) == 0) return true;
    return false;
}

double now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

volatile uint32_t sink;

struct Result {
    ContenderInfo info;
    Check check;
    double min_ns = 0, median_ns = 0;  // per item
};

struct WorkloadResult {
    const Workload *workload;
    std::vector<Result> results;
};

void check_all(Workload &w, WorkloadResult &wr) {
    for (size_t c = 0; c < w.contenders(); ++c) {
        Result r{w.info(c), {}, 0, 0};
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

void time_all(Workload &w, WorkloadResult &wr, int passes) {
    std::vector<size_t> order;
    for (size_t c = 0; c < w.contenders(); ++c)
        if (wr.results[c].info.available) order.push_back(c);
    std::vector<std::vector<double>> samples(w.contenders());
    for (size_t c : order) sink = sink + w.pass(c);  // warm the caches and the predictors
    // A new order for every pass (fixed seed), so that no contender always
    // runs right after the same one.
    Rng rng(w.id());
    for (int p = 0; p < passes; ++p) {
        for (size_t k = order.size(); k > 1; --k) std::swap(order[k - 1], order[rng.below(k)]);
        for (size_t c : order) {
            double start = now_ns();
            uint32_t s = w.pass(c);
            double stop = now_ns();
            sink = sink + s;
            samples[c].push_back((stop - start) / static_cast<double>(w.items()));
        }
    }
    for (size_t c : order) {
        std::vector<double> &s = samples[c];
        std::sort(s.begin(), s.end());
        wr.results[c].min_ns = s.front();
        wr.results[c].median_ns = s[s.size() / 2];
    }
}

#if ZEB_BENCH_HAVE_CALLGRIND
// Under callgrind (--collect-atstart=no) every pass is collected alone and
// dumped with a label "workload|contender|items"; bench/callgrind.py turns
// the dumps into instructions per item.
void count_all(Workload &w) {
    std::string prefix = w.id() + "|";
    std::string suffix = "|" + std::to_string(w.items());
    auto measure = [&](const std::string &name, auto &&run) {
        sink = sink + run();  // the first pass resolves the PLT and warms the caches
        CALLGRIND_TOGGLE_COLLECT;
        sink = sink + run();
        CALLGRIND_TOGGLE_COLLECT;
        std::string label = prefix + name + suffix;
        CALLGRIND_DUMP_STATS_AT(label.c_str());
    };
    measure("(empty adapter)", [&] { return w.pass_empty(); });
    for (size_t c = 0; c < w.contenders(); ++c)
        if (w.info(c).available) measure(w.info(c).name, [&] { return w.pass(c); });
}
#endif

// ---- report --------------------------------------------------------------------
struct Machine {
    std::string cpu, compiler, date, system, dispatch;
};

Machine describe_machine() {
    Machine m;
    if (FILE *f = std::fopen("/proc/cpuinfo", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "model name", 10) == 0) {
                const char *colon = std::strchr(line, ':');
                m.cpu = colon ? colon + 2 : line;
                if (!m.cpu.empty() && m.cpu.back() == '\n') m.cpu.pop_back();
                break;
            }
        std::fclose(f);
    }
    m.compiler = "g++ " __VERSION__ " -m32 -msse2 -mfpmath=sse -O3";
    char date[32];
    time_t t = time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&t));
    m.date = date;
    utsname u;
    if (uname(&u) == 0) m.system = std::string(u.sysname) + " " + u.release;
    if (&__morva_cpu_feature_indicator != nullptr && (__morva_cpu_feature_indicator & 1) == 0 &&
        &__morva_cpu_features_init != nullptr)
        __morva_cpu_features_init();  // what the first dispatched call would do
    if (&__morva_cpu_feature_indicator == nullptr)
        m.dispatch = "unknown";
    else if ((static_cast<unsigned>(__morva_cpu_feature_indicator) & 0x17FF) == 0x17FF)
        m.dispatch = "SSE4.2 variants";
    else if (__morva_cpu_feature_indicator & 1)
        m.dispatch = "generic variants";
    else
        m.dispatch = "undecided";
    return m;
}

const Result *best_of(const WorkloadResult &wr, bool (*wanted)(const Result &)) {
    const Result *best = nullptr;
    for (const Result &r : wr.results)
        if (r.info.available && r.check.mismatches == 0 && wanted(r) && (!best || r.min_ns < best->min_ns)) best = &r;
    return best;
}

bool is_zeb_entry(const Result &r) { return r.info.lib == Lib::zebconv && r.info.variant == Variant::entry; }
bool is_other(const Result &r) { return r.info.lib != Lib::zebconv; }

std::string ns(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value < 100 ? "%.1f" : "%.0f", value);
    return text;
}

std::string ratio(double a, double b) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
}

// The cell of one library in the summary: its best contender that agrees
// with glibc on every item, or why there is none.
std::string cell(const WorkloadResult &wr, Lib lib, Variant variant) {
    const Result *best = nullptr;
    bool any = false, differs = false;
    for (const Result &r : wr.results) {
        if (r.info.lib != lib || (lib == Lib::zebconv && r.info.variant != variant)) continue;
        any = true;
        if (!r.info.available) continue;
        if (r.check.mismatches > 0) {
            differs = true;
            continue;
        }
        if (!best || r.min_ns < best->min_ns) best = &r;
    }
    if (best) return ns(best->min_ns) + (best->check.approximate > 0 ? " ≈" : "");
    if (differs) {
        // Shown for what it is worth, but not ranked: it computes something else.
        for (const Result &r : wr.results)
            if (r.info.lib == lib && (lib != Lib::zebconv || r.info.variant == variant) && r.info.available &&
                (!best || r.min_ns < best->min_ns))
                best = &r;
        return ns(best->min_ns) + " ≠";
    }
    return any ? (lib == Lib::zebconv ? "absent" : "–") : "";
}

const char *const legend =
    "Minimum ns per item. ≈: some results one unit in the last place away from glibc's; ≠: some results differ "
    "from glibc's, not ranked; ratios: time of zebconv's faster entry point (terminated or counted form) ÷ time of "
    "the other, below 1 means zebconv is faster.\n";

std::string summary_table(const std::vector<WorkloadResult> &all) {
    std::string t =
        "| Workload | zebconv | .A | _sse4 | glibc | charconv | fast_float | {fmt} | double-conversion | "
        "zebconv ÷ best other | zebconv ÷ glibc |\n"
        "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    std::string group;
    for (const WorkloadResult &wr : all) {
        if (wr.workload->group() != group) {
            group = wr.workload->group();
            t += "| **" + group + "** |||||||||||\n";
        }
        t += "| " + wr.workload->title() + " | " + cell(wr, Lib::zebconv, Variant::entry) + " | " +
             cell(wr, Lib::zebconv, Variant::generic) + " | " + cell(wr, Lib::zebconv, Variant::sse4);
        for (Lib lib : {Lib::glibc, Lib::charconv, Lib::fast_float, Lib::fmt, Lib::double_conversion})
            t += " | " + cell(wr, lib, Variant::none);
        const Result *zeb = best_of(wr, is_zeb_entry);
        const Result *best = best_of(wr, is_other);
        const Result *glibc = best_of(wr, [](const Result &r) { return r.info.lib == Lib::glibc; });
        t += " | " + (zeb && best ? ratio(zeb->min_ns, best->min_ns) + " (" + lib_name(best->info.lib) + ")" : "");
        t += " | " + (zeb && glibc ? ratio(zeb->min_ns, glibc->min_ns) : "") + " |\n";
    }
    return t;
}

std::string detail_table(const std::vector<WorkloadResult> &all) {
    std::string t = "| Workload | Contender | min ns | median ns | cross-check with glibc |\n|---|---|--:|--:|---|\n";
    for (const WorkloadResult &wr : all) {
        for (const Result &r : wr.results) {
            std::string check;
            if (!r.info.available) {
                check = r.info.why_unavailable;
            } else {
                check = r.check.mismatches == 0 ? "equal" : std::to_string(r.check.mismatches) + " differ";
                if (r.check.approximate > 0) check += ", " + std::to_string(r.check.approximate) + " one unit away";
            }
            t += "| " + wr.workload->id() + " | " + r.info.name + " | " +
                 (r.info.available ? ns(r.min_ns) + " | " + ns(r.median_ns) : " | ") + " | " + check + " |\n";
        }
    }
    return t;
}

std::string csv_field(const std::string &s) {
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string csv(const std::vector<WorkloadResult> &all, const Machine &m, const Options &o) {
    std::string t = "# cpu=" + m.cpu + "\n# compiler=" + m.compiler + "\n# date=" + m.date + "\n# system=" + m.system +
                    "\n# dispatch=" + m.dispatch + "\n# passes=" + std::to_string(o.passes) +
                    "\n# items=" + std::to_string(o.items) + "\n";
    t += "workload,group,title,contender,library,variant,available,mismatches,approximate,min_ns,median_ns\n";
    for (const WorkloadResult &wr : all)
        for (const Result &r : wr.results) {
            const char *variant = r.info.variant == Variant::generic ? "generic"
                                  : r.info.variant == Variant::sse4  ? "sse4"
                                  : r.info.variant == Variant::entry ? "entry"
                                                                     : "";
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, "%.3f,%.3f", r.min_ns, r.median_ns);
            t += csv_field(wr.workload->id()) + "," + csv_field(wr.workload->group()) + "," +
                 csv_field(wr.workload->title()) + "," + csv_field(r.info.name) + "," + csv_field(lib_name(r.info.lib)) +
                 "," + variant + "," + (r.info.available ? "1" : "0") + "," + std::to_string(r.check.mismatches) + "," +
                 std::to_string(r.check.approximate) + "," + (r.info.available ? numbers : ",") + "\n";
        }
    return t;
}

void write_file(const std::string &path, const std::string &text) {
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "zebconv_bench: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::exit(1);
    }
}

}  // namespace
}  // namespace bench

int main(int argc, char **argv) {
    using namespace bench;
    Options o = parse_options(argc, argv);
    Config config;
    config.items = o.items;

    WorkloadList all;
    add_integer_parse(all, config);
    add_integer_format(all, config);
    add_float_format(all, config);
    add_float_parse(all, config);
    WorkloadList workloads;
    for (auto &w : all)
        if (selected(o, w->id())) workloads.push_back(std::move(w));

    if (o.list) {
        for (auto &w : workloads) {
            std::printf("%s  (%s: %s)\n", w->id().c_str(), w->group().c_str(), w->title().c_str());
            for (size_t c = 0; c < w->contenders(); ++c)
                std::printf("    %-40s %s\n", w->info(c).name.c_str(), w->info(c).available ? "" : w->info(c).why_unavailable.c_str());
        }
        return 0;
    }
    if (o.callgrind) {
#if ZEB_BENCH_HAVE_CALLGRIND
        for (auto &w : workloads) count_all(*w);
        return 0;
#else
        std::fprintf(stderr, "zebconv_bench: built without <valgrind/callgrind.h>\n");
        return 1;
#endif
    }

    if (o.pin) {
        // One processor for the whole run: no migration between passes.
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(sched_getcpu(), &set);
        sched_setaffinity(0, sizeof set, &set);
    }

    std::printf("zebconv benchmark: %zu workloads, %zu items each, %d passes\n", workloads.size(), o.items, o.passes);
    for (const BuildNote &n : build_notes()) std::printf("  %-18s %s\n", lib_name(n.lib), n.note.c_str());
    std::vector<std::string> missing;
    for (auto &w : workloads)
        for (size_t c = 0; c < w->contenders(); ++c)
            if (!w->info(c).available && w->info(c).why_unavailable == "absent from libzebconv.so" &&
                std::find(missing.begin(), missing.end(), w->info(c).name) == missing.end())
                missing.push_back(w->info(c).name);
    if (!missing.empty()) {
        std::printf("  zebconv functions absent from libzebconv.so, skipped:");
        for (const std::string &name : missing) std::printf(" %s", name.c_str());
        std::printf("\n");
    }
    if (!cpu_runs_sse4()) std::printf("  this processor lacks SSE4.2: the _sse4 variants are skipped\n");

    std::vector<WorkloadResult> results;
    for (auto &w : workloads) {
        std::printf("%s (%s)\n", w->id().c_str(), w->title().c_str());
        std::fflush(stdout);
        WorkloadResult wr{w.get(), {}};
        check_all(*w, wr);
        time_all(*w, wr, o.passes);
        results.push_back(std::move(wr));
    }

    Machine m = describe_machine();
    std::string header = "Machine: " + m.cpu + " (" + m.system + "); compiler: " + m.compiler + "; dispatch: " +
                         m.dispatch + "; " + m.date + ". " + std::to_string(o.items) + " items per workload, " +
                         std::to_string(o.passes) + " passes.\n";
    std::string summary = summary_table(results);
    std::printf("\n%s\n%s\n%s", header.c_str(), legend, summary.c_str());
    if (!o.out_dir.empty()) {
        mkdir(o.out_dir.c_str(), 0777);
        write_file(o.out_dir + "/results.csv", csv(results, m, o));
        write_file(o.out_dir + "/summary.md", header + "\n" + legend + "\n" + summary);
        write_file(o.out_dir + "/details.md", header + "\n" + detail_table(results));
    }
    return 0;
}
