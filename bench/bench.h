// The benchmark harness: workloads, contenders, cross-checks and timing.
//
// A workload is a few thousand inputs of one kind (texts to parse, values to
// format) made from a fixed seed. Each contender is an adapter function of one
// signature per kind, called through a function pointer for every item, so
// every library pays the same call overhead; inside the adapter the library is
// called as its users would call it (through the PLT for zebconv and glibc,
// inlined for the header-only ones).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zeb::bench {

// The libraries compared; the summary table has one column for each.
enum class library { zebconv, glibc, charconv, fast_float, fmt, double_conversion };
inline constexpr int lib_count = 6;
const char *lib_name(library lib);

// zebconv's entries: the function a program calls (the dispatcher where
// there is one) or, for the sixteen dispatched functions, one of the two
// variants behind the dispatcher.
enum class variant_kind { none, entry, generic, sse4 };

struct contender_info {
    std::string name; // what is called: "__ZEB_str_to_u.A", "strtoul"
    library lib;
    variant_kind variant = variant_kind::none;
    bool reference = false; // glibc: the oracle of the cross-check
    bool available = true;
    std::string why_unavailable;
    bool counted_form = false; // of zebconv's entries: the counted API form
};

// Outcome of running one contender over every item and comparing with the
// reference. `approximate` counts results one unit in the last place away
// from the reference (allowed for zebconv's floating-point parsers only).
// The two kinds of input set: a few thousand items cycled pass after pass
// (the predictable case: the branch predictors learn much of the cycle), or
// many distinct items, each met once per pass (the realistic case: a period
// far longer than any branch history a processor keeps).
enum class data_set { cycled, distinct };
const char *data_set_name(data_set d);

struct check_result {
    int mismatches = 0;
    int approximate = 0;
    std::string first_mismatch;
};

class workload {
public:
    workload(std::string id, std::string group, std::string title)
        : id_(std::move(id)), group_(std::move(group)), title_(std::move(title))
    {
    }
    virtual ~workload() = default;

    const std::string &id() const { return id_; }
    const std::string &group() const { return group_; }
    const std::string &title() const { return title_; }
    data_set data() const { return data_; }
    void set_data(data_set d) { data_ = d; }

    virtual size_t items() const = 0;
    virtual size_t contenders() const = 0;
    virtual const contender_info &info(size_t c) const = 0;
    // Compares contender c with the reference on every item.
    virtual check_result check(size_t c) = 0;
    // One pass over every item; the result only keeps the calls alive.
    virtual uint32_t pass(size_t c) = 0;
    // A pass through an adapter that does nothing: the harness's own cost.
    virtual uint32_t pass_empty() = 0;

private:
    std::string id_, group_, title_;
    data_set data_ = data_set::cycled;
};

using workload_list = std::vector<std::unique_ptr<workload>>;

struct workload_config {
    size_t items = 4096; // of a cycled set
    size_t distinct_items = 65536; // of a distinct set (the integer workloads have both)
};

// Each family of workloads lives in its own unit.
void add_integer_parse(workload_list &out, const workload_config &config);
void add_integer_format(workload_list &out, const workload_config &config);
void add_float_format(workload_list &out, const workload_config &config);
void add_float_parse(workload_list &out, const workload_config &config);

// Which optional contenders this program was built with, for the report.
struct build_note {
    library lib;
    bool built;
    std::string note;
};
std::vector<build_note> build_notes();

// Whether this processor runs zebconv's SSE4.2 variants.
bool cpu_runs_sse4();

} // namespace zeb::bench
