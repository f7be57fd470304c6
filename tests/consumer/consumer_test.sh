#!/usr/bin/env bash
# Builds the programs of project/ against zebconv the ways a user's program
# is built, runs them and checks their output, that they need libzebconv.so
# by name, and where the loader finds it and libmorvalc.so.5.
#
#   consumer_test.sh install      BUILD_DIR PREFIX
#   consumer_test.sh pkg-config   PREFIX LIBDIR WORK VERSION CC CXX
#   consumer_test.sh find-package PREFIX LIBDIR WORK VERSION GENERATOR
#   consumer_test.sh subdirectory SOURCE_DIR WORK VERSION GENERATOR [CMAKE_OPTION...]
# LIBDIR is the library directory relative to PREFIX, VERSION the project's
# version, which the programs print from the header's macros.
set -euo pipefail
project=$(cd "$(dirname "$0")/project" && pwd)

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# Runs a command quietly; shows its output when it fails.
quiet() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    fail "$*"
  fi
  rm -f "$log"
}

# check_program PROGRAM EXPECTED VERSION LIBDIR
check_program() {
  local program=$1 expected=$2 version=$3 libdir=$4 major minor patch
  IFS=. read -r major minor patch <<<"$version"
  local number=$((major * 10000 + minor * 100 + patch))
  diff -u <(sed -e "s/@VERSION@/$version/" -e "s/@VERSION_NUMBER@/$number/" "$expected") \
          <(env -u LD_LIBRARY_PATH "$program") || fail "$program: unexpected output"
  check_needed "$program" "$libdir"
}

# check_needed PROGRAM LIBDIR: libzebconv.so needed by name, no library
# needed by its path, and both libraries found in LIBDIR without
# LD_LIBRARY_PATH. (With --as-needed, the default of Debian's compilers, a
# program that calls nothing of libmorvalc.so.5 does not need it itself;
# libzebconv.so needs it by its soname and finds it beside itself.)
check_needed() {
  local program=$1 libdir=$2 needed found lib
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
  grep -qx libzebconv.so <<<"$needed" || fail "$program does not need libzebconv.so by name; NEEDED: $needed"
  if grep -q / <<<"$needed"; then
    fail "$program needs a library by its path: $needed"
  fi
  found=$(env -u LD_LIBRARY_PATH ldd "$program")
  for lib in libzebconv.so libmorvalc.so.5; do
    grep -qF "$lib => $libdir/$lib " <<<"$found" || fail "$program does not load $lib from $libdir: $found"
  done
  echo "$program: output and libraries as expected"
}

mode=${1:-}
shift || true
case "$mode" in
  install)
    build=$1 prefix=$2
    rm -rf "$prefix"
    quiet cmake --install "$build" --prefix "$prefix"
    ;;
  pkg-config)
    prefix=$1 libdir=$2 work=$3 version=$4 cc=$5 cxx=$6
    export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
    [ "$(pkg-config --modversion zebconv)" = "$version" ] || fail "zebconv.pc does not give version $version"
    pc_libdir=$(pkg-config --variable=libdir zebconv)
    [ "$pc_libdir" = "$prefix/$libdir" ] || fail "zebconv.pc gives libdir $pc_libdir"
    read -ra cflags <<<"$(pkg-config --cflags zebconv)"
    read -ra libs <<<"$(pkg-config --libs zebconv)"
    rm -rf "$work" && mkdir -p "$work"
    # The C program compiled and linked in two steps, as a makefile does.
    quiet "$cc" "${cflags[@]}" -c "$project/consumer.c" -o "$work/consumer_c.o"
    quiet "$cc" "$work/consumer_c.o" -o "$work/consumer_c" "${libs[@]}" -Wl,-rpath,"$pc_libdir"
    quiet "$cxx" -std=c++20 "${cflags[@]}" "$project/consumer.cpp" -o "$work/consumer_cxx" "${libs[@]}" \
          -Wl,-rpath,"$pc_libdir"
    check_program "$work/consumer_c" "$project/consumer_c.expected" "$version" "$prefix/$libdir"
    check_program "$work/consumer_cxx" "$project/consumer_cxx.expected" "$version" "$prefix/$libdir"
    ;;
  find-package)
    prefix=$1 libdir=$2 work=$3 version=$4 generator=$5
    rm -rf "$work"
    quiet cmake -S "$project" -B "$work" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" \
          -DCMAKE_TOOLCHAIN_FILE="$prefix/$libdir/cmake/zebconv/i386-linux.cmake"
    quiet cmake --build "$work" -j2
    check_program "$work/consumer_c" "$project/consumer_c.expected" "$version" "$prefix/$libdir"
    check_program "$work/consumer_cxx" "$project/consumer_cxx.expected" "$version" "$prefix/$libdir"
    ;;
  subdirectory)
    source=$1 work=$2 version=$3 generator=$4
    shift 4
    rm -rf "$work"
    quiet cmake -S "$project" -B "$work" -G "$generator" -DZEBCONV_SOURCE_DIR="$source" "$@"
    quiet cmake --build "$work" -j2
    # Everything of ours in our own binary directory, no command, and the
    # parent's build type left as it was (empty).
    for file in libzebconv.so libmorvalc.so.5 zebconv.map; do
      [ -f "$work/zebconv/$file" ] || fail "$file is not in the library's binary directory"
      [ ! -e "$work/$file" ] || fail "$file is in the parent's binary directory"
    done
    [ ! -e "$work/zebconv/zebconv" ] || fail "the command was built in a project of another's"
    grep -qx 'CMAKE_BUILD_TYPE:STRING=' "$work/CMakeCache.txt" || fail "the parent's CMAKE_BUILD_TYPE was set"
    check_program "$work/consumer_c" "$project/consumer_c.expected" "$version" "$work/zebconv"
    check_program "$work/consumer_cxx" "$project/consumer_cxx.expected" "$version" "$work/zebconv"
    # Asked for, the command builds too, as zebconv/zebconv.
    quiet cmake -DZEB_BUILD_CLI=ON "$work"
    quiet cmake --build "$work" --target zebconv_cli -j2
    check_needed "$work/zebconv/zebconv" "$work/zebconv"
    ;;
  *)
    sed -n '2,11p' "$0" >&2
    exit 2
    ;;
esac
