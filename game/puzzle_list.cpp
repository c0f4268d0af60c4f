/*
 * Lets the player pick another puzzle from the folder of the current one, in a box drawn over the
 * view. Opening takes the folder's file names and each file's title and hash through two caches in
 * the game, looks up the solve records and renders the row texts once; drawing then only paints
 * those masks. Keys and clicks move one shared selection, and a click on a row ends in the same
 * path as Return. The file names, labels and rendered rows run in parallel, so a single index
 * serves all three.
 */
#include "game/puzzle_list.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "game/game.h"
#include "game/play_status.h"
#include "game/puzzle_play.h"
#include "game/text_paint.h"
#include "model/scene_loader.h"
#include "model/text_fields.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

constexpr int kListPoints = 13;
constexpr int32_t kListLeft = kViewLeft + 20, kListRight = kViewRight - 20;
constexpr int32_t kListTop = kViewTop + 70;
constexpr int32_t kRowHeight = 22;
constexpr int32_t kTextIndent = 10;
constexpr int32_t kMaxRowsShown = 22;  // rows 170-680: within the view window
constexpr uint16_t kTextColour = 0xFFFF;
// Packed as 5 bits of red, 6 of green and 5 of blue: 8, 20 and 12 give 0x428C.
constexpr uint16_t kChosenColour = (8u << 11) | (20u << 5) | 12u;
constexpr const char* kHeading = "Puzzles here: Up / Down choose, Enter plays, Tab closes";

// The title of a puzzle file without loading it: a title line is the file's last one, right
// after the solution block, so the tail of the file is enough.
std::string CheapTitle(const std::string& bytes) {
    size_t end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\r' || bytes[end - 1] == '\n')) --end;
    // With "ab\ncde\n" the loop above leaves end at 6, the search from 5 finds the break at 2, and
    // the 3 characters from 3 on, "cde", are the last line.
    const size_t start = bytes.find_last_of("\r\n", end == 0 ? 0 : end - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    const std::optional<std::string> title = TitleOfLine(bytes.substr(from, end - from));
    return title ? *title : std::string();
}

}  // namespace

std::string PuzzleListRow(const std::string& title, bool solved, int32_t fewestKeys) {
    std::string row = title;
    if (solved) row += "   solved, fewest keys " + std::to_string(fewestKeys);
    return row;
}

// A file written twice within the clock's granularity can keep the same time, so a time less than
// two seconds old proves nothing about later content. A time in the future counts as unsettled
// too, which costs a fresh read but never a stale answer.
bool SettledTime(std::filesystem::file_time_type modified) {
    using Clock = std::filesystem::file_time_type::clock;
    return modified < Clock::now() - std::chrono::seconds(2);
}

PuzzleFileFacts& PuzzleFacts(PuzzleFactsCache& cache, const std::string& path) {
    std::error_code sizeError, timeError;
    // Size and time are taken before the content is read: a write that falls in between leaves the
    // older stamp in the cache, so the next call sees a difference and reads again.
    const uintmax_t size = std::filesystem::file_size(path, sizeError);
    const std::filesystem::file_time_type modified =
        std::filesystem::last_write_time(path, timeError);
    PuzzleFileFacts& facts = cache[path];
    const bool known = !sizeError && !timeError;
    // A file whose read failed has no hash, so it is tried again at each call even when its size
    // and time stand still.
    if (known && facts.hash && facts.settled && facts.size == size && facts.modified == modified)
        return facts;
    facts = {};
    if (!known) return facts;
    facts.size = size;
    facts.modified = modified;
    facts.settled = SettledTime(modified);
    if (const std::optional<std::string> bytes = ReadPuzzleForHash(path)) {
        facts.title = CheapTitle(*bytes);
        facts.hash = ContentHash(*bytes);
    }
    return facts;
}

// A folder's time changes when entries are added, removed or renamed, not when a file's content is
// edited; edits are caught file by file in PuzzleFacts.
const std::vector<std::string>& CachedPuzzleFiles(PuzzleFolderCache& cache,
                                                  const std::string& folder) {
    // A scene path without a folder has an empty parent path, which stands for the working
    // directory.
    const std::string key = folder.empty() ? "." : folder;
    std::error_code ec;
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(key, ec);
    PuzzleFolderListing& listing = cache[key];
    if (!ec && listing.settled && listing.modified == modified) return listing.names;
    listing.modified = modified;
    listing.settled = !ec && SettledTime(modified);
    listing.names = PuzzleFiles(key);
    return listing.names;
}

void OpenPuzzleList(Game& game) {
    PuzzleList& list = game.list;
    const std::filesystem::path path(game.puzzle.scenePath);
    list.folder = path.parent_path().string();
    list.files = CachedPuzzleFiles(game.puzzleFolders, list.folder);
    if (list.files.empty()) return;
    const auto at = std::find(list.files.begin(), list.files.end(), path.filename().string());
    list.selected = at == list.files.end() ? 0 : static_cast<size_t>(at - list.files.begin());
    list.labels.clear();
    list.rows.clear();
    for (const std::string& name : list.files) {
        const PuzzleFileFacts& facts =
            PuzzleFacts(game.puzzleFacts, (std::filesystem::path(list.folder) / name).string());
        // The record must match name and hash, so an edited puzzle shows as unsolved, as does one
        // that could not be read.
        const PuzzleRecord* record =
            facts.hash ? FindRecord(game.status.progress, name, *facts.hash) : nullptr;
        const std::string title = facts.title.empty() ? name : facts.title;
        list.labels.push_back(
            PuzzleListRow(title, record != nullptr, record ? record->fewestKeys : 0));
        list.rows.push_back(RenderTextMask(game.fonts, list.labels.back(), kListPoints));
    }
    list.heading = RenderTextMask(game.fonts, kHeading, kListPoints, true);
    list.open = true;
    game.state.redraw = true;
}

namespace {

// The rows in sight: the chosen row stays in sight, the rows scroll once it passes the last one
// shown.
struct ShownRows {
    int32_t first = 0;
    int32_t count = 0;
};
// With 30 rows, 22 shown and row 25 chosen, first is 25 - 22 + 1 = 4, so rows 4 to 25 are in
// sight; up to row 21 it stays 0.
ShownRows RowsShown(const PuzzleList& list) {
    const auto shown = static_cast<int32_t>(std::min<size_t>(list.rows.size(), kMaxRowsShown));
    const auto first = static_cast<int32_t>(
        list.selected >= static_cast<size_t>(shown) ? list.selected - shown + 1 : 0);
    return {first, shown};
}

}  // namespace

// Needs a list with at least one file, since the moves take a remainder by count; OpenPuzzleList
// opens none without files.
void PuzzleListKey(Game& game, KeyId key) {
    PuzzleList& list = game.list;
    const size_t count = list.files.size();
    switch (key) {
        case KeyId::kUp:
            // Adding count first keeps the unsigned value from going below zero: from row 0 of 5,
            // (0 + 5 - 1) % 5 gives row 4.
            list.selected = (list.selected + count - 1) % count;
            break;
        case KeyId::kDown:
            list.selected = (list.selected + 1) % count;
            break;
        case KeyId::kTab:
        case KeyId::kEscape:
            list.open = false;
            break;
        case KeyId::kReturn:
            list.open = false;
            // A file that fails shows its box; the game stays on its puzzle.
            SwitchScene(game,
                        (std::filesystem::path(list.folder) / list.files[list.selected]).string());
            break;
        default:
            return;  // the board waits while the list is open
    }
    game.state.redraw = true;
}

bool PuzzleListClick(Game& game, int32_t x, int32_t y) {
    const PuzzleList& list = game.list;
    const ShownRows rows = RowsShown(list);
    // The list is laid out in render buffer coordinates, while the click counts from the corner of
    // the shown part.
    const int32_t bufferX = x + kShownLeft;
    const int32_t bufferY = y + kShownTop;
    if (!list.open || bufferX < kListLeft || bufferX >= kListRight || bufferY < kListTop ||
        bufferY >= kListTop + rows.count * kRowHeight) {
        return false;
    }
    // A click 50 pixels below kListTop is in row 50 / 22 = 2 of those in sight; with first at 4
    // that chooses file 6.
    game.list.selected = static_cast<size_t>(rows.first + (bufferY - kListTop) / kRowHeight);
    PuzzleListKey(game, KeyId::kReturn);
    return true;
}

void DrawPuzzleList(const Game& game, ImageView renderBuffer) {
    const PuzzleList& list = game.list;
    if (!list.open) return;
    const PaintArea area{kViewLeft, kViewTop, kViewRight, kViewBottom};
    const auto [first, shown] = RowsShown(list);
    const PaintArea box{kListLeft, kListTop - kRowHeight - 8, kListRight,
                        kListTop + shown * kRowHeight + 8};
    ShadeBox(renderBuffer, area, box, 0x0000, 200);
    PaintText(renderBuffer, area, list.heading, kListLeft + kTextIndent, kListTop - kRowHeight - 4,
              kTextColour);
    for (int32_t n = 0; n < shown; ++n) {
        const auto index = static_cast<size_t>(first + n);
        const int32_t top = kListTop + n * kRowHeight;
        // The bar is painted before the row's text, which it would otherwise cover.
        if (index == list.selected) {
            ShadeBox(renderBuffer, area, {kListLeft, top, kListRight, top + kRowHeight},
                     kChosenColour, 255);
        }
        PaintText(renderBuffer, area, list.rows[index], kListLeft + kTextIndent, top + 2,
                  kTextColour);
    }
}

}  // namespace vumo
