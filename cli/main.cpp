// zebconv: a command over every conversion of the library.
//
// main() finds the subcommand, turns a bad_argument into a message naming
// the argument plus the subcommand's usage (exit status 2), and serves
// `zebconv help [VERB]`, `-h` and `--help`. The shared helpers of cli.h live
// here too.
#include <cctype>
#include <cerrno>
#include <cfenv>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cli.h"
#include "conversions.h"
#include "morvalc.h"

namespace zeb::cli {

// ---- Registry -------------------------------------------------------------------

static std::vector<command> &registry()
{
    // Constructed on first use, so a registrar in another unit can add to it during static
    // initialisation, whichever unit is initialised first. A namespace-scope vector might not
    // exist yet at that point.
    static std::vector<command> all;
    return all;
}

// Help lists the subcommands in this order, whatever order the units that
// register them are initialised in.
static int rank(const command &c)
{
    // The loop bound below and the fallback rank both equal the number of entries here, so a new
    // verb means changing all three.
    static const char *const order[] = {"parse", "format", "check", "cpu"};
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(c.verb, order[i]) == 0)
            return i;
    // A verb outside the list sorts after the known ones.
    return 4;
}

// Inserts c behind every command of equal or lower rank, so commands of one rank keep their order
// of registration. With parse and cpu present, check (rank 2) passes parse (0), stops at cpu (3)
// and lands between them. Insertion can move the elements, which invalidates pointers obtained
// from find_command() earlier.
void add(const command &c)
{
    auto &all = registry();
    auto at = all.begin();
    while (at != all.end() && rank(*at) <= rank(c))
        ++at;
    all.insert(at, c);
}
const std::vector<command> &commands() { return registry(); }

// Returns a pointer into the registry, good until the next add(), or null when no verb matches
// exactly.
const command *find_command(const std::string &verb)
{
    for (const command &c : registry())
        if (verb == c.verb)
            return &c;
    return nullptr;
}

// help is served by main() and has no registry entry, so its name is appended by hand.
static std::string verb_names()
{
    std::string names;
    for (const command &c : registry())
        names += std::string(names.empty() ? "" : ", ") + c.verb;
    return names + ", help";
}

// ---- Arguments ----------------------------------------------------------------------

arguments::arguments(const std::vector<std::string> &args, std::initializer_list<option_rule> accepted)
{
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Only "-h" and arguments starting with "--" are treated as options. A lone "-" and a
        // negative number such as "-5" therefore stay positional.
        if (options_ended || a.size() < 2 || a[0] != '-' || (a[1] != '-' && a != "-h")) {
            positional.push_back(a);
            continue;
        }
        // Just the first "--" is dropped; a later one meets options_ended above and becomes
        // positional.
        if (a == "--") {
            options_ended = true;
            continue;
        }
        if (a == "-h" || a == "--help") {
            help = true;
            continue;
        }
        // Splits at the first '=', so "--name=a=b" gives the value "a=b". Without '=', eq is npos
        // and substr() returns the whole argument.
        size_t eq = a.find('=');
        std::string name = a.substr(0, eq);
        const option_rule *rule = nullptr;
        for (const option_rule &o : accepted)
            if (name == o.name)
                rule = &o;
        if (!rule)
            throw bad_argument("unknown option " + name);
        std::string value;
        if (rule->takes_value) {
            // An attached value wins, even an empty one as in "--name=". Otherwise the next
            // argument is consumed unexamined, even if it looks like an option.
            if (eq != std::string::npos)
                value = a.substr(eq + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                throw bad_argument(name + " needs a value");
        } else if (eq != std::string::npos) {
            throw bad_argument(name + " takes no value");
        }
        // given_ holds the options accepted so far, so this check has to come before the new one
        // is appended.
        if (has(name.c_str()))
            throw bad_argument(name + " given twice");
        given_.emplace_back(name, value);
    }
}

bool arguments::has(const char *name) const { return value(name) != nullptr; }

// Returns null for an option that was not given, and a pointer to an empty string for one given
// without a value. The pointer refers to given_ and must not outlive this object.
const std::string *arguments::value(const char *name) const
{
    for (const auto &[n, v] : given_)
        if (n == name)
            return &v;
    return nullptr;
}

// Lets a caller reject an option that does not fit the others; reason continues the sentence begun
// by the option's name.
void arguments::forbid(const char *name, const std::string &reason) const
{
    if (has(name))
        throw bad_argument(std::string(name) + " " + reason);
}

// ---- Values ---------------------------------------------------------------------------

long long integer_argument(const std::string &text, long long lo, long long hi, const char *what)
{
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // strtoll skips leading white space, so that is refused separately. Syntax is checked before
    // range, so a long run of digits is reported as out of range and not as malformed.
    if (text.empty() || *end != '\0' || std::isspace(static_cast<unsigned char>(text[0])))
        throw bad_argument(format_string("%s: \"%s\" is not a decimal integer", what, escape(text).c_str()));
    // On overflow strtoll returns LLONG_MAX or LLONG_MIN, which may lie within lo and hi, so errno
    // has to be tested as well.
    if (errno == ERANGE || v < lo || v > hi)
        throw bad_argument(format_string("%s: \"%s\" is out of range (%lld to %lld)", what, escape(text).c_str(),
                                         lo, hi));
    return v;
}

size_t count_argument(const std::string &text, const char *what)
{
    char *end = nullptr;
    errno = 0;
    // Base 0 picks the radix from the prefix: "0x10" is 16 and "010" is octal, 8.
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // Requiring a digit first keeps out signs and white space. strtoull would accept "-1" and wrap
    // it to the largest value.
    if (text.empty() || !(text[0] >= '0' && text[0] <= '9') || *end != '\0')
        throw bad_argument(format_string("%s: \"%s\" is not a non-negative integer (decimal or 0x...)",
                                         what, escape(text).c_str()));
    if (errno == ERANGE || v > SIZE_MAX)
        throw bad_argument(format_string("%s: \"%s\" is out of range (0 to %zu)", what, escape(text).c_str(),
                                         static_cast<size_t>(SIZE_MAX)));
    return static_cast<size_t>(v);
}

// rounding_argument() returns references into this array, which therefore stay valid for the whole
// run.
const rounding roundings[4] = {
    {"nearest", FE_TONEAREST}, {"up", FE_UPWARD}, {"down", FE_DOWNWARD}, {"zero", FE_TOWARDZERO}};

const rounding &rounding_argument(const std::string &text)
{
    for (const rounding &r : roundings)
        if (text == r.name)
            return r;
    throw bad_argument("--round: \"" + escape(text) + "\" is not a rounding direction (nearest, up, down, zero)");
}

rounding_scope::rounding_scope(int mode) { std::fesetround(mode); }
// Goes back to nearest, not to the direction in force before, so an inner scope also ends the
// effect of an outer one.
rounding_scope::~rounding_scope() { std::fesetround(FE_TONEAREST); }

variant variant_argument(const arguments &a, const char *type, bool dispatched)
{
    const std::string *v = a.value("--variant");
    if (!v)
        return dispatch;
    // Tested before the name, so a type with one implementation refuses even "--variant dispatch".
    if (!dispatched)
        throw bad_argument(std::string("--variant: ") + type + " has one implementation; only " +
                           integer_type_names(true) + " have variants");
    for (int i = 0; i < 3; ++i)
        if (*v == variant_names[i]) {
            // Raised as cannot_run and not bad_argument, so that main() exits with exit_failure
            // and prints no usage.
            if (i == sse4 && !sse4_runs())
                throw cannot_run("--variant sse4: this processor (or valgrind) cannot run the SSE4.2 variant");
            // The cast relies on variant_names being in the order of the enum's values.
            return static_cast<variant>(i);
        }
    throw bad_argument("--variant: \"" + escape(*v) + "\" is not a variant (dispatch, generic, sse4)");
}

// dispatched() is true for radix 10 only, so decimal_only leaves "int32 uint32 int64 uint64".
std::string integer_type_names(bool decimal_only)
{
    std::string names;
    for_each_integer([&](const auto &t) {
        if (!decimal_only || t.dispatched())
            names += std::string(names.empty() ? "" : " ") + t.name;
    });
    return names;
}

const std::string &type_argument(const std::vector<std::string> &args, const std::string &integer_types)
{
    // A lone "-" passes this test and is left for the caller to reject as an unknown type. The
    // result refers into args, which must outlive it.
    if (args.empty() || (args[0].size() > 1 && args[0][0] == '-'))
        throw bad_argument("a type is needed " + std::string(args.empty() ? "" : "before the options ") + "(" +
                           integer_types + " " + float_type_names() + ")");
    return args[0];
}

std::string float_type_names()
{
    std::string names;
    for_each_float([&](const auto &t) { names += std::string(names.empty() ? "" : " ") + t.name; });
    return names;
}

// ---- Machine ----------------------------------------------------------------------------

const char *dispatched_variant()
{
    // The feature word is filled in on demand; reading it before its initialised bit is set could
    // give the wrong variant.
    if (!(__morva_cpu_feature_indicator & MORVA_FEATURE_INITIALISED))
        __morva_cpu_features_init();
    return morva_selects_sse42_path(__morva_cpu_feature_indicator) ? "sse4" : "generic";
}

// ---- Output -------------------------------------------------------------------------------

std::string escape(const char *bytes, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Quote and backslash are written in hex as well, so the result can stand between quotes
        // without ambiguity: a"b becomes a\x22b. The unsigned char above keeps bytes from 0x80 up
        // from turning negative, which would print extra F digits.
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"')
            out += static_cast<char>(c);
        else
            out += format_string("\\x%02X", c);
    }
    return out;
}

std::string format_string(const char *format, ...)
{
    va_list args, again;
    va_start(args, format);
    // The first vsnprintf only measures and uses up args, so the second pass needs its own copy,
    // taken beforehand.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A formatting error (negative n) gives an empty string.
    std::string out(static_cast<size_t>(n < 0 ? 0 : n), '\0');
    // The extra byte is for the terminator, which falls on the one std::string already keeps after
    // its characters.
    std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

int convert_lines(const std::function<std::string(const std::string &line)> &convert)
{
    int status = 0;
    char *line = nullptr;
    size_t capacity = 0;
    ssize_t n;
    // getline allocates the buffer and enlarges it as needed, reusing it from line to line; it
    // returns -1 at end of input or on an error. Numbering starts at 1 for the messages.
    for (unsigned long number = 1; (n = getline(&line, &capacity, stdin)) >= 0; ++number) {
        std::string text(line, static_cast<size_t>(n));
        // The last line may lack its newline. Nothing else is trimmed, so a carriage return
        // reaches convert().
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        try {
            // The result is complete before anything is written, so a line that fails leaves no
            // partial output.
            std::string out = convert(text);
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fputc('\n', stdout);
        } catch (const bad_argument &e) {
            // A rejected line still yields one output line, which keeps the lines of output in
            // step with the input, and the loop goes on. Other exceptions end it.
            std::fputs("error\n", stdout);
            // stdout is flushed first so that the message follows its "error" line when both
            // streams share a terminal.
            std::fflush(stdout);
            std::fprintf(stderr, "zebconv: line %lu: %s\n", number, e.what());
            // Later successes do not reset this: one bad line decides the status.
            status = exit_failure;
        }
    }
    std::free(line);
    return status;
}

// ---- cpu and help --------------------------------------------------------------------------

static std::string cpu_help()
{
    return "Shows the processor-feature word of libmorvalc.so.5 (initialised first if\n"
           "need be) and the variant the dispatchers run for it: sse4 when every bit\n"
           "of 0x17FF is set, else generic.\n"
           "\n"
           "Example:\n"
           "  zebconv cpu\n";
}

static int cpu(const std::vector<std::string> &args)
{
    arguments a(args, {});
    if (!a.positional.empty())
        throw bad_argument("unexpected argument \"" + escape(a.positional[0]) + "\"");
    // Must come before the word is printed, because this call initialises it.
    const char *variant = dispatched_variant();
    std::printf("feature word: 0x%016llX\n", __morva_cpu_feature_indicator);
    std::printf("dispatch: %s\n", variant);
    return 0;
}
static registrar cpu_command({"cpu", "cpu", "the processor-feature word and the variant the dispatchers run",
                              cpu_help, cpu});

// Prints one line per line of the synopsis, the first after "usage:" and the rest after six
// spaces, so that they align.
static void print_usage(FILE *out, const command &c)
{
    const char *line = c.synopsis;
    while (*line) {
        const char *nl = std::strchr(line, '\n');
        size_t n = nl ? static_cast<size_t>(nl - line) : std::strlen(line);
        std::fprintf(out, "%s zebconv %.*s\n", line == c.synopsis ? "usage:" : "      ", static_cast<int>(n), line);
        // Steps over the newline only if there was one, so the last step lands on the terminator
        // and ends the loop. For "a\nbc" the steps are 2 and 2.
        line += n + (nl ? 1 : 0);
    }
}

static void print_overview()
{
    std::printf("zebconv: the conversions of libzebconv.so from the command line\n\n");
    for (const command &c : commands())
        print_usage(stdout, c);
    std::printf("usage: zebconv help [SUBCOMMAND]   (also -h, --help, SUBCOMMAND --help)\n\n");
    for (const command &c : commands())
        std::printf("  %-8s %s\n", c.verb, c.summary);
    std::printf("\nInteger types: %s\nFloating-point types: %s\n", integer_type_names().c_str(),
                float_type_names().c_str());
    // This text is a printf format, so a percent sign meant for the reader is doubled.
    std::printf("\nExit status: 0 done, 1 a difference found (check) or a variant this\n"
                "processor cannot run, 2 a bad command line.\n"
                "\nExamples:\n"
                "  zebconv parse int64 '  -9223372036854775809'\n"
                "  zebconv format double %%.17g 0.1\n"
                "  printf '1.5\\n2e308\\n' | zebconv parse double --stdin\n"
                "  zebconv check\n");
}

static int help_page(const command &c)
{
    print_usage(stdout, c);
    std::printf("\n%s", c.help().c_str());
    return 0;
}

// args holds what follows the help word: nothing gives the overview, one verb its page, and more
// is an error.
static int help(const std::vector<std::string> &args)
{
    if (args.empty()) {
        print_overview();
        return 0;
    }
    if (args.size() > 1)
        throw bad_argument("help takes one subcommand, not \"" + escape(args[1]) + "\"");
    if (const command *c = find_command(args[0]))
        return help_page(*c);
    throw bad_argument("help: \"" + escape(args[0]) + "\" is not a subcommand (" + verb_names() + ")");
}

} // namespace zeb::cli

int main(int argc, char **argv)
{
    using namespace zeb::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Declared outside the try block so that the handler can tell whether a subcommand was found
    // before the error and print its usage.
    const command *c = nullptr;
    try {
        if (args.empty())
            throw bad_argument("a subcommand is needed (" + verb_names() + ")");
        // All three spellings take an optional verb, so "zebconv -h parse" shows the page for
        // parse.
        if (args[0] == "help" || args[0] == "-h" || args[0] == "--help")
            return help(std::vector<std::string>(args.begin() + 1, args.end()));
        c = find_command(args[0]);
        if (!c)
            throw bad_argument("\"" + escape(args[0]) + "\" is not a subcommand (" + verb_names() + ")");
        std::vector<std::string> rest(args.begin() + 1, args.end());
        // Help is looked for before the subcommand runs, so it is shown even when other arguments
        // are wrong. The scan does not know which options take values, so "-h" given as a value
        // also counts; after "--" it is plain text.
        for (const std::string &a : rest) {
            if (a == "--")
                break;
            if (a == "-h" || a == "--help")
                return help_page(*c);
        }
        return c->run(rest);
    } catch (const bad_argument &e) {
        // Output already produced goes out before the message.
        std::fflush(stdout);
        std::fprintf(stderr, "zebconv: %s\n", e.what());
        if (c)
            print_usage(stderr, *c);
        std::fprintf(stderr, "(zebconv help%s%s for more)\n", c ? " " : "", c ? c->verb : "");
        return exit_usage;
    } catch (const cannot_run &e) {
        // The command line was valid here, so no usage follows, and the status differs from that
        // of a bad argument.
        std::fflush(stdout);
        std::fprintf(stderr, "zebconv: %s\n", e.what());
        return exit_failure;
    }
}
