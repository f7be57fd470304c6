/* A C program using the library as a user's program would: one call per
 * family and the version, printed for the consumer test to compare. */
#include <stdio.h>
#include <zebconv.h>

int main(void)
{
    static const char text[] = "  -9223372036854775809 rest";
    char *end;
    long long v = __ZEB_string_to_int64(text, &end);
    printf("zebconv %d.%d.%d (%d)\n", ZEBCONV_VERSION_MAJOR, ZEBCONV_VERSION_MINOR,
           ZEBCONV_VERSION_PATCH, ZEBCONV_VERSION);
    printf("string_to_int64: %lld, end at %d\n", v, (int)(end - text));

    char buf[32];
    int n = __ZEB_int_to_string(buf, sizeof buf, -2147483647 - 1);
    printf("int_to_string: \"%s\" (%d)\n", buf, n);

    double d = __ZEB_string_to_double("  -1.5e3", &end);
    n = __ZEB_double_to_string_e(buf, sizeof buf, 3, d);
    printf("double_to_string_e: \"%s\" (%d)\n", buf, n);
    return 0;
}
