// Very long texts that end right before an inaccessible page, at the cost of
// a few pages of memory: the bulk is one chunk of the filler byte mapped
// again and again into consecutive addresses, with private pages at both
// ends for a prefix and a suffix. A 32-bit process can hold runs of more
// than 2^31 characters this way.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace zebtest {

class long_text {
  public:
    // length bytes of `filler`; valid() tells whether the address space was
    // found. The byte after the last one is on a PROT_NONE page.
    long_text(size_t length, char filler) : length_(length)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t end_pages = 2; // private pages at each end
        size_t pages = (length + page - 1) / page;
        if (pages < 2 * end_pages)
            pages = 2 * end_pages;
        total_ = (pages + 1) * page;
        void *region = mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (region == MAP_FAILED)
            return;
        base_ = static_cast<char *>(region);
        char *guard = base_ + pages * page;
        if (!map_private(base_, end_pages * page, filler) ||
            !map_private(guard - end_pages * page, end_pages * page, filler) ||
            !map_mirrors(base_ + end_pages * page, (pages - 2 * end_pages) * page, page, filler))
            return;
        text_ = guard - length;
    }
    long_text(const long_text &) = delete;
    long_text &operator=(const long_text &) = delete;
    ~long_text()
    {
        if (base_)
            munmap(base_, total_);
        if (chunk_fd_ >= 0)
            close(chunk_fd_);
    }

    bool valid() const { return text_ != nullptr; }
    char *text() const { return text_; }
    size_t length() const { return length_; }

    // The first and the last bytes may be rewritten (they lie in private pages).
    void set_prefix(const char *s) { std::memcpy(text_, s, std::strlen(s)); }
    void set_suffix(const char *s)
    {
        size_t n = std::strlen(s) + 1; // with its NUL, which ends the text
        std::memcpy(text_ + length_ - n, s, n);
    }
    // Undoes set_prefix/set_suffix of n bytes.
    void clear_prefix(size_t n, char filler) { std::memset(text_, filler, n); }
    void clear_suffix(size_t n, char filler) { std::memset(text_ + length_ - n, filler, n); }

    static constexpr size_t editable = 4096; // bytes at each end that may be rewritten

  private:
    static bool map_private(char *at, size_t bytes, char filler)
    {
        void *p = mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (p == MAP_FAILED)
            return false;
        std::memset(at, filler, bytes);
        return true;
    }

    bool map_mirrors(char *at, size_t bytes, size_t page, char filler)
    {
        const size_t chunk = 256 * page;
        if (bytes == 0)
            return true;
        chunk_fd_ = memfd_create("long_text", 0);
        if (chunk_fd_ < 0 || ftruncate(chunk_fd_, static_cast<off_t>(chunk)) != 0)
            return false;
        void *first = mmap(nullptr, chunk, PROT_READ | PROT_WRITE, MAP_SHARED, chunk_fd_, 0);
        if (first == MAP_FAILED)
            return false;
        std::memset(first, filler, chunk);
        munmap(first, chunk);
        for (size_t done = 0; done < bytes; done += chunk) {
            size_t n = bytes - done < chunk ? bytes - done : chunk;
            if (mmap(at + done, n, PROT_READ, MAP_SHARED | MAP_FIXED, chunk_fd_, 0) == MAP_FAILED)
                return false;
        }
        return true;
    }

    size_t length_;
    size_t total_ = 0;
    char *base_ = nullptr;
    char *text_ = nullptr;
    int chunk_fd_ = -1;
};

} // namespace zebtest
