#!/bin/sh
# Builds the libFuzzer programs of this directory for i386.
#   tests/fuzz/build.sh [build-dir]        (default: build-fuzz next to the tree)
# The whole tree is configured with clang (clang-i386.cmake) and
# -DZEB_SANITIZE=ON, so every library unit carries address and
# undefined-behaviour checks and libFuzzer's coverage instrumentation; each
# program links the object files of the parts it exercises, so the fuzzer
# steers by the branches it reaches inside the conversions. The programs land
# in build-dir/fuzz/; `ctest --test-dir build-dir -L fuzz_run` runs each for
# a bounded time (-DZEB_FUZZ_SECONDS, default 30).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/../build-fuzz}
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/clang-i386.cmake" -DZEB_SANITIZE=ON \
    -DZEB_BUILD_TESTS=ON -DZEB_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target fuzz_programs >/dev/null
ls "$build"/fuzz/fuzz_*
