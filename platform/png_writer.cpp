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

#include "model/errors.h"
#include "model/text_fields.h"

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
std::optional<std::string> Encode(std::FILE* file, ConstImageView picture) {
    std::vector<uint8_t> rgb(static_cast<size_t>(picture.Width()) *
                             static_cast<size_t>(picture.Height()) * 3);
    uint8_t* out = rgb.data();
    for (int32_t y = 0; y < picture.Height(); ++y) {
        for (const uint16_t pixel : picture.Row(y)) {
            Rgb565ToRgb888(pixel, out[0], out[1], out[2]);
            out += 3;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.Width());
    image.height = static_cast<png_uint_32>(picture.Height());
    image.format = PNG_FORMAT_RGB;
    errno = 0;
    if (png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr)) return std::nullopt;
    const int reason = errno;
    png_image_free(&image);
    return reason != 0 ? SystemReason(reason) : std::string(image.message);
}

}  // namespace

void WritePng565(const std::string& path, ConstImageView picture) {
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
    std::optional<std::string> failure = Encode(file.get(), picture);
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
