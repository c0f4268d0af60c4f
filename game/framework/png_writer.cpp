#include "png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/errors.h"
#include "geometry/text_fields.h"

namespace vumo {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// What libpng said when it gave up, and the system's reason of the moment (a write that found
// the disk full sets it right before).
struct PngFailure {
    std::string message;
    int systemError = 0;
};

extern "C" void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    failure->systemError = errno;
    failure->message = message;
    png_longjmp(png, 1);
}

extern "C" void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
    throw InOutError("Cannot write \"" + Excerpt(path) + "\": " + why);
}

std::string SystemReason(int code) {
    return std::strerror(code != 0 ? code : EIO);
}

// The pixels as a PNG into file; the reason when it failed.
std::optional<std::string> Encode(std::FILE* file, const uint16_t* pixels, int32_t width,
                                  int32_t height) {
    PngFailure failure;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    // The row buffer is made before setjmp so that no destructor is skipped by a longjmp.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return failure.systemError != 0 ? SystemReason(failure.systemError) : failure.message;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            Rgb565ToRgb888(src[x], row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
}

}  // namespace

void WritePng565(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height) {
    // The picture goes to a file of its own beside the target and takes the target's name only
    // when it is whole: a full disk or a kill midway never leaves a torn PNG under that name.
    const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    unlink(temporary.c_str());  // a leftover of an earlier run that was killed
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) Fail(path, SystemReason(errno));
    std::unique_ptr<std::FILE, FileCloser> file(fdopen(fd, "wb"));
    if (!file) {
        const int reason = errno;
        close(fd);
        unlink(temporary.c_str());
        Fail(path, SystemReason(reason));
    }
    std::optional<std::string> failure = Encode(file.get(), pixels, width, height);
    if (!failure && std::fflush(file.get()) != 0) failure = SystemReason(errno);
    if (!failure && std::fclose(file.release()) != 0) failure = SystemReason(errno);
    if (!failure && std::rename(temporary.c_str(), path.c_str()) != 0) {
        failure = SystemReason(errno);
    }
    if (failure) {
        file.reset();
        unlink(temporary.c_str());
        Fail(path, *failure);
    }
}

}  // namespace vumo
