/* Runtime support shared by zebconv: the processor-feature word, its
 * initialiser and 64-bit unsigned division for 32-bit x86. */
#ifndef MORVALC_H
#define MORVALC_H

#ifdef __cplusplus
extern "C" {
#endif

/* Bit 0: initialised. All bits of MORVA_FEATURES_SSE42_PATH: the processor
 * runs SSE2, SSSE3, SSE4.1 and SSE4.2. Only the low 32 bits carry meaning;
 * the high word stays 0. Starts at 0 (uninitialised). */
#define MORVA_FEATURE_INITIALISED 0x1u
#define MORVA_FEATURES_SSE42_PATH 0x17FFu

extern unsigned long long __morva_cpu_feature_indicator;

/* Identifies the processor and stores the word. Idempotent, and safe to run
 * in several threads at once: every run stores the same value. */
void __morva_cpu_features_init(void);

/* Quotient of two 64-bit unsigned numbers (the divisor must not be 0). */
unsigned long long __udivdi3(unsigned long long n, unsigned long long d);

#ifdef __cplusplus
}
#endif

#endif
