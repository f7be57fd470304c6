#!/usr/bin/env bash
# Builds the benchmark in build-bench/ and runs it: zebconv against glibc,
# <charconv>, fast_float, {fmt} and double-conversion. Results go to
# build-bench/results/ (summary.md, details.md, results.csv, chart.svg).
#
#   bench/run.sh                  every workload, 101 passes (about a minute here):
#                                 4096 items cycled; the integer workloads also
#                                 on 65536 distinct items; a workload's passes
#                                 are spread over 5 rounds through all workloads
#   bench/run.sh --quick          9 passes (seconds)
#   bench/run.sh --publish        also copy the results to bench/results/ and
#                                 the table into README.md
#   bench/run.sh --callgrind      instructions per item under callgrind instead
#                                 of timing (512 items cycled, 4096 distinct;
#                                 slow: narrow it with --only)
#   bench/run.sh --library DIR    the same program against the libzebconv.so in
#                                 DIR (and DIR's libmorvalc.so.5 if it has one),
#                                 e.g. a build of an earlier commit; results go
#                                 to build-bench/results-library/ (not published)
#   bench/run.sh --out DIR        the results to DIR instead
#   other arguments go to zebconv_bench, e.g. --only 'int-parse/*,double-format/g17*'
#                                 (bench/run.sh --list shows the workloads)
set -euo pipefail
cd "$(dirname "$0")/.."

publish=0
callgrind=0
library=
out=
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --publish) publish=1 ;;
    --callgrind) callgrind=1 ;;
    --library|--out)
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a directory" >&2; exit 2; }
      if [ "$1" = --library ]; then library=$2; else out=$2; fi
      shift ;;
    *) args+=("$1") ;;
  esac
  shift
done
if [ -n "$library" ]; then
  [ -f "$library/libzebconv.so" ] || { echo "run.sh: $library/libzebconv.so does not exist" >&2; exit 1; }
  library=$(cd "$library" && pwd -P)
  if [ "$publish" = 1 ]; then
    echo "run.sh: --publish publishes this tree's library only, not with --library" >&2
    exit 2
  fi
fi

tools/deps.sh --bench
if [ "$callgrind" = 1 ]; then
  # valgrind runs i386 programs only with the i386 C library's symbols.
  if ! command -v valgrind >/dev/null || ! dpkg -s libc6-dbg:i386 >/dev/null 2>&1; then
    if [ "$(id -u)" != 0 ]; then
      echo "run.sh: --callgrind needs valgrind and libc6-dbg:i386 (install them as root)" >&2
      exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq valgrind libc6-dbg:i386 >/dev/null
  fi
fi

build=build-bench
if [ -z "$out" ]; then
  if [ -n "$library" ]; then out=$build/results-library; else out=$build/results; fi
fi
jobs=$(nproc)
log=$build/build.log
mkdir -p "$build"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_BUILD_BENCH=ON \
  -DZEB_BENCH_WITHOUT_ZEBCONV=OFF >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
if ! cmake --build "$build" --target zebconv -j"$jobs" >>"$log" 2>&1; then
  echo "run.sh: libzebconv.so does not build (see $log); benchmarking the other contenders only" >&2
  cmake -S . -B "$build" -DZEB_BENCH_WITHOUT_ZEBCONV=ON >>"$log" 2>&1
fi
cmake --build "$build" --target zebconv_bench -j"$jobs" >>"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }
grep -h '^-- bench:' "$log" | sort -u | sed 's/^-- /run.sh: /' >&2 || true

# The program names libzebconv.so without a soname and finds it through its
# RUNPATH (this build); LD_LIBRARY_PATH comes first, so it loads DIR's copy.
# Make sure the dynamic linker agrees before measuring anything (the program
# also names the file it loaded in its header).
runner=()
if [ -n "$library" ]; then
  runner=(env "LD_LIBRARY_PATH=$library${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")
  loaded=$("${runner[@]}" ldd "$build/zebconv_bench" | awk '$1 == "libzebconv.so" { print $3 }')
  if [ -z "$loaded" ] || [ "$(realpath "$loaded")" != "$(realpath "$library/libzebconv.so")" ]; then
    echo "run.sh: the program would load '${loaded:-no libzebconv.so}', not $library/libzebconv.so" >&2
    exit 1
  fi
  echo "run.sh: against $library/libzebconv.so" >&2
fi

if [ "$callgrind" = 1 ]; then
  dumps=$build/callgrind${library:+-library}
  rm -rf "$dumps"
  mkdir -p "$dumps"
  "${runner[@]}" valgrind --tool=callgrind --collect-atstart=no --branch-sim=yes --callgrind-out-file="$dumps/out" \
    "$build/zebconv_bench" --callgrind --items 512 --distinct-items 4096 "${args[@]}" 2>"$dumps/valgrind.log" ||
    { tail -20 "$dumps/valgrind.log" >&2; exit 1; }
  python3 bench/callgrind.py "$dumps" | tee "$build/instructions${library:+-library}.md"
  echo "run.sh: valgrind's i386 processor has no SSE4.2: the dispatchers ran the generic variants" \
    "and the _sse4 variants were left out" >&2
  exit 0
fi

"${runner[@]}" "$build/zebconv_bench" --out "$out" "${args[@]}"
for a in "${args[@]}"; do
  [ "$a" = --list ] && exit 0
done
if [ -n "$library" ] && ! grep -qxF "# library=$library/libzebconv.so" "$out/results.csv"; then
  echo "run.sh: $out/results.csv does not name $library/libzebconv.so as the library measured" >&2
  exit 1
fi
python3 bench/chart.py "$out/results.csv" "$out/chart.svg"
echo "run.sh: results in $out/ (summary.md, details.md, results.csv, chart.svg)"

if [ "$publish" = 1 ]; then
  mkdir -p bench/results
  cp "$out/summary.md" "$out/details.md" "$out/results.csv" "$out/chart.svg" bench/results/
  python3 bench/publish.py bench/results/summary.md README.md
  echo "run.sh: published to bench/results/ and README.md"
fi
