#include "text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "model/errors.h"
#include "model/text_fields.h"

namespace vumo::datagen {

std::string ReadTextFile(const std::string& path) {
    Result<std::string> text = ReadFileText(path);
    if (!text) throw VumoError(path + ": " + text.Error().message);
    return std::move(*text);
}

void FailAt(const std::string& source, int line, const std::string& what) {
    VumoError error(source + ":" + std::to_string(line) + ": " + what);
    error.Locate(source, line);
    throw error;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    // The bytes go to a file of their own beside the target and take the target's name only when
    // whole: a full disk or a file size limit leaves the old file as it was, never a torn one.
    const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    unlink(temporary.c_str());  // a leftover of an earlier run that was killed
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    int error = fd < 0 ? errno : 0;
    for (size_t done = 0; error == 0 && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) error = errno;
        if (n > 0) done += static_cast<size_t>(n);
    }
    if (fd >= 0 && close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        throw VumoError("cannot write " + path + ": " + std::strerror(error));
    }
}

}  // namespace vumo::datagen
