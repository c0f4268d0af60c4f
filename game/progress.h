#pragma once
// What the player has solved, kept between runs: for each puzzle (its file name and a hash of
// its content, so that an edited puzzle counts as new) the fewest keys and the fewest hints of
// its solves.
//
// The file is text: a first line "vumo-progress 1", then one line a solved puzzle,
//     HASH KEYS HINTS NAME
// with HASH 16 hexadecimal digits, KEYS and HINTS decimal, NAME the rest of the line (a name
// holding a line end is never stored). A line "option dead-end-warnings off" keeps that choice. It
// is replaced atomically (a temporary file, flushed,
// renamed over it), so a crash or kill at any moment leaves the old or the new file whole.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The largest progress file read: some 50,000 puzzles; anything larger is no file of ours.
inline constexpr size_t kMaxProgressBytes = size_t{4} << 20;

struct PuzzleRecord {
    std::string name;  // the puzzle's file name, without its folder
    uint64_t hash = 0;
    int32_t fewestKeys = 0;
    int32_t fewestHints = 0;
    friend bool operator==(const PuzzleRecord&, const PuzzleRecord&) = default;
};

struct Progress {
    std::vector<PuzzleRecord> solved;  // in the order first solved
    bool deadEndWarnings = true;       // a fit that leaves no packing looks different
    friend bool operator==(const Progress&, const Progress&) = default;
};

// FNV-1a (64 bits) of a puzzle file's bytes.
uint64_t ContentHash(std::string_view bytes);

// Where progress is kept: VUMO_PROGRESS when set; else, for a run with a window,
// $XDG_DATA_HOME/vumo/progress (default ~/.local/share/vumo/progress); none for a headless
// run without VUMO_PROGRESS, or when no home is known.
std::optional<std::filesystem::path> ProgressPath(bool headless);

// The progress kept at path; none kept yet (no file) is no progress and no warning. A file that
// cannot be read or is malformed is moved aside to "<path>.bad" (replacing an older one) and
// play starts afresh; warning then says so, for standard error.
Progress LoadProgress(const std::filesystem::path& path, std::string& warning);

// The text of progress as the file holds it.
std::string ProgressText(const Progress& progress);

// Replaces the file at path with progress, making its folder when needed. False with the reason
// when it could not be written; the old file is then untouched.
bool SaveProgress(const std::filesystem::path& path, const Progress& progress, std::string& error);

// The record of a puzzle, none when it was never solved.
const PuzzleRecord* FindRecord(const Progress& progress, const std::string& name, uint64_t hash);

// Notes a solve: a new record, or the fewer keys and hints of the old one and this solve.
void RecordSolve(Progress& progress, const std::string& name, uint64_t hash, int32_t keys,
                 int32_t hints);

}  // namespace vumo
