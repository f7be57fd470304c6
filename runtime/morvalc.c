/* Runtime support library libmorvalc.so.5. */
#include "morvalc.h"

#include <stdint.h>

#define MORVA_API __attribute__((visibility("default")))

MORVA_API unsigned long long __morva_cpu_feature_indicator = 0;

static void cpuid(uint32_t leaf, uint32_t *a, uint32_t *b, uint32_t *c, uint32_t *d)
{
    /* ebx may hold the GOT pointer in PIC code: save it around cpuid. */
    __asm__ volatile("xchgl %%ebx, %1\n\tcpuid\n\txchgl %%ebx, %1"
                     : "=a"(*a), "=&r"(*b), "=c"(*c), "=d"(*d)
                     : "0"(leaf), "2"(0u));
}

static int has_cpuid(void)
{
    /* cpuid exists when bit 21 of EFLAGS can be toggled. */
    uint32_t before, after;
    __asm__ volatile("pushfl\n\t"
                     "pushfl\n\t"
                     "popl %0\n\t"
                     "movl %0, %1\n\t"
                     "xorl $0x200000, %1\n\t"
                     "pushl %1\n\t"
                     "popfl\n\t"
                     "pushfl\n\t"
                     "popl %1\n\t"
                     "popfl"
                     : "=&r"(before), "=&r"(after));
    return ((before ^ after) & 0x200000u) != 0;
}

static uint32_t feature_word(void)
{
    uint32_t word = MORVA_FEATURE_INITIALISED;
    uint32_t a, b, c, d;
    if (!has_cpuid())
        return word;
    cpuid(0, &a, &b, &c, &d);
    if (a < 1)
        return word;
    cpuid(1, &a, &b, &c, &d);
    int sse2 = (d >> 26) & 1;
    int ssse3 = (c >> 9) & 1;
    int sse41 = (c >> 19) & 1;
    int sse42 = (c >> 20) & 1;
    if (sse2 && ssse3 && sse41 && sse42)
        word |= MORVA_FEATURES_SSE42_PATH;
    return word;
}

MORVA_API void __morva_cpu_features_init(void)
{
    /* Every caller computes the same value, so concurrent runs may store in
     * any order. The high word is written first and stays 0; readers look at
     * the low word only, which is written last with a single store. */
    uint32_t word = feature_word();
    uint32_t *halves = (uint32_t *)&__morva_cpu_feature_indicator;
    __atomic_store_n(&halves[1], 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&halves[0], word, __ATOMIC_RELEASE);
}

/* 64 / 32 -> 32 with one divl; requires hi < d so the quotient fits. */
static inline uint32_t divlu(uint32_t hi, uint32_t lo, uint32_t d, uint32_t *rem)
{
    uint32_t q, r;
    __asm__("divl %4" : "=a"(q), "=d"(r) : "0"(lo), "1"(hi), "rm"(d));
    *rem = r;
    return q;
}

MORVA_API unsigned long long __udivdi3(unsigned long long n, unsigned long long d)
{
    uint32_t dh = (uint32_t)(d >> 32), dl = (uint32_t)d;
    uint32_t nh = (uint32_t)(n >> 32), nl = (uint32_t)n;
    uint32_t r;
    if (dh == 0) {
        /* Schoolbook division by a one-word divisor: high word first, then
         * the remainder with the low word (remainder < dl keeps divl exact). */
        uint32_t qh = 0;
        if (nh >= dl) {
            qh = nh / dl;
            nh -= qh * dl;
        }
        uint32_t ql = divlu(nh, nl, dl, &r);
        return ((unsigned long long)qh << 32) | ql;
    }
    /* Two-word divisor: the quotient fits in 32 bits. Divide n/2 by the top
     * 32 bits of the normalised divisor; the estimate, scaled back, is the
     * true quotient or one above it (Hacker's Delight, divdu). */
    int s = __builtin_clz(dh);
    uint32_t v1 = (uint32_t)((d << s) >> 32);
    unsigned long long n1 = n >> 1;
    uint32_t q1 = divlu((uint32_t)(n1 >> 32), (uint32_t)n1, v1, &r);
    unsigned long long q0 = ((unsigned long long)q1 << s) >> 31;
    if (q0 != 0)
        q0--;
    if (n - q0 * d >= d)
        q0++;
    return q0;
}
