#!/usr/bin/env python3
"""The README's C and C++ examples must be examples/example.c and
examples/example.cpp, which the tests build and run. Usage:
readme_examples.py SOURCE-DIR"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
readme = (root / "README.md").read_text()
failed = 0
for heading, fence, name in (("A C example", "c", "example.c"), ("A C++ example", "cpp", "example.cpp")):
    m = re.search(r"### " + re.escape(heading) + r"\n\n```" + fence + r"\n(.*?)```", readme, re.S)
    if not m:
        print(f"README.md: no section '### {heading}' with a ```{fence} block")
        failed += 1
    elif m.group(1) != (root / "examples" / name).read_text():
        print(f"README.md: the block under '### {heading}' differs from examples/{name}")
        failed += 1
sys.exit(1 if failed else 0)
