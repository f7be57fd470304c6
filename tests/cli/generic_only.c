/* Preloaded in front of libmorvalc.so.5: a feature word that is
 * initialised but lacks the SSE4.2 bits, as on a processor without them, so
 * that the dispatchers run the generic variants and the command must refuse
 * --variant sse4. */
unsigned long long __morva_cpu_feature_indicator = 0x1;

void __morva_cpu_features_init(void)
{
}
