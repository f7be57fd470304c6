#!/usr/bin/env bash
# Builds and runs the test suites through ctest: once normally (build-test/)
# and once with AddressSanitizer and UBSan (build-asan/); then builds the
# libFuzzer programs with clang (build-fuzz/) and runs each for a bounded
# time from its seed corpus (ZEB_FUZZ_SECONDS, default 30).
#   --fast   only the normal build
#   --long   also the long and exhaustive runs (ZEB_LONG_TESTS)
set -euo pipefail
cd "$(dirname "$0")/.."

fast=0
long=OFF
for arg in "$@"; do
  case "$arg" in
    --fast) fast=1 ;;
    --long) long=ON ;;
    *) echo "usage: tools/test.sh [--fast] [--long]" >&2; exit 2 ;;
  esac
done

tools/deps.sh --tests
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DZEB_BUILD_TESTS=ON -DZEB_LONG_TESTS=$long "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

run_suite build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "$fast" = 0 ]; then
  ASAN_OPTIONS=detect_leaks=0 run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_SANITIZE=ON
  # A crash fails here; ctest prints the fuzzer's output, which names the
  # reproducer under build-fuzz/fuzz/artifacts/.
  tests/fuzz/build.sh build-fuzz
  ctest --test-dir build-fuzz -L fuzz_run --output-on-failure -j"$jobs"
fi
