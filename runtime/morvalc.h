/* Runtime support shared by zebconv: the processor-feature word, its
 * initialiser and 64-bit unsigned division for 32-bit x86.
 *
 * The two feature masks are plain numbers without a suffix so that the
 * assembly units (src/frame/dispatch.inc) read them through the C
 * preprocessor as well; there they are the only part of this header that
 * is seen. */
#pragma once

/* Bit 0: initialised. All bits of MORVA_FEATURES_SSE42_PATH: the processor
 * runs SSE2, SSSE3, SSE4.1 and SSE4.2, and the dispatchers select the SSE4.2
 * variants. Only the low 32 bits carry meaning; the high word stays 0.
 * Starts at 0 (uninitialised). */
#define MORVA_FEATURE_INITIALISED 0x1
#define MORVA_FEATURES_SSE42_PATH 0x17FF

#ifndef __ASSEMBLER__

#ifdef __cplusplus
extern "C" {
#endif

extern unsigned long long __morva_cpu_feature_indicator;

/* Identifies the processor and stores the word. Idempotent, and safe to run
 * in several threads at once: every run stores the same value. */
void __morva_cpu_features_init(void);

/* Quotient of two 64-bit unsigned numbers (the divisor must not be 0). */
unsigned long long __udivdi3(unsigned long long n, unsigned long long d);

/* The dispatch rule: a word selects the SSE4.2 variants when its low 32
 * bits have every bit of MORVA_FEATURES_SSE42_PATH set (whatever the other
 * bits say), otherwise the generic variants once bit 0 is set. */
static inline int morva_selects_sse42_path(unsigned long long word)
{
    return ((unsigned)word & MORVA_FEATURES_SSE42_PATH) == MORVA_FEATURES_SSE42_PATH;
}

#ifdef __cplusplus
}
#endif

#endif /* __ASSEMBLER__ */
