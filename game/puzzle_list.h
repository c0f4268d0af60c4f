#pragma once
// Tab in a scene with a solution block: the puzzles of the scene's folder as a list over the
// view, with each one's title and what the player has solved of it. Up and Down choose, Enter
// loads the chosen one, Tab or Escape closes the list.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/text_mask.h"
#include "render/image_view.h"

namespace vumo {

struct Game;

// What the list shows and a puzzle's start needs of one puzzle file, read again only when the
// file's size or modification time changes, or when its time was too recent to be trusted: a
// file changed twice within the file system clock's step keeps its time.
struct PuzzleFileFacts {
    uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    std::string title;             // empty: the row shows the file's name
    std::optional<uint64_t> hash;  // the content hash; none when ReadPuzzleForHash reads nothing
    std::optional<int32_t> par;    // PuzzlePar, once the puzzle has been loaded
    bool settled = false;          // modified was old enough when read to stand for the content
};

// The facts of the puzzle files met so far, by path: kept over the whole run.
using PuzzleFactsCache = std::map<std::string, PuzzleFileFacts>;

// A folder's puzzle files as PuzzleFiles listed them, while the folder's modification time (which
// every file added, removed or renamed changes) stays as it was then and was settled.
struct PuzzleFolderListing {
    std::filesystem::file_time_type modified{};
    bool settled = false;
    std::vector<std::string> names;
};
// The listings of the folders met so far, by folder: kept over the whole run.
using PuzzleFolderCache = std::map<std::string, PuzzleFolderListing>;

// A file time is settled once it lies two seconds back: a change after it gives a new time.
bool SettledTime(std::filesystem::file_time_type modified);

struct PuzzleList {
    bool open = false;
    std::string folder;
    std::vector<std::string> files;  // file names, as PuzzleFiles sorts them
    size_t selected = 0;
    std::vector<std::string> labels;  // one a file: its row's text (PuzzleListRow)
    std::vector<TextMask> rows;       // the labels, rendered when the list opens
    TextMask heading;
};

// The facts of the puzzle file at path: the cached ones while its size and modification time are
// as cached, else read anew (a title and hash only of a file ReadPuzzleForHash reads).
PuzzleFileFacts& PuzzleFacts(PuzzleFactsCache& cache, const std::string& path);

// PuzzleFiles of folder ("" is the current one), listed again only when the folder has changed.
const std::vector<std::string>& CachedPuzzleFiles(PuzzleFolderCache& cache,
                                                  const std::string& folder);

// One row of the list: "Stufen   solved, fewest keys 26" or "scene004.vum".
std::string PuzzleListRow(const std::string& title, bool solved, int32_t fewestKeys);

// Reads the folder and opens the list on the current puzzle. Nothing when the folder holds none.
void OpenPuzzleList(Game& game);
// A key while the list is open: every key goes to the list.
void PuzzleListKey(Game& game, KeyId key);
// A click at pixel (x, y) of the picture while the list is open: on a row, that puzzle is played
// as Enter plays the chosen one. False off the rows.
bool PuzzleListClick(Game& game, int32_t x, int32_t y);
// Paints the open list over the view window.
void DrawPuzzleList(const Game& game, ImageView renderBuffer);

}  // namespace vumo
