#!/usr/bin/env python3
"""Instructions per item from the dumps of `zebconv_bench --callgrind`.

    bench/callgrind.py DUMP_DIRECTORY

Run under `valgrind --tool=callgrind --collect-atstart=no [--branch-sim=yes]`,
the program collects each contender's pass alone and dumps it labelled
"workload|contender|items". This prints, per workload, the instructions per
item of every contender, the same less the harness's own cost (the pass
through an adapter that does nothing), and with --branch-sim=yes the
mispredicted branches per item of callgrind's simple predictor model (a
hint, not the processor's figure).
"""
import os
import re
import sys

TRIGGER = "desc: Trigger: Client Request: "


def dumps(directory):
    for name in os.listdir(directory):
        if not re.fullmatch(r"out\.\d+", name):
            continue
        label = events = totals = None
        with open(os.path.join(directory, name), errors="replace") as f:
            for line in f:
                if line.startswith(TRIGGER):
                    label = line[len(TRIGGER):].strip()
                elif line.startswith("events: "):
                    events = line.split()[1:]
                elif line.startswith("summary: "):
                    totals = [int(v) for v in line.split()[1:]]
                    break
        if label and events and totals and label.count("|") == 2:
            workload, contender, items = label.split("|")
            counts = dict(zip(events, totals))
            n = int(items)
            mispredicts = None
            if "Bcm" in counts:
                mispredicts = (counts["Bcm"] + counts.get("Bim", 0)) / n
            yield int(name.split(".")[1]), workload, contender, counts["Ir"] / n, mispredicts


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: bench/callgrind.py DUMP_DIRECTORY\n")
        sys.exit(2)
    rows = sorted(dumps(sys.argv[1]))
    if not rows:
        sys.stderr.write("callgrind.py: no labelled dumps found\n")
        sys.exit(1)
    branches = rows[0][4] is not None
    print("| Workload | Contender | instructions per item | less the harness |"
          + (" mispredicted branches per item (simulated) |" if branches else ""))
    print("|---|---|--:|--:|" + ("--:|" if branches else ""))
    empty = {w: ir for _, w, c, ir, _ in rows if c == "(empty adapter)"}
    for _, workload, contender, per_item, mispredicts in rows:
        if contender == "(empty adapter)":
            continue
        line = f"| {workload} | {contender} | {per_item:.1f} | {per_item - empty.get(workload, 0.0):.1f} |"
        if branches:
            line += f" {mispredicts:.2f} |"
        print(line)


if __name__ == "__main__":
    main()
