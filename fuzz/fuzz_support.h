#pragma once
// Small helpers the fuzz targets share: a way to stop with a message, and an in-memory file that
// the path-based loaders can open. The render buffer they draw into is the tests' own
// (tests/support/guarded_buffer.h).

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vumo::fuzz {

// Stops the run with a message; libFuzzer records the input as a crash.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

// An anonymous in-memory file reachable through /proc/self/fd, so loaders that take a path read
// the fuzzer's bytes without touching the disk. The descriptor lives as long as the object.
class MemoryFile {
  public:
    MemoryFile() : fd_(memfd_create("vumo-fuzz", 0)) {
        if (fd_ < 0) Fail("memfd_create");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the whole content with data.
    const std::string& Write(const uint8_t* data, size_t size) {
        if (ftruncate(fd_, 0) != 0) Fail("ftruncate");
        size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) Fail("pwrite");
            done += static_cast<size_t>(n);
        }
        return path_;
    }

  private:
    int fd_;
    std::string path_;
};

}  // namespace vumo::fuzz
