// Prints how long each parser takes on one run of digits of 1 MB, 100 MB
// and 1 GB (or the sizes in MB given as arguments), to show that the time
// grows linearly with the length. Not a test: timing belongs to no ctest run.
//   hostile_timing [MB ...]
#include <sys/mman.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/all_functions.h"

using namespace zebtest;

namespace {

struct run {
    char *text = nullptr;
    size_t bytes = 0;
};

// Real memory rather than mirrored pages, so that every byte comes from RAM.
run make_run(size_t bytes)
{
    void *p = mmap(nullptr, bytes + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return {};
    char *text = static_cast<char *>(p);
    std::memset(text, '7', bytes); // a digit in every radix
    text[0] = '-';
    text[bytes] = '\0';
    return {text, bytes};
}

template <class F>
double seconds(F &&f)
{
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = s < best ? s : best;
    }
    return best;
}

volatile unsigned long long sink;

} // namespace

int main(int argc, char **argv)
{
    std::vector<size_t> megabytes{1, 100, 1024};
    if (argc > 1) {
        megabytes.clear();
        for (int i = 1; i < argc; ++i)
            megabytes.push_back(std::strtoul(argv[i], nullptr, 10));
    }
    std::vector<run> runs;
    for (size_t mb : megabytes) {
        runs.push_back(make_run(mb << 20));
        if (!runs.back().text)
            std::fprintf(stderr, "no memory for %zu MB\n", mb);
    }

    struct row {
        std::string name;
        std::vector<double> s;
    };
    std::vector<row> rows;
    auto measure = [&](std::string name, auto call) {
        row r{name, {}};
        for (const run &t : runs)
            r.s.push_back(t.text ? seconds([&] { call(t); }) : -1);
        rows.push_back(r);
    };
    for (const int_parser &p : integer_parsers()) {
        measure(std::string(p.name) + " terminated", [&](const run &t) {
            char *end;
            sink = p.terminated(t.text, &end);
            if (size_t(end - t.text) != t.bytes)
                std::abort();
        });
        measure(std::string(p.name) + " counted", [&](const run &t) {
            char *end;
            sink = p.counted(t.text, t.bytes, &end);
            // The SSE4.2 code takes a remaining count of 2^31 or more as no input.
            if (size_t(end - t.text) != t.bytes && end != t.text)
                std::abort();
        });
    }
    for (const float_parser &p : float_parsers) {
        measure(std::string(p.name) + " terminated", [&](const run &t) {
            char *end;
            sink = static_cast<unsigned long long>(p.terminated(t.text, &end) < 0);
            if (size_t(end - t.text) != t.bytes)
                std::abort();
        });
        measure(std::string(p.name) + " counted", [&](const run &t) {
            char *end;
            sink = static_cast<unsigned long long>(p.counted(t.text + 1, int(t.bytes - 1), 0, &end) > 0);
            if (size_t(end - t.text) != t.bytes)
                std::abort();
        });
    }

    std::printf("%-44s", "parser (best of 3, seconds)");
    for (size_t mb : megabytes)
        std::printf(" %10zu MB", mb);
    std::printf("   ns/byte at each size\n");
    for (const row &r : rows) {
        std::printf("%-44s", r.name.c_str());
        for (double s : r.s)
            std::printf(" %13.6f", s);
        std::printf("  ");
        for (size_t i = 0; i < r.s.size(); ++i)
            std::printf(" %6.3f", r.s[i] * 1e9 / double(megabytes[i] << 20));
        std::printf("\n");
    }
}
