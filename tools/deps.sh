#!/usr/bin/env bash
# Installs what a fresh Debian 12 amd64 machine lacks for building (and, with
# --tests / --bench / --memcheck, testing, benchmarking and running the tests
# under valgrind) zebconv. Needs root only when something is missing.
set -euo pipefail

want_tests=0
want_bench=0
want_memcheck=0
for arg in "$@"; do
  case "$arg" in
    --tests) want_tests=1 ;;
    --bench) want_tests=1; want_bench=1 ;;
    --memcheck) want_tests=1; want_memcheck=1 ;;
    *) echo "usage: tools/deps.sh [--tests] [--bench] [--memcheck]" >&2; exit 2 ;;
  esac
done

packages=()
if ! echo 'int main(){}' | g++ -m32 -x c++ - -o /dev/null 2>/dev/null; then
  packages+=(g++-multilib)
fi
command -v cmake >/dev/null || packages+=(cmake)
if [ "$want_tests" = 1 ]; then
  [ -f /usr/src/googletest/CMakeLists.txt ] || packages+=(googletest)
  command -v python3 >/dev/null || packages+=(python3)
  command -v pkg-config >/dev/null || packages+=(pkg-config)
  # The fuzz step builds i386 libFuzzer programs with clang and its runtimes.
  if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char *, unsigned) { return 0; }' |
       clang++ -m32 -fsanitize=fuzzer,address,undefined -x c++ - -o /dev/null 2>/dev/null; then
    packages+=(clang libclang-rt-dev)
  fi
  # Locale sources, from which the thread tests build de_DE and tr_TR.
  [ -f /usr/share/i18n/locales/tr_TR ] || packages+=(locales)
fi
i386_packages=()
if [ "$want_bench" = 1 ]; then
  dpkg -s libbenchmark-dev:i386 >/dev/null 2>&1 || i386_packages+=(libbenchmark-dev:i386)
  dpkg -s libdouble-conversion-dev:i386 >/dev/null 2>&1 || i386_packages+=(libdouble-conversion-dev:i386)
  dpkg -s libfmt-dev:i386 >/dev/null 2>&1 || i386_packages+=(libfmt-dev:i386)
  [ -f /usr/include/fast_float/fast_float.h ] || packages+=(libfast-float-dev)
fi
if [ "$want_memcheck" = 1 ]; then
  # valgrind stops at start-up of an i386 program without the i386 libc's
  # debugging symbols.
  command -v valgrind >/dev/null || packages+=(valgrind)
  dpkg -s libc6-dbg:i386 >/dev/null 2>&1 || i386_packages+=(libc6-dbg:i386)
fi

if [ ${#packages[@]} -eq 0 ] && [ ${#i386_packages[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" != 0 ]; then
  echo "missing packages: ${packages[*]} ${i386_packages[*]} (run tools/deps.sh as root)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#i386_packages[@]} -gt 0 ]; then
  dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq "${packages[@]}" "${i386_packages[@]}" >/dev/null
