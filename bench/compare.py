#!/usr/bin/env python3
"""Compares benchmark runs: the spread of two runs, or a library before and after.

    bench/compare.py FIRST.csv SECOND.csv
    bench/compare.py --before A.csv [A2.csv ...] --after B.csv [B2.csv ...]

With two files: for every workload, zebconv's best entry point and the best
other contender (both agreeing with glibc on every item) in each run, the
ratio of the two in each run, and how far the runs differ overall (median
and largest relative difference of the minimum over all contenders).

With --before and --after (the runs of `bench/run.sh --library OLD_BUILD`
and of `bench/run.sh`, say, two or more of each): every contender's time is
its minimum over the runs of its side; for every workload the table gives
zebconv's faster entry point before and after, after ÷ before, and the
ratios to the best other contender and to glibc on each side (the others
are measured anew in every run, so their ratios carry the machine's drift
off). A second table gives each API form of the long double formatters
against glibc's snprintf, before and after. The spread of each side's runs
closes the output.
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


def agrees(r):
    return r["available"] == "1" and r["mismatches"] == "0"


def is_zeb_entry(r):
    return r["library"] == "zebconv" and r["variant"] == "entry"


def best(rows, zebconv):
    ok = [r for r in rows if agrees(r) and (r["library"] == "zebconv") == zebconv and (not zebconv or is_zeb_entry(r))]
    return min(ok, key=lambda r: float(r["min_ns"]), default=None)


def spread(runs):
    """Relative differences of every contender's minimum between pairs of runs."""
    out = []
    for i in range(len(runs)):
        for j in range(i + 1, len(runs)):
            for wid, (_, rows) in runs[i].items():
                other = {r["contender"]: r for r in runs[j].get(wid, ("", []))[1]}
                for r in rows:
                    s = other.get(r["contender"])
                    if r["available"] == "1" and s and s["available"] == "1":
                        x, y = float(r["min_ns"]), float(s["min_ns"])
                        out.append(abs(x - y) / min(x, y))
    return out


def spread_line(what, values):
    if not values:
        return f"{what}: a single run, no spread."
    return (f"{what}: relative difference of the minimum between runs, over {len(values)} contenders: "
            f"median {100 * statistics.median(values):.1f} %, largest {100 * max(values):.1f} %.")


def two_runs(first, second):
    a, b = read(first), read(second)
    print("| Workload | zebconv ns (1st, 2nd) | best other ns (1st, 2nd) | ratio (1st, 2nd) |")
    print("|---|--:|--:|--:|")
    for wid, (title, rows) in a.items():
        if wid not in b:
            continue
        other_rows = b[wid][1]
        z1, z2, o1, o2 = best(rows, True), best(other_rows, True), best(rows, False), best(other_rows, False)
        if not (z1 and z2 and o1 and o2):
            continue
        zn1, zn2, on1, on2 = (float(r["min_ns"]) for r in (z1, z2, o1, o2))
        print(f"| {wid} | {zn1:.1f}, {zn2:.1f} | {on1:.1f}, {on2:.1f} ({o1['library']}) | "
              f"{zn1 / on1:.2f}, {zn2 / on2:.2f} |")
    print("\n" + spread_line("Between the two runs", spread([a, b])))


def merged(runs):
    """{workload: (title, data set, group, {contender: row with the minimum over the runs})} in file order."""
    out = {}
    for run in runs:
        for wid, (title, rows) in run.items():
            w = out.setdefault(wid, (title, rows[0].get("data_set", ""), rows[0]["group"], {}))
            for r in rows:
                if r["available"] != "1":
                    continue
                old = w[3].get(r["contender"])
                # A contender that differs from glibc in some run is kept as differing.
                if old is None or (agrees(old) and not agrees(r)) or \
                        (agrees(old) == agrees(r) and float(r["min_ns"]) < float(old["min_ns"])):
                    w[3][r["contender"]] = r
    return out


def ns(r):
    return f"{float(r['min_ns']):.1f}" + ("" if agrees(r) else " ≠") if r else "–"


def ratio(a, b):
    return f"{float(a['min_ns']) / float(b['min_ns']):.2f}" if a and b else ""


def before_after(before_paths, after_paths):
    before_runs, after_runs = [read(p) for p in before_paths], [read(p) for p in after_paths]
    before, after = merged(before_runs), merged(after_runs)
    print(f"Minimum ns per item over {len(before_runs)} run(s) before and {len(after_runs)} after; "
          "ratios below 1 mean zebconv is faster (or, after ÷ before, that it got faster).\n")
    print("| Workload | Data | zebconv before | after | after ÷ before | ÷ best other before | after | "
          "÷ glibc before | after |")
    print("|---|---|--:|--:|--:|--:|--:|--:|--:|")
    forms = []
    shown_group = None
    for wid, (title, data, group, rows_after) in after.items():
        if wid not in before:
            continue
        if group != shown_group:
            shown_group = group
            print(f"| **{group}** |||||||||")
        rows_before = before[wid][3]
        cells = []
        for rows in (rows_before, rows_after):
            values = list(rows.values())
            cells.append((best(values, True), best(values, False),
                          best([r for r in values if r["library"] == "glibc"], False)))
        (zb, ob, gb), (za, oa, ga) = cells
        print(f"| {title} | {data} | {ns(zb)} | {ns(za)} | {ratio(za, zb)} | "
              f"{ratio(zb, ob)}{' (' + ob['library'] + ')' if ob else ''} | "
              f"{ratio(za, oa)}{' (' + oa['library'] + ')' if oa else ''} | {ratio(zb, gb)} | {ratio(za, ga)} |")
        if group == "long double formatting":
            forms.append((title, rows_before, rows_after, gb, ga))
    if forms:
        print("\nThe long double formatters' two API forms ÷ glibc's snprintf:\n")
        print("| Workload | terminated before | after | counted before | after |")
        print("|---|--:|--:|--:|--:|")
        for title, rows_before, rows_after, gb, ga in forms:
            def form(rows, counted):
                entries = [r for r in rows.values() if is_zeb_entry(r) and (r.get("form") == "counted") == counted]
                return min(entries, key=lambda r: float(r["min_ns"]), default=None)
            cells = []
            for counted in (False, True):
                for rows, glibc in ((rows_before, gb), (rows_after, ga)):
                    r = form(rows, counted)
                    cells.append(ratio(r, glibc) + ("" if not r or agrees(r) else " ≠"))
            print(f"| {title} | " + " | ".join(cells) + " |")
    print("\n" + spread_line("Before", spread(before_runs)))
    print(spread_line("After", spread(after_runs)))


def main():
    args = sys.argv[1:]
    if len(args) == 2 and not any(a.startswith("--") for a in args):
        two_runs(*args)
        return
    if args[:1] == ["--before"] and "--after" in args:
        cut = args.index("--after")
        before_paths, after_paths = args[1:cut], args[cut + 1:]
        if before_paths and after_paths:
            before_after(before_paths, after_paths)
            return
    sys.stderr.write("usage: bench/compare.py FIRST.csv SECOND.csv\n"
                     "       bench/compare.py --before A.csv [A2.csv ...] --after B.csv [B2.csv ...]\n")
    sys.exit(2)


if __name__ == "__main__":
    main()
