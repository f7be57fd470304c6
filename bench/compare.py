#!/usr/bin/env python3
"""Compares the results of two benchmark runs, to show their spread.

    bench/compare.py FIRST.csv SECOND.csv

For every workload: zebconv's best entry point and the best other contender
(both agreeing with glibc on every item) in each run, the ratio of the two
in each run, and how far the runs differ overall (median and largest
relative difference of the minimum over all contenders).
"""
import csv
import statistics
import sys


def read(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(line for line in f if not line.startswith("#")))
    workloads = {}
    for r in rows:
        workloads.setdefault(r["workload"], (r["title"], []))[1].append(r)
    return workloads


def best(rows, zebconv):
    ok = [r for r in rows if r["available"] == "1" and r["mismatches"] == "0"
          and (r["library"] == "zebconv") == zebconv and (not zebconv or r["variant"] == "entry")]
    return min(ok, key=lambda r: float(r["min_ns"]), default=None)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: bench/compare.py FIRST.csv SECOND.csv\n")
        sys.exit(2)
    a, b = read(sys.argv[1]), read(sys.argv[2])
    print("| Workload | zebconv ns (1st, 2nd) | best other ns (1st, 2nd) | ratio (1st, 2nd) |")
    print("|---|--:|--:|--:|")
    spreads = []
    for wid, (title, rows) in a.items():
        if wid not in b:
            continue
        other_rows = b[wid][1]
        by_name = {r["contender"]: r for r in other_rows}
        for r in rows:
            s = by_name.get(r["contender"])
            if r["available"] == "1" and s and s["available"] == "1":
                x, y = float(r["min_ns"]), float(s["min_ns"])
                spreads.append(abs(x - y) / min(x, y))
        z1, z2, o1, o2 = best(rows, True), best(other_rows, True), best(rows, False), best(other_rows, False)
        if not (z1 and z2 and o1 and o2):
            continue
        zn1, zn2, on1, on2 = (float(r["min_ns"]) for r in (z1, z2, o1, o2))
        print(f"| {wid} | {zn1:.1f}, {zn2:.1f} | {on1:.1f}, {on2:.1f} ({o1['library']}) | "
              f"{zn1 / on1:.2f}, {zn2 / on2:.2f} |")
    if spreads:
        print(f"\nRelative difference of the minimum between the runs, over {len(spreads)} contenders: "
              f"median {100 * statistics.median(spreads):.1f} %, largest {100 * max(spreads):.1f} %.")


if __name__ == "__main__":
    main()
