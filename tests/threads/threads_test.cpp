// Every family at once from sixteen threads, each in its own rounding
// direction and some in a locale of their own (uselocale): every result must
// equal the one computed beforehand on a single thread in the same direction
// and locale. And the first dispatched calls of a fresh process, made by
// sixteen threads at once, are safe and consistent.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/all_functions.h"
#include "support/rounding.h"

#ifndef THREAD_SECONDS
// Sets the shared deadline of the worker threads; the build can define another value.
#define THREAD_SECONDS 2
#endif
#ifndef FRESH_PROCESSES
// Used unless the environment variable ZEB_FRESH_PROCESSES gives a count at run time.
#define FRESH_PROCESSES 200
#endif

extern char **environ;

namespace {

using namespace zebtest;

// One call whose whole observable outcome (result, end, bytes, errno)
// becomes a string.
using job = std::function<std::string()>;

std::string hex(unsigned long long v)
{
    char s[24];
    std::snprintf(s, sizeof s, "%llx", v);
    return s;
}

// Copies the ten bytes that hold an x87 extended value and leaves out the padding, whose content
// is unspecified. Comparing bits also tells -0 from 0 and one NaN from another, which == would
// not.
std::string float_bits(long double v)
{
    unsigned char bytes[10];
    std::memcpy(bytes, &v, 10);
    return std::string(reinterpret_cast<char *>(bytes), 10);
}

// The order of the list matters, because results are matched to jobs by index. The jobs outlive
// this function, so they capture by value, and the text pointers they copy refer to string
// literals.
std::vector<job> all_jobs()
{
    std::vector<job> jobs;
    // Includes values just out of range, such as 2^64 and one below the smallest signed 64-bit
    // number. The space after \xA0 also ends the hex escape, which would otherwise swallow the 5.
    static const char *const int_texts[] = {"  -123x", "18446744073709551616", "\t+7fffffff", "0777",
                                            "-9223372036854775809", "\xA0 5", "1f", "\v-0", "4294967295 "};
    for (const int_parser &p : integer_parsers())
        for (const char *text : int_texts) {
            jobs.push_back([p, text] {
                int_outcome t = run_terminated(p, text);
                int_outcome c = run_counted(p, text, std::strlen(text));
                return hex(t.value) + "/" + std::to_string(t.end) + "/" + std::to_string(t.error) + " " +
                       hex(c.value) + "/" + std::to_string(c.end) + "/" + std::to_string(c.error);
            });
        }
    static const unsigned long long int_values[] = {0, ~0ULL, 0x80000000ULL, 1234567, 0x8000000000000000ULL,
                                                    1000000, 99999999999999ULL};
    for (const int_formatter &f : integer_formatters())
        for (unsigned long long v : int_values)
            for (size_t size : {size_t{0}, size_t{5}, size_t{32}})
                jobs.push_back([f, v, size] {
                    // The whole buffer goes into the result, so bytes past the terminator or past
                    // size are compared too. The fill gives untouched bytes a known value.
                    char buffer[32];
                    std::memset(buffer, '#', sizeof buffer);
                    int n = f.fn(buffer, size, v);
                    return std::to_string(n) + std::string(buffer, sizeof buffer);
                });

    // "1,5" depends on the decimal separator of the locale, and "iNfInItY" on how it folds the
    // letter i, which Turkish treats differently.
    static const char *const float_texts[] = {
        "  -1.5e3", "0.1",      "1e-320", "3.4028235e38",   "INF", "Infinity", "nan(0x5)", "1,5",
        "\xA0 2.5", "2.2250738585072011e-308", "123456789012345678901234567890e-5", "-0x1p3", "iNfInItY"};
    for (const float_parser &p : float_parsers) {
        for (const char *text : float_texts)
            jobs.push_back([p, text] {
                char *end = nullptr;
                // Cleared first, because a successful call may leave errno alone and a value from
                // an earlier job would then show up in this result.
                errno = 0;
                long double v = p.terminated(text, &end);
                return float_bits(v) + std::to_string(end - text) + "/" + std::to_string(errno);
            });
        for (int exponent : {-30, 5, -330, 300})
            jobs.push_back([p, exponent] {
                // There are 24 digits and an x, so the length of 25 passed below includes one
                // character that is not a digit.
                static const char digits[] = "123456789012345678901234x";
                char *end = nullptr;
                errno = 0;
                long double v = p.counted(digits, 25, exponent, &end);
                return float_bits(v) + std::to_string(end - digits) + "/" + std::to_string(errno);
            });
    }

    // 0.1 has no exact binary form, and 2.5 at precision 0 lies halfway between two results, so
    // the rounding direction can show in the output.
    const long double float_values[] = {0.1L,   -1.5L,   1e300L,   5e-324L,  123456.789L, 2.5L,
                                        FLT_MAX, HUGE_VALL, -0.0L, 0.125L, 999999.5L, 1e-5L};
    for (const float_formatter &f : float_formatters)
        for (long double v : float_values)
            for (int precision : {-1, 0, 3, 6, 17, 25})
                for (size_t size : {size_t{5}, size_t{64}})
                    jobs.push_back([f, v, precision, size] {
                        char buffer[64];
                        std::memset(buffer, '#', sizeof buffer);
                        int n = f.fn(buffer, size, precision, v);
                        return std::to_string(n) + std::string(buffer, sizeof buffer);
                    });
    return jobs;
}

// Keeps the order of jobs, so element j of the result belongs to job j.
std::vector<std::string> run_all(const std::vector<job> &jobs)
{
    std::vector<std::string> out;
    out.reserve(jobs.size());
    for (const job &j : jobs)
        out.push_back(j());
    return out;
}

// The C locale and those the set-up could build (see CMakeLists.txt).
struct test_locale {
    std::string name;
    // Either LC_GLOBAL_LOCALE or an object from newlocale, which the test must free.
    locale_t handle;
};

std::vector<test_locale> test_locales()
{
    // The C entry has to stay first: the test's loops start at 1, both to compare other locales
    // with it and to avoid passing LC_GLOBAL_LOCALE to freelocale.
    std::vector<test_locale> out{{"C", LC_GLOBAL_LOCALE}};
    for (const char *name : {"de_DE.UTF-8", "tr_TR.UTF-8", "tr_TR.ISO-8859-9"}) {
        // With a null base, the categories outside the mask come from the C locale. A null result
        // means the locale could not be loaded, and the list then simply gets shorter.
        locale_t l = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
        if (l)
            out.push_back({name, l});
        else
            std::printf("locale %s unavailable (LOCPATH=%s): its threads run in C\n", name,
                        std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "unset");
    }
    return out;
}

// The outcome of every job per rounding direction and locale, on this thread.
std::vector<std::vector<std::vector<std::string>>> single_threaded(const std::vector<job> &jobs,
                                                                   const std::vector<test_locale> &locales)
{
    // Indexed by rounding mode, then locale, then job.
    std::vector<std::vector<std::vector<std::string>>> out(std::size(rounding_modes));
    for (size_t m = 0; m < std::size(rounding_modes); ++m)
        for (const test_locale &l : locales) {
            scoped_rounding in(rounding_modes[m].mode);
            // uselocale changes the calling thread only and returns the previous setting, which is
            // put back before the next locale is tried.
            locale_t saved = uselocale(l.handle);
            out[m].push_back(run_all(jobs));
            uselocale(saved);
        }
    return out;
}

// Computes the expected results first, then lets the threads repeat the same jobs against them.
// The jobs and expectations are shared read-only; the threads write only to the atomics and to
// their own slot of first_mismatch.
TEST(Threads, SixteenThreadsAgreeWithOneInEveryDirectionAndLocale)
{
    const std::vector<job> jobs = all_jobs();
    const std::vector<test_locale> locales = test_locales();
    const auto expected = single_threaded(jobs, locales);
    // The directions and locales must matter, or the test would prove little.
    EXPECT_NE(expected[0][0], expected[1][0]);
    for (size_t l = 1; l < locales.size(); ++l)
        EXPECT_NE(expected[0][0], expected[0][l]) << locales[l].name;

    constexpr int thread_count = 16;
    std::atomic<bool> go{false};
    std::atomic<long> rounds{0}, mismatches{0};
    // One slot per thread avoids a lock; the slots are read only after the joins.
    std::vector<std::string> first_mismatch(thread_count);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(THREAD_SECONDS);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t)
        threads.emplace_back([&, t] {
            // Modes vary fastest. With four modes and four locales, thread 6 gets mode 2 and
            // locale 1, and the sixteen threads cover each pair once.
            const size_t m = t % std::size(rounding_modes);
            const size_t l = (t / std::size(rounding_modes)) % locales.size();
            // The rounding direction and the uselocale setting both belong to the thread, so each
            // must be set here, inside it, before any job runs.
            std::fesetround(rounding_modes[m].mode);
            uselocale(locales[l].handle);
            const std::vector<std::string> &want = expected[m][l];
            // Holds early threads back until all have been created, so that their work overlaps.
            while (!go.load())
                std::this_thread::yield();
            // The deadline is tested after a round, so each thread completes at least one even if
            // starting up took longer than the time allowed.
            do {
                for (size_t j = 0; j < jobs.size(); ++j)
                    if (jobs[j]() != want[j] && mismatches.fetch_add(1) >= 0 && first_mismatch[t].empty())
                        first_mismatch[t] = "job " + std::to_string(j) + " in " + rounding_modes[m].name + ", " +
                                            locales[l].name;
                rounds.fetch_add(1);
            } while (std::chrono::steady_clock::now() < deadline);
            // Detaches the thread from its locale object, which must not be in use when it is
            // freed below.
            uselocale(LC_GLOBAL_LOCALE);
        });
    go = true;
    for (auto &th : threads)
        th.join();
    std::printf("%d threads, %zu calls a round, %ld rounds, %ld mismatches\n", thread_count, jobs.size(),
                rounds.load(), mismatches.load());
    EXPECT_EQ(mismatches.load(), 0);
    for (int t = 0; t < thread_count; ++t)
        EXPECT_TRUE(first_mismatch[t].empty()) << "thread " << t << ": " << first_mismatch[t];
    for (size_t l = 1; l < locales.size(); ++l)
        freelocale(locales[l].handle);
}

// The child program runs sixteen first calls behind a barrier; each run is a
// fresh process, so its feature word starts at 0.
TEST(Threads, FirstDispatchedCallsOfAFreshProcess)
{
    int processes = FRESH_PROCESSES;
    if (const char *n = std::getenv("ZEB_FRESH_PROCESSES"))
        processes = std::atoi(n);
    std::string first_word;
    int failures = 0;
    // Limits how many children and open pipes exist at once. A count of 20 runs as 8, 8 and 4.
    constexpr int batch = 8;
    for (int done = 0; done < processes; done += batch) {
        struct child {
            pid_t pid;
            // Read end of the pipe that carries the child's standard output; the parent closes it
            // after reading to the end.
            int out;
        };
        std::vector<child> children;
        for (int i = done; i < std::min(processes, done + batch); ++i) {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // Makes the write end the child's standard output, so its printf text reaches the
            // parent.
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
            char *argv[] = {const_cast<char *>(FIRST_CALL_CHILD), nullptr};
            pid_t pid;
            ASSERT_EQ(posix_spawn(&pid, FIRST_CALL_CHILD, &actions, nullptr, argv, environ), 0);
            posix_spawn_file_actions_destroy(&actions);
            // The parent must drop its copy of the write end, or the read loop below would never
            // see end of file. Doing it before the next spawn also keeps later children from
            // inheriting it.
            close(fds[1]);
            children.push_back({pid, fds[0]});
        }
        for (const child &c : children) {
            std::string out;
            char chunk[256];
            // Output may arrive in pieces, so reading goes on until end of file. It comes before
            // waitpid so that a child cannot block on a full pipe while the parent waits for it.
            for (ssize_t n; (n = read(c.out, chunk, sizeof chunk)) > 0;)
                out.append(chunk, static_cast<size_t>(n));
            close(c.out);
            int status = 0;
            // Collects the exit status and releases the finished process; a child ended by a
            // signal fails the WIFEXITED test.
            waitpid(c.pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                ++failures;
                ADD_FAILURE() << "child status " << status << ": " << out;
            }
            // The first output that is not empty becomes the reference for all later children.
            if (first_word.empty())
                first_word = out;
            EXPECT_EQ(out, first_word) << "every process ends with the same word";
        }
    }
    // The format needs no newline, as the child's own output line ends with one.
    std::printf("%d fresh processes, %s", processes, first_word.c_str());
    EXPECT_EQ(failures, 0);
}

} // namespace
