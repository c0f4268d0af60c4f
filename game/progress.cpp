#include "game/progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "game/framework/platform.h"
#include "geometry/text_fields.h"

namespace vumo {
namespace {

constexpr std::string_view kHeader = "vumo-progress 1";
// Written only when the player turned the warning off, so that a file with the defaults is the
// same as it always was.
constexpr std::string_view kWarningsOff = "option dead-end-warnings off";

bool ParseNumber(std::string_view text, int32_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

// One line "HASH KEYS HINTS NAME"; none when it is not of that form.
std::optional<PuzzleRecord> ParseRecord(std::string_view line) {
    PuzzleRecord record;
    std::string_view fields[3];
    for (std::string_view& field : fields) {
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return std::nullopt;
        field = line.substr(0, blank);
        line.remove_prefix(blank + 1);
    }
    if (fields[0].size() != 16) return std::nullopt;
    const auto [end, ec] =
        std::from_chars(fields[0].data(), fields[0].data() + 16, record.hash, 16);
    if (ec != std::errc() || end != fields[0].data() + 16) return std::nullopt;
    if (!ParseNumber(fields[1], record.fewestKeys) || !ParseNumber(fields[2], record.fewestHints) ||
        line.empty()) {
        return std::nullopt;
    }
    record.name = std::string(line);
    return record;
}

std::optional<Progress> ParseProgress(std::string_view text) {
    Progress progress;
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) return std::nullopt;  // a file ends with its line end
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (first) {
            if (line != kHeader) return std::nullopt;
            first = false;
            continue;
        }
        if (line == kWarningsOff) {
            progress.deadEndWarnings = false;
            continue;
        }
        std::optional<PuzzleRecord> record = ParseRecord(line);
        if (!record) return std::nullopt;
        progress.solved.push_back(std::move(*record));
    }
    if (first) return std::nullopt;
    return progress;
}

std::string Hex16(uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kDigits[value & 15];
    return out;
}

bool Fail(std::string& error, const std::string& what, int code) {
    error = what + ": " + std::strerror(code != 0 ? code : EIO);
    return false;
}

// Writes all of text to fd.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

uint64_t ContentHash(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

std::optional<std::filesystem::path> ProgressPath(bool headless) {
    const char* chosen = std::getenv("VUMO_PROGRESS");
    if (chosen != nullptr && chosen[0] != '\0') return std::filesystem::path(chosen);
    if (headless) return std::nullopt;
    // An XDG folder that is not absolute is to be ignored.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::filesystem::path(data) / "vumo" / "progress";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::nullopt;
    return std::filesystem::path(home) / ".local" / "share" / "vumo" / "progress";
}

Progress LoadProgress(const std::filesystem::path& path, std::string& warning) {
    warning.clear();
    std::error_code ec;
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) {
        return {};
    }
    std::string text, reason;
    std::optional<Progress> progress;
    if (ReadFilePrefix(path.string(), kMaxProgressBytes + 1, text, reason)) {
        if (text.size() > kMaxProgressBytes) {
            reason = "larger than " + std::to_string(kMaxProgressBytes >> 20) + " MB";
        } else {
            progress = ParseProgress(text);
            if (!progress) reason = "not a progress file";
        }
    }
    if (progress) return *progress;
    // Kept aside, not deleted: whatever it held may still be worth a look.
    const std::filesystem::path aside = path.string() + ".bad";
    std::filesystem::rename(path, aside, ec);
    warning = "vumo: the progress file " + Excerpt(path.string()) + " could not be read (" +
              reason + "); " +
              (ec ? "it is left as it is" : "it is kept as " + Excerpt(aside.string())) +
              " and play starts afresh";
    return {};
}

std::string ProgressText(const Progress& progress) {
    std::string text = std::string(kHeader) + "\n";
    if (!progress.deadEndWarnings) text += std::string(kWarningsOff) + "\n";
    for (const PuzzleRecord& r : progress.solved) {
        if (r.name.find_first_of("\r\n") != std::string::npos || r.name.empty()) continue;
        text += Hex16(r.hash) + " " + std::to_string(r.fewestKeys) + " " +
                std::to_string(r.fewestHints) + " " + r.name + "\n";
    }
    return text;
}

bool SaveProgress(const std::filesystem::path& path, const Progress& progress, std::string& error) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return Fail(error, "cannot make " + Excerpt(path.parent_path().string()), ec.value());
    const std::string temporary = path.string() + "." + std::to_string(getpid()) + ".tmp";
    unlink(temporary.c_str());  // a leftover of a run that was killed
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, "cannot write " + Excerpt(temporary), errno);
    // The data reach the disk before the new name does: after a crash the name holds the old
    // file or the new one, never a file of the new name with no data yet.
    const bool written = WriteAll(fd, ProgressText(progress)) && fsync(fd) == 0;
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        unlink(temporary.c_str());
        return Fail(error, "cannot write " + Excerpt(temporary), written ? errno : writeError);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        return Fail(error, "cannot replace " + Excerpt(path.string()), renameError);
    }
    KeepFile(path);
    return true;
}

const PuzzleRecord* FindRecord(const Progress& progress, const std::string& name, uint64_t hash) {
    const auto it =
        std::find_if(progress.solved.begin(), progress.solved.end(),
                     [&](const PuzzleRecord& r) { return r.name == name && r.hash == hash; });
    return it == progress.solved.end() ? nullptr : &*it;
}

void RecordSolve(Progress& progress, const std::string& name, uint64_t hash, int32_t keys,
                 int32_t hints) {
    for (PuzzleRecord& r : progress.solved) {
        if (r.name == name && r.hash == hash) {
            r.fewestKeys = std::min(r.fewestKeys, keys);
            r.fewestHints = std::min(r.fewestHints, hints);
            return;
        }
    }
    progress.solved.push_back({name, hash, keys, hints});
}

}  // namespace vumo
