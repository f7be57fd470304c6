// Symbol visibility helpers shared by every unit of the library.
//
// The library is compiled with hidden visibility; only functions marked
// ZEB_API are exported (and the version script keeps everything else local).
// Internal implementations that assembly dispatchers jump to are hidden
// extern "C" functions, so that the jumps bind inside the shared object
// without any dynamic relocation.
#pragma once

#define ZEB_API __attribute__((visibility("default")))
#define ZEB_HIDDEN __attribute__((visibility("hidden")))

// Exports the hidden extern "C" function `target`, defined in the same unit,
// under the assembler name `sym` as well. This is how names that are not C
// identifiers ("__ZEB_str_to_u.A") are given to a C++ definition.
#define ZEB_EXPORT_ALIAS(ret, sym, target, params)                              \
    extern "C" ZEB_API __attribute__((alias(#target))) ret target##_exported    \
        params __asm__(sym)
