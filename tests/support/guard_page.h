// Buffers that end right before an inaccessible page, so that any read or
// write one byte past the end faults.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace zebtest {

class guarded_buffer {
  public:
    // Room for up to `capacity` bytes that end at a PROT_NONE page.
    explicit guarded_buffer(size_t capacity = 4096)
    {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t data_pages = (capacity + page_ - 1) / page_;
        total_ = (data_pages + 1) * page_;
        void *p = mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            std::abort();
        base_ = static_cast<char *>(p);
        guard_ = base_ + data_pages * page_;
        if (mprotect(guard_, page_, PROT_NONE) != 0)
            std::abort();
    }
    guarded_buffer(const guarded_buffer &) = delete;
    guarded_buffer &operator=(const guarded_buffer &) = delete;
    ~guarded_buffer() { munmap(base_, total_); }

    // Pointer p such that p[0..n-1] is accessible and p[n] is on the guard page.
    char *tail(size_t n) { return guard_ - n; }

    // Copies bytes so that they end exactly at the guard page.
    const char *place(const void *bytes, size_t n)
    {
        char *p = tail(n);
        std::memcpy(p, bytes, n);
        return p;
    }
    // Places a C string with its NUL as the last readable byte.
    const char *place_cstr(const char *s) { return place(s, std::strlen(s) + 1); }

  private:
    size_t page_ = 0, total_ = 0;
    char *base_ = nullptr;
    char *guard_ = nullptr;
};

} // namespace zebtest
