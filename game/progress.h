#pragma once
// What the player has solved, kept between runs: for each puzzle (its file name and a hash of
// its content, so that an edited puzzle counts as new) the fewest keys and the fewest hints of
// its solves.
//
// The file is text: a first line "vumo-progress 1", then one line a solved puzzle,
//     HASH KEYS HINTS NAME
// with HASH 16 hexadecimal digits, KEYS and HINTS decimal, NAME the rest of the line (a name
// holding a line end is never stored). A line "option dead-end-warnings off" keeps that choice. It
// is replaced atomically (a temporary file, flushed, renamed over it, the folder flushed), so a
// crash or kill at any moment leaves the old or the new file whole. Several games may run at
// once: each save takes an exclusive lock (a file "<progress>.lock" beside it), reads the file
// again and merges its records with the game's own, so that no game loses another's solve. A
// symbolic link is followed: its target is read and replaced. Only a regular file is ever read,
// set aside or replaced; a folder, FIFO or device at the path means progress is not kept.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"

namespace vumo {

// The largest progress file read: some 50,000 puzzles; anything larger is no file of ours.
// A save never writes more: the oldest records go first.
inline constexpr size_t kMaxProgressBytes = size_t{4} << 20;
// The unreadable progress files kept aside: "<path>.bad" the newest, then "<path>.bad.1" and on
// to ".bad.4"; the oldest goes.
inline constexpr int kKeptBadProgressFiles = 5;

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

// Where an unreadable progress file is set aside: "<file>.bad" for the newest (n = 0), then
// "<file>.bad.1" and on for the older ones.
std::filesystem::path BadPath(const std::filesystem::path& file, int n = 0);

// FNV-1a (64 bits) of a puzzle file's bytes.
uint64_t ContentHash(std::string_view bytes);

// What the program's environment says of where progress is kept (the program entry reads it):
// empty where a variable is unset.
struct ProgressPlace {
    std::string chosen;     // VUMO_PROGRESS
    std::string dataHome;   // XDG_DATA_HOME
    std::string home;       // HOME
    bool headless = false;  // a run by a headless script
};

// Where progress is kept: VUMO_PROGRESS when set; else, for a run with a window,
// $XDG_DATA_HOME/vumo/progress (default ~/.local/share/vumo/progress); none for a headless
// run without VUMO_PROGRESS, or when no home is known.
std::optional<std::filesystem::path> ProgressPath(const ProgressPlace& place);

// Why progress cannot be kept at path: it (or the end of its links) is a folder, FIFO, device
// or the like, or its links loop. Empty when it is a regular file or nothing yet.
std::string ProgressNotKept(const std::filesystem::path& path);

// The progress kept at path; none kept yet (no file) is no progress and no failure. A file that
// cannot be read or is malformed is set aside to "<path>.bad" (the older ones numbered on, see
// kKeptBadProgressFiles): the failure then says so and that play starts afresh, as it says that
// progress is not kept (ProgressNotKept).
Result<Progress> LoadProgress(const std::filesystem::path& path);

// The text of progress as the file holds it.
std::string ProgressText(const Progress& progress);

// What a save takes from the game beside its records.
struct SaveChoices {
    // The solve just noted: it stays when older records go to keep within kMaxProgressBytes.
    std::optional<PuzzleRecord> justSolved;
    // The options of the game replace those of the file; else the file's are taken (another
    // game may have changed them since).
    bool ownOptions = true;
};

// Merges progress with the file at path and writes the result, making its folder when needed;
// progress then holds the result. Under the lock: stale temporary files of processes no longer
// alive are removed; the file is read again (set aside when unreadable, as by LoadProgress); a
// puzzle in both keeps the fewer keys and the fewer hints of the two; the oldest records go while
// the text exceeds kMaxProgressBytes. A failure "what: reason" when it could not be written;
// progress is then untouched, and so is the file unless it was set aside.
Result<void> SaveProgress(const std::filesystem::path& path, Progress& progress,
                          const SaveChoices& choices = {});

// The record of a puzzle, none when it was never solved.
const PuzzleRecord* FindRecord(const Progress& progress, const std::string& name, uint64_t hash);

// Notes a solve: a new record, or the fewer keys and hints of the old one and this solve.
void RecordSolve(Progress& progress, const std::string& name, uint64_t hash, int32_t keys,
                 int32_t hints);

}  // namespace vumo
