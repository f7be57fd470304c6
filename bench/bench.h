// The benchmark harness: workloads, contenders, cross-checks and timing.
//
// A workload is a few thousand inputs of one kind (texts to parse, values to
// format) made from a fixed seed. Each contender is an adapter function of one
// signature per kind, called through a function pointer for every item, so
// every library pays the same call overhead; inside the adapter the library is
// called as its users would call it (through the PLT for zebconv and glibc,
// inlined for the header-only ones).
#ifndef ZEB_BENCH_BENCH_H
#define ZEB_BENCH_BENCH_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The libraries compared; the summary table has one column for each.
enum class Lib { zebconv, glibc, charconv, fast_float, fmt, double_conversion };
inline constexpr int lib_count = 6;
const char *lib_name(Lib lib);

// zebconv's entries: the function a program calls (the dispatcher where
// there is one) or, for the sixteen dispatched functions, one of the two
// variants behind the dispatcher.
enum class Variant { none, entry, generic, sse4 };

struct ContenderInfo {
    std::string name;      // what is called: "__ZEB_str_to_u.A", "strtoul"
    Lib lib;
    Variant variant = Variant::none;
    bool reference = false;  // glibc: the oracle of the cross-check
    bool available = true;
    std::string why_unavailable;
};

// Outcome of running one contender over every item and comparing with the
// reference. `approximate` counts results one unit in the last place away
// from the reference (allowed for zebconv's floating-point parsers only).
struct Check {
    int mismatches = 0;
    int approximate = 0;
    std::string first_mismatch;
};

class Workload {
public:
    Workload(std::string id, std::string group, std::string title)
        : id_(std::move(id)), group_(std::move(group)), title_(std::move(title)) {}
    virtual ~Workload() = default;

    const std::string &id() const { return id_; }
    const std::string &group() const { return group_; }
    const std::string &title() const { return title_; }

    virtual size_t items() const = 0;
    virtual size_t contenders() const = 0;
    virtual const ContenderInfo &info(size_t c) const = 0;
    // Compares contender c with the reference on every item.
    virtual Check check(size_t c) = 0;
    // One pass over every item; the result only keeps the calls alive.
    virtual uint32_t pass(size_t c) = 0;
    // A pass through an adapter that does nothing: the harness's own cost.
    virtual uint32_t pass_empty() = 0;

private:
    std::string id_, group_, title_;
};

using WorkloadList = std::vector<std::unique_ptr<Workload>>;

struct Config {
    size_t items = 4096;
};

// Each family of workloads lives in its own unit.
void add_integer_parse(WorkloadList &out, const Config &config);
void add_integer_format(WorkloadList &out, const Config &config);
void add_float_format(WorkloadList &out, const Config &config);
void add_float_parse(WorkloadList &out, const Config &config);

// Which optional contenders this program was built with, for the report.
struct BuildNote {
    Lib lib;
    bool built;
    std::string note;
};
std::vector<BuildNote> build_notes();

}  // namespace bench

#endif
