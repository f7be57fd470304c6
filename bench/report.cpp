// Markdown tables and CSV from the results.
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace zeb::bench {

// Both the Markdown tables and the CSV take their names from here. There is no default label, so a
// compiler that checks enum switches can point out a library added without a name; "?" answers any
// other value.
const char *lib_name(library lib)
{
    switch (lib) {
    case library::zebconv: return "zebconv";
    case library::glibc: return "glibc";
    case library::charconv: return "charconv";
    case library::fast_float: return "fast_float";
    case library::fmt: return "{fmt}";
    case library::double_conversion: return "double-conversion";
    }
    return "?";
}

const char *data_set_name(data_set d) { return d == data_set::distinct ? "distinct" : "cycled"; }

namespace {

// The fastest available contender without a mismatch that `wanted` accepts, or nullptr. Results
// one unit away do not exclude it, and a tie keeps the earlier one. The pointer leads into
// wr.results, so it lasts only while that vector is unchanged. `wanted` is a plain function
// pointer: a lambda passed here must not capture.
const contender_result *best_of(const workload_result &wr, bool (*wanted)(const contender_result &))
{
    const contender_result *best = nullptr;
    for (const contender_result &r : wr.results)
        if (r.info.available && r.check.mismatches == 0 && wanted(r) && (!best || r.min_ns < best->min_ns))
            best = &r;
    return best;
}

// Accepts both API forms, so best_of with this predicate picks the faster of terminated and
// counted.
bool is_zeb_entry(const contender_result &r)
{
    return r.info.lib == library::zebconv && r.info.variant == variant_kind::entry;
}
bool is_other(const contender_result &r) { return r.info.lib != library::zebconv; }

// One decimal below 100 and none from there on: 12.34 gives "12.3", 123.4 gives "123".
std::string ns(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, value < 100 ? "%.1f" : "%.0f", value);
    return text;
}

// Time a in units of time b: 12 ns against 16 ns gives "0.75".
std::string ratio(double a, double b)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
}

// Which of zebconv's API forms a cell shows.
enum class forms { both, terminated, counted };

// The cell of one library in the summary (for zebconv: of one variant, in
// one or both API forms): its best contender that agrees with glibc on every
// item, or why there is none.
std::string cell(const workload_result &wr, library lib, variant_kind which, forms form = forms::both)
{
    // `which` and `form` narrow the choice for zebconv alone; for another library every contender
    // of it counts, whatever variant the caller passes.
    auto counts = [&](const contender_result &r) {
        if (r.info.lib != lib)
            return false;
        if (lib != library::zebconv)
            return true;
        return r.info.variant == which && (form == forms::both || r.info.counted_form == (form == forms::counted));
    };
    const contender_result *best = nullptr;
    // These two explain an empty `best`: `any` means that the workload has such a contender at
    // all, `differs` that an available one disagreed with glibc.
    bool any = false, differs = false;
    for (const contender_result &r : wr.results) {
        if (!counts(r))
            continue;
        any = true;
        if (!r.info.available)
            continue;
        if (r.check.mismatches > 0) {
            differs = true;
            continue;
        }
        if (!best || r.min_ns < best->min_ns)
            best = &r;
    }
    if (best)
        return ns(best->min_ns) + (best->check.approximate > 0 ? " ≈" : "");
    if (differs) {
        // Shown for what it is worth, but not ranked: it computes something else.
        for (const contender_result &r : wr.results)
            if (counts(r) && r.info.available && (!best || r.min_ns < best->min_ns))
                best = &r;
        // `differs` was set by an available contender that counts, so the loop above has found one
        // and `best` is not null here.
        return ns(best->min_ns) + " ≠";
    }
    // Contenders exist but none is available: "absent" for zebconv, a dash for the others. The
    // cell stays empty when the workload has no such contender.
    return any ? (lib == library::zebconv ? "absent" : "–") : "";
}

// Quotes the field and doubles the quotes inside, so a comma in a title does not split the column:
// a"b becomes "a""b".
std::string csv_field(const std::string &s)
{
    std::string q = "\"";
    for (char c : s)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

} // namespace

namespace {

// A loaded file's path for the tables: relative to the working directory
// when below it (bench/run.sh runs from the tree's top: "build-bench/..."),
// in full otherwise; the CSV keeps the full path.
std::string shown_path(const std::string &path)
{
    char here[4096];
    if (!getcwd(here, sizeof here))
        return path;
    // The slash at the end keeps a sibling out: with /a/b as working directory, /a/bc/lib.so is
    // not below it and is shown in full.
    std::string prefix = std::string(here) + "/";
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

} // namespace

std::string header_line(const machine_description &m, const options &o)
{
    // The rounds are capped by the passes: 3 passes with 5 rounds asked for are reported as 3
    // rounds. The text ends in one newline, and write_results adds another for the blank line that
    // Markdown needs before what follows.
    return "Machine: " + m.cpu + " (" + m.system + "); compiler: " + m.compiler + "; dispatch: " + m.dispatch + "; " +
        m.date + ". Data sets: cycled, " + std::to_string(o.items) + " items met in the same order on every pass; " +
        "distinct, " + std::to_string(o.distinct_items) + " items, each once per pass; " + std::to_string(o.passes) +
        " passes in " + std::to_string(std::min(o.rounds, o.passes)) + " rounds. libzebconv.so: " +
        shown_path(m.library) + " (libmorvalc.so.5: " + shown_path(m.runtime) + ").\n";
}

const char *const legend =
    "Minimum ns per item. Cycled: the branch predictors learn much of the short cycle (the predictable case); "
    "distinct: the digit counts come in an order no predictor can learn (the realistic case). "
    "Terminated, counted: zebconv's two API forms through the entry point (the dispatcher where there is one); "
    ".A, _sse4: the generic and the SSE4.2 variant, the faster form. "
    "≈: some results one unit in the last place away from glibc's; ≠: some results differ "
    "from glibc's, not ranked; ratios: time of zebconv's faster entry point (terminated or counted form) ÷ time of "
    "the other, below 1 means zebconv is faster.\n";

namespace {

// zebconv's entry of one API form (the fastest when there are several).
const contender_result *form_of(const workload_result &wr, bool counted)
{
    // Unlike best_of, this keeps contenders with mismatches, since form_ratio shows their ratio
    // with a mark instead of dropping it.
    const contender_result *best = nullptr;
    for (const contender_result &r : wr.results)
        if (is_zeb_entry(r) && r.info.counted_form == counted && r.info.available && (!best || r.min_ns < best->min_ns))
            best = &r;
    return best;
}

// A form's time ÷ glibc's, marked when the form's output differs.
std::string form_ratio(const contender_result *r, const contender_result *glibc)
{
    // Without either time there is no ratio, and the table cell stays empty.
    if (!r || !glibc)
        return "";
    return ratio(r->min_ns, glibc->min_ns) + (r->check.mismatches > 0 ? " ≠" : "");
}

// Where the two API forms matter on their own (the extended formatters'
// hand-over to the C library should cost the same in both), each form
// against glibc's snprintf.
bool shows_forms(const workload_result &wr) { return wr.subject->group() == "long double formatting"; }

// The heading is written when the first matching workload turns up, so the result is empty when
// none matches; summary_table relies on that to leave the section out.
std::string forms_table(const std::vector<workload_result> &all)
{
    std::string t;
    for (const workload_result &wr : all) {
        if (!shows_forms(wr))
            continue;
        if (t.empty())
            t = "Long double formatting, each of zebconv's API forms ÷ glibc's `snprintf`:\n\n"
                "| Workload | terminated ÷ glibc | counted ÷ glibc |\n"
                "|---|--:|--:|\n";
        // glibc goes through best_of and so needs a result without mismatches, while the two forms
        // below do not.
        const contender_result *glibc =
            best_of(wr, [](const contender_result &r) { return r.info.lib == library::glibc; });
        t += "| " + wr.subject->title() + " | " + form_ratio(form_of(wr, false), glibc) + " | " +
            form_ratio(form_of(wr, true), glibc) + " |\n";
    }
    return t;
}

} // namespace

// One row per workload in the order given. A heading row appears whenever the group differs from
// the row before, so the workloads of a group must stand together or its heading repeats.
std::string summary_table(const std::vector<workload_result> &all)
{
    std::string t = "| Workload | Data | zebconv terminated | zebconv counted | .A | _sse4 | glibc | charconv | "
                    "fast_float | {fmt} | double-conversion | zebconv ÷ best other | zebconv ÷ glibc |\n"
                    "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    std::string group;
    for (const workload_result &wr : all) {
        if (wr.subject->group() != group) {
            group = wr.subject->group();
            // The group name takes the first of the thirteen columns and the bars close the empty
            // rest; a new column needs one more bar here.
            t += "| **" + group + "** |||||||||||||\n";
        }
        // The two variant columns leave the form at its default, `both`, and so show the faster
        // form of each.
        t += "| " + wr.subject->title() + " | " + data_set_name(wr.subject->data()) + " | " +
            cell(wr, library::zebconv, variant_kind::entry, forms::terminated) + " | " +
            cell(wr, library::zebconv, variant_kind::entry, forms::counted) + " | " +
            cell(wr, library::zebconv, variant_kind::generic) + " | " + cell(wr, library::zebconv, variant_kind::sse4);
        // This order must follow the column titles above, because nothing else ties a value to its
        // title.
        for (library lib :
            {library::glibc, library::charconv, library::fast_float, library::fmt, library::double_conversion})
            t += " | " + cell(wr, lib, variant_kind::none);
        // glibc is one of the others, so the two ratios at the end of the row are equal when glibc
        // is the fastest of them.
        const contender_result *zeb = best_of(wr, is_zeb_entry);
        const contender_result *best = best_of(wr, is_other);
        const contender_result *glibc =
            best_of(wr, [](const contender_result &r) { return r.info.lib == library::glibc; });
        // With 8 ns against 10 ns of charconv the cell reads "0.80 (charconv)"; it is empty when
        // either side has no contender without mismatches.
        t += " | " + (zeb && best ? ratio(zeb->min_ns, best->min_ns) + " (" + lib_name(best->info.lib) + ")" : "");
        t += " | " + (zeb && glibc ? ratio(zeb->min_ns, glibc->min_ns) : "") + " |\n";
    }
    std::string forms = forms_table(all);
    return forms.empty() ? t : t + "\n" + forms;
}

// One row per contender, unavailable ones included, under the workload's id instead of its title.
std::string detail_table(const std::vector<workload_result> &all)
{
    std::string t = "| Workload | Contender | min ns | median ns | cross-check with glibc |\n|---|---|--:|--:|---|\n";
    for (const workload_result &wr : all) {
        for (const contender_result &r : wr.results) {
            std::string check;
            if (!r.info.available) {
                check = r.info.why_unavailable;
            } else {
                // The two counts are independent: 3 mismatches and 2 near results give "3 differ,
                // 2 one unit away", while no mismatch and 2 near results give "equal, 2 one unit
                // away".
                check = r.check.mismatches == 0 ? "equal" : std::to_string(r.check.mismatches) + " differ";
                if (r.check.approximate > 0)
                    check += ", " + std::to_string(r.check.approximate) + " one unit away";
            }
            // An unavailable contender still gets the bar between its two empty time cells, so
            // that its reason lands in the last column.
            t += "| " + wr.subject->id() + " | " + r.info.name + " | " +
                (r.info.available ? ns(r.min_ns) + " | " + ns(r.median_ns) : " | ") + " | " + check + " |\n";
        }
    }
    return t;
}

// The run's settings come first as "# key=value" lines, then the column names, then one line per
// contender. Library paths are given in full here.
std::string csv(const std::vector<workload_result> &all, const machine_description &m, const options &o)
{
    std::string t = "# cpu=" + m.cpu + "\n# compiler=" + m.compiler + "\n# date=" + m.date + "\n# system=" + m.system +
        "\n# dispatch=" + m.dispatch + "\n# passes=" + std::to_string(o.passes) +
        "\n# rounds=" + std::to_string(std::min(o.rounds, o.passes)) +
        "\n# items=" + std::to_string(o.items) + "\n# distinct_items=" + std::to_string(o.distinct_items) +
        "\n# library=" + m.library + "\n# runtime=" + m.runtime + "\n";
    // The names must stay in the order in which the row below is put together.
    t += "workload,group,title,data_set,contender,library,variant,form,available,mismatches,approximate,min_ns,"
         "median_ns\n";
    for (const workload_result &wr : all)
        for (const contender_result &r : wr.results) {
            const char *variant_name = r.info.variant == variant_kind::generic ? "generic"
                : r.info.variant == variant_kind::sse4                         ? "sse4"
                : r.info.variant == variant_kind::entry                        ? "entry"
                                                                               : "";
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, "%.3f,%.3f", r.min_ns, r.median_ns);
            // Free text goes through csv_field; the data set, variant and form are fixed words
            // without commas or quotes. The lone comma for an unavailable contender stands for two
            // empty times and keeps the row at thirteen columns.
            t += csv_field(wr.subject->id()) + "," + csv_field(wr.subject->group()) + "," +
                csv_field(wr.subject->title()) + "," + data_set_name(wr.subject->data()) + "," +
                csv_field(r.info.name) + "," + csv_field(lib_name(r.info.lib)) + "," + variant_name + "," +
                (r.info.lib != library::zebconv ? "" : r.info.counted_form ? "counted" : "terminated") + "," +
                (r.info.available ? "1" : "0") + "," + std::to_string(r.check.mismatches) +
                "," + std::to_string(r.check.approximate) + "," + (r.info.available ? numbers : ",") + "\n";
        }
    return t;
}

} // namespace zeb::bench
