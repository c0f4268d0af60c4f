/*
 * Notes fsync and rename calls in the registered SyncLog, then passes them on to the system's
 * functions. Constructing a log registers it and destroying it unregisters it; with none
 * registered, calls go straight through.
 */
#include "sync_log.h"

#include <unistd.h>

#include <array>

extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char* from, const char* to);

namespace vumo::testing {
namespace {

SyncLog* active = nullptr;

std::string PathOf(int fd) {
    std::array<char, 4096> target{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminating zero, so the returned length must bound the string.
    const ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
    return length < 0 ? "fd " + std::to_string(fd) : std::string(target.data(), length);
}

}  // namespace

SyncLog::SyncLog() {
    active = this;
}

SyncLog::~SyncLog() {
    active = nullptr;
}

}  // namespace vumo::testing

extern "C" int __wrap_fsync(int fd) {
    // Noted before the real call, so a failing fsync is listed too.
    if (vumo::testing::active)
        vumo::testing::active->events.push_back("fsync " + vumo::testing::PathOf(fd));
    return __real_fsync(fd);
}

extern "C" int __wrap_rename(const char* from, const char* to) {
    if (vumo::testing::active) {
        vumo::testing::active->events.push_back(std::string("rename ") + from + " " + to);
    }
    return __real_rename(from, to);
}
