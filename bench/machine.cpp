// What the results were measured on: processor, compiler, system, the
// variants zebconv's dispatchers pick, and the optional contenders built.
#include "bench.h"
#include "machine.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <link.h>
#include <sys/utsname.h>

#include "morvalc.h"

// The runtime's processor-feature word, referenced weakly: the benchmark
// runs without libzebconv.so too, and then reports the dispatch unknown.
#pragma weak __morva_cpu_feature_indicator
#pragma weak __morva_cpu_features_init

namespace zeb::bench {

// Asked at run time, and all three features must be present: zeb() in kinds.h marks an SSE4
// contender unavailable when this returns false.
bool cpu_runs_sse4()
{
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2");
}

// For charconv the macro changes only the text, since the integer overloads count either way; for
// the last three libraries it also sets the flag beside the note.
std::vector<build_note> build_notes()
{
    return {
        {library::glibc, true, "strtoul/strtoull/strtol/strtoll, strtof/strtod/strtold, snprintf"},
        {library::charconv, true,
            ZEB_BENCH_HAVE_CHARCONV_FLOAT
                ? "from_chars, to_chars (integers and floating point)"
                : "from_chars, to_chars (integers only: this libstdc++ lacks the floating-point overloads)"},
        {library::fast_float, ZEB_BENCH_HAVE_FAST_FLOAT != 0,
            ZEB_BENCH_HAVE_FAST_FLOAT ? "fast_float::from_chars" : "not built: <fast_float/fast_float.h> not found"},
        {library::fmt, ZEB_BENCH_HAVE_FMT != 0,
            ZEB_BENCH_HAVE_FMT ? "fmt::format_to with FMT_COMPILE, header-only"
                               : "not built: <fmt/format.h> not found"},
        {library::double_conversion, ZEB_BENCH_HAVE_DOUBLE_CONVERSION != 0,
            ZEB_BENCH_HAVE_DOUBLE_CONVERSION ? "DoubleToStringConverter, StringToDoubleConverter"
                                             : "not built: the double-conversion library was not found"},
    };
}

namespace {

// The resolved path of the loaded object whose file name is `name`.
std::string loaded_object(const char *name)
{
    struct search {
        const char *name;
        std::string path;
    } s{name, "not loaded"};
    // dl_iterate_phdr takes a plain function pointer, so the lambda captures nothing and reaches
    // the search through its data argument. Returning 0 moves on to the next object, 1 ends the
    // walk at the first match.
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<search *>(data);
            const char *slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            // The name after the last slash must match in full: /opt/lib/libzebconv.so is found,
            // /opt/lib/libzebconv.so.1 is not. An entry without a slash, such as the main
            // program's empty name, is passed over.
            if (!slash || std::strcmp(slash + 1, s->name) != 0)
                return 0;
            char resolved[PATH_MAX];
            // Follows symbolic links to the real file; if that fails, the dynamic linker's own
            // path is kept.
            s->path = realpath(info->dlpi_name, resolved) ? resolved : info->dlpi_name;
            return 1;
        },
        &s);
    return s.path;
}

} // namespace

machine_description describe_machine()
{
    machine_description m;
    m.library = loaded_object("libzebconv.so");
    m.runtime = loaded_object("libmorvalc.so.5");
    if (FILE *f = std::fopen("/proc/cpuinfo", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "model name", 10) == 0) {
                const char *colon = std::strchr(line, ':');
                // Steps over the colon and the blank after it, so "model name : X" gives "X".
                m.cpu = colon ? colon + 2 : line;
                if (!m.cpu.empty() && m.cpu.back() == '\n')
                    m.cpu.pop_back();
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
    if (uname(&u) == 0)
        m.system = std::string(u.sysname) + " " + u.release;
    // The address is tested before the word is read, because an undefined weak symbol has a null
    // address. The call must precede the choice below, which reads the same word again.
    if (&__morva_cpu_feature_indicator != nullptr && (__morva_cpu_feature_indicator & MORVA_FEATURE_INITIALISED) == 0 &&
        &__morva_cpu_features_init != nullptr)
        __morva_cpu_features_init(); // what the first dispatched call would do
    // "undecided" is left for a word that exists but is still not marked initialised, for instance
    // when the initialiser is absent.
    if (&__morva_cpu_feature_indicator == nullptr)
        m.dispatch = "unknown";
    else if (morva_selects_sse42_path(__morva_cpu_feature_indicator))
        m.dispatch = "SSE4.2 variants";
    else if (__morva_cpu_feature_indicator & MORVA_FEATURE_INITIALISED)
        m.dispatch = "generic variants";
    else
        m.dispatch = "undecided";
    return m;
}

} // namespace zeb::bench
