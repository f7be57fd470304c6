#!/usr/bin/env python3
"""Checks the ABI of libzebconv.so against the checked-in export list.

usage: check_exports.py LIB EXPORT_LIST
"""
import subprocess
import sys


def run(*cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True).stdout


def main():
    lib, listing = sys.argv[1], sys.argv[2]
    expected = {line.strip() for line in open(listing) if line.strip()}
    failures = []

    defined = {}
    for line in run("nm", "-D", "--defined-only", lib).splitlines():
        parts = line.split()
        if len(parts) == 3:
            defined[parts[2]] = parts[1]
    names = set(defined)
    for name in sorted(expected - names):
        failures.append(f"missing export: {name}")
    for name in sorted(names - expected):
        failures.append(f"unexpected export: {name}")
    for name, kind in sorted(defined.items()):
        if kind != "T":
            failures.append(f"export {name} has symbol type {kind}, not a function")
        if "@" in name:
            failures.append(f"export {name} carries a symbol version")

    dynamic = run("readelf", "-d", "-W", lib)
    if "(SONAME)" in dynamic:
        failures.append("the library has a soname")
    if "Shared library: [libmorvalc.so.5]" not in dynamic:
        failures.append("libmorvalc.so.5 is not NEEDED")
    if "(VERDEF)" in dynamic:
        failures.append("the library defines symbol versions")
    if "(TEXTREL)" in dynamic or "TEXTREL" in dynamic.split("(FLAGS)")[-1].split("\n")[0]:
        failures.append("the library needs text relocations")

    # 64-bit divisions that remain must go to the runtime's __udivdi3, not to
    # a private copy linked in from libgcc.
    for line in run("nm", lib).splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] in ("__udivdi3", "__divdi3") and parts[1] in "tT":
            failures.append(f"{parts[2]} is defined in the library instead of imported")

    for f in failures:
        print(f)
    print(f"{len(names)} exports checked against {len(expected)} listed names")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
