/*
 * Renders the results through the report functions and writes each rendering to its own file in
 * one directory; the first failure ends the program with status 1 and leaves the earlier files in
 * place.
 */
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace zeb::bench {
namespace {

void write_file(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "w");
    // fclose is tested too, because buffered text may reach the file only there.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "zebconv_bench: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::exit(1);
    }
}

} // namespace

void write_results(
    const std::string &dir, const std::vector<workload_result> &all, const machine_description &m, const options &o)
{
    std::string header = header_line(m, o);
    // The result is ignored: an existing directory is fine, and any other failure shows when the
    // first file is opened.
    mkdir(dir.c_str(), 0777);
    write_file(dir + "/results.csv", csv(all, m, o));
    write_file(dir + "/summary.md", header + "\n" + legend + "\n" + summary_table(all));
    write_file(dir + "/details.md", header + "\n" + detail_table(all));
}

} // namespace zeb::bench
