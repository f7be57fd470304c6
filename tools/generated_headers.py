"""The command line shared by the table generators: write the generated
headers into a directory, or, with --check, compare a directory's headers
with what the generator writes (exit status 1 on a difference).

    write_or_check(outputs, usage)   # outputs: {file name: text}
"""
import os
import sys


def write_or_check(outputs, usage):
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        bad = 0
        for name, text in outputs.items():
            with open(os.path.join(sys.argv[2], name)) as f:
                if f.read() != text:
                    print("%s differs from the generator's output" % name)
                    bad = 1
        print("checked %d headers" % len(outputs))
        return bad
    if len(sys.argv) != 2:
        print(usage, file=sys.stderr)
        return 2
    for name, text in outputs.items():
        with open(os.path.join(sys.argv[1], name), "w") as f:
            f.write(text)
    return 0
