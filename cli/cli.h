// The zebconv command: subcommand registry, argument handling and the few
// helpers every subcommand shares.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeb::cli {

// Exit statuses: 0 success, 1 the request ran and found a fault (check) or
// cannot run here (the SSE4.2 variant on a processor without it), 2 a bad
// command line.
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

// A bad command line. The message names the argument and the reason; main
// prints it with the subcommand's usage and exits with exit_usage. Thrown
// rather than returned so that the value parsers below can be used inline.
struct bad_argument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The request cannot run on this machine (exit_failure, no usage line).
struct cannot_run : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A handler gets the arguments after its verb ("parse int64 -5": args =
// {"int64", "-5"}) and returns the exit status.
struct command {
    const char *verb;     // "parse", "format", "check", "cpu"
    const char *synopsis; // usage lines, each after "zebconv "
    const char *summary;  // one line for the overview
    std::string (*help)(); // the page of `zebconv help VERB`
    int (*run)(const std::vector<std::string> &args);
};

void add(const command &c);
const std::vector<command> &commands();
const command *find_command(const std::string &verb);

struct registrar {
    explicit registrar(const command &c) { add(c); }
};

// ---- Arguments --------------------------------------------------------------
// Options are "--name VALUE", "--name=VALUE" or "--name" (flags); "--" ends
// the options, so that a text beginning with "--" can be given. Anything
// else, "-5" and "-inf" included, is positional. "-h" and "--help" are
// always accepted and set `help`.
struct option_rule {
    const char *name; // with the dashes: "--count"
    bool takes_value;
};

class arguments {
public:
    arguments(const std::vector<std::string> &args, std::initializer_list<option_rule> accepted);

    bool help = false;
    std::vector<std::string> positional;

    bool has(const char *name) const;
    // The value of an option given with one, or nullptr when absent.
    const std::string *value(const char *name) const;
    // bad_argument "NAME REASON" when the option was given.
    void forbid(const char *name, const std::string &reason) const;

private:
    std::vector<std::pair<std::string, std::string>> given_;
};

// ---- Values on the command line ---------------------------------------------
// Each throws bad_argument with a message that quotes `what` and the text.

// A decimal integer in [lo, hi]; `what` names it ("precision", "--length").
long long integer_argument(const std::string &text, long long lo, long long hi, const char *what);
// An unsigned count up to SIZE_MAX, decimal or 0x hexadecimal ("--count").
size_t count_argument(const std::string &text, const char *what);

// Rounding directions by name, in the order the reports use.
struct rounding {
    const char *name; // "nearest", "up", "down", "zero"
    int mode;         // FE_TONEAREST, ...
};
extern const rounding roundings[4];
const rounding &rounding_argument(const std::string &text);

// Sets the rounding direction for its lifetime and restores round-to-nearest.
class rounding_scope {
public:
    explicit rounding_scope(int mode);
    ~rounding_scope();
    rounding_scope(const rounding_scope &) = delete;
    rounding_scope &operator=(const rounding_scope &) = delete;
};

// ---- Machine -----------------------------------------------------------------
// The variant the dispatchers run, by the same rule they apply to the
// feature word (initialised first if need be): "sse4" or "generic".
const char *dispatched_variant();
inline bool sse4_runs() { return dispatched_variant()[0] == 's'; }

// ---- Output --------------------------------------------------------------------
// Bytes as the body of a C string literal: printable ASCII as is, every
// other byte, '"' and '\\' as \xHH.
std::string escape(const char *bytes, size_t n);
inline std::string escape(const std::string &s) { return escape(s.data(), s.size()); }

// --stdin: calls `convert` on every line of standard input (without its
// '\n') and prints what it returns as one output line, so that output line
// n always belongs to input line n. A line that `convert` rejects with
// bad_argument prints "error"; the reason goes to standard error with the
// line number, and the result becomes exit_failure (else 0).
int convert_lines(const std::function<std::string(const std::string &line)> &convert);
std::string format_string(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace zeb::cli
