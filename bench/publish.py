#!/usr/bin/env python3
"""Puts the benchmark summary table into the README.

    bench/publish.py SUMMARY.md README.md

Replaces what stands between the lines "<!-- bench:begin -->" and
"<!-- bench:end -->" of the README (in its Benchmarks section) with the
summary written by zebconv_bench.
"""
import sys

BEGIN, END = "<!-- bench:begin -->", "<!-- bench:end -->"


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: bench/publish.py SUMMARY.md README.md\n")
        sys.exit(2)
    summary = open(sys.argv[1]).read().strip()
    readme = open(sys.argv[2]).read()
    start, stop = readme.find(BEGIN), readme.find(END)
    if start < 0 or stop < start:
        sys.stderr.write(f"publish.py: {sys.argv[2]} has no {BEGIN} ... {END} block\n")
        sys.exit(1)
    readme = readme[: start + len(BEGIN)] + "\n" + summary + "\n" + readme[stop:]
    with open(sys.argv[2], "w") as f:
        f.write(readme)


if __name__ == "__main__":
    main()
