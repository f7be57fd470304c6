#!/usr/bin/env python3
"""Draws the benchmark results as an SVG dot plot (Python standard library only).

    bench/chart.py RESULTS.csv CHART.svg

One row per workload, one marker per library at its fastest contender's
minimum ns per item, on a logarithmic axis; zebconv's .A and _sse4 variants
get small markers of their own. A hollow marker is a contender whose output
differs from glibc's on some items. A workload measured on both data sets
has two rows, the cycled set and right below it the distinct set on a
shaded band. The caption names the machine, the compiler and the date
recorded in the CSV.
"""
import csv
import math
import sys
from xml.sax.saxutils import escape

SERIES = [  # (library, variant, label, colour, shape, size)
    ("zebconv", "entry", "zebconv", "#d62728", "circle", 6.5),
    ("zebconv", "generic", "zebconv .A (generic)", "#d62728", "tri", 4.5),
    ("zebconv", "sse4", "zebconv _sse4", "#d62728", "tridown", 4.5),
    ("glibc", "", "glibc", "#555555", "square", 5),
    ("charconv", "", "libstdc++ <charconv>", "#1f77b4", "diamond", 5.5),
    ("fast_float", "", "fast_float", "#2ca02c", "square", 5),
    ("{fmt}", "", "{fmt}", "#9467bd", "diamond", 5.5),
    ("double-conversion", "", "double-conversion", "#ff7f0e", "circle", 5),
]

LEFT, RIGHT, TOP, ROW, GROUP_GAP = 300, 30, 134, 17, 26


def read(path):
    meta, rows = {}, []
    with open(path, newline="") as f:
        lines = []
        for line in f:
            if line.startswith("#"):
                key, _, value = line[1:].strip().partition("=")
                meta[key] = value
            else:
                lines.append(line)
    for r in csv.DictReader(lines):
        rows.append(r)
    return meta, rows


def best_points(rows):
    """{workload: (group, title, distinct, {(library, variant): (ns, differs)})} in file order."""
    workloads = {}
    for r in rows:
        w = workloads.setdefault(r["workload"], (r["group"], r["title"], r.get("data_set") == "distinct", {}))
        if r["available"] != "1":
            continue
        key = (r["library"], r["variant"] if r["library"] == "zebconv" else "")
        ns, differs = float(r["min_ns"]), int(r["mismatches"]) > 0
        old = w[3].get(key)
        # Prefer agreeing contenders; among equals, the fastest.
        if old is None or (old[1], old[0]) > (differs, ns):
            w[3][key] = (ns, differs)
    return workloads


def marker(shape, x, y, size, colour, hollow):
    fill = "white" if hollow else colour
    style = f'fill="{fill}" stroke="{colour}" stroke-width="1.3"'
    if shape == "circle":
        return f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{size / 1.6:.1f}" {style}/>'
    if shape == "square":
        h = size / 1.8
        return f'<rect x="{x - h:.1f}" y="{y - h:.1f}" width="{2 * h:.1f}" height="{2 * h:.1f}" {style}/>'
    if shape == "diamond":
        h = size / 1.4
        pts = [(x, y - h), (x + h, y), (x, y + h), (x - h, y)]
    elif shape == "tri":
        h = size / 1.3
        pts = [(x, y - h), (x + h, y + h * 0.8), (x - h, y + h * 0.8)]
    else:  # tridown
        h = size / 1.3
        pts = [(x, y + h), (x + h, y - h * 0.8), (x - h, y - h * 0.8)]
    return '<polygon points="%s" %s/>' % (" ".join(f"{px:.1f},{py:.1f}" for px, py in pts), style)


def draw(meta, workloads, width=1000):
    values = [p[0] for _, _, _, pts in workloads.values() for p in pts.values() if p[0] > 0]
    if not values:
        values = [1.0, 1000.0]
    lo = 10 ** math.floor(math.log10(min(values)))
    hi = 10 ** math.ceil(math.log10(max(values)))
    plot_w = width - LEFT - RIGHT

    def xpos(v):
        return LEFT + plot_w * (math.log10(v) - math.log10(lo)) / (math.log10(hi) - math.log10(lo))

    out, y, group = [], TOP, None
    body = []
    distinct_items = meta.get("distinct_items", "?")
    for wid, (g, title, distinct, pts) in workloads.items():
        if g != group:
            group = g
            y += GROUP_GAP if body else 8
            body.append(f'<text x="8" y="{y - 6}" class="group">{escape(g)}</text>')
        yc = y + ROW / 2
        if distinct:
            body.append(f'<rect x="{LEFT - 150}" y="{y}" width="{width - RIGHT - LEFT + 150}" height="{ROW}" '
                        f'class="band"/>')
            title = f"distinct ({distinct_items} items)"
        body.append(f'<line x1="{LEFT}" x2="{width - RIGHT}" y1="{yc}" y2="{yc}" class="row"/>')
        body.append(f'<text x="{LEFT - 8}" y="{yc + 4}" class="label" text-anchor="end">{escape(title)}</text>')
        for lib, variant, _, colour, shape, size in reversed(SERIES):
            p = pts.get((lib, variant))
            if p and p[0] > 0:
                body.append(marker(shape, xpos(p[0]), yc, size, colour, p[1]))
        y += ROW
    height = y + 50

    out.append(f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
               f'viewBox="0 0 {width} {height}" font-family="DejaVu Sans, Helvetica, Arial, sans-serif">')
    out.append("<style>.label{font-size:11px;fill:#222}.group{font-size:12px;font-weight:bold;fill:#000}"
               ".tick{font-size:10px;fill:#444}.row{stroke:#eee;stroke-width:1}.grid{stroke:#ccc;stroke-width:1}"
               ".minor{stroke:#eee;stroke-width:1}.band{fill:#f1f1f6}.legend{font-size:11px;fill:#222}.title{font-size:15px;"
               "font-weight:bold}.caption{font-size:10.5px;fill:#444}</style>")
    out.append(f'<rect width="{width}" height="{height}" fill="white"/>')
    out.append('<text x="8" y="20" class="title">zebconv against the field: minimum ns per item '
               '(log scale, lower is faster)</text>')
    caption = (f'{meta.get("cpu", "?")}, {meta.get("system", "")}; {meta.get("compiler", "")}; '
               f'{meta.get("items", "?")} items cycled, {meta.get("passes", "?")} passes; {meta.get("date", "")}')
    out.append(f'<text x="8" y="38" class="caption">{escape(caption)}</text>')
    # Legend in two rows.
    lx, ly = 8, 60
    for i, (_, _, label, colour, shape, size) in enumerate(SERIES):
        x = lx + (i % 4) * 240
        yy = ly + (i // 4) * 18
        out.append(marker(shape, x + 6, yy - 4, size, colour, False))
        out.append(f'<text x="{x + 16}" y="{yy}" class="legend">{escape(label)}</text>')
    out.append(f'<text x="8" y="{ly + 36}" class="caption">hollow marker: output differs from glibc '
               f'on some items (not ranked)</text>')
    out.append(f'<text x="8" y="{ly + 50}" class="caption">shaded row: the workload above on {distinct_items} '
               f'distinct items, each once per pass (an order no branch predictor can learn)</text>')
    # Grid: decades and 2x, 5x.
    bottom = y + 4
    decade = lo
    while decade <= hi * 1.0001:
        x = xpos(decade)
        out.append(f'<line x1="{x:.1f}" x2="{x:.1f}" y1="{TOP - 4}" y2="{bottom}" class="grid"/>')
        label = f"{decade:g}"
        out.append(f'<text x="{x:.1f}" y="{bottom + 14}" class="tick" text-anchor="middle">{label}</text>')
        for m in (2, 5):
            if decade * m < hi:
                xm = xpos(decade * m)
                out.append(f'<line x1="{xm:.1f}" x2="{xm:.1f}" y1="{TOP - 4}" y2="{bottom}" class="minor"/>')
                out.append(f'<text x="{xm:.1f}" y="{bottom + 14}" class="tick" text-anchor="middle">'
                           f'{decade * m:g}</text>')
        decade *= 10
    out.append(f'<text x="{LEFT + plot_w / 2:.0f}" y="{bottom + 32}" class="tick" text-anchor="middle">'
               "ns per item</text>")
    out.extend(body)
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: bench/chart.py RESULTS.csv CHART.svg\n")
        sys.exit(2)
    meta, rows = read(sys.argv[1])
    with open(sys.argv[2], "w") as f:
        f.write(draw(meta, best_points(rows)))


if __name__ == "__main__":
    main()
