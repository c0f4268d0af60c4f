#include "game/progress.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "model/text_fields.h"
#include "platform/platform.h"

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
    bool first = true;
    if (!text.empty() && text.back() != '\n') return std::nullopt;  // a file ends with its line end
    // A CR is no part of the format: a line that holds one is refused as it stands.
    for (const std::string_view line : TextLines(text, LineCr::kKeep)) {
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

// "what: reason", the reason the system's words for code.
Failure Fail(const std::string& what, int code) {
    return {what + ": " + std::strerror(code != 0 ? code : EIO)};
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

struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) close(fd);
    }
};

// The file a progress path names: the end of its chain of symbolic links (each relative one
// taken from its own folder), or path itself. None after too many links (a loop).
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path path) {
    constexpr int kMaxLinks = 40;  // as the system's own limit on a path's links
    for (int links = 0; links <= kMaxLinks; ++links) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
        const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec) return std::nullopt;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

// What is at path (not followed): nothing, a regular file, or something else.
enum class FileKind { kNone, kRegular, kOther };
FileKind KindAt(const std::filesystem::path& path) {
    struct stat info {};
    // What cannot be looked at (a folder on the way that is a file, or not searchable) counts as
    // nothing: a save there fails with its own reason.
    if (lstat(path.c_str(), &info) != 0) return FileKind::kNone;
    return S_ISREG(info.st_mode) ? FileKind::kRegular : FileKind::kOther;
}

// The exclusive lock of the progress file at file, held while it lives: a file "<file>.lock"
// beside it (the progress file itself is replaced by each save, so it cannot carry the lock).
// The system frees it when the process ends, however it ends.
struct ProgressLock {
    FileDescriptor file;
    int error = 0;  // why it is not held; 0 when held
    explicit ProgressLock(const std::filesystem::path& progressFile) {
        const std::string name = progressFile.string() + ".lock";
        file.fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (file.fd < 0) {
            error = errno;
            return;
        }
        while (flock(file.fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error = errno;
                return;
            }
        }
    }
};

// Moves the regular file aside to "<file>.bad", the older ones on to ".bad.1" and so on, the
// oldest going. False when it stays: something that is no regular file holds one of the names.
bool SetAside(const std::filesystem::path& file) {
    if (KindAt(file) != FileKind::kRegular) return false;
    for (int n = kKeptBadProgressFiles - 1; n > 0; --n) {
        const std::filesystem::path from = BadPath(file, n - 1), to = BadPath(file, n);
        const FileKind kind = KindAt(from);
        if (kind == FileKind::kNone) continue;
        if (kind != FileKind::kRegular || KindAt(to) == FileKind::kOther) return false;
        if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    }
    if (KindAt(BadPath(file, 0)) == FileKind::kOther) return false;
    return std::rename(file.c_str(), BadPath(file, 0).c_str()) == 0;
}

// The progress the regular file holds; the reason when it cannot be read or is not a progress
// file.
Result<Progress> ReadProgress(const std::filesystem::path& file) {
    const Result<std::string> text = ReadFilePrefix(file.string(), kMaxProgressBytes + 1);
    if (!text) return text.Error();
    if (text->size() > kMaxProgressBytes) {
        return Failure{"larger than " + std::to_string(kMaxProgressBytes >> 20) + " MB"};
    }
    std::optional<Progress> progress = ParseProgress(*text);
    if (!progress) return Failure{"not a progress file"};
    return *std::move(progress);
}

// The temporary file of a save by process pid.
std::string TemporaryPath(const std::filesystem::path& file, pid_t pid) {
    return file.string() + "." + std::to_string(pid) + ".tmp";
}

// Removes the temporary files "<file>.PID.tmp" that saves of processes no longer alive left
// (killed while they wrote). A save holds the lock, so no living process writes one now; a pid
// that lives again in another program keeps its file.
void RemoveStaleTemporaries(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string prefix = file.filename().string() + ".";
    constexpr std::string_view kSuffix = ".tmp";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir) return;
    std::vector<std::filesystem::path> stale;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name.size() <= prefix.size() + kSuffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(kSuffix)) {
            continue;
        }
        const std::string_view digits =
            name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
        int32_t pid = 0;
        if (!ParseNumber(digits, pid) || pid <= 0 || pid == getpid()) continue;
        if (kill(pid, 0) != 0 && errno == ESRCH) stale.push_back(folder / std::string(name));
    }
    for (const std::filesystem::path& path : stale) {
        if (KindAt(path) == FileKind::kRegular) unlink(path.c_str());
    }
}

// The line of a record in the file; empty for a name the file cannot hold.
std::string RecordLine(const PuzzleRecord& r) {
    if (r.name.empty() || r.name.find_first_of("\r\n") != std::string::npos) return {};
    return Hex16(r.hash) + " " + std::to_string(r.fewestKeys) + " " +
           std::to_string(r.fewestHints) + " " + r.name + "\n";
}

bool SameIdentity(const PuzzleRecord& a, const PuzzleRecord& b) {
    return a.name == b.name && a.hash == b.hash;
}

// A puzzle solved again: the fewer keys and the fewer hints of the two (from different solves,
// maybe).
void KeepFewer(PuzzleRecord& record, int32_t keys, int32_t hints) {
    record.fewestKeys = std::min(record.fewestKeys, keys);
    record.fewestHints = std::min(record.fewestHints, hints);
}

// Adds records to progress as RecordSolve does, one by one; in time linear in the records, as
// a file holds tens of thousands.
void MergeRecords(Progress& progress, const std::vector<PuzzleRecord>& records) {
    const auto key = [](const PuzzleRecord& r) { return Hex16(r.hash) + r.name; };
    std::unordered_map<std::string, size_t> at;
    for (size_t i = 0; i < progress.solved.size(); ++i) at.emplace(key(progress.solved[i]), i);
    for (const PuzzleRecord& r : records) {
        const auto [it, added] = at.emplace(key(r), progress.solved.size());
        if (added) {
            progress.solved.push_back(r);
            continue;
        }
        KeepFewer(progress.solved[it->second], r.fewestKeys, r.fewestHints);
    }
}

// Drops the oldest records but keep until the text fits kMaxProgressBytes; false when even
// that is not enough.
bool FitSizeBound(Progress& progress, const std::optional<PuzzleRecord>& keep) {
    size_t size = ProgressText(progress).size();
    std::vector<bool> dropped(progress.solved.size(), false);
    for (size_t i = 0; size > kMaxProgressBytes && i < progress.solved.size(); ++i) {
        if (keep && SameIdentity(progress.solved[i], *keep)) continue;
        size -= RecordLine(progress.solved[i]).size();
        dropped[i] = true;
    }
    size_t i = 0;
    std::erase_if(progress.solved, [&](const PuzzleRecord&) { return dropped[i++]; });
    return size <= kMaxProgressBytes;
}

// Writes text to a temporary file beside file, flushed, and renames it over file, then flushes
// the folder: a crash at any moment leaves the old file or the new one.
Result<void> ReplaceFile(const std::filesystem::path& file, const std::string& text) {
    const std::string temporary = TemporaryPath(file, getpid());
    unlink(temporary.c_str());  // a leftover of an earlier process of the same pid
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Fail("cannot write " + Excerpt(temporary), errno);
    // The data reach the disk before the new name does: after a crash the name holds the old
    // file or the new one, never a file of the new name with no data yet.
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        const int closeError = errno;
        unlink(temporary.c_str());
        return Fail("cannot write " + Excerpt(temporary), written ? closeError : writeError);
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        return Fail("cannot replace " + Excerpt(file.string()), renameError);
    }
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    FileDescriptor dir{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) fsync(dir.fd);  // the new name on disk; a folder that refuses keeps it later
    return {};
}

}  // namespace

std::filesystem::path BadPath(const std::filesystem::path& file, int n) {
    return file.string() + ".bad" + (n == 0 ? "" : "." + std::to_string(n));
}

uint64_t ContentHash(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

std::optional<std::filesystem::path> ProgressPath(const ProgressPlace& place) {
    if (!place.chosen.empty()) return std::filesystem::path(place.chosen);
    if (place.headless) return std::nullopt;
    // An XDG folder that is not absolute is to be ignored.
    if (place.dataHome.starts_with('/')) {
        return std::filesystem::path(place.dataHome) / "vumo" / "progress";
    }
    if (!place.home.starts_with('/')) return std::nullopt;
    return std::filesystem::path(place.home) / ".local" / "share" / "vumo" / "progress";
}

std::string ProgressNotKept(const std::filesystem::path& path) {
    const std::optional<std::filesystem::path> file = FollowLinks(path);
    if (!file) return "too many symbolic links";
    return KindAt(*file) == FileKind::kOther ? "not a regular file" : "";
}

Result<Progress> LoadProgress(const std::filesystem::path& path) {
    const std::optional<std::filesystem::path> file = FollowLinks(path);
    const std::string notKept = ProgressNotKept(path);
    if (!notKept.empty()) {
        return Failure{"vumo: the progress is not kept: " + Excerpt(path.string()) + ": " +
                       notKept};
    }
    if (KindAt(*file) == FileKind::kNone) return Progress{};
    // A save that runs meanwhile in another game finishes first: what is set aside below is
    // never a file that game has just written.
    const ProgressLock lock(*file);
    Result<Progress> progress = ReadProgress(*file);
    if (progress) return progress;
    // Kept aside, not deleted: whatever it held may still be worth a look.
    const bool aside = SetAside(*file);
    return Failure{
        "vumo: the progress file " + Excerpt(path.string()) + " could not be read (" +
        progress.Error().message + "); " +
        (aside ? "it is kept as " + Excerpt(BadPath(*file, 0).string()) : "it is left as it is") +
        " and play starts afresh"};
}

std::string ProgressText(const Progress& progress) {
    std::string text = std::string(kHeader) + "\n";
    if (!progress.deadEndWarnings) text += std::string(kWarningsOff) + "\n";
    for (const PuzzleRecord& r : progress.solved) text += RecordLine(r);
    return text;
}

Result<void> SaveProgress(const std::filesystem::path& path, Progress& progress,
                          const SaveChoices& choices) {
    const std::optional<std::filesystem::path> file = FollowLinks(path);
    if (!file) return Fail("cannot follow " + Excerpt(path.string()), ELOOP);
    if (KindAt(*file) == FileKind::kOther) {
        return Failure{"cannot replace " + Excerpt(file->string()) + ": not a regular file"};
    }
    std::error_code ec;
    if (file->has_parent_path()) std::filesystem::create_directories(file->parent_path(), ec);
    if (ec) return Fail("cannot make " + Excerpt(file->parent_path().string()), ec.value());
    const ProgressLock lock(*file);
    if (lock.error != 0) return Fail("cannot lock " + Excerpt(file->string()), lock.error);
    RemoveStaleTemporaries(*file);
    // What other games saved since this one read the file: their records merge with ours.
    Progress merged{{}, progress.deadEndWarnings};
    if (KindAt(*file) == FileKind::kRegular) {
        if (Result<Progress> onDisk = ReadProgress(*file)) {
            merged.solved = std::move(onDisk->solved);
            if (!choices.ownOptions) merged.deadEndWarnings = onDisk->deadEndWarnings;
        } else if (!SetAside(*file)) {
            return Fail("cannot set aside " + Excerpt(file->string()), EEXIST);
        }
    }
    MergeRecords(merged, progress.solved);
    if (!FitSizeBound(merged, choices.justSolved)) {
        return Fail("cannot write " + Excerpt(file->string()), EFBIG);
    }
    if (Result<void> written = ReplaceFile(*file, ProgressText(merged)); !written) return written;
    progress = std::move(merged);
    KeepFile(*file);
    return {};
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
            KeepFewer(r, keys, hints);
            return;
        }
    }
    progress.solved.push_back({name, hash, keys, hints});
}

}  // namespace vumo
