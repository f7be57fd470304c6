/* The maximum-length macros in strict C: static assertions, array bounds
 * and case labels all need integer constant expressions. */
#include <float.h>

#include "zebconv.h"

_Static_assert(ZEBCONV_INT32_MAX_CHARS == sizeof "-2147483648" - 1, "int32");
_Static_assert(ZEBCONV_UINT64_BUFFER_SIZE == sizeof "18446744073709551615", "uint64");
_Static_assert(ZEBCONV_DOUBLE_F_MAX_CHARS(6) == 317, "%.6f of -DBL_MAX");
_Static_assert(ZEBCONV_DOUBLE_F_MAX_CHARS(-1) == 317, "negative precision counts as 6");
_Static_assert(ZEBCONV_LONG_DOUBLE_F_MAX_CHARS(6) == 4941, "%.6Lf of -LDBL_MAX");
_Static_assert(ZEBCONV_DOUBLE_E_MAX_CHARS(0) == sizeof "-2e+308" - 1, "%.0e has no point");
_Static_assert(ZEBCONV_DOUBLE_G_MAX_CHARS(0) == ZEBCONV_DOUBLE_G_MAX_CHARS(1), "%g precision 0 is 1");
_Static_assert(ZEBCONV_DOUBLE_G_MAX_CHARS(100000) == 767 + 7, "%g capped by the longest expansion");

/* -DBL_MAX through a buffer sized by the macro: the whole text and its NUL. */
int zeb_limits_c_double_f(char *out, double value)
{
    char buffer[ZEBCONV_DOUBLE_F_BUFFER_SIZE(6)];
    int n = __ZEB_double_to_string_f(buffer, sizeof buffer, 6, value);
    int i;
    for (i = 0; i <= n && i < (int)sizeof buffer; ++i)
        out[i] = buffer[i];
    return n;
}

/* Case labels: the macro of each integer width picks its own label. */
int zeb_limits_c_width(int chars)
{
    switch (chars) {
    case ZEBCONV_INT32_MAX_CHARS: return 32;
    case ZEBCONV_UINT32_MAX_CHARS: return 33;
    case ZEBCONV_INT64_MAX_CHARS: return 64;
    default: return 0;
    }
}
