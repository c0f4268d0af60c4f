#pragma once
// Small helpers the fuzz targets share: an in-memory file that the path-based loaders can open,
// and a render buffer framed by guard zones that must come back untouched.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// A 1000x800 RGB565 render buffer with guard zones before and after it. The renderer only gets
// the pointer to pixel (0, 0); a write before or after the buffer lands in a guard.
class GuardedBuffer {
  public:
    static constexpr size_t kPixels = 1000 * 800;
    static constexpr size_t kGuard = 64 * 1024;  // pixels on each side
    static constexpr uint16_t kGuardValue = 0xDEAD;

    GuardedBuffer() : storage_(kPixels + 2 * kGuard, kGuardValue) {}

    uint16_t* Pixels() { return storage_.data() + kGuard; }

    // Fills the buffer with one byte repeated (a block fill: cheap enough for every run).
    void Fill(uint8_t byte) { std::memset(Pixels(), byte, kPixels * sizeof(uint16_t)); }

    void CheckGuards() const {
        static const std::vector<uint16_t> intact(kGuard, kGuardValue);
        const size_t bytes = kGuard * sizeof(uint16_t);
        if (std::memcmp(storage_.data(), intact.data(), bytes) != 0) {
            Fail("write before the render buffer");
        }
        if (std::memcmp(storage_.data() + kGuard + kPixels, intact.data(), bytes) != 0) {
            Fail("write after the render buffer");
        }
    }

  private:
    std::vector<uint16_t> storage_;
};

}  // namespace vumo::fuzz
