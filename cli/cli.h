// Subcommand registry of the demonstration command.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace cli {

// A handler gets the arguments after its verb and type ("parse int64 ...":
// args = everything after "int64") and returns the exit status; a malformed
// command line returns usage_error().
struct command {
    const char *verb;  // "parse", "format", "cpu"
    const char *type;  // "int64", "double", ... or "" for verbs without a type
    const char *usage; // one line, after "zebconv "
    int (*run)(const std::vector<std::string> &args);
};

void add(const command &c);

struct registrar {
    explicit registrar(const command &c) { add(c); }
};

constexpr int usage_error_status = 2;
int usage_error();

// Which variant a dispatcher runs for the current feature word (the same
// rule the dispatchers apply): "sse4", "generic" or "uninitialised".
const char *dispatched_variant();

// Bytes as a C string literal body: printable ASCII as is, others as \xHH.
std::string escape(const char *bytes, size_t n);

} // namespace cli
