// The description of the machine and the build that goes with the results.
#pragma once

#include <string>

namespace zeb::bench {

struct machine_description {
    std::string cpu, compiler, date, system, dispatch;
    // The files the dynamic linker loaded for libzebconv.so and
    // libmorvalc.so.5 ("not loaded" without them): a run against another
    // build (LD_LIBRARY_PATH) names it here.
    std::string library, runtime;
};

// Also initialises the runtime's feature word when nothing has yet, as the
// first dispatched call would, to report which variants the dispatchers run.
machine_description describe_machine();

} // namespace zeb::bench
