#include <stdio.h>
#include <zebconv.h>

int main(void)
{
    const char *text = "  -1.5e3 apples";
    char *end;
    double d = __ZEB_string_to_double(text, &end);   /* -1500, end at " apples" */

    /* Sized by the published maximum: never truncated. */
    char buf[ZEBCONV_DOUBLE_E_BUFFER_SIZE(3)];
    int n = __ZEB_double_to_string_e(buf, sizeof buf, 3, d);
    printf("%s (%d characters), then \"%s\"\n", buf, n, end);   /* -1.500e+03 (10 characters), then " apples" */

    /* Out of range: saturated, and the whole numeral consumed. */
    long long big = __ZEB_string_to_int64("99999999999999999999x", &end);
    char digits[ZEBCONV_INT64_BUFFER_SIZE];
    __ZEB_int64_to_string(digits, sizeof digits, big);
    printf("%s, then \"%s\"\n", digits, end);                   /* 9223372036854775807, then "x" */

    /* Counted forms: no NUL needed on input; the result is the full length. */
    unsigned int u = __ZEB_str_to_u("4096 bytes", 4, &end);      /* 4096 */
    char small[3];
    n = __ZEB_u_to_str(small, sizeof small, u);                 /* "409", no NUL; 4 */
    printf("%u -> \"%.3s\" of %d\n", u, small, n);
    return 0;
}
