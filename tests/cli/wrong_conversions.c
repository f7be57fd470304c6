/* Preloaded in front of libzebconv.so to show that `zebconv check` finds a
 * fault in each family: three entry points that are wrong in ways the
 * library never documents. */
#include <fenv.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* One too many for every value from 1000 on. */
int __ZEB_uint_to_string(char *buffer, size_t size, unsigned int value)
{
    return snprintf(buffer, size, "%u", value >= 1000 ? value + 1 : value);
}

/* Two units in the last place above the correctly rounded value. */
double __ZEB_string_to_double(const char *text, char **end)
{
    double v = strtod(text, end);
    return isfinite(v) && v != 0 ? nextafter(nextafter(v, INFINITY), INFINITY) : v;
}

/* Saturation is not noticed: the value wraps. */
long long __ZEB_hex_string_to_int64(const char *text, char **end)
{
    return (long long)strtoull(text, end, 16);
}

/* %e always rounded to nearest. */
int __ZEB_d_to_str_e(char *buffer, size_t size, int precision, double value)
{
    int n = snprintf(NULL, 0, "%.*e", precision, value);
    char text[512];
    if (n >= (int)sizeof text)
        return n;
    int mode = fegetround();
    fesetround(FE_TONEAREST);
    snprintf(text, sizeof text, "%.*e", precision, value);
    fesetround(mode);
    for (size_t i = 0; i < size && i <= (size_t)n; ++i)
        buffer[i] = text[i];
    return n;
}
