#pragma once
// The 1000x800 RGB565 render buffer of the render tests, the hardening tests and the fuzz
// targets, built to catch every access outside it:
// - its last pixel is the last one before a page the process may not touch, so a read or write
//   even one pixel past the end of the last row faults at once, with or without the sanitizers
//   (a span drawn to column 999 of row 799 lies flush against that page);
// - the words before pixel (0, 0) are guards that must come back unchanged (GuardsIntact), and
//   before them lies another page that may not be touched.
// Header only and free of GoogleTest, so that the fuzz targets can use it too.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "render/image_view.h"
#include "render/screen_layout.h"

namespace vumo::test {

inline constexpr size_t kBufferPixels = static_cast<size_t>(kBufferWidth) * kBufferHeight;

class GuardedBuffer {
  public:
    static constexpr uint16_t kGuard = 0xA5A5;

    explicit GuardedBuffer(uint16_t fill = 0) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t minimum = (kBufferPixels + kMinimumGuardPixels) * sizeof(uint16_t);
        usable_ = (minimum + page - 1) / page * page;
        mapped_ = usable_ + 2 * page;
        void* base = mmap(nullptr, mapped_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "mmap");
        base_ = static_cast<unsigned char*>(base);
        guard_ = reinterpret_cast<uint16_t*>(base_ + page);
        if (mprotect(guard_, usable_, PROT_READ | PROT_WRITE) != 0) {
            const int error = errno;
            munmap(base_, mapped_);
            throw std::system_error(error, std::generic_category(), "mprotect");
        }
        guardPixels_ = usable_ / sizeof(uint16_t) - kBufferPixels;
        pixels_ = guard_ + guardPixels_;
        Reset(fill);
    }
    ~GuardedBuffer() { munmap(base_, mapped_); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // The 1000x800 picture, gap-free, its last pixel flush against the closed page.
    ImageView View() { return {{pixels_, kBufferPixels}, kBufferWidth, kBufferHeight}; }
    ConstImageView View() const { return {{pixels_, kBufferPixels}, kBufferWidth, kBufferHeight}; }
    uint16_t At(int x, int y) const { return View().At(x, y); }

    void Fill(uint16_t value) { std::fill(pixels_, pixels_ + kBufferPixels, value); }

    // As new: every pixel value, every guard word intact.
    void Reset(uint16_t value) {
        std::fill(guard_, pixels_, kGuard);
        Fill(value);
    }

    bool GuardsIntact() const {
        for (size_t i = 0; i < guardPixels_; ++i) {
            if (guard_[i] != kGuard) return false;
        }
        return true;
    }

    // The same pixels and the same guard words.
    friend bool operator==(const GuardedBuffer& a, const GuardedBuffer& b) {
        return a.usable_ == b.usable_ && std::memcmp(a.guard_, b.guard_, a.usable_) == 0;
    }

  private:
    static constexpr size_t kMinimumGuardPixels = 4 * kBufferWidth;

    unsigned char* base_ =
        nullptr;  // the whole mapping: a closed page, guards, pixels, a closed page
    size_t mapped_ = 0;
    size_t usable_ = 0;  // bytes of guards and pixels
    uint16_t* guard_ = nullptr;
    size_t guardPixels_ = 0;
    uint16_t* pixels_ = nullptr;
};

// An RGB565 pixel from its channels.
inline uint16_t Rgb(int r, int g, int b) {
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

}  // namespace vumo::test
