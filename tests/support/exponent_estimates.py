"""The multiply-shift exponent estimates of src/frame/exponent_estimates.h,
for the Python table checks: the multipliers, shifts and domain bounds are
read from the header itself, so a check tests the estimate the library
compiles rather than a copy of its constants.

    import exponent_estimates as est
    est.floor_log2_pow10(e)       # as the C++ function, Python ints
"""
import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "frame", "exponent_estimates.h")


def _read():
    text = open(HEADER).read()
    bounds = {name: int(v) for name, v in re.findall(r"constexpr std::int32_t (\w+)_bound = (\d+);", text)}
    forms = {}
    for name, body in re.findall(r"constexpr std::int32_t (\w+)\(std::int32_t e\)\n\{(.*?)\n\}", text, re.S):
        ret = re.search(r"return (.*);", body).group(1)
        m = re.fullmatch(r"\(e \* (\d+)\) >> (\d+)", ret) or re.fullmatch(
            r"static_cast<std::int32_t>\(\(static_cast<std::int64_t>\(e\) \* (\d+)\) >> (\d+)\)(?: \+ e)?", ret)
        if not m:
            raise ValueError("unrecognised estimate %s: %s" % (name, ret))
        forms[name] = (int(m.group(1)), int(m.group(2)), ret.endswith("+ e"))
    return forms, bounds


_FORMS, BOUNDS = _read()


def _estimate(name):
    multiplier, shift, plus_e = _FORMS[name]

    def f(e):
        if not -BOUNDS[name] <= e <= BOUNDS[name]:
            raise ValueError("%s(%d) outside its domain" % (name, e))
        return ((e * multiplier) >> shift) + (e if plus_e else 0)  # Python >> is a floor

    f.__name__ = name
    return f


floor_log10_pow2 = _estimate("floor_log10_pow2")
floor_log10_pow2_wide = _estimate("floor_log10_pow2_wide")
floor_log2_pow10 = _estimate("floor_log2_pow10")
floor_log2_pow10_wide = _estimate("floor_log2_pow10_wide")
