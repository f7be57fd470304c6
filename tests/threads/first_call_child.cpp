// A fresh process whose feature word is still 0: sixteen threads wait at a
// barrier and then each makes its first call to a different dispatcher, so
// that several may run the initialiser at once. Exits 0 when every result is
// right and the word ends as the initialiser leaves it; prints the word.
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "morvalc.h"
#include "zebconv.h"

namespace {

// Its count must equal the number of threads main creates: with fewer threads, those already
// waiting would never be released.
pthread_barrier_t start;
// Each thread writes only its own element and main reads the array after joining them all, so no
// lock is needed.
bool ok[16];

// The 'z' fill exposes stray writes. For "42", n must be 2 and buffer[2] the terminator; when
// counted is false, buffer[3] must still be 'z' as well.
bool formats(int (*f)(char *, size_t, long long), long long v, const char *want, bool counted)
{
    char buffer[32];
    std::memset(buffer, 'z', sizeof buffer);
    int n = f(buffer, sizeof buffer, v);
    size_t len = std::strlen(want);
    return n == static_cast<int>(len) && std::memcmp(buffer, want, len) == 0 && buffer[len] == '\0' &&
           (counted || buffer[len + 1] == 'z');
}

// Gives formatters with different value types the one signature that formats takes; the cast
// narrows v to the formatter's own type before the call.
template <auto F, class T>
int as_long_long(char *b, size_t n, long long v)
{
    return F(b, n, static_cast<T>(v));
}

bool first_call(int which)
{
    char *end = nullptr;
    // The minus sign is at index 1, the ten digits at 2 to 11 and the x at 12, so a parse of the
    // whole number ends at text + 12.
    const char text[] = " -9876543210x";
    switch (which) {
    case 0: return __ZEB_string_to_uint(text, &end) == 4294967295u && end == text + 12;
    case 1: return __ZEB_string_to_uint64(text, &end) == 0ULL - 9876543210ULL && end == text + 12;
    case 2: return __ZEB_string_to_int(text, &end) == -2147483647 - 1 && end == text + 12;
    case 3: return __ZEB_string_to_int64(text, &end) == -9876543210LL && end == text + 12;
    // Six characters from text + 1 are "-98765", so the length stops the parse at text + 7, before
    // the digits run out.
    case 4: return __ZEB_str_to_u(text + 1, 6, &end) == 0u - 98765u && end == text + 7;
    case 5: return __ZEB_str_to_ull(text + 1, 11, &end) == 0ULL - 9876543210ULL && end == text + 12;
    case 6: return __ZEB_str_to_i(text + 1, 11, &end) == -2147483647 - 1 && end == text + 12;
    // The length of 12 takes in the x, so here the parse must stop at a non-digit and not at the
    // length.
    case 7: return __ZEB_str_to_ll(text + 1, 12, &end) == -9876543210LL && end == text + 12;
    case 8: return formats(as_long_long<__ZEB_int_to_string, int>, -123456, "-123456", false);
    case 9: return formats(as_long_long<__ZEB_uint_to_string, unsigned>, 4000000000LL, "4000000000", false);
    case 10: return formats(as_long_long<__ZEB_int64_to_string, long long>, -1234567890123LL, "-1234567890123", false);
    case 11: return formats(as_long_long<__ZEB_uint64_to_string, unsigned long long>, 1000000, "1000000", false);
    case 12: return formats(as_long_long<__ZEB_i_to_str, int>, 42, "42", true);
    case 13: return formats(as_long_long<__ZEB_u_to_str, unsigned>, 3000000000LL, "3000000000", true);
    case 14: return formats(as_long_long<__ZEB_ll_to_str, long long>, -9000000000000000000LL, "-9000000000000000000", true);
    default: return formats(as_long_long<__ZEB_ull_to_str, unsigned long long>, 99999999999LL, "99999999999", true);
    }
}

void *thread_main(void *arg)
{
    int which = static_cast<int>(reinterpret_cast<intptr_t>(arg));
    pthread_barrier_wait(&start);
    ok[which] = first_call(which);
    return nullptr;
}

} // namespace

int main()
{
    // With the word already set, the threads would no longer race to initialise it, so the run
    // ends with its own status, 3.
    if (__morva_cpu_feature_indicator != 0) {
        std::printf("feature word already %#llx at start\n", __morva_cpu_feature_indicator);
        return 3;
    }
    pthread_t threads[16];
    pthread_barrier_init(&start, nullptr, 16);
    for (int i = 0; i < 16; ++i)
        if (pthread_create(&threads[i], nullptr, thread_main, reinterpret_cast<void *>(static_cast<intptr_t>(i))) != 0)
            return 4;
    // The joins must come before ok and the feature word are read, since the threads may still be
    // writing both.
    for (pthread_t t : threads)
        pthread_join(t, nullptr);
    // Keeps the word the threads left, then clears it and runs the initialiser alone, so that both
    // results start from 0 and can be compared.
    unsigned long long word = __morva_cpu_feature_indicator;
    __morva_cpu_feature_indicator = 0;
    __morva_cpu_features_init();
    bool same = word == __morva_cpu_feature_indicator;
    std::printf("word %#llx\n", word);
    for (int i = 0; i < 16; ++i)
        if (!ok[i]) {
            std::printf("call %d gave a wrong result\n", i);
            return 1;
        }
    return same ? 0 : 2;
}
