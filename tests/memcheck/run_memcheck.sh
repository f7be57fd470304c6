#!/bin/sh
# Runs the default test suite of a configured and built tree under valgrind
# memcheck and fails when a test fails or valgrind reports an error:
#   run_memcheck.sh BUILD_DIR        (MEMCHECK_JOBS, default 4, in parallel)
#
# Left out, and why:
#  - tests run by python3 (tables, model runs), bash (the consumer builds) or
#    a compiler (the header checks): valgrind would check the 64-bit
#    interpreter, shell or compiler, whose own leaks it reports; the code
#    they drive is reached by the gtest suites;
#  - the long and exhaustive runs (names *_long_test, *_exhaustive_test):
#    hours under valgrind;
#  - the differential part and the every-size long double sweep of
#    float_format_double_test (values formatted by glibc's big-number code,
#    each beyond the test's 900 s timeout under valgrind); the rest of that
#    test runs, and the hostile-input and thread tests take every formatter
#    through the same paths;
#  - the replays of the two floating-point fuzz targets, whose property
#    checks compare every rounding direction and extended values with glibc
#    (valgrind reproduces neither), and float_format_long_double_test, whose
#    sweeps of glibc's extended formatting outlast its timeout under
#    valgrind; the gtest suites, the hostile-input and the thread tests take
#    the same entry points through memcheck;
#  - the locale fixture runs natively first (localedef is no part of ours).
# valgrind's emulated processor has no SSE4.1/4.2, so the dispatchers run
# the generic variants and the tests skip their direct SSE4.2 calls.
#
# What fails the run: an error valgrind reports (invalid access, use of
# uninitialised memory, a definite leak), a crash or a timeout. valgrind's
# floating point differs from the processor's (x87 arithmetic in 64 bits
# rather than 80, no exception flags, rounding directions not honoured by
# every operation): the gtest suites see it (tests/support/valgrind.h) and
# leave out the extended-precision, flag and directed-rounding comparisons,
# which the native runs make. A check that still fails on a value (the
# command's check, which compares with the C library under valgrind) is
# listed but does not fail the run.
set -eu
build=${1:?usage: run_memcheck.sh BUILD_DIR}
cd "$build"
jobs=${MEMCHECK_JOBS:-4}

probe=$(ls ./first_call_child ./runtime_test 2>/dev/null | head -n 1)
if [ -n "$probe" ] && ! valgrind -q --error-exitcode=99 "$probe" >/dev/null 2>&1; then
  echo "valgrind cannot run i386 programs here (tools/deps.sh --memcheck installs libc6-dbg:i386)" >&2
  valgrind -q "$probe" 2>&1 | head -n 5 >&2
  exit 1
fi

excluded=$(ctest --show-only=json-v1 | python3 -c '
import json, os, re, sys
names = []
for t in json.load(sys.stdin)["tests"]:
    command = t.get("command") or [""]
    program = os.path.basename(command[0])
    if program.startswith(("python", "bash", "g++", "gcc", "clang")) or t["name"].endswith(("_long_test", "_exhaustive_test")) \
            or t["name"] in ("fuzz_float_format_replay", "fuzz_float_parse_replay", "float_format_long_double_test"):
        names.append(t["name"])
print("|".join("^%s$" % re.escape(n) for n in names))')
echo "left out of the memcheck run: ${excluded:-none}"

# Locales first, natively; the memcheck run then skips the fixture.
ctest -R '^threads_locales$' >/dev/null 2>&1 || true

rm -f Testing/Temporary/MemoryChecker.*.log
start=$(date +%s)
status=0
# Fewer fresh processes: each one starts its own valgrind.
GTEST_FILTER='-Fmt64Differential.*:Fmt64Output.EverySizeLongDouble' \
ZEB_FRESH_PROCESSES=16 ctest -T memcheck -j "$jobs" --output-on-failure \
  -E "${excluded:+$excluded|}^threads_locales\$" -FS zeb_test_locales \
  --overwrite MemoryCheckCommand="$(command -v valgrind)" \
  --overwrite "MemoryCheckCommandOptions=--error-exitcode=99 --suppressions=$(dirname "$0")/glibc.supp --trace-children=yes --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite --num-callers=40" \
  >memcheck.out 2>&1 || true
end=$(date +%s)
grep -v 'DartConfiguration.tcl' memcheck.out

errors=0
for log in Testing/Temporary/MemoryChecker.*.log; do
  [ -f "$log" ] || continue
  n=$(sed -n 's/.*ERROR SUMMARY: \([0-9][0-9]*\) errors.*/\1/p' "$log" | awk '{s += $1} END {print s + 0}')
  if [ "$n" -gt 0 ]; then
    echo "valgrind errors in $log:"
    grep -E '^==[0-9]+== (Invalid|Conditional|Use of|Syscall|Mismatched|.* definitely lost)' "$log" | head -n 20
  fi
  errors=$((errors + n))
done
tests=$(grep -c 'MemCheck *#' memcheck.out || true)
broken=$(grep -E 'MemCheck *#.*\*\*\*(Exception|Timeout|Not Run)' memcheck.out || true)
checks=$(grep -E 'MemCheck *#.*\*\*\*Failed' memcheck.out | sed 's/.*MemCheck *#[0-9]*: \([^ ]*\).*/\1/' | tr '\n' ' ')
echo "memcheck: $tests tests, $errors errors reported by valgrind, $((end - start)) s"
if [ -n "$checks" ]; then
  echo "value checks that failed under valgrind's floating point (see above): $checks"
fi
if [ -n "$broken" ]; then
  echo "crashed, timed out or not run:"
  echo "$broken"
  status=1
fi
[ "$errors" -eq 0 ] || status=1
exit $status
