#!/usr/bin/env python3
"""The zebconv command against a table of invocations.

Each case: the arguments, the standard input (or None), the exit status, and
fragments that must appear in standard output or standard error (plain
substrings; the case fails on the first one missing). Run as
    cases.py ZEBCONV [NAME-SUBSTRING]
and every failing case is reported, not just the first. With
    cases.py ZEBCONV --faults LIBRARY
it runs `zebconv check` with LIBRARY preloaded, whose wrong entry points
the check must each report, and with
    cases.py ZEBCONV --generic LIBRARY
the GENERIC cases with LIBRARY preloaded, which makes the processor look as
if it had no SSE4.2.
"""
import os
import subprocess
import sys

# The entry points that tests/cli/wrong_conversions.c replaces.
WRONG = ["__ZEB_hex_string_to_int64", "__ZEB_uint_to_string", "__ZEB_d_to_str_e", "__ZEB_string_to_double"]

USAGE = 2


def case(args, status=0, out=(), err=(), stdin=None):
    return {"args": args, "status": status, "out": list(out), "err": list(err), "stdin": stdin}


CASES = [
    # ---- integer parsers: both forms, variants, the end offset ----
    case(["parse", "int64", "  -9223372036854775809"],
         out=["function: __ZEB_string_to_int64\n", "value: -9223372036854775808\n", "end offset: 22\n"]),
    case(["parse", "uint32", "-1"], out=["value: 4294967295\n", "end offset: 2\n"]),
    case(["parse", "uint64", "123456789", "--count", "4", "--variant", "generic"],
         out=['text: "123456789" (count 4)\n', "function: __ZEB_str_to_ull.A\n", "value: 1234\n",
              "end offset: 4\n", "variant: generic\n"]),
    case(["parse", "int32", "99999999999", "--variant", "generic"],
         out=["value: 2147483647\n", "end offset: 11\n", "errno: unchanged\n"]),
    case(["parse", "int32", " 5", "--counted"], out=["function: __ZEB_str_to_i\n", "value: 0\n", "end offset: 0\n"]),
    case(["parse", "hex-uint32", "1fz"], out=["value: 31\n", "end offset: 2\n", "variant: single implementation\n"]),
    case(["parse", "hex-uint32", "0x1A"], out=["value: 0\n", "end offset: 1\n"]),
    case(["parse", "oct-int64", "0777"], out=["function: __ZEB_oct_string_to_int64\n", "value: 511\n"]),
    case(["parse", "hex-int64", "--count=2", "abc"], out=["function: __ZEB_hex_str_to_ll\n", "value: 171\n"]),
    case(["parse", "int32", "--", "--5"], out=['text: "--5"\n', "value: 0\n", "end offset: 0\n"]),
    # ---- floating-point parsers ----
    case(["parse", "double", "1e23"],
         out=["value: 0x1.52d02c7e14af6p+76 9.9999999999999992e+22\n", "bits: 0x44B52D02C7E14AF6\n",
              "end offset: 4\n", "errno: unchanged\n", "flags: inexact\n"]),
    case(["parse", "double", "2e308"], out=["value: inf inf\n", "errno: unchanged\n", "flags: inexact overflow\n"]),
    case(["parse", "double", "1e400"], out=["errno: ERANGE\n"]),
    case(["parse", "double", "-nan"], out=["bits: 0x7FF8000000000000\n", "end offset: 4\n"]),
    case(["parse", "double", "0.1", "--round", "up"], out=["bits: 0x3FB999999999999A\n"]),
    case(["parse", "double", "0.1", "--round", "down"], out=["bits: 0x3FB9999999999999\n"]),
    case(["parse", "long-double", "1e"], out=["function: __ZEB_string_to_long_double\n", "end offset: 2\n"]),
    case(["parse", "float", "0x1p3"], out=["bits: 0x00000000\n", "end offset: 1\n"]),
    case(["parse", "float", "--digits", "000123", "--length", "6", "--exponent", "-2"],
         out=["function: __ZEB_str_to_f\n", 'digits: "000123" (length 6, exponent -2)\n', "bits: 0x3F9D70A4\n",
              "end offset: 6\n"]),
    case(["parse", "double", "--digits", "12x", "--exponent", "0"], out=["value: 0x1.8p+3 12\n", "end offset: 2\n"]),
    # ---- integer formatters ----
    case(["format", "int64", "--", "-123", "3"], out=['bytes: "-1\\x00" (3 written, size 3)\n', "result: 4\n"]),
    case(["format", "uint64", "--variant", "generic", "--counted", "--", "1000000", "16"],
         out=["function: __ZEB_ull_to_str.A\n", 'bytes: "1000000\\x00" (8 written, size 16)\n', "result: 7\n",
              "variant: generic\n"]),
    case(["format", "int32", "-2147483648"], out=['bytes: "-2147483648\\x00" (12 written, size 12)\n']),
    case(["format", "uint32", "--counted", "4294967295", "4"], out=['bytes: "4294" (4 written, size 4)\n',
                                                                    "result: 10\n"]),
    # ---- floating-point formatters ----
    case(["format", "double", "%e", "17", "1e23"],
         out=["function: __ZEB_double_to_string_e\n", 'bytes: "9.99999999999999916e+22\\x00"', "result: 23\n"]),
    case(["format", "double", "%.2f", "0.125"], out=['bytes: "0.12\\x00"']),
    case(["format", "double", "%.2f", "0.125", "--round", "up"], out=['bytes: "0.13\\x00"']),
    case(["format", "float", "%g", "-1", "--", "-0x1p-149"], out=['bytes: "-1.4013e-45\\x00"', "result: 11\n"]),
    case(["format", "double", "%.3e", "-1.5", "--counted", "8"],
         out=["function: __ZEB_d_to_str_e\n", 'bytes: "-1.500e+" (8 written, size 8)\n', "result: 10\n"]),
    case(["format", "long-double", "%e", "3", "0.1"], out=['bytes: "1.000e-01\\x00"']),
    case(["format", "double", "%g", "6", "nan", "0"], out=['bytes: "" (0 written, size 0)\n', "result: 3\n"]),
    # ---- --stdin: one compact line per input line ----
    case(["parse", "int32", "--stdin", "--variant", "generic"], stdin="42\n-7x\n\n99999999999\n",
         out=["42 2 -\n-7 2 -\n0 0 -\n2147483647 11 -\n"]),
    case(["parse", "uint64", "--stdin", "--counted"], stdin="12 3\n", out=["12 2 -\n"]),
    case(["parse", "double", "--stdin"], stdin="2\n2e308\n1e400\n-nan",
         out=["2 1 - -\ninf 5 - inexact,overflow\ninf 5 ERANGE inexact,overflow\nnan 4 - -\n"]),
    case(["parse", "double", "--stdin", "--counted"], stdin="000123 -2\n", out=["1.23 6 - inexact\n"]),
    case(["parse", "float", "--stdin", "--counted"], stdin="123\n", status=1, out=["error\n"],
         err=['line 1: "123" is not DIGITS EXPONENT']),
    case(["format", "double", "%.17g", "--stdin"], stdin="0.1\n1e23\n",
         out=["0.10000000000000001\n9.9999999999999992e+22\n"]),
    case(["format", "int32", "--stdin", "--counted"], stdin="5\nabc\n7\n", status=1, out=["5\nerror\n7\n"],
         err=['line 2: value: "abc" is not a decimal integer']),
    # ---- bad arguments: the argument, the reason, status 2 ----
    case(["format", "int32", "--", "2147483648"], USAGE,
         err=['value: "2147483648" is out of range for int32 (-2147483648 to 2147483647)', "usage: zebconv format"]),
    case(["format", "uint32", "-1"], USAGE, err=['value: "-1" is out of range for uint32']),
    case(["format", "int32", "5", "-1"], USAGE, err=['size: "-1" is out of range (0 to 1048576)']),
    case(["parse", "double", "1", "--round", "sideways"], USAGE,
         err=['--round: "sideways" is not a rounding direction (nearest, up, down, zero)']),
    case(["format", "double", "%g", "6", "1", "--round", "sideways"], USAGE,
         err=['--round: "sideways" is not a rounding direction']),
    case(["parse", "int32", "5", "--count", "abc"], USAGE, err=['--count: "abc" is not a non-negative integer']),
    case(["parse", "int32", "5", "--count", "-1"], USAGE, err=['--count: "-1" is not a non-negative integer']),
    case(["parse", "int32", "5", "--count", "100"], USAGE, err=["--count: 100 is more than the 1 bytes"]),
    case(["parse", "int32", "5", "--variant", "avx"], USAGE,
         err=['--variant: "avx" is not a variant (dispatch, generic, sse4)']),
    case(["format", "int64", "5", "--variant", "avx"], USAGE, err=['--variant: "avx" is not a variant']),
    case(["parse", "oct-int32", "17", "--variant", "generic"], USAGE,
         err=["--variant: oct-int32 has one implementation; only int32 uint32 int64 uint64 have variants"]),
    case(["parse", "double", "1", "--variant", "generic"], USAGE, err=["--variant: double has one implementation"]),
    case(["parse", "int32", "5", "--round", "up"], USAGE, err=["--round applies to the floating-point types only"]),
    case(["parse", "double", "5", "--count", "1"], USAGE, err=["--count belongs to the integer parsers"]),
    case(["parse", "float", "--digits", "12", "--length", "5", "--exponent", "0"], USAGE,
         err=["--length: 5 is more than the 2 characters of --digits"]),
    case(["parse", "float", "--digits", "12"], USAGE, err=["needs both --digits RUN and --exponent E"]),
    case(["parse", "int32", "5", "--count"], USAGE, err=["--count needs a value"]),
    case(["parse", "int32", "5", "--bogus"], USAGE, err=["unknown option --bogus"]),
    case(["parse", "int32"], USAGE, err=["a text is needed (or --stdin)"]),
    case(["parse", "int32", "1", "2"], USAGE, err=['unexpected argument "2"']),
    case(["parse", "int128", "5"], USAGE, err=['parse: "int128" is not a type (int32 uint32 int64 uint64 oct-int32']),
    case(["parse", "--round", "up", "double", "1"], USAGE, err=["a type is needed before the options"]),
    case(["format"], USAGE, err=["a type is needed (int32 uint32 int64 uint64 float double long-double)"]),
    case(["format", "oct-int32", "5"], USAGE, err=["format: oct-int32 has no formatter"]),
    case(["format", "double", "%q", "5"], USAGE, err=['conversion: "%q" is not %g, %e, %f']),
    case(["format", "double", "%g", "x", "5"], USAGE, err=['precision: "x" is not a decimal integer']),
    case(["format", "double", "%g", "6", "1e999"], USAGE, err=['value: "1e999" is out of range for double']),
    case(["format", "double", "%g", "6", "one"], USAGE, err=['value: "one" is not a number for double']),
    case(["format", "double", "%g", "6", "--stdin", "1"], USAGE, err=['unexpected argument "1"']),
    case(["check", "--count", "x"], USAGE, err=['--count: "x" is not a non-negative integer', "usage: zebconv check"]),
    case(["frobnicate"], USAGE, err=['"frobnicate" is not a subcommand (parse, format, check, cpu, help)']),
    case([], USAGE, err=["a subcommand is needed"]),
    case(["help", "frob"], USAGE, err=['help: "frob" is not a subcommand']),
    # ---- help: the command and every subcommand, with examples ----
    case(["-h"], out=["usage: zebconv parse", "usage: zebconv format", "usage: zebconv check", "Examples:"]),
    case(["--help"], out=["usage: zebconv help [SUBCOMMAND]", "Floating-point types: float double long-double"]),
    case(["help"], out=["Integer types: int32 uint32 int64 uint64 oct-int32"]),
    case(["help", "parse"], out=["usage: zebconv parse INTEGER-TYPE", "--stdin", "Examples:"]),
    case(["parse", "--help"], out=["usage: zebconv parse INTEGER-TYPE", "Examples:"]),
    case(["parse", "int64", "-h"], out=["usage: zebconv parse INTEGER-TYPE"]),
    case(["help", "format"], out=["zebconv format FLOAT-TYPE", "%.Pg", "Examples:"]),
    case(["format", "-h"], out=["usage: zebconv format INTEGER-TYPE"]),
    case(["help", "check"], out=["usage: zebconv check [--count N] [--seed S]", "four rounding", "Examples:"]),
    case(["check", "--help"], out=["usage: zebconv check"]),
    case(["help", "cpu"], out=["usage: zebconv cpu", "Example:"]),
    case(["cpu"], out=["feature word: 0x", "dispatch: "]),
    case(["cpu", "extra"], USAGE, err=['unexpected argument "extra"']),
]


def finds_faults(exe, library):
    p = subprocess.run([exe, "check", "--count", "100"], capture_output=True, env=preloaded(library))
    out = p.stdout.decode(errors="replace")
    missing = [w for w in WRONG if f"DIFFERENCE: {w}" not in out]
    print(out)
    if p.returncode != 1 or missing or "FAILED:" not in out:
        print(f"FAIL: exit status {p.returncode} (expected 1), not reported: {missing}")
        return 1
    return 0

# With a feature word without the SSE4.2 bits.
GENERIC = [
    case(["cpu"], out=["feature word: 0x0000000000000001\n", "dispatch: generic\n"]),
    case(["parse", "int64", "99999999999999999999"], out=["errno: unchanged\n", "variant: generic (through"]),
    case(["parse", "int64", "1", "--variant", "sse4"], 1, err=["cannot run the SSE4.2 variant"]),
    case(["format", "uint64", "1", "--variant", "sse4"], 1, err=["cannot run the SSE4.2 variant"]),
    case(["format", "uint64", "--counted", "1000000", "16"], out=['bytes: "1000000\\x00" (8 written, size 16)\n']),
    case(["check", "--count", "100"], out=["dispatch: generic\n", "integer parsers       32 functions",
                                           "integer formatters    16 functions", "passed: no undocumented difference"]),
]


def preloaded(library):
    return dict(os.environ, LD_PRELOAD=library,
                ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0:" + os.environ.get("ASAN_OPTIONS", ""))


def run_cases(exe, cases, only="", env=None):
    failed = 0
    for c in cases:
        name = " ".join(c["args"])
        if only not in name:
            continue
        p = subprocess.run([exe] + c["args"], input=(c["stdin"] or "").encode(), capture_output=True, env=env)
        out, err = p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")
        problems = []
        if p.returncode != c["status"]:
            problems.append(f"exit status {p.returncode}, expected {c['status']}")
        problems += [f"stdout lacks {f!r}" for f in c["out"] if f not in out]
        problems += [f"stderr lacks {f!r}" for f in c["err"] if f not in err]
        if problems:
            failed += 1
            print(f"FAIL zebconv {name}")
            for m in problems:
                print(f"     {m}")
            print("     stdout: " + out.replace("\n", "\n             "))
            print("     stderr: " + err.replace("\n", "\n             "))
    print(f"{len(cases)} cases, {failed} failed")
    return 1 if failed else 0


def main():
    exe = sys.argv[1]
    if len(sys.argv) > 3 and sys.argv[2] == "--faults":
        return finds_faults(exe, sys.argv[3])
    if len(sys.argv) > 3 and sys.argv[2] == "--generic":
        return run_cases(exe, GENERIC, env=preloaded(sys.argv[3]))
    return run_cases(exe, CASES, sys.argv[2] if len(sys.argv) > 2 else "")


if __name__ == "__main__":
    sys.exit(main())
