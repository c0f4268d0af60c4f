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

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
    throw InOutError("Cannot write \"" + Excerpt(path) + "\": " + why);
}

std::string SystemReason(int code) {
    return std::strerror(code != 0 ? code : EIO);
}

// The pixels as a PNG into file; the reason when it failed: the system's when a write failed
// (a full disk), else libpng's.
std::optional<std::string> Encode(std::FILE* file, const uint16_t* pixels, int32_t width,
                                  int32_t height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t n = 0; n < rgb.size() / 3; ++n)
        Rgb565ToRgb888(pixels[n], rgb[3 * n], rgb[3 * n + 1], rgb[3 * n + 2]);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    errno = 0;
    if (png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr)) return std::nullopt;
    const int reason = errno;
    png_image_free(&image);
    return reason != 0 ? SystemReason(reason) : std::string(image.message);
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
