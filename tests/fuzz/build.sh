#!/bin/sh
# Builds the libFuzzer targets of this directory for i386.
#   tests/fuzz/build.sh [build-dir]        (default: build-fuzz next to the tree)
# The library objects come from a gcc build of the tree with -DZEB_SANITIZE=ON
# (address and undefined-behaviour instrumentation); they are linked straight
# into each clang -fsanitize=fuzzer,address,undefined program, so one ASan
# runtime (clang's) serves both. libFuzzer's coverage feedback therefore sees
# the target code only; the library's bugs show up through the properties and
# the sanitizers.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/../build-fuzz}
cmake -S "$root" -B "$build" -DZEB_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target zebconv morvalc -j4 >/dev/null
objects=$(find "$build/src" "$build/CMakeFiles/morvalc.dir" -name '*.o' | sort)
mkdir -p "$build/fuzz"
for src in "$here"/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    clang++ -m32 -msse2 -mfpmath=sse -std=c++20 -O1 -g -frounding-math \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
        -I"$root/include" -I"$here" "$src" $objects -o "$build/fuzz/$name"
    echo "$build/fuzz/$name"
done
