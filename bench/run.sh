#!/usr/bin/env bash
# Builds the benchmark in build-bench/ and runs it: zebconv against glibc,
# <charconv>, fast_float, {fmt} and double-conversion. Results go to
# build-bench/results/ (summary.md, details.md, results.csv, chart.svg).
#
#   bench/run.sh                  every workload, 4096 items, 101 passes (under a minute here)
#   bench/run.sh --quick          9 passes (seconds)
#   bench/run.sh --publish        also copy the results to bench/results/ and
#                                 the table into README.md
#   bench/run.sh --callgrind      instructions per item under callgrind instead
#                                 of timing (512 items; slow: narrow it with --only)
#   other arguments go to zebconv_bench, e.g. --only 'int-parse/*,double-format/g17*'
#                                 (bench/run.sh --list shows the workloads)
set -euo pipefail
cd "$(dirname "$0")/.."

publish=0
callgrind=0
args=()
for arg in "$@"; do
  case "$arg" in
    --publish) publish=1 ;;
    --callgrind) callgrind=1 ;;
    *) args+=("$arg") ;;
  esac
done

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
out=$build/results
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

if [ "$callgrind" = 1 ]; then
  dumps=$build/callgrind
  rm -rf "$dumps"
  mkdir -p "$dumps"
  valgrind --tool=callgrind --collect-atstart=no --branch-sim=yes --callgrind-out-file="$dumps/out" \
    "$build/zebconv_bench" --callgrind --items 512 "${args[@]}" 2>"$dumps/valgrind.log" ||
    { tail -20 "$dumps/valgrind.log" >&2; exit 1; }
  python3 bench/callgrind.py "$dumps" | tee "$build/instructions.md"
  echo "run.sh: valgrind's i386 processor has no SSE4.2: the dispatchers ran the generic variants" \
    "and the _sse4 variants were left out" >&2
  exit 0
fi

"$build/zebconv_bench" --out "$out" "${args[@]}"
for a in "${args[@]}"; do
  [ "$a" = --list ] && exit 0
done
python3 bench/chart.py "$out/results.csv" "$out/chart.svg"
echo "run.sh: results in $out/ (summary.md, details.md, results.csv, chart.svg)"

if [ "$publish" = 1 ]; then
  mkdir -p bench/results
  cp "$out/summary.md" "$out/details.md" "$out/results.csv" "$out/chart.svg" bench/results/
  python3 bench/publish.py bench/results/summary.md README.md
  echo "run.sh: published to bench/results/ and README.md"
fi
